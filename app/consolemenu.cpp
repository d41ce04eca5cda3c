#include "app/consolemenu.h"

#include "core/bot.h"

#include <functional>

namespace {

struct Entry {
    const char* words;
    const char* meaning;
    std::function<void(Bot&)> run;
};

// Runs a registered operation, or says that this bot has none.
void runAction(Bot& bot, BotAction action, const char* what) {
    if (!bot.actions().run(action))
        bot.AddChat(QStringLiteral("%1 is not available in this bot.").arg(QLatin1String(what)),
                    Color::Orange);
}

const std::vector<Entry>& entries() {
    static const std::vector<Entry> kEntries = {
        {"connect", "connect (F1)",
         [](Bot& b) { runAction(b, BotAction::Connect, "Connecting"); }},
        {"disconnect", "disconnect (F2)",
         [](Bot& b) { runAction(b, BotAction::Disconnect, "Disconnecting"); }},
        {"saveall", "save settings, profile, users, lists and the last-seen list",
         [](Bot& b) { b.lifecycle().SaveAll(); }},
        {"reloadall", "reload settings, profile, data files and scripts",
         [](Bot& b) { b.lifecycle().ReloadAll(); }},
        {"reload settings", "reload settings.ini (and ranks.txt)",
         [](Bot& b) { b.settingsFile().LoadSettings(); }},
        {"reload users", "reload users.txt",
         [](Bot& b) { runAction(b, BotAction::LoadUsers, "Reloading users.txt"); }},
        {"reload safelist", "reload safelist.txt",
         [](Bot& b) { runAction(b, BotAction::LoadSafelist, "Reloading safelist.txt"); }},
        {"reload banlist", "reload banlist.txt and tagbans.txt",
         [](Bot& b) { runAction(b, BotAction::LoadBanlist, "Reloading banlist.txt"); }},
        {"reload profile", "reload the active profile",
         [](Bot& b) { b.profiles().reloadConfig(); }},
        {"reload scripts", "unload and load the scripts again",
         [](Bot& b) { runAction(b, BotAction::ReloadScripts, "Reloading scripts"); }},
        {"help", "this list", [](Bot& b) {
             for (const QString& line : ConsoleMenu::helpText().split(QLatin1Char('\n')))
                 b.AddChat(line, Color::Silver);
         }},
    };
    return kEntries;
}

} // namespace

ConsoleMenu::ConsoleMenu(Bot& bot) : m_bot(bot) {}

bool ConsoleMenu::runLine(const QString& line) {
    if (!line.startsWith(QLatin1String(kPrefix)))
        return false;
    // Words compare without regard to case or to the blanks between them.
    const QString words =
        line.mid(int(qstrlen(kPrefix))).simplified().toLower();
    for (const Entry& e : entries()) {
        if (words == QLatin1String(e.words)) {
            e.run(m_bot);
            return true;
        }
    }
    m_bot.AddChat("Unknown console menu entry \"" + line.trimmed() + "\"; type " + kPrefix +
                      "help for the list.",
                  Color::Orange);
    return true;
}

bool ConsoleMenu::runFunctionKey(int number) {
    switch (number) {
    case 1:
        runAction(m_bot, BotAction::Connect, "Connecting");
        return true;
    case 2:
        runAction(m_bot, BotAction::Disconnect, "Disconnecting");
        return true;
    default:
        return false;
    }
}

bool ConsoleMenu::runCtrlS() {
    return m_bot.actions().run(BotAction::LoadScripts);
}

QString ConsoleMenu::helpText() {
    QStringList lines{QStringLiteral("Keys: F1 connect, F2 disconnect, Ctrl+S load scripts, "
                                     "Ctrl+J join/leave lines, Ctrl+L chat lock.")};
    for (const Entry& e : entries())
        lines << QStringLiteral("%1%2: %3").arg(QLatin1String(kPrefix), QLatin1String(e.words),
                                                QLatin1String(e.meaning));
    return lines.join(QLatin1Char('\n'));
}
