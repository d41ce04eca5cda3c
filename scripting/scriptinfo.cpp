#include "scripting/scriptinfo.h"

#include "core/colors.h"
#include "core/filesave.h"
#include "core/timer.h"
#include "scripting/clstimer.h"
#include "scripting/guardedfilesystem.h"
#include "scripting/scinet.h"
#include "scripting/scriptbotport.h"
#include "scripting/scriptclass.h"
#include "scripting/scriptvalues.h"
#include "scripting/sctimer.h"
#include "scripting/sscbotvars.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbshttp/httprequest.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

using vbs::Variant;

namespace {

// The tag each event's errors carry in the chat view.
struct EventTag {
    const char* event;
    const char* tag;
};
constexpr EventTag kEventTags[] = {
    {"Event_Load", "OnLoad"},
    {"Event_Close", "OnClose"},
    {"Event_LoggedOn", "OnLogon"},
    {"Event_ChannelJoin", "OnChannelJoin"},
    {"Event_UserInChannel", "OnUserInChannel"},
    {"Event_UserJoins", "OnJoin"},
    {"Event_UserLeaves", "OnUserLeaves"},
    {"Event_Usertalk", "OnUserTalk"},
    {"Event_UserEmote", "OnUserEmote"},
    {"Event_WhisperFromUser", "OnWhisperFromUser"},
    {"Event_WhisperToUser", "OnWhisperToUser"},
    {"Event_FlagUpdate", "OnFlagUpdate"},
    {"Event_ServerInfo", "OnServerInfo"},
    {"Event_ServerError", "OnServerError"},
    {"Event_ParseCommand", "OnCommand"},
    {"Event_PressedEnter", "OnPressedEnter"},
    {"Event_KeyPressed", "KeyPressed"},
    {"Event_WCUserStats", "OnWCUserStats"},
    {"Event_ClanInfo", "ClanInfo"},
    {"Event_ClanMemberUpdate", "ClanMemberUpdate"},
    {"Event_ClanMemberLeaves", "ClanMemberLeaves"},
    {"Event_BotClanInfo", "BotClanInfo"},
    {"Event_BotJoinedClan", "BotJoinedClan"},
    {"Event_BotClanRankChanged", "BotClanRankChange"},
    {"Event_BotRemovedFromClan", "BotRemovedFromClan"},
    {"Event_MessageSent", "OnMessSent"},
    {"scTimer_Timer", "scTimer"},
};

// The match is case-sensitive, and an event missing from the table is shown under its own name.
// The tag appears only in the chat line; the error log names just the module.
QString tagOf(const QString& event) {
    for (const EventTag& t : kEventTags)
        if (event == QLatin1String(t.event)) return QLatin1String(t.tag);
    return event;
}

QString qs(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
std::u16string u16(const QString& s) { return s.toStdU16String(); }

// Script files were written on a system whose 8-bit text was Windows-1252: text that is
// not valid UTF-8 is read as that.
QString decodeScript(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so hasError() means something only
    // after this assignment.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder cp1252("windows-1252");
    // A lone byte E9 between plain letters is not valid UTF-8, so such a file is read again here
    // as Windows-1252 and gives é. Qt may have no converter for that encoding; Latin-1 then stands
    // in, which differs only in bytes 80 to 9F.
    return cp1252.isValid() ? QString(cp1252.decode(bytes)) : QString::fromLatin1(bytes);
}

// The language's Trim: blanks only, line breaks stay.
QString trimBlanks(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == QLatin1Char(' ')) ++from;
    while (to > from && s[to - 1] == QLatin1Char(' ')) --to;
    return s.mid(from, to - from);
}

// "True" as a veto answer: only a value whose Not is False (True, -1) clears the flag.
bool answersTrue(const Variant& result) {
    const Variant& v = result.deref();
    if (!v.isNumeric()) return false;
    try {
        // A handler that returns the number 1 has not answered True: just -1 counts, the value
        // True converts to. A conversion that throws counts as no answer.
        return vbs::toDouble(v) == -1.0;
    } catch (...) {
        return false;
    }
}

} // namespace

// Counts the script calls on the stack; when the outermost one returns, what scripts
// asked to happen outside of their own call (a reload, closing the program) runs.
struct ScriptInfo::Depth {
    explicit Depth(ScriptInfo& s) : host(s) { ++host.m_depth; }
    ~Depth() {
        if (--host.m_depth == 0) host.runDeferred();
    }
    ScriptInfo& host;
};

