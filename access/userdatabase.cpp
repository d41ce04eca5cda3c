#include "access/userdatabase.h"

#include "access/listfile.h"
#include "access/safelist.h"
#include "access/wildcardpattern.h"
#include "core/bot.h"
#include "core/filesave.h"
#include "core/valueconversion.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool hasControlCharacter(QStringView text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The file format has no escape for a double quote and no room for a line break.
QString storable(QString text) {
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return text;
}

// The access field: plain digits are read directly (the common case, fast for large
// files); anything else goes through the general number rules.
std::optional<long long> readAccess(QStringView field) {
    const qsizetype n = field.size();
    qsizetype i = 0;
    bool negative = false;
    if (n > 0 && (field[0] == QLatin1Char('-') || field[0] == QLatin1Char('+'))) {
        negative = field[0] == QLatin1Char('-');
        i = 1;
    }
    if (i < n && n - i <= 6) {
        long long value = 0;
        for (qsizetype j = i; j < n; ++j) {
            const char16_t c = field[j].unicode();
            if (c < u'0' || c > u'9')
                return textToWhole(field.toString(), -32768, 32767);
            value = value * 10 + (c - u'0');
        }
        value = negative ? -value : value;
        if (value < -32768 || value > 32767)
            return std::nullopt;
        return value;
    }
    return textToWhole(field.toString(), -32768, 32767);
}

} // namespace

UserDatabase::UserDatabase(Bot& bot) : m_bot(bot) {
    reset();
}

void UserDatabase::reset() {
    m_slots = std::vector<UserRecord>(kInitialSlots); // storage included: as a new table
    m_index.clear();
    m_freeHint = 0;
}

bool UserDatabase::isBotName(const QString& name) const {
    const QString& bot = m_bot.botName();
    return !bot.isEmpty() && name.compare(bot, Qt::CaseInsensitive) == 0;
}

int UserDatabase::findSlot(const QString& name) const {
    if (name.isEmpty())
        return -1;
    return m_index.value(name.toLower(), -1);
}

int UserDatabase::takeFreeSlot() {
    for (int i = m_freeHint; i < int(m_slots.size()); ++i) {
        if (m_slots[size_t(i)].isFree()) {
            m_freeHint = i + 1;
            return i;
        }
    }
    const int first = int(m_slots.size());
    m_slots.resize(m_slots.size() + 2);
    m_freeHint = first + 1;
    return first;
}

// Parsing ---------------------------------------------------------------------------
//
// A record is four comma-separated fields: "name",access,"flags","rank". A quoted field
// runs to the next double quote and may hold commas; text after its closing quote up to
// the comma is ignored. An unquoted field runs to the next comma and loses its blanks.

bool UserDatabase::parseLine(QStringView line, UserRecord* record, QString* why, int* code) {
    QStringView fields[4];
    std::int16_t access = 0;
    if (!splitLine(line, fields, &access, why, code))
        return false;
    record->name = fields[0].toString();
    record->access = access;
    record->flags = fields[2].toString();
    record->rank = fields[3].toString();
    return true;
}

bool UserDatabase::splitLine(QStringView line, QStringView (&fields)[4], std::int16_t* accessOut,
                             QString* why, int* code) {
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        while (i < n && isBlank(line[i]))
            ++i;
        QStringView field;
        if (i < n && line[i] == QLatin1Char('"')) {
            const qsizetype close = line.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            field = line.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            while (i < n && line[i] != QLatin1Char(','))
                ++i;
        } else {
            qsizetype end = line.indexOf(QLatin1Char(','), i);
            if (end < 0)
                end = n;
            field = line.mid(i, end - i).trimmed();
            i = end;
        }
        if (count == 4) {
            *why = QStringLiteral("More than four fields");
            *code = 62;
            return false;
        }
        fields[count++] = field;
        if (i >= n)
            break;
        ++i; // the comma
    }
    if (count < 4) {
        *why = QStringLiteral("Input past end of line (fewer than four fields)");
        *code = 62;
        return false;
    }
    const std::optional<long long> access = readAccess(fields[1]);
    if (!access) {
        *why = QStringLiteral("Type mismatch (access is not a number from -32768 to 32767)");
        *code = 13;
        return false;
    }
    for (QStringView field : fields) {
        if (hasControlCharacter(field)) {
            *why = QStringLiteral("Type mismatch (control characters in a field)");
            *code = 13;
            return false;
        }
        // Only an unquoted field can hold one, and no field could be written back with it.
        if (field.contains(QLatin1Char('"'))) {
            *why = QStringLiteral("Type mismatch (double quote inside a field)");
            *code = 13;
            return false;
        }
    }
    *accessOut = std::int16_t(*access);
    return true;
}

