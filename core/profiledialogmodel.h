#pragma once

#include "core/profiles.h"

#include <QStringList>

#include <functional>

class Bot;

// The profile editor's list and operations, without widgets: the desktop dialog shows
// and drives it; tests drive it directly.
class ProfileDialogModel {
public:
    static constexpr const char* kCaption = "Tarrow Profiles";
    static constexpr const char* kConfirmTitle = "Tarrow Profile Manager";

    ProfileDialogModel(Bot& bot, Profiles& profiles);

    // Lists the profile files and selects the active one (or the first, which is then
    // loaded), filling the fields.
    void open();
    // The user picks another entry: the fields go to the old profile's file, the new
    // one is loaded and becomes active at once.
    void select(int index);
    void addNew();
    // Asks `confirm(question, title)` first; false stops.
    void remove(const std::function<bool(const QString& question, const QString& title)>& confirm);
    void rename();
    // Saves, makes the profile the one named in settings.ini, reloads it; the dialog closes.
    void save();

    const QStringList& entries() const { return m_entries; }
    int selected() const { return m_selected; }
    const QString& curProfile() const { return m_curProfile; }
    ProfileFields& fields() { return m_fields; }
    QString& nameBox() { return m_nameBox; }

private:
    bool hasEntry(const QString& name, int except = -1) const;
    void fillFields() { m_fields = m_profiles.fieldsFromProfile(); }

    Bot& m_bot;
    Profiles& m_profiles;
    QStringList m_entries;
    int m_selected = -1;
    QString m_curProfile;
    QString m_nameBox;
    ProfileFields m_fields;
};
