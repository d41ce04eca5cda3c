#include "access/banlist.h"

#include "access/listfile.h"
#include "access/tagbans.h"
#include "core/bot.h"
#include "core/filesave.h"

#include <algorithm>

BanList::BanList(Bot& bot) : m_bot(bot) {}

bool BanList::parseLine(const QString& line, Entry* entry, QString* why) {
    qsizetype start = 0;
    while (start < line.size() &&
           (line[start] == QLatin1Char(' ') || line[start] == QLatin1Char('\t')))
        ++start;
    const QString lowered = line.mid(start).toLower();
    const bool control = std::any_of(lowered.begin(), lowered.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F;
    });
    if (control) {
        *why = QStringLiteral("control characters in the line");
        return false;
    }
    const qsizetype blank = lowered.indexOf(QLatin1Char(' '));
    entry->name = blank < 0 ? lowered : lowered.left(blank);
    entry->reason = blank < 0 ? QString() : lowered.mid(blank + 1);
    return true;
}

void BanList::clear() {
    m_entries = std::vector<Entry>(); // storage included: as a new list
    m_index.clear();
}

void BanList::LoadBanlist() {
    clear();
    QList<QByteArray> rejected;
    int added = 0;
    auto visit = [&](const ListFile::Line& line) {
        Entry entry;
        QString why;
        if (!parseLine(line.text, &entry, &why)) {
            if (rejected.size() < ListFile::kReportedLines)
                m_bot.AddChat(QStringLiteral("Invalid shitlist file: #13 line %1: %2")
                                  .arg(line.number)
                                  .arg(why),
                              Color::Orange);
            rejected.append(QByteArray(line.raw.constData(), line.raw.size()));
            return;
        }
        if (entry.name.isEmpty() || m_index.contains(entry.name))
            return;
        m_index.insert(entry.name, qsizetype(m_entries.size()));
        m_entries.push_back(std::move(entry));
        ++added;
    };
    QString error;
    const ListFile::Status status =
        ListFile::read(m_bot.folder().filePath(QLatin1String(kFileName)), visit, &error);
    if (status != ListFile::Status::Ok) {
        m_bot.AddChat(QStringLiteral("Invalid shitlist file: #%1 %2")
                          .arg(status == ListFile::Status::Missing ? 53 : 57)
                          .arg(error),
                      Color::Orange);
        return;
    }
    ListFile::setAside(m_bot, QLatin1String(kFileName), rejected);
    m_bot.AddChat("Shitlist file loaded (" + QString::number(added) + " users)", Color::Silver);
    m_bot.tagBans().LoadTagBans();
}

bool BanList::SaveBanlist(bool quiet) {
    QStringList lines;
    lines.reserve(qsizetype(m_entries.size()));
    for (const Entry& e : m_entries)
        lines.append(e.name + QLatin1Char(' ') + e.reason);
    QString error;
    bool ok = saveFileAtomically(m_bot.folder().filePath(QLatin1String(kFileName)),
                                 ListFile::encode(lines), &error);
    if (!ok)
        m_bot.AddChat("Error saving banlist.txt: " + error + " #75", Color::Orange);
    else if (!quiet)
        m_bot.AddChat("ShitList file saved (" + QString::number(lines.size()) + " users)",
                      Color::Silver);
    return m_bot.tagBans().SaveTagBans(quiet) && ok;
}

QString BanList::reason(const QString& name) const {
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.cend() ? QString() : m_entries[size_t(*it)].reason;
}

void BanList::AddToBanlist(const QString& name, const QString& reason) {
    const QString lowered = name.toLower();
    if (lowered.isEmpty() || m_index.contains(lowered))
        return;
    m_index.insert(lowered, qsizetype(m_entries.size()));
    m_entries.push_back(Entry{lowered, reason});
}

QString BanList::RemoveFromBanlist(const QString& name) {
    const auto it = m_index.constFind(name.toLower());
    if (it == m_index.cend())
        return "User [" + name + "] not found";
    const qsizetype at = *it;
    m_index.erase(it);
    m_entries.erase(m_entries.begin() + at);
    for (size_t i = size_t(at); i < m_entries.size(); ++i)
        m_index[m_entries[i].name] = qsizetype(i);
    return "User [" + name + "] removed";
}

QString BanList::ListBanlist() const {
    QString out;
    const size_t n = m_entries.size();
    for (size_t i = 0; i < n; ++i) {
        out += m_entries[i].name;
        if ((i + 1) % 4 == 0)
            out += QStringLiteral("\r\nShitListed: ");
        else if (i + 1 < n)
            out += QStringLiteral(", ");
    }
    return out + "(" + QString::number(n) + " users)";
}