ScriptInfo::ScriptInfo(ScriptBotPort& bot) : m_bot(bot) {
    makeObjects();
    m_timSC = bot.timers().createTimer();
    m_timSC->setInterval(kTimerTick);
    m_timSC->setCallback([this] { tickTimers(); });
    vbs::HostServices& host = m_engine.host();
    host.objectFactories.push_back(vbs::httpObjectFactory());
    // Scripts change files only inside the program folder unless the owner lets them
    // anywhere ([Scripting] FileAccess=Anywhere in settings.ini).
    host.objectFactories.push_back([this](std::u16string_view progId) {
        if (!vbs::sameName(progId, u"Scripting.FileSystemObject") || m_fileAccessAnywhere)
            return Variant();
        return GuardedFileSystem::make([this](const std::filesystem::path& target) {
            std::error_code ec;
            const std::filesystem::path root = std::filesystem::weakly_canonical(
                std::filesystem::path(m_bot.programFolder().toStdString()), ec);
            const auto rel = target.lexically_relative(root);
            return !rel.empty() && rel != "." && *rel.begin() != "..";
        });
    });
    // No one is there to click a dialog: the prompt goes to the chat view.
    host.messageBox = [this](std::u16string_view prompt, int32_t, std::u16string_view title) {
        m_bot.addChat("[" + qs(title) + "] " + qs(prompt), Color::Yellow, false);
        return 0;
    };
}

ScriptInfo::~ScriptInfo() {
    m_timers.clear();
    m_engine.reset();
}

void ScriptInfo::makeObjects() {
    m_ssc = new ScriptClass(*this);
    m_sscRef = Variant::object(m_ssc);
    m_botVars = new SSCBotVars(m_bot);
    m_botVarsRef = Variant::object(m_botVars);
    m_scTimer = new ScTimer(*this);
    m_scTimerRef = Variant::object(m_scTimer);
    m_scInet = new ScInet(*this);
    m_scInetRef = Variant::object(m_scInet);
}

void ScriptInfo::resetState() {
    m_timers.clear();
    m_engine.reset();
    m_deferred.clear();
    m_handlers.clear();
    m_enabled = true;
    m_vetoTypedLine = false;
    m_fileAccessAnywhere = false;
    m_errorLog.close();
    m_errorLogSecond = 0;
    m_errorLogTime.clear();
    makeObjects();
}

// The order differs on purpose. LoadScripts stops early while m_enabled is false, so the flag is
// set before it; dispatch drops events while it is false, so the flag is cleared only after
// UnloadScripts has had its chance to raise Event_Close.
void ScriptInfo::switchScripting(bool on) {
    if (on) {
        m_enabled = true;
        LoadScripts();
    } else {
        UnloadScripts();
        m_enabled = false;
    }
}

// Loading ---

void ScriptInfo::addObjects() {
    m_engine.addObject(u"ssc", m_ssc, true);
    m_engine.addObject(u"BotVars", m_botVars);
    m_engine.addObject(u"scTimer", m_scTimer);
    m_engine.addObject(u"scInet", m_scInet);
}

void ScriptInfo::LoadScripts() {
    if (m_depth > 0) {
        m_deferred.push_back([this] { LoadScripts(); });
        return;
    }
    // Done before the m_enabled check, so a load with scripting switched off still leaves an empty
    // engine, no timers and a stopped tick.
    m_engine.reset();
    m_timers.clear();
    updateTimerTick();
    if (!m_enabled) return;
    addObjects();
    m_fileAccessAnywhere =
        m_bot.readIni(QStringLiteral("Scripting"), QStringLiteral("FileAccess"),
                      QStringLiteral("settings.ini"))
            .compare(QLatin1String("Anywhere"), Qt::CaseInsensitive) == 0;
    QDir folder(m_bot.programFolder());
    if (!folder.exists(QLatin1String(kFolderName))) folder.mkpath(QLatin1String(kFolderName));
    folder.cd(QLatin1String(kFolderName));
    QString loaded;
    int count = 0;
    // Sorting by name fixes the load order, and modules are entered in that order.
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : files) {
        // Only ".txt" in this case; it may be followed by a further extension.
        if (!name.contains(QLatin1String(".txt"))) continue;
        loadFile(folder.filePath(name), name, loaded);
        ++count;
    }
    // Raised once, after the last file, so a handler in the first file can already use what later
    // files define.
    RaiseScriptEvent(QStringLiteral("Event_Load"), QVariantList{});
    if (loaded.endsWith(QLatin1String(", "))) loaded.chop(2);
    m_bot.addChat("Script files loaded: " + loaded + " (" + QString::number(count) + " scripts)",
                  Color::Silver, false);
}

