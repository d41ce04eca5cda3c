#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class Bot;
class IniDocument;

// Who may use which command word: the Flags and Numeric sections of Access.ini (read at
// every check, so edits count at once) over the built-in table.
class AccessTable {
public:
    static constexpr const char* kFileName = "Access.ini";
    // "ver", "version" and "about" always need this; Numeric entries cannot change it.
    static constexpr int kVersionAccess = 20;

    explicit AccessTable(Bot& bot);

    // CheckCommandAccess(speaker, word), with the speaker's access and flags from the
    // user database (999 for the bot itself).
    bool CheckCommandAccess(const QString& speaker, const QString& word) const;
    // The same check for a given access and flags.
    bool check(int access, const QString& flags, const QString& word) const;
    // Access.ini as it stands, and the check against it: for many words at once (the help
    // list), which would otherwise read the file once a word.
    IniDocument read() const;
    static bool check(const IniDocument& table, int access, const QString& flags,
                      const QString& word);

    // The built-in required access of a word; 0 for words not in the table.
    static int builtInAccess(const QString& word);
    // Every word of the built-in table, highest access first.
    static QStringList builtInWords();

private:
    Bot& m_bot;
};
