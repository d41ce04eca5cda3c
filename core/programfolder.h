#pragma once

#include <QString>

// The folder where the bot keeps all its files (settings, profiles, lists, logs).
class ProgramFolder {
public:
    explicit ProgramFolder(QString root);

    // Where the program folder is, in order of precedence: the --dir option, the
    // TARROW_HOME variable, the executable's own folder when a settings.ini stands there
    // (a portable install), else $XDG_DATA_HOME/tarrow (~/.local/share/tarrow).
    static QString resolve(const QString& dirOption, const QString& tarrowHome,
                           const QString& executableDir, const QString& xdgDataHome,
                           const QString& homeDir);

    const QString& root() const { return m_root; }

    // The full path of a file in the folder. `relative` uses "/" or "\" between parts.
    // Each existing part is matched without regard to letter case, as the files were
    // named on a system where case did not matter; parts that do not exist are kept
    // as given, so the path can be used to create them.
    QString filePath(const QString& relative) const;

private:
    QString m_root;
};
