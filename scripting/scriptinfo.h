#pragma once

#include "core/filesave.h"
#include "scripting/vbs/engine.h"
#include "scripting/vbs/variant.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class ScriptBotPort;
class ScriptClass;
class SSCBotVars;
class ScTimer;
class ScInet;
class clsTimer;
class Timer;

// The script host: every .txt file of the scripts folder is a module of one engine, the
// objects scripts call back into are added to it, named events are raised in every
// module, and errors are reported in the chat view and in ScriptErrorLog.txt.
class ScriptInfo {
public:
    static constexpr const char* kErrorLogName = "ScriptErrorLog.txt";
    static constexpr const char* kFolderName = "scripts";
    // The named timers' tick (timSC), in milliseconds; every tick counts as this long.
    static constexpr int kTimerTick = 25;

    explicit ScriptInfo(ScriptBotPort& bot);
    ~ScriptInfo();
    ScriptInfo(const ScriptInfo&) = delete;
    ScriptInfo& operator=(const ScriptInfo&) = delete;
    // Forgets everything since construction (the scripts without their Event_Close, the
    // timers, the switch, the objects with what scripts stored in them), as in a new
    // object. Only between script calls.
    void resetState();

    // The scripting switch: while off no script runs. Switching it runs LoadScripts or
    // UnloadScripts.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    void switchScripting(bool on);

    void LoadScripts();
    void UnloadScripts();
    // UnloadScripts, then LoadScripts.
    void ReloadScripts();

    // One event to every loaded module but "Global". Arguments go by reference: `args`
    // holds what the last module left in them.
    void RaiseScriptEvent(const QString& event, std::vector<vbs::Variant>& args);
    void RaiseScriptEvent(const QString& event, const QVariantList& args);
    // Veto events: true while no module answered True.
    bool raiseVeto(const QString& event, std::vector<vbs::Variant>& args);
    // Event_ParseCommand: the joined, trimmed replies; a single blank when a module
    // answered with blanks only; empty when none answered.
    QString raiseParseCommand(const QString& word, const QString& arguments,
                              const QString& speaker, int access, bool console, bool whispered);

    void LogScriptError(const QString& module, int number, const QString& description, int line,
                        int column);

    // ssc.ReloadScript and ssc.BotClose: run now, or when the outermost script call
    // returns if a script is running.
    void requestReload();
    void requestClose();
    // The typed line's Enter event; VetoThisMessage inside it empties the line.
    void vetoTypedLine() { m_vetoTypedLine = true; }
    bool takeTypedLineVeto() {
        const bool v = m_vetoTypedLine;
        m_vetoTypedLine = false;
        return v;
    }

    // Named timers (CreateTimerWithName), advanced by the 25 ms tick.
    vbs::Variant createTimer(const vbs::Variant& name, const vbs::Variant& interval,
                             const vbs::Variant& file);
    void tickTimers();
    int timerCount() const { return int(m_timers.size()); }
    // Runs a named timer's procedure in its module; errors other than 438 are shown.
    void executeTimer(const QString& module, const QString& procedure);

    // Runs the scTimer's event.
    void onScTimer();

    // Suspends the time limit of the running script call while `wait` runs (doSleep,
    // downloads): only time spent running script code counts.
    void outsideScriptTime(const std::function<void()>& wait);

    // The front end's way of sounding the bell (DoBeep): true when it sounded. Without
    // one, DoBeep answers 0.
    void setBeeper(std::function<bool()> beeper) { m_beeper = std::move(beeper); }
    bool beep() { return m_beeper && m_beeper(); }

    vbs::Engine& engine() { return m_engine; }
    ScriptBotPort& bot() { return m_bot; }
    ScriptClass& ssc() { return *m_ssc; }
    ScTimer& scTimer() { return *m_scTimer; }
    ScInet& scInet() { return *m_scInet; }
    // Whether a script call is running (its procedures are on the stack).
    bool running() const { return m_depth > 0; }

private:
    struct Depth;
    // The modules that define an event's procedure, in module order, as of one state of
    // the engine's names: asking every module on every event costs more than the event.
    struct Handlers {
        std::u16string procedure;
        std::vector<std::u16string> modules;
    };
    struct CachedHandlers {
        std::uint32_t generation = 0;
        std::shared_ptr<const Handlers> handlers;
    };
    std::shared_ptr<const Handlers> handlersOf(const QString& event);
    template <typename Each> void dispatch(const QString& event, std::vector<vbs::Variant>& args,
                                           Each&& each);
    void reportRunError(const QString& module, const QString& tag);
    void makeObjects();
    void addObjects();
    void loadFile(const QString& path, const QString& fileName, QString& loaded);
    void runDeferred();
    void updateTimerTick();

    ScriptBotPort& m_bot;
    bool m_enabled = true;
    bool m_vetoTypedLine = false;
    bool m_fileAccessAnywhere = false;
    int m_depth = 0;
    std::vector<std::function<void()>> m_deferred;
    QHash<QString, CachedHandlers> m_handlers;
    std::function<bool()> m_beeper;
    AppendFile m_errorLog;
    qint64 m_errorLogSecond = 0;
    QString m_errorLogTime;
    // Kept alive by the host: the engine holds them only between resets.
    vbs::Variant m_sscRef;
    vbs::Variant m_botVarsRef;
    vbs::Variant m_scTimerRef;
    vbs::Variant m_scInetRef;
    ScriptClass* m_ssc = nullptr;
    SSCBotVars* m_botVars = nullptr;
    ScTimer* m_scTimer = nullptr;
    ScInet* m_scInet = nullptr;
    std::vector<vbs::Variant> m_timers; // clsTimer objects, in creation order
    std::unique_ptr<Timer> m_timSC;
    vbs::Engine m_engine;
};
