#include "access/timebantable.h"

#include <algorithm>

void TimebanTable::AddTimeban(const QString& name, std::int32_t seconds) {
    const QString lowered = name.toLower();
    if (lowered.isEmpty() || secondsLeft(lowered) >= 0)
        return;
    auto free = std::find_if(m_entries.begin(), m_entries.end(),
                             [](const Entry& e) { return e.name.isEmpty(); });
    if (free != m_entries.end())
        *free = Entry{lowered, seconds};
    else
        m_entries.push_back(Entry{lowered, seconds});
    ++m_revision;
}

std::vector<QString> TimebanTable::countDown(bool liftDue) {
    std::vector<QString> due;
    for (Entry& e : m_entries) {
        if (e.name.isEmpty())
            continue;
        if (e.seconds > 0)
            --e.seconds;
        if (e.seconds <= 0 && liftDue) {
            due.push_back(e.name);
            e = Entry{};
        }
    }
    if (!due.empty())
        ++m_revision;
    return due;
}

void TimebanTable::ClearTimeban(const QString& name) {
    const QString lowered = name.toLower();
    for (Entry& e : m_entries)
        if (!e.name.isEmpty() && e.name == lowered) {
            e = Entry{};
            ++m_revision;
        }
}

std::int32_t TimebanTable::secondsLeft(const QString& name) const {
    const QString lowered = name.toLower();
    for (const Entry& e : m_entries)
        if (!e.name.isEmpty() && e.name == lowered)
            return e.seconds;
    return -1;
}

QString TimebanTable::listText() const {
    QString text = QStringLiteral("Timebans:");
    int count = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (e.name.isEmpty())
            continue;
        text += e.name + '/' + QString::number(e.seconds);
        if (i + 1 < m_entries.size())
            text += QStringLiteral(", ");
        if (++count % 4 == 0)
            text += QStringLiteral("\r\nTimebans: ");
    }
    return text + '(' + QString::number(count) + " users)";
}
