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

private:
    QString m_folder;
};
