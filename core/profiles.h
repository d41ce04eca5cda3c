#pragma once

#include <QString>

#include <functional>

class Bot;

// What the profile editor shows and edits: one text or switch per field.
struct ProfileFields {
    QString username;
    QString password;
    QString server;
    QString BNLSserver;
    QString cdkey;
    QString expkey;
    QString home;
    QString Email;
    QString verbyte;
    QString trigger;
    QString HideKey;
    QString fontSize;
    QString product; // the stored value of the selected product ("RATS"), empty for none
    bool plug = false;
    bool usebnls = true;
    bool logging = false;
    bool autoconnect = false;
    bool VBScripting = true;
};

// Profile files under profiles/: loading into the active ConnectionProfile with its
// checks, and saving from the editor's fields.
class Profiles {
public:
    static constexpr const char* kFolder = "profiles";
    // The stored product values, as the editor lists them.
    static const char* const kProducts[7];

    explicit Profiles(Bot& bot);

    // Loads profiles/<name> into the active profile and reports what is missing.
    void LoadProfile(const QString& name);
    // Loads the profile that [Options] Profile names.
    void reloadConfig();
    // Writes the fields to profiles/<curProfile> (".ini" added when missing) and takes
    // some of them into the active profile at once. False when the file was not written
    // (the reason is in the chat view).
    bool SaveProfile(const ProfileFields& fields, const QString& curProfile);
    // Save All: the active profile, as loaded, back to its file. Does nothing while no
    // profile is active (and answers false).
    bool saveActive();

    // The fields as the editor shows the active profile.
    ProfileFields fieldsFromProfile() const;

    // The file of a profile name: ".ini" added when it does not end in it.
    QString filePath(const QString& name) const;

    // Called when a save switches scripting on (true) or off (false).
    void setScriptSwitch(std::function<void(bool on)> onSwitch) { m_scriptSwitch = std::move(onSwitch); }

    // The name of the file that the active profile was loaded from ("" for none).
    const QString& activeName() const { return m_activeName; }
    // A profile file was renamed: when it is the active one, Save All and the next
    // start use the new name (and `[Options] Profile` says so at once).
    void renamed(const QString& from, const QString& to);

private:
    Bot& m_bot;
    QString m_activeName;
    std::function<void(bool)> m_scriptSwitch;
};
