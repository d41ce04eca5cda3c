/*
 * Prepares a program folder so the bot can log on to the practice server, and supplies the chat
 * lines used there. wanted() only reads, deciding from the profiles present and a marker in the
 * active one whether the demo setup applies; write() then creates the folders, profile, settings
 * entry, user record and placeholder game files. The two share the marker section, which holds the
 * server address that write() last stored. write() stops at the first step that fails, leaving the
 * earlier ones on disk.
 */
#include "testserver/demosetup.h"

#include "access/userdatabase.h"
#include "core/filesave.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/secretbox.h"
#include "core/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Section of the settings file that names the active profile; kConfig below is the section inside
// each profile.
const QString kOptions = QStringLiteral("Options");
const QString kConfig = QStringLiteral("Config");
// A 13-digit key whose check digit is right; the practice server checks nothing else.
const QString kDemoKey = QStringLiteral("3141592653583");
const QString kDemoPassword = QStringLiteral("practice");
const char* const kHashFiles[] = {"star/starcraft.exe", "star/storm.dll", "star/battle.snp"};

} // namespace

// True when there is no profile at all, or when the active profile is still the demo as write()
// left it.
bool DemoSetup::wanted() const {
    const ProgramFolder folder(m_folder);
    const QDir profiles(folder.filePath(QStringLiteral("profiles")));
    if (profiles.entryList({QStringLiteral("*.ini")}, QDir::Files).isEmpty()) return true;

    IniDocument settings;
    IniDocument::load(folder.filePath(QLatin1String(SettingsFile::kFileName)), &settings);
    const QString active = settings.value(kOptions, QStringLiteral("Profile"));
    // Profiles exist but none is selected, so there is no marker to compare and the folder is left
    // alone.
    if (active.isEmpty()) return false;
    IniDocument profile;
    IniDocument::load(folder.filePath("profiles/" + active), &profile);
    // A demo profile that the owner pointed at another server is theirs now.
    const QString marked = profile.value(QLatin1String(kMarkerSection), QStringLiteral("server"));
    // With marker "A" and Config server "A" the demo is renewed; after an edit to "B" it is not. A
    // profile without a marker gives an empty string, which the first test rejects.
    return !marked.isEmpty() && marked == profile.value(kConfig, QStringLiteral("server"));
}

// Can be run again over an earlier setup. `error` may be null and is filled in before a false
// return here.
bool DemoSetup::write(const QString& server, QString* error) const {
    const ProgramFolder folder(m_folder);
    if (!QDir().mkpath(folder.filePath(QStringLiteral("profiles"))) ||
        !QDir().mkpath(folder.filePath(QStringLiteral("star")))) {
        if (error) *error = QStringLiteral("cannot create folders in %1").arg(m_folder);
        return false;
    }
    const SecretBox secrets(folder.filePath(QStringLiteral(".tarrow-key")));
    // The profile receives only the protected forms, so both must exist before anything is saved
    // to it.
    const auto password = secrets.protect(kDemoPassword);
    const auto key = secrets.protect(kDemoKey);
    if (!password || !key) {
        if (error) *error = QStringLiteral("cannot create the key file .tarrow-key");
        return false;
    }

    const QString profilePath = folder.filePath("profiles/" + QLatin1String(kProfileFile));
    IniDocument profile;
    // Loading first means an existing demo profile is updated key by key.
    IniDocument::load(profilePath, &profile);
    const QList<std::pair<QString, QString>> values = {
        {"username", kAccount},   {"password", *password}, {"cdkey", *key},
        {"home", kHomeChannel},   {"trigger", "."},        {"server", server},
        {"BNLSserver", ""},       {"verbyte", "0"},        {"product", "RATS"},
        {"plug", "False"},        {"autoconnect", "True"}, {"usebnls", "False"},
        {"VBScripting", "False"}, {"logging", "False"},    {"HideKey", "0"}};
    for (const auto& [k, v] : values)
        profile.setValue(kConfig, k, v);
    // Must be the same string as the Config server above, since wanted() compares the two.
    profile.setValue(QLatin1String(kMarkerSection), QStringLiteral("server"), server);
    if (!profile.save(profilePath, error, true)) return false;

    const QString settingsPath = folder.filePath(QLatin1String(SettingsFile::kFileName));
    IniDocument settings;
    if (!IniDocument::load(settingsPath, &settings, error)) return false;
    // Selected only after the profile has been saved, so the settings do not point to a profile
    // that failed to save.
    settings.setValue(kOptions, QStringLiteral("Profile"), QLatin1String(kProfileFile));
    if (!settings.save(settingsPath, error)) return false;

    if (!writeRegular(error)) return false;

    // The practice server does not check the game's files, but the bot will not log on
    // without them; real ones are never overwritten.
    for (const char* name : kHashFiles) {
        const QString path = folder.filePath(QLatin1String(name));
        if (QFileInfo::exists(path)) continue;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write("Placeholder for the practice server; put the game's own file here.\n") <
                0) {
            if (error) *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}

// The regular with access in users.txt, unless the owner has listed that name already.
bool DemoSetup::writeRegular(QString* error) const {
    const QString path = ProgramFolder(m_folder).filePath(QLatin1String(UserDatabase::kFileName));
    QFile file(path);
    QByteArray bytes;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("cannot read %1").arg(path);
            return false;
        }
        bytes = file.readAll();
        file.close();
    }
    // Splitting on '\n' leaves the '\r' of a CRLF line, which trimmed() removes. A missing file
    // yields one empty line.
    for (const QByteArray& line : bytes.split('\n')) {
        UserRecord record;
        QString why;
        int code = 0;
        if (UserDatabase::parseLine(QString::fromUtf8(line).trimmed(), &record, &why, &code) &&
            record.name.compare(QLatin1String(kRegular), Qt::CaseInsensitive) == 0)
            return true;
    }
    // Without this, a last line lacking its newline would run together with the new record.
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += "\r\n";
    bytes += UserDatabase::formatLine(
                 UserRecord{QLatin1String(kRegular), std::int16_t(kRegularAccess), {}, {}})
                 .toUtf8() +
             "\r\n";
    // The whole file is written back, with the old bytes unchanged ahead of the added line.
    return saveFileAtomically(path, bytes, error);
}

QList<QByteArray> DemoSetup::regularLines(const QByteArray& other) {
    // The leading dot matches the trigger that write() sets in the profile; `other` is the user
    // name put into two of the commands.
    return {".whoami", ".time", ".ping " + other, ".seen " + other, ".users", ".help"};
}

// Name and access come from the constants that writeRegular() uses for a new record; `folder`
// serves only to show the profile's path.
QList<QByteArray> DemoSetup::welcomeLines(const QString& folder) {
    return {
        "Welcome to Tarrow's practice server, running on your own machine.",
        "The users here are simulated; try the bot's commands on them.",
        QByteArray(kRegular) + " has access " + QByteArray::number(kRegularAccess) +
            " in users.txt and tries a few commands now and then. Yours are typed with \"/\": "
            "/add <name> 40, /setgreet Welcome ^U!, /help.",
        "To log on to a real server: Settings > Profiles, enter your account, CD-key and "
        "server, and Save (or edit " +
            QDir(folder).filePath("profiles/Demo.ini").toUtf8() + ").",
        "The files in star/ are placeholders; put the game's own files there for a real "
        "server.",
    };
}
