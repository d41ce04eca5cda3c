#pragma once

#include <QString>

class Bot;

// The main window's menu operations for the terminal, which has no menus: F1 connects,
// F2 disconnects, Ctrl+S loads the scripts, and lines that begin with "//" name the
// others ("//saveall", "//reload users", ...). Lines without the prefix are not its
// business; they go to the bot as typed lines.
class ConsoleMenu {
public:
    static constexpr const char* kPrefix = "//";

    explicit ConsoleMenu(Bot& bot);

    // Runs a "//" line and returns true; false for any other line. An unknown word gets
    // the list of words in the chat view.
    bool runLine(const QString& line);
    // F1 and F2; false for other keys.
    bool runFunctionKey(int number);
    // Ctrl+S: loads the scripts, when a script host is there.
    bool runCtrlS();

    // One line per word and key, as "--help" and "//help" show them.
    static QString helpText();

private:
    Bot& m_bot;
};
