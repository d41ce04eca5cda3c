#pragma once

#include <QString>

#include <functional>

class Bot;
class IniDocument;

// settings.ini: defaults, loading, saving, and the chat-view mode that follows from it.
class SettingsFile {
public:
    static constexpr const char* kFileName = "settings.ini";

    explicit SettingsFile(Bot& bot);

    // Every setting to its default. No channel password is built in: each reset draws a
    // random one, which the file's own replaces when it has one.
    void ResetSettings();
    // Reads settings.ini into the settings and reports in the chat view. Keys that are
    // missing or do not convert leave their fields as they were.
    void LoadSettings();
    // Writes the settings to settings.ini in one atomic replace. Returns false (and
    // says why in the chat view) when the file could not be written.
    bool SaveSettings();
    // Makes the front ends follow the ChatWindow setting; empties the chat view.
    void ApplyChatWindowMode();

    // Fired after a load has read the file; the subsystems whose files depend on
    // settings (ranks, last-seen list) hook in here.
    void setAfterLoad(std::function<void()> hook) { m_afterLoad = std::move(hook); }

private:
    void readAll(const IniDocument& doc);
    void createMissingFiles();

    Bot& m_bot;
    std::function<void()> m_afterLoad;
};
