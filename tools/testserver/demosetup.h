#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The first-run demo: a program folder without a profile of its own gets a demo profile
// that logs on to the practice server, so a new user sees a logon and a living channel.
class DemoSetup {
public:
    static constexpr const char* kProfileFile = "Demo.ini";
    static constexpr const char* kMarkerSection = "Practice";
    static constexpr const char* kHomeChannel = "Tarrow Practice";
    static constexpr const char* kAccount = "TarrowDemo";
    // A simulated regular of the channel whom the demo lists with access, so that a
    // newcomer sees the bot answer commands.
    static constexpr const char* kRegular = "DemoRegular";
    static constexpr int kRegularAccess = 40;

    explicit DemoSetup(QString folder) : m_folder(std::move(folder)) {}

    // True when the folder has no profile at all, or when its active profile is still the
    // demo profile pointing at the practice server.
    bool wanted() const;
    // Writes the demo profile for a practice server at `server` (the bot dials port 6112
    // there), makes it the active profile and puts placeholder version-check files in
    // place where none are. False with `error` set when a file cannot be written.
    bool write(const QString& server, QString* error) const;

    // The lines the practice server shows on entering chat in the demo.
    static QList<QByteArray> welcomeLines(const QString& folder);
    // What the regular says, one line at a time and round again: commands the bot
    // answers for access 40, naming `other`, a user in the channel.
    static QList<QByteArray> regularLines(const QByteArray& other);

private:
    bool writeRegular(QString* error) const;

    QString m_folder;
};
