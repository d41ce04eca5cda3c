#include "core/settingsfile.h"

#include "core/bot.h"
#include "core/filesave.h"
#include "core/inifile.h"
#include "core/serverlists.h"
#include "core/valueconversion.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <variant>

namespace {

using Field = std::variant<bool BotSettings::*, std::uint8_t BotSettings::*,
                           std::int16_t BotSettings::*, std::int32_t BotSettings::*,
                           double BotSettings::*, QString BotSettings::*>;

struct Key {
    const char* section;
    const char* name;
    Field field;
};

#define KEY(section, name) Key{section, #name, &BotSettings::name}

// Every key that LoadSettings reads, section by section in the order it reads them.
const Key kKeys[] = {
    KEY("Ops", RepeatBan), KEY("Ops", SpamBan), KEY("Ops", RejoinBan), KEY("Ops", MassLoadBan),
    KEY("Ops", IPBan), KEY("Ops", FastTalkBan), KEY("Ops", IgnoreGuests), KEY("Ops", SmartBan),
    KEY("Ops", BotBan), KEY("Ops", PassDelay), KEY("Ops", Password), KEY("Ops", LoadUpper),
    KEY("Ops", LoadLower), KEY("Ops", Clientban), KEY("Ops", WC3), KEY("Ops", TFT),
    KEY("Ops", D2), KEY("Ops", LoD), KEY("Ops", SC), KEY("Ops", BW), KEY("Ops", WC2),
    KEY("Ops", KoY), KEY("Ops", KoYK), KEY("Ops", KoYB), KEY("Ops", KoYTB), KEY("Ops", Peonban),
    KEY("Ops", PeonbanBan), KEY("Ops", PeonbanTB), KEY("Ops", PBExempted),
    KEY("Ops", PBTBLength), KEY("Ops", QuietTime), KEY("Ops", QTPun), KEY("Ops", RemoveIdles),
    KEY("Ops", BanIdles), KEY("Ops", IdleSeconds),

    Key{"GreetIdle", "IdleOn?", &BotSettings::IdleOn}, KEY("GreetIdle", IdleTime),
    KEY("GreetIdle", GreetOn), KEY("GreetIdle", IdleMsg), KEY("GreetIdle", GreetMsg),

    KEY("Clan", AutoSafeTag), KEY("Clan", LevelBan), KEY("Clan", LevelKick),
    KEY("Clan", LevelMessage), KEY("Clan", DisClan), KEY("Clan", AutoClanRank),
    KEY("Clan", ClanRankChange), KEY("Clan", RotateShaman),

    KEY("Options", FontSize), KEY("Options", Logging), KEY("Options", CommandMode),
    KEY("Options", ChatWindow), KEY("Options", JoinLeaveMsg), KEY("Options", WhisperCmds),
    KEY("Options", UseMilli), KEY("Options", RanksFile), KEY("Options", GetNews),
    KEY("Options", FilterColor), KEY("Options", ForwardWhisper),
    KEY("Options", FloodFilterDelay), KEY("Options", UseProxy), KEY("Options", Proxy),
    KEY("Options", ProxyPort), KEY("Options", WhisperUnbanned), KEY("Options", AutoRejoin),
    KEY("Options", BackupChannel), KEY("Options", Player), KEY("Options", LogCommands),
    KEY("Options", ShowFriendMsgs), KEY("Options", CopyFriendLocation),
    KEY("Options", Profile), KEY("Options", StartStatus), KEY("Options", UseRealm),
    KEY("Options", RealmChar),

    KEY("LastSeen", Enabled), KEY("LastSeen", MaxUsers), KEY("LastSeen", ReqAccess),
    KEY("LastSeen", Autosave),
};

#undef KEY

// The order in which SaveSettings writes keys. It is not the order of the sections:
// a new file gets its sections in the order the first key of each is written.
const char* const kSaveOrder[] = {
    "RepeatBan", "SpamBan", "RejoinBan", "MassLoadBan", "IPBan", "FastTalkBan", "IgnoreGuests",
    "SmartBan", "BotBan", "PassDelay", "Password", "LoadUpper", "LoadLower",
    "IdleOn?", "IdleTime", "GreetOn", "IdleMsg", "GreetMsg",
    "FontSize", "Logging", "CommandMode", "ChatWindow", "JoinLeaveMsg", "WhisperCmds", "UseMilli",
    "RanksFile", "GetNews", "FilterColor", "ForwardWhisper", "FloodFilterDelay",
    "Enabled", "MaxUsers", "ReqAccess", "Autosave",
    "AutoSafeTag", "LevelBan", "LevelKick", "LevelMessage", "DisClan", "AutoClanRank",
    "ClanRankChange",
    "Clientban", "WC3", "TFT", "D2", "LoD", "SC", "BW", "WC2", "KoY", "KoYK", "KoYB", "KoYTB",
    "UseProxy", "Proxy", "ProxyPort",
    "Peonban", "PeonbanBan", "PeonbanTB", "PBExempted", "PBTBLength", "QuietTime", "QTPun",
    "RotateShaman",
    "WhisperUnbanned", "AutoRejoin", "BackupChannel", "Player",
    "RemoveIdles", "BanIdles", "IdleSeconds",
    "LogCommands", "ShowFriendMsgs", "CopyFriendLocation",
};

const Key& keyNamed(const char* name) {
    for (const Key& key : kKeys) {
        if (qstrcmp(key.name, name) == 0)
            return key;
    }
    Q_UNREACHABLE();
}

// Stores `text` into the field when it converts; otherwise the field stays.
struct Store {
    BotSettings& s;
    const QString& text;
    void operator()(bool BotSettings::*f) const {
        if (auto v = textToBoolean(text))
            s.*f = *v;
    }
    void operator()(std::uint8_t BotSettings::*f) const {
        if (auto v = textToWhole(text, 0, 255))
            s.*f = std::uint8_t(*v);
    }
    void operator()(std::int16_t BotSettings::*f) const {
        if (auto v = textToWhole(text, INT16_MIN, INT16_MAX))
            s.*f = std::int16_t(*v);
    }
    void operator()(std::int32_t BotSettings::*f) const {
        if (auto v = textToWhole(text, INT32_MIN, INT32_MAX))
            s.*f = std::int32_t(*v);
    }
    void operator()(double BotSettings::*f) const { s.*f = leadingNumber(text); }
    void operator()(QString BotSettings::*f) const { s.*f = text; }
};

struct Format {
    const BotSettings& s;
    QString operator()(bool BotSettings::*f) const { return booleanText(s.*f); }
    QString operator()(std::uint8_t BotSettings::*f) const { return QString::number(s.*f); }
    QString operator()(std::int16_t BotSettings::*f) const { return QString::number(s.*f); }
    QString operator()(std::int32_t BotSettings::*f) const { return QString::number(s.*f); }
    QString operator()(double BotSettings::*f) const { return doubleText(s.*f); }
    QString operator()(QString BotSettings::*f) const { return s.*f; }
};

QString randomPassword() {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < 10; ++i)
        password += QChar(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return password;
}

} // namespace

