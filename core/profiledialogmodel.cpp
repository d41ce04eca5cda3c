#include "core/profiledialogmodel.h"

#include "core/bot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A profile name from the name box, as a plain file name: without ".ini", and without
// folder separators, which would move the file out of the profiles folder.
QString withoutIni(QString name) {
    name.remove(QLatin1String(".ini"), Qt::CaseInsensitive);
    name.replace('/', '_');
    name.replace('\\', '_');
    return name;
}

} // namespace

ProfileDialogModel::ProfileDialogModel(Bot& bot, Profiles& profiles)
    : m_bot(bot), m_profiles(profiles) {}

bool ProfileDialogModel::hasEntry(const QString& name, int except) const {
    for (int i = 0; i < m_entries.size(); ++i) {
        if (i != except && m_entries[i].compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void ProfileDialogModel::open() {
    m_entries.clear();
    m_fields = ProfileFields{};
    m_fields.fontSize = QString::number(m_bot.settings().FontSize);
    const QString folder = m_bot.folder().filePath(QLatin1String(Profiles::kFolder));
    QDir().mkpath(folder);
    const QStringList files =
        QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        if (file.contains(QLatin1String(".ini"), Qt::CaseInsensitive) &&
            file.compare(QLatin1String(".ini"), Qt::CaseInsensitive) != 0)
            m_entries << file;
    }
    if (m_entries.isEmpty()) {
        m_entries << QStringLiteral("Tarrow.ini");
        m_selected = 0;
        m_curProfile = m_entries[0];
        return;
    }
    m_selected = int(m_entries.indexOf(m_bot.settings().Profile, 0));
    for (int i = 0; i < m_entries.size() && m_selected < 0; ++i) {
        if (m_entries[i].compare(m_bot.settings().Profile, Qt::CaseInsensitive) == 0)
            m_selected = i;
    }
    if (m_selected >= 0) {
        m_curProfile = m_entries[m_selected];
    } else {
        m_selected = 0;
        m_curProfile = m_entries[0];
        m_profiles.LoadProfile(m_curProfile);
    }
    fillFields();
}

void ProfileDialogModel::select(int index) {
    if (index < 0 || index >= m_entries.size())
        return;
    m_selected = index;
    m_nameBox = m_entries[index];
    if (m_entries[index].compare(m_curProfile, Qt::CaseInsensitive) == 0)
        return;
    m_profiles.SaveProfile(m_fields, m_curProfile);
    m_curProfile = m_entries[index];
    m_profiles.LoadProfile(m_curProfile);
    fillFields();
}

void ProfileDialogModel::addNew() {
    m_profiles.SaveProfile(m_fields, m_curProfile);
    QString name = m_nameBox;
    if (name.isEmpty() ||
        (m_selected >= 0 && name.compare(m_entries[m_selected], Qt::CaseInsensitive) == 0))
        name = QStringLiteral("New Profile");
    name = withoutIni(name);
    while (hasEntry(name + ".ini"))
        name += '~';
    name += QLatin1String(".ini");
    m_entries << name;
    m_curProfile = name;
    m_selected = int(m_entries.size()) - 1;
    // The new file starts as a copy of the fields on show.
    m_profiles.SaveProfile(m_fields, m_curProfile);
}

void ProfileDialogModel::remove(
    const std::function<bool(const QString& question, const QString& title)>& confirm) {
    if (m_selected < 0 || m_selected >= m_entries.size())
        return;
    const QString entry = m_entries[m_selected];
    if (!confirm("Are you sure you want to delete " + entry + "?", QLatin1String(kConfirmTitle)))
        return;
    QFile file(m_profiles.filePath(entry));
    if (!file.remove()) {
        m_bot.AddChat(",; Error Removing File: #53 " + file.errorString(), Color::White);
    } else {
        m_entries.removeAt(m_selected);
        m_bot.AddChat(",;Config: " + m_curProfile + " deleted;,", Color::Red);
    }
    if (m_entries.isEmpty()) { // as when the dialog opens on an empty folder
        m_entries << QStringLiteral("Tarrow.ini");
        m_selected = 0;
        m_curProfile = m_entries[0];
        return;
    }
    m_selected = 0;
    m_curProfile = m_entries[0];
    m_profiles.LoadProfile(m_curProfile);
    fillFields();
}

void ProfileDialogModel::rename() {
    if (m_selected < 0 || m_selected >= m_entries.size() || m_nameBox.isEmpty())
        return;
    QString name = withoutIni(m_nameBox);
    while (hasEntry(name + ".ini", m_selected))
        name += '~';
    name += QLatin1String(".ini");
    const QString from = m_profiles.filePath(m_entries[m_selected]);
    const QString to = QFileInfo(from).path() + '/' + name;
    QFile file(from);
    if (from != to && !file.rename(to)) {
        m_bot.AddChat(",; Error Removing File: #53 " + file.errorString(), Color::White);
        return;
    }
    m_profiles.renamed(m_entries[m_selected], name);
    m_curProfile = name;
    m_entries[m_selected] = name;
    m_bot.AddChat(",; Profile Renamed to '" + name + ";", Color::Red);
}

void ProfileDialogModel::save() {
    m_profiles.SaveProfile(m_fields, m_curProfile);
    m_bot.AddChat(QStringLiteral(" (Config file editor)"), Color::Green);
    QString name = m_curProfile;
    if (!name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        name += QLatin1String(".ini");
    m_bot.settings().Profile = name;
    m_bot.WriteIni(QStringLiteral("Options"), QStringLiteral("Profile"), name,
                   QLatin1String(SettingsFile::kFileName));
    m_profiles.reloadConfig();
}
