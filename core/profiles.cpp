#include "core/profiles.h"

#include "core/bot.h"
#include "core/inifile.h"
#include "core/settingsfile.h"
#include "core/valueconversion.h"

#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Config");

bool isSecretKey(const QString& key) {
    return key == "password" || key == "cdkey" || key == "expkey";
}

} // namespace

const char* const Profiles::kProducts[7] = {"RATS", "PXES", "VD2D", "PX2D", "3RAW", "PX3W", "NB2W"};

Profiles::Profiles(Bot& bot) : m_bot(bot) {}

QString Profiles::filePath(const QString& name) const {
    QString file = name;
    if (!file.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        file += QLatin1String(".ini");
    return m_bot.folder().filePath(QString(kFolder) + '/' + file);
}

void Profiles::reloadConfig() {
    const QString name = m_bot.settings().Profile;
    if (name.isEmpty()) {
        m_bot.AddChat(QStringLiteral("Error: No profile file specified! (Settings > Profiles)"),
                      Color::Orange);
        return;
    }
    LoadProfile(name);
}

void Profiles::LoadProfile(const QString& name) {
    ConnectionProfile& p = m_bot.profile();
    const QString shownPath = QString(kFolder) + '/' + name;
    const QString path = m_bot.folder().filePath(shownPath);
    IniDocument doc;
    if (!QFileInfo(path).isFile() || !IniDocument::load(path, &doc)) {
        m_bot.AddChat("<!!Config File Not Found('" + shownPath + "')!!>", Color::Orange);
        p.autoconnect = false;
        return;
    }
    m_activeName = name;

    p.autoconnect = false;
    p.plug = false;
    p.usebnls = true;

    const auto text = [&](const char* key) { return doc.value(kSection, QLatin1String(key)); };
    const auto secret = [&](const char* key) {
        const QString stored = text(key);
        const auto plain = m_bot.secrets().reveal(stored);
        if (!plain)
            m_bot.AddChat(QStringLiteral("The %1 in %2 cannot be decrypted (.tarrow-key is missing "
                                         "or damaged).")
                              .arg(QLatin1String(key), shownPath),
                          Color::Orange);
        return plain.value_or(stored);
    };
    const auto boolean = [&](const char* key, bool whenMissing, bool& field) {
        const QString value = text(key);
        if (value.isEmpty())
            field = whenMissing;
        else if (const auto b = textToBoolean(value))
            field = *b;
    };

    p.username = text("username");
    p.password = secret("password");
    p.cdkey = secret("cdkey");
    p.expkey = secret("expkey");
    QString product = text("product");
    p.product = product.leftJustified(4, ' ', true);
    p.server = text("server");
    p.BNLSserver = text("BNLSserver");
    if (const auto verbyte = textToWhole(text("verbyte"), INT32_MIN, INT32_MAX))
        p.verbyte = std::int32_t(*verbyte);
    boolean("plug", false, p.plug);
    p.trigger = text("trigger");
    if (p.trigger.isEmpty())
        p.trigger = QStringLiteral(".");
    p.home = text("home").trimmed();
    boolean("autoconnect", false, p.autoconnect);
    boolean("usebnls", true, p.usebnls);
    boolean("VBScripting", true, p.VBScripting);
    boolean("Logging", false, p.logging);
    m_bot.setProfileLogging(p.logging);
    const QString hideKey = text("HideKey");
    if (hideKey.isEmpty()) {
        p.HideKey = u'0';
    } else if (const auto key = textToWhole(hideKey, 0, 255)) {
        // A single digit is stored as the digit itself; its character code is kept.
        p.HideKey = char16_t(*key < 10 ? '0' + *key : *key);
    }
    p.Email = text("Email");

    const QString digit = QString(QChar(p.HideKey));
    m_bot.AddChat(QStringLiteral("To hide the bot or to show it again press "), Color::Green, true);
    m_bot.AddChat("Ctrl + Shift + " + digit, Color::Yellow, true);
    m_bot.AddChat(QStringLiteral("."), Color::Green);

    const auto problem = [&](const QString& message) {
        m_bot.AddChat(message, Color::Orange);
        p.autoconnect = false;
    };
    if (p.cdkey.isEmpty())
        problem(QStringLiteral("No CD-key in config file!"));
    if (p.username.isEmpty())
        problem(QStringLiteral("No username in config file!"));
    if (p.password.isEmpty())
        problem(QStringLiteral("No password in config file!"));
    if (p.product.trimmed().isEmpty())
        problem(QStringLiteral("No product in config file!"));
    if (p.server.isEmpty())
        problem(QStringLiteral("No server in config file!"));
    if (std::none_of(std::begin(kProducts), std::end(kProducts),
                     [&](const char* known) { return p.product == QLatin1String(known); }))
        problem("Invalid product in config file (" + product.trimmed() + ")!");

    m_bot.AddChat("Config file loaded (" + shownPath + ")", Color::Silver);
}

bool Profiles::SaveProfile(const ProfileFields& f, const QString& curProfile) {
    bool ok = true;
    const auto failed = [&](int number, const QString& description) {
        ok = false;
        m_bot.AddChat(",; Error Saving Profile(" + curProfile + ") #" + QString::number(number) +
                          " - " + description,
                      Color::White);
    };

    bool isNumber = false;
    const int fontSize = f.fontSize.trimmed().toInt(&isNumber);
    if (isNumber && fontSize > 5 && fontSize <= INT16_MAX) {
        m_bot.settings().FontSize = std::int16_t(fontSize);
        m_bot.chatView().setFontSize(fontSize);
        QString error;
        if (!m_bot.WriteIni(QStringLiteral("Options"), QStringLiteral("FontSize"),
                            QString::number(fontSize), QLatin1String(SettingsFile::kFileName), &error))
            failed(75, error);
    }

    const QString path = filePath(curProfile);
    IniDocument doc;
    QString error;
    if (!IniDocument::load(path, &doc, &error)) {
        failed(75, error);
        return false;
    }
    const auto write = [&](const char* key, const QString& value) {
        if (!isSecretKey(QLatin1String(key)) || value.isEmpty() || SecretBox::isProtected(value)) {
            doc.setValue(kSection, QLatin1String(key), value);
            return;
        }
        // Never in the clear: without a key the file keeps what it held.
        if (const auto stored = m_bot.secrets().protect(value))
            doc.setValue(kSection, QLatin1String(key), *stored);
        else
            failed(75, QStringLiteral("the %1 could not be protected").arg(QLatin1String(key)));
    };
    write("username", f.username);
    write("password", f.password);
    write("cdkey", f.cdkey);
    write("expkey", f.expkey);
    write("home", f.home);
    write("trigger", f.trigger);
    write("server", f.server);
    write("BNLSserver", f.BNLSserver);
    write("verbyte", f.verbyte);
    write("product", f.product.isEmpty() ? QStringLiteral("RATS") : f.product);
    write("Email", f.Email);
    write("plug", booleanText(f.plug));
    write("autoconnect", booleanText(f.autoconnect));
    write("usebnls", booleanText(f.usebnls));
    write("VBScripting", booleanText(f.VBScripting));
    write("logging", booleanText(f.logging));
    write("HideKey", f.HideKey);
    if (!doc.save(path, &error, true)) {
        failed(75, error);
        return false;
    }

    ConnectionProfile& p = m_bot.profile();
    p.home = f.home;
    p.trigger = f.trigger;
    p.Email = f.Email;
    const bool scriptingWas = p.VBScripting;
    p.plug = f.plug;
    p.autoconnect = f.autoconnect;
    p.usebnls = f.usebnls;
    p.VBScripting = f.VBScripting;
    p.logging = f.logging;
    m_bot.setProfileLogging(p.logging);
    if (scriptingWas != p.VBScripting && m_scriptSwitch)
        m_scriptSwitch(p.VBScripting);
    if (f.HideKey.size() == 1 && f.HideKey[0].isDigit())
        p.HideKey = f.HideKey[0].unicode();

    m_bot.AddChat("Profile saved (" + curProfile + ")", Color::Silver);
    return ok;
}

void Profiles::renamed(const QString& from, const QString& to) {
    // Checked after the rename, so neither name can be looked up on disk any more.
    if (m_activeName.isEmpty() ||
        filePath(m_activeName).compare(filePath(from), Qt::CaseInsensitive) != 0)
        return;
    m_activeName = to;
    m_bot.settings().Profile = to;
    m_bot.WriteIni(QStringLiteral("Options"), QStringLiteral("Profile"), to,
                   QLatin1String(SettingsFile::kFileName));
}

bool Profiles::saveActive() {
    if (m_activeName.isEmpty())
        return false;
    return SaveProfile(fieldsFromProfile(), m_activeName);
}

ProfileFields Profiles::fieldsFromProfile() const {
    const ConnectionProfile& p = m_bot.profile();
    ProfileFields f;
    f.username = p.username;
    f.password = p.password;
    f.server = p.server;
    f.BNLSserver = p.BNLSserver;
    f.cdkey = p.cdkey;
    f.expkey = p.expkey;
    f.home = p.home;
    f.Email = p.Email;
    f.verbyte = QString::number(p.verbyte);
    f.trigger = p.trigger;
    f.HideKey = QString(QChar(p.HideKey));
    f.fontSize = QString::number(m_bot.settings().FontSize);
    f.product.clear();
    for (const char* known : kProducts) {
        if (p.product == QLatin1String(known))
            f.product = QLatin1String(known);
    }
    f.plug = p.plug;
    f.usebnls = p.usebnls;
    f.logging = p.logging;
    f.autoconnect = p.autoconnect;
    f.VBScripting = p.VBScripting;
    return f;
}