// Puts one file into its own module, named after the file with its extension; global.txt, in
// whatever case, goes into the module Global. A file that cannot be read or is empty is reported
// in the chat view only, while an error in its code is also written to the error log.
void ScriptInfo::loadFile(const QString& path, const QString& fileName, QString& loaded) {
    const bool global = fileName.toLower() == QLatin1String("global.txt");
    const QString module = global ? QStringLiteral("Global") : fileName;
    QFile file(path);
    QByteArray bytes;
    QString readError;
    if (!file.open(QIODevice::ReadOnly))
        readError = "#53 File not found: " + file.errorString();
    else {
        bytes = file.readAll();
        if (bytes.isEmpty()) readError = QStringLiteral("#62 Input past end of file");
    }
    loaded += module + ", ";
    if (!readError.isEmpty()) {
        m_bot.addChat("Error loading VBScript file (" + fileName + ") " + readError, Color::Orange,
                      false);
        return;
    }
    // Each module gets its own CreateTimer, which adds the module's name: in a.txt,
    // CreateTimer("x", 5) becomes CreateTimerWithName("x", 5, "a.txt"). The code is appended so
    // that the line numbers in error messages still match the file, and it starts with a line
    // break so that an unfinished last line or a closing comment does not swallow it.
    const QString code = decodeScript(bytes) + "\r\nFunction CreateTimer(TimerName, Interval) \r\n" +
                         "Set CreateTimer = CreateTimerWithName(TimerName, Interval, \"" + module +
                         "\")\r\nEnd Function";
    bool ok;
    {
        // The file's top-level statements run inside addCode, so they count as a script call and a
        // reload they ask for waits for them to end.
        Depth depth(*this);
        ok = m_engine.addCode(u16(module), u16(code));
    }
    if (ok) return;
    const vbs::ScriptError& e = m_engine.lastError();
    const QString description = qs(e.message());
    m_bot.addChat("Error loading VBScript file (" + fileName + ") #" + QString::number(e.number) +
                      " " + description,
                  Color::Orange, false);
    m_bot.addChat("\tLine: " + QString::number(e.line) + " Column: " + QString::number(e.column),
                  Color::Orange, false);
    m_bot.addChat("\tText: " + qs(e.lineText), Color::Orange, false);
    LogScriptError(module, e.number, description, e.line, e.column);
}

void ScriptInfo::UnloadScripts() {
    if (m_depth > 0) {
        m_deferred.push_back([this] { UnloadScripts(); });
        return;
    }
    // Has to come before the reset, while the handlers still exist.
    RaiseScriptEvent(QStringLiteral("Event_Close"), QVariantList{});
    m_engine.reset();
}

void ScriptInfo::ReloadScripts() {
    UnloadScripts();
    LoadScripts();
}

void ScriptInfo::requestReload() { ReloadScripts(); }

void ScriptInfo::requestClose() {
    // The close sequence unloads the scripts itself.
    if (m_depth > 0)
        m_deferred.push_back([this] { m_bot.closeProgram(); });
    else
        m_bot.closeProgram();
}

void ScriptInfo::runDeferred() {
    while (!m_deferred.empty() && m_depth == 0) {
        std::function<void()> next = std::move(m_deferred.front());
        // Taken out before it runs: a job that raises an event brings the depth back to zero when
        // the event ends and enters this loop again, which would otherwise run the same job twice.
        m_deferred.erase(m_deferred.begin());
        next();
    }
}

// Events ---

