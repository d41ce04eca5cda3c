#pragma once

#include "access/sortednamelist.h"

#include <QString>

class Bot;

// The safelist (safelist.txt): accounts that automatic bans never touch.
class SafeList {
public:
    static constexpr const char* kFileName = "safelist.txt";

    explicit SafeList(Bot& bot);

    void LoadSafelist();
    // Empties the list, as new.
    void clear();
    bool SaveSafelist(bool quiet);

    bool IsSafelisted(const QString& name) const { return m_names.contains(name.toLower()); }
    void AddToSafelist(const QString& name);
    QString RemoveFromSafelist(const QString& name);
    QString ListSafelist() const;

    const QStringList& names() const { return m_names.names(); }

private:
    Bot& m_bot;
    SortedNameList m_names;
};