QString UserDatabase::formatLine(const UserRecord& record) {
    return '"' + storable(record.name) + "\"," + QString::number(record.access) + ",\"" +
           storable(record.flags) + "\",\"" + storable(record.rank) + '"';
}

// Files -----------------------------------------------------------------------------

void UserDatabase::LoadUsers() {
    reset();
    const QString path = m_bot.folder().filePath(QLatin1String(kFileName));
    // A record takes at least 16 bytes: room for all of them at once spares the index
    // its rehashing while a large file loads.
    const qint64 expected = std::min<qint64>(QFileInfo(path).size() / 16, 4 * 1024 * 1024);
    m_index.reserve(qsizetype(expected));
    m_slots.reserve(size_t(expected) + 2);
    int read = 0;
    QList<QByteArray> rejected;
    // Flags and ranks repeat from line to line: one shared copy of each saves an
    // allocation per field in large files.
    QHash<QStringView, QString> interned;
    auto intern = [&interned](QStringView text) {
        if (text.isEmpty())
            return QString();
        const auto it = interned.constFind(text);
        if (it != interned.cend())
            return *it;
        QString copy = text.toString();
        interned.insert(QStringView(copy), copy);
        return copy;
    };
    auto visit = [&](const ListFile::Line& line) {
        if (line.text.trimmed().isEmpty())
            return;
        QStringView fields[4];
        std::int16_t access = 0;
        QString why;
        int code = 0;
        if (!splitLine(line.text, fields, &access, &why, &code)) {
            if (rejected.size() < ListFile::kReportedLines)
                m_bot.AddChat("Invalid users file: " + why + " in line " +
                                  QString::number(line.number) + " #" + QString::number(code),
                              Color::Orange);
            rejected.append(QByteArray(line.raw.constData(), line.raw.size()));
            return;
        }
        ++read;
        SetUser(fields[0].toString(), access, intern(fields[2]), intern(fields[3]));
    };
    QString error;
    const ListFile::Status status = ListFile::read(path, visit, &error);
    if (status != ListFile::Status::Ok) {
        const int code = status == ListFile::Status::Missing ? 53 : 57;
        m_bot.AddChat("Invalid users file: " + error + " #" + QString::number(code), Color::Orange);
        return;
    }
    ListFile::setAside(m_bot, QLatin1String(kFileName), rejected);
    m_bot.AddChat("Users file loaded (" + QString::number(read) + " users)", Color::Silver);
}

bool UserDatabase::SaveUsers(bool quiet) {
    QStringList lines;
    lines.reserve(m_index.size());
    for (const UserRecord& record : m_slots) {
        if (!record.isFree())
            lines.append(formatLine(record));
    }
    QString error;
    if (!saveFileAtomically(m_bot.folder().filePath(QLatin1String(kFileName)),
                            ListFile::encode(lines), &error)) {
        m_bot.AddChat("Error saving users.txt: " + error + " #75", Color::Orange);
        return false;
    }
    if (!quiet)
        m_bot.AddChat("Users file saved (" + QString::number(lines.size()) + " users)",
                      Color::Silver);
    return true;
}

// Lookups ---------------------------------------------------------------------------

int UserDatabase::GetAccess(const QString& name) const {
    if (isBotName(name))
        return kBotAccess;
    const int slot = findSlot(name);
    return slot < 0 ? 0 : m_slots[size_t(slot)].access;
}

QString UserDatabase::GetFlags(const QString& name) const {
    const int slot = findSlot(name);
    return slot < 0 ? QString() : m_slots[size_t(slot)].flags;
}

QString UserDatabase::GetRank(const QString& name) const {
    const int slot = findSlot(name);
    return slot < 0 ? QString() : m_slots[size_t(slot)].rank;
}

QString UserDatabase::storedName(const QString& name) const {
    const int slot = findSlot(name);
    return slot < 0 ? QString() : m_slots[size_t(slot)].name;
}

// Changes ---------------------------------------------------------------------------

