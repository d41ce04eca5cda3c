#pragma once

#include <functional>
#include <map>

// Operations that menus, keys and the tray start, registered by the subsystem that
// owns them. A front end offers an entry only for an operation that is registered, so
// entries appear as their subsystems arrive.
enum class BotAction {
    Connect,       // F1, tray "(Re)Connect"
    Disconnect,    // F2, tray "Disconnect"
    LoadScripts,   // Ctrl+S
    ReloadScripts, // unload, then load the scripts
    LoadUsers,
    LoadSafelist,
    LoadBanlist, // the banlist and the tag bans
    UnloadScripts, // the scripts' close event, then the engine stops
    // The scripting switch: on loads the scripts, off unloads them.
    ScriptingOn,
    ScriptingOff,
    // The main window, as the window commands move it.
    MinimizeWindow,
    RestoreWindow, // normal size, shown, the notification-area icon off
    HideWindow,
    ShowWindow,
};

class BotActions {
public:
    void set(BotAction action, std::function<void()> run) { m_actions[action] = std::move(run); }
    // For an owner that goes away before the bot (a window).
    void remove(BotAction action) { m_actions.erase(action); }
    bool has(BotAction action) const { return m_actions.count(action) != 0; }
    // Runs the action; false when none is registered.
    bool run(BotAction action) {
        const auto it = m_actions.find(action);
        if (it == m_actions.end() || !it->second) return false;
        it->second();
        return true;
    }

private:
    std::map<BotAction, std::function<void()>> m_actions;
};