std::shared_ptr<const ScriptInfo::Handlers> ScriptInfo::handlersOf(const QString& event) {
    CachedHandlers& cached = m_handlers[event];
    const std::uint32_t generation = m_engine.symbolGeneration();
    if (cached.handlers && cached.generation == generation) return cached.handlers;
    auto handlers = std::make_shared<Handlers>();
    handlers->procedure = u16(event);
    for (const std::u16string& module : m_engine.modules())
        if (module != u"Global" && m_engine.hasProcedure(module, handlers->procedure))
            handlers->modules.push_back(module);
    cached.generation = generation;
    // A new list replaces the old one instead of being edited, so a round that still holds the old
    // list can finish with it.
    cached.handlers = std::move(handlers);
    return cached.handlers;
}

template <typename Each>
void ScriptInfo::dispatch(const QString& event, std::vector<Variant>& args, Each&& each) {
    if (!m_enabled) return;
    // Held for the whole round: a script that adds code changes the engine's names, and a
    // nested event may then replace the cached entry.
    const std::shared_ptr<const Handlers> handlers = handlersOf(event);
    if (handlers->modules.empty()) return;
    const std::u16string& procedure = handlers->procedure;
    Depth depth(*this);
    for (const std::u16string& module : handlers->modules) {
        // A fresh result for each module, so a handler that returns nothing does not pass on the
        // answer of the one before it.
        Variant result;
        // A failed handler is reported and skipped; the remaining modules still get the event.
        if (!m_engine.run(module, procedure, args, &result)) {
            // 438 from a module without the procedure means "not handled"; a 438 raised
            // inside the procedure (a misspelt member) is a real fault and is shown.
            const bool missing = m_engine.lastError().number == vbs::err::NoSuchMember &&
                                 !m_engine.hasProcedure(module, procedure);
            if (!missing) reportRunError(qs(module), tagOf(event));
            continue;
        }
        each(result);
    }
}

void ScriptInfo::reportRunError(const QString& module, const QString& tag) {
    const vbs::ScriptError& e = m_engine.lastError();
    const QString description = qs(e.message());
    // Copied because e refers to the engine's own record of its last error.
    const int number = e.number, line = e.line, column = e.column;
    m_bot.addChat("Error running VBScript file (" + module + ":" + tag + ") #" +
                      QString::number(number) + " " + description,
                  Color::Orange, false);
    m_bot.addChat("\tLine: " + QString::number(line) + " Column: " + QString::number(column),
                  Color::Orange, false);
    LogScriptError(module, number, description, line, column);
}

void ScriptInfo::RaiseScriptEvent(const QString& event, std::vector<Variant>& args) {
    dispatch(event, args, [](const Variant&) {});
}

void ScriptInfo::RaiseScriptEvent(const QString& event, const QVariantList& args) {
    // dispatch checks this as well; testing it here saves converting the arguments for nothing.
    if (!m_enabled) return;
    std::vector<Variant> values;
    values.reserve(std::size_t(args.size()));
    for (const QVariant& a : args)
        values.push_back(ScriptValues::fromQt(a));
    RaiseScriptEvent(event, values);
}

// Returns true when no handler objects, which includes scripting being switched off. A single True
// makes the answer false for good, but the remaining handlers still run: the results False, True,
// False give false.
bool ScriptInfo::raiseVeto(const QString& event, std::vector<Variant>& args) {
    bool flag = true;
    dispatch(event, args, [&](const Variant& result) {
        if (answersTrue(result)) flag = false;
    });
    return flag;
}

// Joins the text the handlers return, each piece trimmed and preceded by a line break: "hi " and "
// yo" give "\r\nhi\r\nyo". Empty, Null, objects and arrays do not count as an answer.
QString ScriptInfo::raiseParseCommand(const QString& word, const QString& arguments,
                                      const QString& speaker, int access, bool console,
                                      bool whispered) {
    if (!m_enabled) return {};
    // Access is passed as VBScript's Integer, which holds 16 bits.
    std::vector<Variant> args{ScriptValues::text(word),     ScriptValues::text(arguments),
                              ScriptValues::text(speaker),  Variant::integer(int16_t(access)),
                              Variant::boolean(console),    Variant::boolean(whispered)};
    QString reply;
    bool answered = false;
    dispatch(QStringLiteral("Event_ParseCommand"), args, [&](const Variant& result) {
        const Variant& v = result.deref();
        if (v.isEmpty() || v.isNull() || v.isObject() || v.isArray()) return;
        const QString text = ScriptValues::text(v);
        if (text.isEmpty()) return;
        answered = true;
        const QString trimmed = trimBlanks(text);
        if (!trimmed.isEmpty()) reply += "\r\n" + trimmed;
    });
    reply = trimBlanks(reply);
    // A single blank tells the caller that a handler answered with nothing but blanks; an empty
    // string means that none answered.
    if (reply.isEmpty() && answered) return QStringLiteral(" ");
    return reply;
}

