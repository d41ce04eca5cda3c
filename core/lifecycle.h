#pragma once

#include <QString>

#include <functional>
#include <map>

class Bot;

// The life of the process: start-up, the load sequence, Save All, Reload All and the
// close sequence. Subsystems plug their file loaders and savers into the fixed steps.
class Lifecycle {
public:
    // The data steps of the load sequence, in the order they run.
    enum class LoadStep { Profile, Users, Safelist, Banlist, LastSeen, Scripts, Shamans };
    // The savers of Save All, in the order they run (settings come first, built in).
    enum class SaveStep { Profile, Users, Banlist, Safelist, LastSeen };

    explicit Lifecycle(Bot& bot);

    void setLoader(LoadStep step, std::function<void()> load) { m_loaders[step] = std::move(load); }
    void setSaver(SaveStep step, std::function<void()> save) { m_savers[step] = std::move(save); }
    // Raises the scripts' close event and resets the script engine.
    void setUnloadScripts(std::function<void()> unload) { m_unloadScripts = std::move(unload); }
    // Clears the shaman rotation (Reload All).
    void setClearShamans(std::function<void()> clear) { m_clearShamans = std::move(clear); }
    // Starts the connection when the profile asks for it (last steps of the load sequence).
    void setAutoConnect(std::function<void()> connect) { m_autoConnect = std::move(connect); }
    // Downloads the news when the settings ask for it.
    void setGetNews(std::function<void()> getNews) { m_getNews = std::move(getNews); }
    // Closes the Battle.net connection without further protocol (Quit).
    void setCloseConnection(std::function<void()> close) { m_closeConnection = std::move(close); }

    // Defaults, banner, settings file: the start-up steps before the load sequence.
    void startUp();
    // The start mode chosen by [Options] StartStatus: 0 normal, 1 minimised, 2 hidden.
    int startMode() const;
    // Runs the load sequence once; later calls do nothing. A failing step is skipped.
    void runLoadSequence();
    bool startupDone() const { return m_startupDone; }

    void SaveAll();
    // One saver of Save All on its own (the keep-alive's autosave); a failure is reported.
    void runSaver(SaveStep step);
    // While set, saves show no confirmation (the autosave's quiet period).
    bool quietSave() const { return m_quietSave; }
    void setQuietSave(bool quiet) { m_quietSave = quiet; }
    // Reloads settings, profile, data files and scripts; a failing step is reported
    // through ReportError and the next one runs.
    void ReloadAll();
    // Quit: close the connection, save the settings, close the scripts, then the close
    // sequence.
    void Quit();
    // Logs the exit, closes the scripts, saves everything, tells the front ends, and ends
    // the process.
    void closeSequence();

    static QString versionText(); // "major.minor.revision"

private:
    enum class OnFailure { Skip, Report };
    void runStep(const std::function<void()>& step, OnFailure onFailure);
    void runDataSteps(LoadStep first, OnFailure onFailure);
    void printBanner();

    Bot& m_bot;
    bool m_startupDone = false;
    bool m_closing = false;
    bool m_quietSave = false;
    std::map<LoadStep, std::function<void()>> m_loaders;
    std::map<SaveStep, std::function<void()>> m_savers;
    std::function<void()> m_unloadScripts;
    std::function<void()> m_clearShamans;
    std::function<void()> m_autoConnect;
    std::function<void()> m_getNews;
    std::function<void()> m_closeConnection;
};