SettingsFile::SettingsFile(Bot& bot) : m_bot(bot) {}

void SettingsFile::ResetSettings() {
    BotSettings& s = m_bot.settings();
    s = BotSettings{};
    s.FontSize = std::int16_t(m_bot.chatView().fontSize());
    // No password is built in: each installation starts with its own.
    s.Password = randomPassword();

    ConnectionProfile& profile = m_bot.profile();
    profile.usebnls = true;
    profile.BNLSserver = ServerLists::defaultBnlsServer();
    profile.home.clear();
    if (m_bot.ReadIni(QStringLiteral("Ops"), QStringLiteral("RepeatBan"), QLatin1String(kFileName)).isEmpty())
        profile.trigger = QStringLiteral(".");
}

void SettingsFile::LoadSettings() {
    const QString path = m_bot.folder().filePath(kFileName);
    if (!QFileInfo::exists(path)) {
        m_bot.AddChat(QStringLiteral(" No settings file found!53: File not found"), Color::Orange);
        return;
    }
    IniDocument doc;
    QString error;
    if (!IniDocument::load(path, &doc, &error)) {
        m_bot.AddChat(" No settings file found!75: Path/File access error (" + error + ")",
                      Color::Orange);
        return;
    }
    readAll(doc);

    BotSettings& s = m_bot.settings();
    if (s.FontSize < 6)
        s.FontSize = 10;
    if (s.FontSize != m_bot.chatView().fontSize())
        m_bot.chatView().setFontSize(s.FontSize);

    if (m_afterLoad)
        m_afterLoad();
    createMissingFiles();
    m_bot.AddChat(QStringLiteral("Bot settings loaded!"), Color::Silver);
    if (!s.ChatWindow)
        ApplyChatWindowMode();
}

