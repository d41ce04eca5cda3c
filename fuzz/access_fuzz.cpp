// Arbitrary bytes as the user lists' files and as wildcard patterns. Parsing and loading
// must never crash; a parsed user record must read back the same after formatting; the
// compiled wildcard matcher must agree with the plain definition of the rule.
#include "access/banlist.h"
#include "access/safelist.h"
#include "access/tagbans.h"
#include "access/userdatabase.h"
#include "access/wildcardpattern.h"
#include "core/bot.h"
#include "core/text.h"
#include "coveragetrace.h"
#include "fuzzbot.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The rule written the slow, obvious way, for short inputs only.
bool referenceMatch(const QString& p, const QString& t) {
    std::vector<std::vector<char>> m(size_t(p.size() + 1),
                                     std::vector<char>(size_t(t.size() + 1), 0));
    m[0][0] = 1;
    for (qsizetype i = 1; i <= p.size(); ++i)
        for (qsizetype j = 0; j <= t.size(); ++j) {
            const QChar pc = p[i - 1];
            if (pc == QLatin1Char('*'))
                m[size_t(i)][size_t(j)] =
                    m[size_t(i - 1)][size_t(j)] || (j > 0 && m[size_t(i)][size_t(j - 1)]);
            else if (j > 0)
                m[size_t(i)][size_t(j)] =
                    m[size_t(i - 1)][size_t(j - 1)] && (pc == QLatin1Char('?') || pc == t[j - 1]);
        }
    return m[size_t(p.size())][size_t(t.size())];
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The whole input as each list file: loaded, saved and loaded again without losing a
// record.
void saveAndReload(FuzzBot& world, const QByteArray& bytes) {
    Bot& bot = world.bot();
    for (const char* file : {"users.txt", "safelist.txt", "banlist.txt", "tagbans.txt"})
        writeFile(world.path(QLatin1String(file)), bytes);
    bot.users().LoadUsers();
    bot.safelist().LoadSafelist();
    bot.banlist().LoadBanlist();
    const int users = bot.users().userCount();
    const qsizetype safe = bot.safelist().names().size();
    const size_t banned = bot.banlist().entries().size();
    bot.users().SaveUsers(true);
    bot.safelist().SaveSafelist(true);
    bot.banlist().SaveBanlist(true);
    bot.users().LoadUsers();
    bot.safelist().LoadSafelist();
    bot.banlist().LoadBanlist();
    if (bot.users().userCount() != users || bot.safelist().names().size() != safe ||
        bot.banlist().entries().size() != banned)
        __builtin_trap(); // a save dropped or invented an entry
}

void run(const QByteArray& bytes, std::size_t size) {
    // Every line as a users.txt record and a banlist.txt entry: a record that parses
    // formats back to the same record.
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = decodeText(raw);
        UserRecord record;
        QString why;
        int code = 0;
        if (UserDatabase::parseLine(line, &record, &why, &code)) {
            UserRecord again;
            if (!UserDatabase::parseLine(UserDatabase::formatLine(record), &again, &why, &code) ||
                again.name != record.name || again.access != record.access ||
                again.flags != record.flags || again.rank != record.rank)
                __builtin_trap();
        }
        BanList::Entry entry;
        if (BanList::parseLine(line, &entry, &why)) {
            BanList::Entry again;
            if (!BanList::parseLine(entry.name + ' ' + entry.reason, &again, &why) ||
                again.name != entry.name || again.reason != entry.reason)
                __builtin_trap();
        }
    }

    // Now and then (files are slower than parsing) through a bot's lists and files.
    if (size % 128 == 7) {
        static FuzzBot world;
        saveAndReload(world, bytes);
        world.reset();
    }

    // The input split in two as pattern and text.
    const QString text = decodeText(bytes);
    const qsizetype cut = text.indexOf(QChar(0));
    const QString pattern = (cut < 0 ? text : text.left(cut)).left(64);
    const QString subject = (cut < 0 ? text : text.mid(cut + 1)).left(64);
    if (WildcardMatch(pattern, subject) != referenceMatch(pattern, subject))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CoverageTrace trace(data, size);
    run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), size);
    return 0;
}
