#include "core/optionsdialogmodel.h"

#include "access/ranktable.h"
#include "core/bot.h"
#include "core/shell.h"
#include "core/valueconversion.h"

#include <QUrl>

#include <cmath>
#include <limits>
#include <optional>
#include <variant>

namespace {

using K = OptionsDialogModel::Kind;

// Pages, frames and controls in the order the dialog shows them.
const std::vector<OptionsDialogModel::Control> kControls = {
    // Page "Ops"
    {"SpamBan", "Ops", "Ops Settings", "SpamBan", K::Check,
     "Ban if users talks 3 times in less than a second"},
    {"FastTalkBan", "Ops", "Ops Settings", "FastTalk Ban", K::Check,
     "Ban users who talk as soon as they enter the channel"},
    {"RejoinBan", "Ops", "Ops Settings", "FastRejoin Ban", K::Check,
     "Ban users who rejoin the channel too quickly"},
    {"MassLoadBan", "Ops", "Ops Settings", "MassLoad Ban", K::Check,
     "Ban when too many users enter in a short time"},
    {"IPBan", "Ops", "Ops Settings", "IPBans", K::Check, "IP bans (done by squelching)"},
    {"IgnoreGuests", "Ops", "Ops Settings", "Ignore Guests", K::Check,
     "Ignore commands from users without access"},
    {"BotBan", "Ops", "Ops Settings", "Bot Ban", K::Check, "Ban bots by ping spoofing and UDP plug"},
    {"SmartBan", "Ops", "Ops Settings", "Smart Ban", K::Check,
     "A ban removes queued bans of the same user"},
    {"RepeatBan", "Ops", "Repeat Ban", "Off|Default|Mimic Ban", K::Choice,
     "Repeat ban: off, on, or ban on mimic"},
    {"KoY", "Ops", "Remove on Yell", "Enabled", K::Check, "Remove users who yell"},
    {"KoYMode", "Ops", "Remove on Yell", "Kick|Ban|Timeban", K::Choice,
     "How users who yell are removed"},
    {"RemoveIdles", "Ops", "Idle Removal", "Enabled", K::Check, "Remove idle users"},
    {"BanIdles", "Ops", "Idle Removal", "Ban Idles", K::Check,
     "Idle removal bans instead of kicking"},
    {"IdleSeconds", "Ops", "Idle Removal", "Seconds before\nRemoval:", K::Number,
     "Seconds of idleness before removal"},
    {"QuietTime", "Ops", "Quiet Time", "Enabled", K::Check, "Quiet time"},
    {"QTPun", "Ops", "Quiet Time", "Kick|Ban|Timeban", K::Choice,
     "Quiet-time punishment: kick, ban, or a timeban of one minute"},
    {"LoadTriggers", "Ops", "Load Mode", "LoadMode Triggers:", K::Label, ""},
    {"LoadLower", "Ops", "Load Mode", "Disable:", K::Number,
     "Load mode ends below this channel count (0: never)"},
    {"LoadUpper", "Ops", "Load Mode", "Enable:", K::Number,
     "Load mode starts above this channel count (0: never)"},
    {"LevelBan", "Ops", "Level Ban", "Ban:", K::Number,
     "WarCraft III level below which users are banned"},
    {"LevelKick", "Ops", "Level Ban", "Kick:", K::Number,
     "WarCraft III level below which users are kicked"},
    {"LevelMessage", "Ops", "Level Ban", "Kick/Ban Message:", K::Text,
     "Message used for level kicks and bans instead of the default"},
    {"Clientban", "Ops", "Clientban", "Enabled", K::Check, "Client bans on"},
    {"SC", "Ops", "Clientban", "StarCraft", K::Check, "Client ban: StarCraft"},
    {"BW", "Ops", "Clientban", "SC: BW", K::Check, "Client ban: StarCraft Brood War"},
    {"D2", "Ops", "Clientban", "Diablo II", K::Check, "Client ban: Diablo II"},
    {"LoD", "Ops", "Clientban", "D2: LoD", K::Check,
     "Client ban: Diablo II Lord of Destruction"},
    {"WC3", "Ops", "Clientban", "WarCraft III", K::Check, "Client ban: WarCraft III"},
    {"TFT", "Ops", "Clientban", "WC: TFT", K::Check,
     "Client ban: WarCraft III The Frozen Throne"},
    {"WC2", "Ops", "Clientban", "WarCraft II BNE", K::Check,
     "Client ban: WarCraft II Battle.net Edition"},
    {"Peonban", "Ops", "Peonban", "Peon Ban", K::Check, "Peon ban"},
    {"PeonbanMode", "Ops", "Peonban", "Ban|Timeban", K::Choice,
     "Peon ban punishes by ban or by timeban"},
    {"PBExempted", "Ops", "Peonban", "Exempted Level:", K::Number,
     "Level from which users are exempt from the peon ban"},
    {"PBTBLength", "Ops", "Peonban", "Time Ban Length:", K::Number,
     "Peon-ban timeban length in minutes"},

    // Page "General"
    {"GreetOn", "General", "Greet/Idle", "Enable Greets", K::Check, "Greet messages on"},
    {"GreetMsg", "General", "Greet/Idle", "Greet Message:", K::Text, "Greet message"},
    {"IdleOn", "General", "Greet/Idle", "Enable Idles", K::Check, "Idle messages on"},
    {"IdleMsg", "General", "Greet/Idle", "Idle Message:", K::Text, "Idle message"},
    {"IdleTime", "General", "Greet/Idle", "Idle Time (Mins):", K::Number,
     "Interval of the idle message in minutes"},
    {"AutoSafeTag", "General", "Clan Settings", "Auto-Safelist Clan Tag:", K::Text,
     "WAR3/W3XP users of this clan tag are safelisted automatically"},
    {"DisClan", "General", "Clan Settings", "Display clan messages", K::Check,
     "Clan messages shown"},
    {"AutoClanRank", "General", "Clan Settings", "WC3 Auto-Rank", K::Check,
     "Clan members are added to the user database automatically"},
    {"RotateShaman", "General", "Clan Settings", "Rotate shamans", K::Check, "Shaman rotation"},
    {"ClanRankChange", "General", "Clan Settings", "Update userlist on rank change", K::Check,
     "User database updated when a clan rank changes"},
    {"LastSeenNote", "General", "Last Seen List", "Keeps track of users in channels.", K::Label,
     ""},
    {"Enabled", "General", "Last Seen List", "Enabled|Disabled", K::Choice,
     "Last-seen tracking on or off"},
    {"ReqAccess", "General", "Last Seen List", "Required access:", K::Number,
     "Access a user needs to be tracked"},
    {"MaxUsers", "General", "Last Seen List", "Max Users:", K::Number, "Most recent users kept"},
    {"Autosave", "General", "Last Seen List", "AutoSave", K::Check,
     "User list, banlist, safelist and last-seen list saved periodically"},
    {"AutoRejoin", "General", "Misc", "Enable Backup Channel", K::Check, "Backup channel on"},
    {"BackupChannel", "General", "Misc", "Backup Channel:", K::Text,
     "Channel joined after the bot is banned from its channel"},
    {"WhisperUnbanned", "General", "Misc", "Whisper unbanned users", K::Check,
     "Whisper users when they are unbanned"},
    {"GetNews", "General", "Misc", "Get News on Bot Load", K::Check, "News downloaded at start-up"},
    {"RanksFile", "General", "Misc", "Use Ranks.txt file", K::Check,
     "Access by the rank system of ranks.txt"},
    {"JoinLeaveMsg", "General", "Misc", "Show Join/Leave Msgs", K::Check,
     "Join and leave lines shown in the chat view"},
    {"UseMilli", "General", "Misc", "Display Milliseconds", K::Check,
     "Milliseconds in chat time stamps"},
    {"ShowFriendMsgs", "General", "Misc", "Friend Messages", K::Check,
     "Friends' actions shown in the chat view"},
    {"CopyFriendLocation", "General", "Misc", "Copy Location", K::Check,
     "A friend's last game or channel is copied for quick following"},
    {"LogCommands", "General", "Misc", "Log Commands", K::Check, "Executed commands are logged"},
    {"Player", "General", "Default Player", "iTunes|Winamp", K::Choice, "Default media player"},
    {"CommandMode", "General", "Bot Commands Mode",
     "Ops Commands Only|Limited (Ops+Greets)|Full Features", K::Choice,
     "Ops commands only, ops commands and greets, or all features"},
    {"Placeholders", "General", "", // under the frames
     "^B = Bot's Name  ^C = Channel      ^P = Ping           ^G = Product      ^U = Username  "
     "^T = Current Time  ^V = Version",
     K::Label, ""},

    // Page "Advanced"
    {"FilterColor", "Advanced", "Color Filtering",
     "Display SC Colors|Filter All Color Codes|Ignore Color Codes", K::Choice,
     "Colour codes: shown as colours, removed, or left as text"},
    {"ChatWindow", "Advanced", "Bot Window", "Ops/Chat Mode|Ops Only(No Chat)", K::Choice,
     "Chat view, send box and side panel shown, or an operator-only window"},
    {"FloodFilterDelay", "Advanced", "Bot Window", "Flood-filter delay:", K::Number,
     "Milliseconds to filter messages from users that join channel (set to 0 to disable)"},
    {"UseProxy", "Advanced", "Proxy Information", "Enabled", K::Check,
     "Connect through the SOCKS proxy"},
    {"Proxy", "Advanced", "Proxy Information", "Proxy:", K::Text, "Proxy host"},
    {"ProxyPort", "Advanced", "Proxy Information", "Port:", K::Number, "Proxy port"},
};

const std::vector<OptionsDialogModel::Group> kGroups = {
    {"Ops", "Ops Settings", 0},       {"Ops", "Repeat Ban", 0},
    {"Ops", "Remove on Yell", 0},     {"Ops", "Idle Removal", 1},
    {"Ops", "Quiet Time", 1},         {"Ops", "Load Mode", 1},
    {"Ops", "Level Ban", 1},          {"Ops", "Clientban", 2},
    {"Ops", "Peonban", 2},            {"General", "Greet/Idle", 0},
    {"General", "Clan Settings", 0},  {"General", "Last Seen List", 1},
    {"General", "Default Player", 1}, {"General", "Bot Commands Mode", 1},
    {"General", "Misc", 2},           {"Advanced", "Color Filtering", 0},
    {"Advanced", "Bot Window", 0},    {"Advanced", "Proxy Information", 1},
};

// The check boxes and the Boolean each holds.
const QHash<QString, bool BotSettings::*>& checkFields() {
    static const QHash<QString, bool BotSettings::*> fields = {
        {"SpamBan", &BotSettings::SpamBan},
        {"FastTalkBan", &BotSettings::FastTalkBan},
        {"RejoinBan", &BotSettings::RejoinBan},
        {"MassLoadBan", &BotSettings::MassLoadBan},
        {"IPBan", &BotSettings::IPBan},
        {"IgnoreGuests", &BotSettings::IgnoreGuests},
        {"BotBan", &BotSettings::BotBan},
        {"SmartBan", &BotSettings::SmartBan},
        {"KoY", &BotSettings::KoY},
        {"RemoveIdles", &BotSettings::RemoveIdles},
        {"BanIdles", &BotSettings::BanIdles},
        {"QuietTime", &BotSettings::QuietTime},
        {"Clientban", &BotSettings::Clientban},
        {"SC", &BotSettings::SC},
        {"BW", &BotSettings::BW},
        {"D2", &BotSettings::D2},
        {"LoD", &BotSettings::LoD},
        {"WC3", &BotSettings::WC3},
        {"TFT", &BotSettings::TFT},
        {"WC2", &BotSettings::WC2},
        {"Peonban", &BotSettings::Peonban},
        {"GreetOn", &BotSettings::GreetOn},
        {"IdleOn", &BotSettings::IdleOn},
        {"DisClan", &BotSettings::DisClan},
        {"AutoClanRank", &BotSettings::AutoClanRank},
        {"RotateShaman", &BotSettings::RotateShaman},
        {"ClanRankChange", &BotSettings::ClanRankChange},
        {"Autosave", &BotSettings::Autosave},
        {"AutoRejoin", &BotSettings::AutoRejoin},
        {"WhisperUnbanned", &BotSettings::WhisperUnbanned},
        {"GetNews", &BotSettings::GetNews},
        {"RanksFile", &BotSettings::RanksFile},
        {"JoinLeaveMsg", &BotSettings::JoinLeaveMsg},
        {"UseMilli", &BotSettings::UseMilli},
        {"ShowFriendMsgs", &BotSettings::ShowFriendMsgs},
        {"CopyFriendLocation", &BotSettings::CopyFriendLocation},
        {"LogCommands", &BotSettings::LogCommands},
        {"UseProxy", &BotSettings::UseProxy},
    };
    return fields;
}

const QHash<QString, QString BotSettings::*>& textFields() {
    static const QHash<QString, QString BotSettings::*> fields = {
        {"LevelMessage", &BotSettings::LevelMessage}, {"GreetMsg", &BotSettings::GreetMsg},
        {"IdleMsg", &BotSettings::IdleMsg},           {"AutoSafeTag", &BotSettings::AutoSafeTag},
        {"BackupChannel", &BotSettings::BackupChannel}, {"Proxy", &BotSettings::Proxy},
    };
    return fields;
}

// An option group: which option the settings select (-1: none), and what choosing an
// option stores.
struct ChoiceBinding {
    int (*selected)(const BotSettings&);
    void (*store)(BotSettings&, int option);
};

int inRange(int value, int first, int count) {
    return value >= first && value < first + count ? value - first : -1;
}

const QHash<QString, ChoiceBinding>& choiceBindings() {
    static const QHash<QString, ChoiceBinding> bindings = {
        {"RepeatBan",
         {[](const BotSettings& s) { return inRange(s.RepeatBan, 0, 3); },
          [](BotSettings& s, int o) { s.RepeatBan = std::int16_t(o); }}},
        {"KoYMode",
         {[](const BotSettings& s) { return s.KoYK ? 0 : s.KoYB ? 1 : 2; },
          [](BotSettings& s, int o) {
              s.KoYK = o == 0;
              s.KoYB = o == 1;
              s.KoYTB = o == 2;
          }}},
        {"QTPun",
         {[](const BotSettings& s) { return inRange(s.QTPun, 1, 3); },
          [](BotSettings& s, int o) { s.QTPun = std::int16_t(o == 0 ? 1 : o == 1 ? 2 : 3); }}},
        {"PeonbanMode",
         {[](const BotSettings& s) { return s.PeonbanBan ? 0 : s.PeonbanTB ? 1 : -1; },
          [](BotSettings& s, int o) {
              s.PeonbanBan = o == 0;
              s.PeonbanTB = o == 1;
          }}},
        {"Enabled",
         {[](const BotSettings& s) { return s.Enabled ? 0 : 1; },
          [](BotSettings& s, int o) { s.Enabled = o == 0; }}},
        {"Player",
         {[](const BotSettings& s) {
              return s.Player == QLatin1String("iTunes") ? 0
                     : s.Player == QLatin1String("Winamp") ? 1
                                                            : -1;
          },
          [](BotSettings& s, int o) {
              s.Player = o == 0 ? QStringLiteral("iTunes") : QStringLiteral("Winamp");
          }}},
        {"CommandMode",
         {[](const BotSettings& s) { return inRange(s.CommandMode, 0, 3); },
          [](BotSettings& s, int o) { s.CommandMode = std::int16_t(o); }}},
        {"FilterColor",
         {[](const BotSettings& s) { return inRange(s.FilterColor, 0, 3); },
          [](BotSettings& s, int o) { s.FilterColor = std::uint8_t(o); }}},
        {"ChatWindow",
         {[](const BotSettings& s) { return s.ChatWindow ? 0 : 1; },
          [](BotSettings& s, int o) { s.ChatWindow = o == 0; }}},
    };
    return bindings;
}

// A number box: the setting it holds, the range of the setting's type, and how the
// box's number becomes the setting's value.
enum class Rounding {
    Whole,      // rounded, halves to the even neighbour
    Truncated,  // cut to its whole part, then as Whole
    Minutes,    // minutes in the box, milliseconds in the setting
    Fractional, // stored as read
};

struct NumberBinding {
    std::variant<std::uint8_t BotSettings::*, std::int16_t BotSettings::*,
                 std::int32_t BotSettings::*, double BotSettings::*>
        field;
    Rounding rounding = Rounding::Whole;
    std::optional<double> shownEmpty = {}; // the value the box shows as empty
    bool emptyKeeps = false;               // an empty box leaves the setting as it was
};

const QHash<QString, NumberBinding>& numberBindings() {
    static const QHash<QString, NumberBinding> bindings = {
        {"IdleSeconds", {&BotSettings::IdleSeconds, Rounding::Fractional}},
        {"LoadLower", {&BotSettings::LoadLower}},
        {"LoadUpper", {&BotSettings::LoadUpper}},
        {"LevelBan", {&BotSettings::LevelBan}},
        {"LevelKick", {&BotSettings::LevelKick}},
        {"PBExempted", {&BotSettings::PBExempted, Rounding::Whole, 100.0}},
        {"PBTBLength", {&BotSettings::PBTBLength}},
        {"IdleTime", {&BotSettings::IdleTime, Rounding::Minutes}},
        {"ReqAccess", {&BotSettings::ReqAccess, Rounding::Truncated}},
        {"MaxUsers", {&BotSettings::MaxUsers}},
        {"FloodFilterDelay", {&BotSettings::FloodFilterDelay}},
        {"ProxyPort", {&BotSettings::ProxyPort, Rounding::Whole, 0.0, true}},
    };
    return bindings;
}

struct Range {
    double min;
    double max;
};

Range rangeOf(const NumberBinding& b) {
    struct {
        Range operator()(std::uint8_t BotSettings::*) const { return {0, 255}; }
        Range operator()(std::int16_t BotSettings::*) const { return {-32768, 32767}; }
        Range operator()(std::int32_t BotSettings::*) const { return {-2147483648.0, 2147483647.0}; }
        Range operator()(double BotSettings::*) const {
            return {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        }
    } visitor;
    return std::visit(visitor, b.field);
}

double valueOf(const BotSettings& s, const NumberBinding& b) {
    return std::visit([&s](auto field) { return double(s.*field); }, b.field);
}

void store(BotSettings& s, const NumberBinding& b, double value) {
    std::visit([&s, value](auto field) {
        using T = std::remove_reference_t<decltype(s.*field)>;
        s.*field = T(value);
    }, b.field);
}

QString shownNumber(const BotSettings& s, const NumberBinding& b) {
    const double value = valueOf(s, b);
    if (b.shownEmpty && value == *b.shownEmpty)
        return {};
    if (b.rounding == Rounding::Minutes)
        return doubleText(value / 60000.0);
    return doubleText(value);
}

// The setting's value for the box's text, or nothing when the setting cannot hold it.
std::optional<double> readNumber(const QString& text, const NumberBinding& b) {
    double number = leadingNumber(text);
    switch (b.rounding) {
    case Rounding::Whole:
        number = roundHalfEven(number);
        break;
    case Rounding::Truncated:
        number = roundHalfEven(std::trunc(number));
        break;
    case Rounding::Minutes:
        number = roundHalfEven(number * 60000.0);
        break;
    case Rounding::Fractional:
        break;
    }
    const Range range = rangeOf(b);
    if (!std::isfinite(number) || number < range.min || number > range.max)
        return std::nullopt;
    return number;
}

QString rangeText(const NumberBinding& b) {
    const Range range = rangeOf(b);
    if (b.rounding == Rounding::Fractional)
        return QStringLiteral("a number");
    if (b.rounding == Rounding::Minutes)
        return QStringLiteral("a number of minutes from %1 to %2")
            .arg(doubleText(range.min / 60000.0), doubleText(range.max / 60000.0));
    return QStringLiteral("a whole number from %1 to %2")
        .arg(doubleText(range.min), doubleText(range.max));
}

} // namespace

const std::vector<OptionsDialogModel::Control>& OptionsDialogModel::controls() {
    return kControls;
}

const std::vector<OptionsDialogModel::Group>& OptionsDialogModel::groups() { return kGroups; }

QStringList OptionsDialogModel::pages() {
    return {QStringLiteral("Ops"), QStringLiteral("General"), QStringLiteral("Advanced")};
}

const OptionsDialogModel::Control* OptionsDialogModel::control(const QString& id) {
    for (const Control& c : kControls) {
        if (id == QLatin1String(c.id))
            return &c;
    }
    return nullptr;
}

QStringList OptionsDialogModel::options(const Control& control) {
    return QString::fromUtf8(control.caption).split(QLatin1Char('|'));
}

OptionsDialogModel::OptionsDialogModel(Bot& bot) : m_bot(bot) {}

void OptionsDialogModel::open() {
    const BotSettings& s = m_bot.settings();
    m_checks.clear();
    m_choices.clear();
    m_texts.clear();
    for (auto it = checkFields().cbegin(); it != checkFields().cend(); ++it)
        m_checks[it.key()] = s.*it.value();
    for (auto it = choiceBindings().cbegin(); it != choiceBindings().cend(); ++it)
        m_choices[it.key()] = it.value().selected(s);
    m_filledChoices = m_choices;
    for (auto it = textFields().cbegin(); it != textFields().cend(); ++it)
        m_texts[it.key()] = s.*it.value();
    for (auto it = numberBindings().cbegin(); it != numberBindings().cend(); ++it)
        m_texts[it.key()] = shownNumber(s, it.value());
    m_page = pages().first();
}

QString OptionsDialogModel::save() {
    // Every number first: a refused one leaves everything as it was.
    QHash<QString, double> numbers;
    for (const Control& c : kControls) {
        if (c.kind != Kind::Number)
            continue;
        const NumberBinding& b = numberBindings()[QLatin1String(c.id)];
        const QString text = m_texts.value(QLatin1String(c.id));
        if (b.emptyKeeps && text.trimmed().isEmpty())
            continue;
        const std::optional<double> value = readNumber(text, b);
        if (!value) {
            QString caption = QString::fromUtf8(c.caption).replace(QLatin1Char('\n'), QLatin1Char(' '));
            return QStringLiteral("\"%1\" (%2) takes %3; \"%4\" cannot be stored. Nothing was saved.")
                .arg(caption, QLatin1String(c.group), rangeText(b), text.trimmed());
        }
        numbers[QLatin1String(c.id)] = *value;
    }

    BotSettings& s = m_bot.settings();
    const bool chatWindow = s.ChatWindow;
    const bool ranksFile = s.RanksFile;
    for (auto it = checkFields().cbegin(); it != checkFields().cend(); ++it)
        s.*it.value() = m_checks.value(it.key());
    // An option group the owner left as it was keeps its settings: a value that no
    // option stands for (a media player named by its bus name, a remove-on-yell without
    // any punishment) is not replaced by a guess.
    for (auto it = choiceBindings().cbegin(); it != choiceBindings().cend(); ++it) {
        const int option = m_choices.value(it.key(), -1);
        if (option >= 0 && option != m_filledChoices.value(it.key(), -1))
            it.value().store(s, option);
    }
    for (auto it = textFields().cbegin(); it != textFields().cend(); ++it)
        s.*it.value() = m_texts.value(it.key());
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        store(s, numberBindings()[it.key()], it.value());

    const bool saved = m_bot.settingsFile().SaveSettings();
    if (s.ChatWindow != chatWindow)
        m_bot.settingsFile().ApplyChatWindowMode();
    if (s.RanksFile != ranksFile) {
        if (s.RanksFile)
            m_bot.ranks().LoadRanks();
        else
            m_bot.ranks().clear();
    }
    // The settings are in force; the dialog stays open so that the owner sees that the
    // file is not up to date.
    if (!saved)
        return QStringLiteral("The settings are in force but settings.ini could not be written "
                              "(the chat view says why).");
    return {};
}

void OptionsDialogModel::openAccessIni(Shell& shell) const {
    shell.openUrl(QUrl::fromLocalFile(m_bot.folder().filePath(QLatin1String(kAccessFile))));
}
