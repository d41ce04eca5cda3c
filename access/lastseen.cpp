#include "access/lastseen.h"

#include "access/userdatabase.h"
#include "core/bot.h"
#include "core/filesave.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

bool byName(const LastSeenList::Entry& a, const LastSeenList::Entry& b) { return a.name < b.name; }

} // namespace

std::vector<LastSeenList::Entry>::iterator LastSeenList::find(const QString& lowered) {
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), Entry{lowered, {}}, byName);
    return it != m_entries.end() && it->name == lowered ? it : m_entries.end();
}

void LastSeenList::sort() { std::stable_sort(m_entries.begin(), m_entries.end(), byName); }

void LastSeenList::trim(int max) {
    while (int(m_entries.size()) > max) {
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                       [](const Entry& a, const Entry& b) { return a.seen < b.seen; });
        m_entries.erase(oldest);
    }
}

void LastSeenList::LoadLastSeen() {
    m_entries.clear();
    const BotSettings& s = m_bot.settings();
    if (!s.Enabled)
        return;
    const QString path = m_bot.folder().filePath(QLatin1String(kFileName));
    if (!QFile::exists(path))
        return;
    QByteArray data;
    QString error;
    if (!readWholeFile(path, &data, kMaxFileBytes, &error)) {
        m_bot.AddChat("Invalid lastseen file: #53 " + error, Color::Orange);
        return;
    }
    int read = 0;
    for (const QByteArray& raw : data.split('\n')) {
        const QStringList words = QString::fromUtf8(raw).trimmed().split(QLatin1Char(' '));
        // A line cut short has fewer than three words and is left out.
        if (words.size() < 3 || words[0].isEmpty())
            continue;
        const QString name = words[0].toLower();
        const QString seen = words[1] + ' ' + words[2];
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return e.name == name; });
        if (it != m_entries.end())
            it->seen = std::max(it->seen, seen); // a name twice: the later moment
        else
            m_entries.push_back(Entry{name, seen});
        ++read;
    }
    m_bot.AddChat("LastSeen file loaded (" + QString::number(read) + " users)", Color::Silver);
    if (s.MaxUsers > 0 && int(m_entries.size()) > s.MaxUsers) {
        trim(s.MaxUsers);
        m_bot.AddChat("LastSeen file trimmed to [" + QString::number(s.MaxUsers) + "] users;.",
                      Color::Silver);
    }
    sort();
}

bool LastSeenList::SaveLastSeen(bool quiet) {
    if (!m_bot.settings().Enabled)
        return true;
    QByteArray data;
    for (const Entry& e : m_entries)
        data += e.name.toUtf8() + ' ' + e.seen.toUtf8() + "\r\n";
    QString error;
    if (!saveFileAtomically(m_bot.folder().filePath(QLatin1String(kFileName)), data, &error)) {
        m_bot.AddChat("Error saving lastseen.txt: " + error + " #75", Color::Orange);
        return false;
    }
    if (!quiet)
        m_bot.AddChat("LastSeen file saved (" + QString::number(m_entries.size()) + " users)",
                      Color::Silver);
    return true;
}

void LastSeenList::UpdateLastSeen(const QString& name) {
    const BotSettings& s = m_bot.settings();
    if (!s.Enabled || name.trimmed().isEmpty() || m_bot.users().GetAccess(name) < s.ReqAccess)
        return;
    const QString seen = m_bot.clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString lowered = name.toLower();
    auto it = find(lowered);
    if (it != m_entries.end())
        it->seen = seen;
    else
        add(lowered, seen);
}

void LastSeenList::add(const QString& lowered, const QString& seen) {
    const int max = m_bot.settings().MaxUsers;
    if (max > 0) {
        trim(max);
        if (int(m_entries.size()) >= max) {
            // Full: the entry seen longest ago makes room.
            auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                           [](const Entry& a, const Entry& b) { return a.seen < b.seen; });
            m_entries.erase(oldest);
        }
    }
    const Entry entry{lowered, seen};
    m_entries.insert(std::lower_bound(m_entries.begin(), m_entries.end(), entry, byName), entry);
}

QString LastSeenList::LastSeenReply(const QString& name) const {
    if (m_bot.users().isBotName(name))
        return QStringLiteral("I'm right here you fool.");
    if (name.trimmed().isEmpty())
        return QStringLiteral(" ");
    const QString lowered = name.toLower();
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), Entry{lowered, {}}, byName);
    if (it == m_entries.end() || it->name != lowered)
        return "[" + name + "] not found in lastseen list.";
    return "[" + name + "] last seen at " + it->seen;
}
