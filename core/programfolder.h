#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The folder where the bot keeps all its files (settings, profiles, lists, logs).
class ProgramFolder {
public:
    // `keepListings` false reads a folder again on every lookup, for runs that must take
    // the same paths every time (whether a listing is kept depends on the clock).
    explicit ProgramFolder(QString root, bool keepListings = true);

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
    // What changes when an entry of a folder is added, removed or renamed.
    struct Stamp {
        quint64 device = 0, inode = 0;
        qint64 modified = 0, changed = 0; // nanoseconds
        bool operator==(const Stamp&) const = default;
    };
    struct Listing {
        Stamp stamp;
        QStringList names;
    };
    static constexpr int kListingsKept = 32;

    // The entry of `folder` whose name is `name` in some letter case; empty when none.
    QString entryIgnoringCase(const QString& folder, const QString& name) const;

    QString m_root;
    bool m_keepListings = true;
    // The entries of the folders looked into, read again when their stamp changes.
    mutable QHash<QString, Listing> m_listings;
};