// The error log ---

void ScriptInfo::LogScriptError(const QString& module, int number, const QString& description,
                                int line, int column) {
    const QString path = QDir(m_bot.programFolder()).filePath(QLatin1String(kErrorLogName));
    // A script failing on every event writes many entries a second: the time is written
    // out once a second.
    const QDateTime now = m_bot.now();
    const qint64 second = now.toSecsSinceEpoch();
    if (second != m_errorLogSecond || m_errorLogTime.isEmpty()) {
        m_errorLogSecond = second;
        m_errorLogTime = now.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
    }
    const QString& when = m_errorLogTime;
    const QString entry = "[" + when + "] Error running VBScript file (" + module + ") #" +
                          QString::number(number) + " " + description + "\r\n\t\tLine: " +
                          QString::number(line) + " Column: " + QString::number(column) +
                          "\r\n\r\n";
    // The log gets one byte per character, so characters outside Latin-1 are not kept. If the
    // append fails, only this notice is shown and the entry is not tried again here.
    if (!m_errorLog.append(path, entry.toLatin1()))
        m_bot.addChat(QStringLiteral("Error while attempting to log a script error!"),
                      Color::White, false);
}

// Timers ---

Variant ScriptInfo::createTimer(const Variant& name, const Variant& interval, const Variant& file) {
    auto* timer = new clsTimer(*this);
    Variant ref = Variant::object(timer);
    timer->setName(name.deref());
    timer->setFile(file.deref());
    timer->setInterval(interval.deref());
    timer->setEnabled(Variant::boolean(true));
    m_timers.push_back(ref);
    updateTimerTick();
    return ref;
}

void ScriptInfo::updateTimerTick() {
    // The tick runs only while there are timers to advance; every tick counts 25 ms.
    if (m_timers.empty())
        m_timSC->stop();
    else if (!m_timSC->isActive())
        m_timSC->start();
}

void ScriptInfo::tickTimers() {
    // A timer procedure may reload the scripts (deferred until it returns) or create
    // timers: walk a copy.
    const std::vector<Variant> timers = m_timers;
    for (const Variant& t : timers) {
        auto* timer = static_cast<clsTimer*>(t.asObject());
        // Asked just before each update, so a timer switched off by an earlier one in the same
        // tick is passed over. One created during the tick is not in the copy and waits for the
        // next.
        if (timer->enabled()) timer->Update();
    }
}

// Runs a timer's procedure in the module it was created from; unlike events, this reaches Global
// too. A missing procedure is ignored, and other errors go to the chat view but not to the error
// log.
void ScriptInfo::executeTimer(const QString& module, const QString& procedure) {
    if (!m_enabled) return;
    const std::u16string proc = u16(procedure);
    Depth depth(*this);
    for (const std::u16string& name : m_engine.modules()) {
        if (qs(name) != module) continue;
        if (m_engine.run(name, proc)) continue;
        if (m_engine.lastError().number == vbs::err::NoSuchMember &&
            !m_engine.hasProcedure(name, proc))
            continue;
        const vbs::ScriptError& e = m_engine.lastError();
        m_bot.addChat("Error running VBScript file (" + module + ":" + procedure + ") #" +
                          QString::number(e.number) + " " + qs(e.message()),
                      Color::Orange, false);
        m_bot.addChat("\tLine: " + QString::number(e.line) + " Column: " +
                          QString::number(e.column),
                      Color::Orange, false);
    }
}

// scTimer's tick is an ordinary event, so each module other than Global that defines scTimer_Timer
// gets it.
void ScriptInfo::onScTimer() { RaiseScriptEvent(QStringLiteral("scTimer_Timer"), QVariantList{}); }

// Runs a blocking wait and credits its length to the engine, so a wait of three seconds is not
// counted as the script's own running time. The steady clock keeps a change of the system time out
// of the measurement.
void ScriptInfo::outsideScriptTime(const std::function<void()>& wait) {
    const auto start = std::chrono::steady_clock::now();
    wait();
    m_engine.creditTime(std::chrono::steady_clock::now() - start);
}