void SettingsFile::readAll(const IniDocument& doc) {
    BotSettings& s = m_bot.settings();
    // Before the [Options] keys: a missing FontSize means the view's current size.
    s.FontSize = std::int16_t(m_bot.chatView().fontSize());
    for (const Key& key : kKeys) {
        const QString text = doc.value(key.section, key.name);
        const QString name = key.name;
        if (name == "IdleMsg" || name == "GreetMsg" || name == "RealmChar") {
            std::visit(Store{s, text}, key.field); // always stored: empty empties them
        } else if (text.isEmpty()) {
            continue;
        } else if (name == "Player") {
            s.Player = text == "iTunes" ? QStringLiteral("iTunes") : QStringLiteral("Winamp");
        } else if (name == "FontSize") {
            const double size = roundHalfEven(leadingNumber(text));
            if (size >= INT16_MIN && size <= INT16_MAX)
                s.FontSize = std::int16_t(size);
        } else if (name == "Password") {
            // A value that does not decrypt (the key file is gone or damaged) is kept
            // as it is stored, so that saving does not destroy it.
            const auto plain = m_bot.secrets().reveal(text);
            if (!plain)
                m_bot.AddChat(QStringLiteral("The channel password in settings.ini cannot be "
                                             "decrypted (.tarrow-key is missing or damaged)."),
                              Color::Orange);
            s.Password = plain.value_or(text);
        } else {
            std::visit(Store{s, text}, key.field);
        }
    }
}

void SettingsFile::createMissingFiles() {
    const QString access = m_bot.folder().filePath(QStringLiteral("Access.ini"));
    if (!QFileInfo::exists(access) &&
        saveFileAtomically(access, QByteArrayLiteral("[Numeric]\r\n\r\n[Flags]\r\n")))
        m_bot.AddChat(QStringLiteral("The Access/Flags file was created!"), Color::Yellow);

    const QString shamans = m_bot.folder().filePath(QStringLiteral("Shamans.txt"));
    if (!QFileInfo::exists(shamans))
        saveFileAtomically(
            shamans,
            QByteArrayLiteral(
                "'Format: # username\r\n"
                "'The number should is your priority level for the shaman, Priority = 1 is the "
                "highest priority.\r\n"
                "'You can even opt not to put a # next to their name if you wish for them to all "
                "be the same priority.\r\n"
                "'ex: 1 ExampleShaman\r\n"));
}

bool SettingsFile::SaveSettings() {
    const QString path = m_bot.folder().filePath(kFileName);
    IniDocument doc;
    QString error;
    bool ok = IniDocument::load(path, &doc, &error);
    if (ok) {
        const BotSettings& s = m_bot.settings();
        for (const char* name : kSaveOrder) {
            const Key& key = keyNamed(name);
            QString value = std::visit(Format{s}, key.field);
            if (key.field == Field(&BotSettings::Player))
                value = s.Player == "Winamp" ? QStringLiteral("Winamp") : QStringLiteral("iTunes");
            if (key.field == Field(&BotSettings::Password) && !SecretBox::isProtected(value)) {
                const auto protectedValue = m_bot.secrets().protect(value);
                if (!protectedValue) {
                    // Never in the clear: the file keeps the password it had.
                    m_bot.AddChat(QStringLiteral("The channel password could not be protected "
                                                 "and was not saved."),
                                  Color::Orange);
                    continue;
                }
                value = *protectedValue;
            }
            doc.setValue(key.section, key.name, value);
        }
        ok = doc.save(path, &error, true);
    }
    if (!ok) {
        m_bot.AddChat("Bot settings could not be saved: " + error, Color::Orange);
        return false;
    }
    m_bot.AddChat(QStringLiteral("Bot settings saved!"), Color::Silver);
    return true;
}

void SettingsFile::ApplyChatWindowMode() {
    m_bot.chatView().clear();
    emit m_bot.chatWindowModeApplied(m_bot.settings().ChatWindow);
}
