#include "core/lifecycle.h"

#include "core/bot.h"

#include <exception>

Lifecycle::Lifecycle(Bot& bot) : m_bot(bot) {}

QString Lifecycle::versionText() {
    return QStringLiteral("%1.%2.%3")
        .arg(TARROW_VERSION_MAJOR)
        .arg(TARROW_VERSION_MINOR)
        .arg(TARROW_VERSION_PATCH);
}

void Lifecycle::printBanner() {
    m_bot.AddChat(QStringLiteral("Welcome to Tarrow, the Battle.Net Ops Bot"), Color::Green, true);
    m_bot.AddChat(QStringLiteral(" (Beta Version)"), Color::Yellow, true);
    m_bot.AddChat(" // v" + versionText() + " // " + " (Quillon Edition)", Color::Silver);
    m_bot.AddChat(QStringLiteral("E-mail: "), Color::Green, true);
    m_bot.AddChat(QStringLiteral("tarrow@users.noreply.example.org"), Color::Yellow);
    m_bot.AddChat(QStringLiteral("Tarrow on the web: https://tarrow.example.org"), Color::Cyan);
}

void Lifecycle::startUp() {
    m_bot.settingsFile().ResetSettings();
    printBanner();
    m_bot.settingsFile().LoadSettings();
}

int Lifecycle::startMode() const {
    const int mode = m_bot.settings().StartStatus;
    return mode == 1 || mode == 2 ? mode : 0;
}

void Lifecycle::runStep(const std::function<void()>& step, OnFailure onFailure) {
    if (!step)
        return;
    try {
        step();
    } catch (const std::exception& e) {
        if (onFailure == OnFailure::Report)
            m_bot.errors().ReportError(5, QString::fromUtf8(e.what()));
    }
}

void Lifecycle::runDataSteps(LoadStep first, OnFailure onFailure) {
    for (auto it = m_loaders.lower_bound(first); it != m_loaders.end(); ++it)
        runStep(it->second, onFailure);
}

void Lifecycle::runLoadSequence() {
    if (m_startupDone)
        return;
    // Set first: an activation that arrives while the sequence runs must not start it again.
    m_startupDone = true;
    runDataSteps(LoadStep::Profile, OnFailure::Skip);
    runStep(m_autoConnect, OnFailure::Skip);
    if (m_bot.settings().GetNews)
        runStep(m_getNews, OnFailure::Skip);
}

void Lifecycle::SaveAll() {
    m_bot.settingsFile().SaveSettings();
    for (const auto& [step, save] : m_savers)
        runStep(save, OnFailure::Report);
}

void Lifecycle::runSaver(SaveStep step) {
    const auto it = m_savers.find(step);
    if (it != m_savers.end())
        runStep(it->second, OnFailure::Report);
}

void Lifecycle::ReloadAll() {
    runStep(m_unloadScripts, OnFailure::Report);
    runStep(m_clearShamans, OnFailure::Report);
    runStep([this] { m_bot.settingsFile().LoadSettings(); }, OnFailure::Report);
    runDataSteps(LoadStep::Profile, OnFailure::Report);
}

void Lifecycle::Quit() {
    runStep(m_closeConnection, OnFailure::Skip);
    m_bot.settingsFile().SaveSettings();
    runStep(m_unloadScripts, OnFailure::Skip);
    closeSequence();
}

void Lifecycle::closeSequence() {
    if (m_closing)
        return;
    m_closing = true;
    ChatOutput& chat = m_bot.chat();
    chat.LogWrite(QStringLiteral("\r\n"));
    chat.LogWrite("---[" + m_bot.clock().now().toString(QStringLiteral("HH:mm:ss")) +
                  "] Tarrow exiting...\r\n");
    runStep(m_unloadScripts, OnFailure::Skip);
    SaveAll();
    emit m_bot.closing();
    m_bot.endProcess(0);
}
