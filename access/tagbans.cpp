#include "access/tagbans.h"

#include "access/listfile.h"
#include "access/listnames.h"
#include "core/bot.h"
#include "core/filesave.h"

TagBans::TagBans(Bot& bot) : m_bot(bot) {}

void TagBans::clear() {
    // Storage included: as a new list.
    m_slots = std::vector<WildcardPattern>();
    m_byFirst.clear();
    m_anyFirst = std::vector<int>();
    invalidate();
}

void TagBans::LoadTagBans() {
    clear();
    QList<QByteArray> rejected;
    auto visit = [&](const ListFile::Line& line) {
        QString pattern;
        QString why;
        if (!ListNames::entryFromLine(line.text, &pattern, &why)) {
            if (rejected.size() < ListFile::kReportedLines)
                m_bot.AddChat(QStringLiteral("Invalid Tagban file: #13 line %1: %2")
                                  .arg(line.number)
                                  .arg(why),
                              Color::Orange);
            rejected.append(QByteArray(line.raw.constData(), line.raw.size()));
            return;
        }
        if (!pattern.isEmpty())
            m_slots.emplace_back(pattern);
    };
    QString error;
    const ListFile::Status status =
        ListFile::read(m_bot.folder().filePath(QLatin1String(kFileName)), visit, &error);
    if (status != ListFile::Status::Ok) {
        m_bot.AddChat(QStringLiteral("Invalid Tagban file: #%1 %2")
                          .arg(status == ListFile::Status::Missing ? 53 : 57)
                          .arg(error),
                      Color::Orange);
        return;
    }
    m_slots.emplace_back(); // one free slot past the patterns read
    ListFile::setAside(m_bot, QLatin1String(kFileName), rejected);
    m_bot.AddChat("Tagban file loaded (" + QString::number(tagCount()) + " tags)", Color::Silver);
}

bool TagBans::SaveTagBans(bool quiet) {
    QStringList lines;
    for (const WildcardPattern& p : m_slots) {
        if (!p.pattern().isEmpty())
            lines.append(p.pattern());
    }
    QString error;
    if (!saveFileAtomically(m_bot.folder().filePath(QLatin1String(kFileName)),
                            ListFile::encode(lines), &error)) {
        m_bot.AddChat("Error saving tagbans.txt: " + error + " #75", Color::Orange);
        return false;
    }
    if (!quiet)
        m_bot.AddChat("TagBan file saved (" + QString::number(lines.size()) + " tags)",
                      Color::Silver);
    return true;
}

int TagBans::tagCount() const {
    int n = 0;
    for (const WildcardPattern& p : m_slots)
        n += p.pattern().isEmpty() ? 0 : 1;
    return n;
}

void TagBans::AddTagBan(const QString& pattern) {
    const QString lowered = pattern.toLower();
    if (lowered.isEmpty())
        return;
    invalidate();
    for (WildcardPattern& slot : m_slots) {
        if (slot.pattern().isEmpty()) {
            slot = WildcardPattern(lowered);
            return;
        }
    }
    m_slots.emplace_back(lowered);
}

QString TagBans::RemoveTagBan(const QString& pattern) {
    for (WildcardPattern& slot : m_slots) {
        if (!slot.pattern().isEmpty() &&
            slot.pattern().compare(pattern, Qt::CaseInsensitive) == 0) {
            slot = WildcardPattern();
            invalidate();
            return "Tag [" + pattern + "] removed";
        }
    }
    return "Tag [" + pattern + "] not found";
}

QString TagBans::ListTagBans() const {
    QStringList names;
    for (const WildcardPattern& p : m_slots) {
        if (!p.pattern().isEmpty())
            names.append(p.pattern());
    }
    const bool lastSlotUsed = !m_slots.empty() && !m_slots.back().pattern().isEmpty();
    return ListNames::joinFourPerLine(names, lastSlotUsed, QStringLiteral("Tagbans: "),
                                      QStringLiteral("tags"));
}

void TagBans::buildIndex() const {
    m_byFirst.clear();
    m_anyFirst.clear();
    for (int i = 0; i < int(m_slots.size()); ++i) {
        const WildcardPattern& p = m_slots[size_t(i)];
        if (p.pattern().isEmpty())
            continue;
        const QChar first = p.firstLiteral();
        if (first.isNull())
            m_anyFirst.push_back(i);
        else
            m_byFirst[first].push_back(i);
    }
    m_indexed = true;
}

int TagBans::firstMatch(const QString& lowered) const {
    if (!m_indexed)
        buildIndex();
    static const std::vector<int> kNone;
    const std::vector<int>* literal = &kNone;
    if (!lowered.isEmpty()) {
        const auto it = m_byFirst.constFind(lowered.front());
        if (it != m_byFirst.cend())
            literal = &*it;
    }
    // Walk both candidate lists in slot order, so the first matching slot wins.
    size_t a = 0;
    size_t b = 0;
    while (a < m_anyFirst.size() || b < literal->size()) {
        int slot;
        if (b >= literal->size() || (a < m_anyFirst.size() && m_anyFirst[a] < (*literal)[b]))
            slot = m_anyFirst[a++];
        else
            slot = (*literal)[b++];
        if (m_slots[size_t(slot)].matches(lowered))
            return slot;
    }
    return -1;
}