void UserDatabase::SetUser(const QString& name, int access, const QString& flags,
                           const QString& rank) {
    if (name.isEmpty())
        return;
    const std::int16_t level = std::int16_t(std::clamp(access, -32768, 32767));
    // One probe of the index both finds a listed name and makes room for a new one.
    const qsizetype before = m_index.size();
    int& slotOfName = m_index[name.toLower()];
    if (m_index.size() == before) {
        UserRecord& record = m_slots[size_t(slotOfName)];
        record.access = level;
        record.flags = flags;
        if (!rank.isEmpty() && rank != QLatin1String("Default"))
            record.rank = rank;
        return;
    }
    slotOfName = takeFreeSlot();
    m_slots[size_t(slotOfName)] = UserRecord{name, level, flags, rank};
}

bool UserDatabase::updateUser(const QString& name, int access, const QString& flags,
                              const QString& rank) {
    const int slot = findSlot(name);
    if (slot < 0)
        return false;
    UserRecord& record = m_slots[size_t(slot)];
    record.access = std::int16_t(std::clamp(access, -32768, 32767));
    record.flags = flags;
    record.rank = rank;
    return true;
}

QString UserDatabase::RemoveUser(const QString& name) {
    const int slot = findSlot(name);
    if (slot < 0)
        return "User [" + name + "] not found";
    m_index.remove(name.toLower());
    m_slots[size_t(slot)] = UserRecord{};
    m_freeHint = std::min(m_freeHint, slot);
    return "User [" + name + "] removed";
}

QString UserDatabase::SetUserRank(const QString& name, const QString& rank) {
    const int slot = findSlot(name);
    if (slot < 0)
        return "User [" + name + "] not found";
    UserRecord& record = m_slots[size_t(slot)];
    const QString old = record.rank;
    record.rank = rank;
    return "User [" + name + "] changed from: " + old + " to: " + rank;
}

QString UserDatabase::SetUserFlags(const QString& name, const QString& flags) {
    const int slot = findSlot(name);
    if (slot < 0)
        return "User [" + name + "] not found";
    UserRecord& record = m_slots[size_t(slot)];
    const QString old = record.flags;
    record.flags = flags.toUpper();
    return "User [" + name + "] changed from: " + old + " to: " + record.flags;
}

// Replies ---------------------------------------------------------------------------

namespace {

QString rankOrNone(const QString& rank) {
    return rank.isEmpty() ? QStringLiteral("None") : rank;
}

} // namespace

QString UserDatabase::DescribeUser(const QString& name) const {
    const int slot = findSlot(name);
    if (slot < 0)
        return "[" + name + "] was not found.";
    const UserRecord& r = m_slots[size_t(slot)];
    return "[" + r.name + "] Access: " + QString::number(r.access) + " " + r.flags +
           "| Rank: " + rankOrNone(r.rank);
}

QString UserDatabase::FindUsers(const QString& pattern) const {
    const QString lowered = pattern.toLower();
    const WildcardPattern wildcard(lowered);
    QString lines;
    int found = 0;
    for (const UserRecord& r : m_slots) {
        if (r.isFree() || !wildcard.matches(r.name.toLower()))
            continue;
        ++found;
        lines += "[" + r.name + "] {" + QString::number(r.access) + " " + r.flags +
                 "} | Rank: " + rankOrNone(r.rank) + "\r\n";
    }
    if (found == 0)
        return "[" + lowered + "] has no matching usernames.";
    if (found == 1)
        return "Found: " + lines;
    return lines + "[" + QString::number(found) + "] users found";
}

QString UserDatabase::ListUsers() const {
    QString out;
    int listed = 0;
    const size_t last = m_slots.size() - 1;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const UserRecord& r = m_slots[i];
        if (r.isFree())
            continue;
        out += r.name + " {" + QString::number(r.access) + "}";
        if (i != last)
            out += QStringLiteral(", ");
        if (++listed % 5 == 0)
            out += QStringLiteral("\r\nUsers: ");
    }
    return out + "(" + QString::number(listed) + " users)";
}

bool UserDatabase::CanActOn(const QString& speaker, const QString& target) const {
    qsizetype start = 0;
    while (start < target.size() && target[start] == QLatin1Char(','))
        ++start;
    const QString name = target.mid(start);
    if (isBotName(speaker))
        return true;
    const int speakerAccess = GetAccess(speaker);
    if (speakerAccess < 70 && m_bot.safelist().IsSafelisted(name))
        return false;
    return GetAccess(name) < speakerAccess;
}
