#include "commands/accesstable.h"

#include "access/userdatabase.h"
#include "core/bot.h"
#include "core/inifile.h"

namespace {

// The built-in levels. Aliases of one command stand together; every word is its own key,
// so an Access.ini entry for one alias leaves the others alone.
struct Level {
    int access;
    const char* words;
};

const Level kBuiltIn[] = {
    {900, "cls clearscreen minimize restore maximize hide show"},
    {100, "rr reloadsettings reloadranks rset reloadset rshaman rotateshaman vbscript vbs script "
          "scripting createclan toggleinvite acceptinvite declineinvite opsmode ops commandmode "
          "quit settrig settrigger reconnect rc connect disconnect setname setpass setkey "
          "setexpkey reloadscript rs "
          "play stop fos next previous prev pause shuffle repeat setvol sv volume playnum "
          "loadwinamp usewinamp loaditunes useitunes"},
    {90, "floodmode f flood floodprotect efp dp forwardwhisper fw crank cremove crem mailall "
         "sethome"},
    {80, "channelban cban sweepban csweep channelsweep channelsquelch cs csquelch sweepsquelch "
         "channelshitlist cshit cshitlist sweepshit channelexile ce cexile sweepexile passprotect "
         "chpw pass passmode chanpass changepass open openchannel auth authorize passdelay "
         "resetauth resetpasslist clearauth designate des levelkick levelban levelmessage levelmsg "
         "lockdown join j ipbans fban op giveup cadd cbadd clientbanadd clientrem clientremove "
         "cbrem cbremove clientban cb ddp loadmode lm clan c autorank refreshclanlist rf invite "
         "home rejoin rj spamban fasttalk fasttalkban repeatban rb botban bb rejoinban massload "
         "clansafe clansafelist csl smartban"},
    {70, "getpass password status ignoreguests ig unignoreguests ipban ip unipban unip exile e "
         "unexile peonban pb removeonyell roy quiettime qt hatelist accessmail shitdel shitrem sd "
         "tagdel tagrem td safedel saferem shitlist sl sa shitadd tagban ta tl tagadd taglist "
         "tagbans idletime greet idle setidle idlemsg setgreet greetmsg"},
    {60, "timebans listtimebans timeban tb squelch ignore unsquelch unignore lastban lb ban b "
         "unban u promote demote scq silentlyclearqueue setrank setflag setflags rem del remove "
         "delete add set whispercmds"},
    {50, "safecheck kick k boot clearbanlist cbl banned bancount cq clearqueue safelist safeadd "
         "lastwhisper lw"},
    {40, "motd server uptime queuecount qc profile ranks lastseen seen where channel users mp3 "
         "music np"},
    {30, "isbanned kill"},
    {20, "cinfo mail whois find ver version about time date commands cmdlist commandlist pingme "
         "ping say"},
    {10, "whoami"},
};

const QHash<QString, int>& builtInTable() {
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        for (const Level& level : kBuiltIn) {
            const QStringList words =
                QString::fromLatin1(level.words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& word : words)
                t.insert(word, level.access);
        }
        return t;
    }();
    return table;
}

bool isVersionWord(const QString& word) {
    return word == QLatin1String("ver") || word == QLatin1String("version") ||
           word == QLatin1String("about");
}

} // namespace

AccessTable::AccessTable(Bot& bot) : m_bot(bot) {}

QStringList AccessTable::builtInWords() {
    QStringList words;
    for (const Level& level : kBuiltIn)
        words += QString::fromLatin1(level.words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words;
}

int AccessTable::builtInAccess(const QString& word) {
    return builtInTable().value(word, 0);
}

bool AccessTable::CheckCommandAccess(const QString& speaker, const QString& word) const {
    const UserDatabase& users = m_bot.users();
    return check(users.GetAccess(speaker), users.GetFlags(speaker), word);
}

bool AccessTable::check(int access, const QString& flags, const QString& word) const {
    return check(read(), access, flags, word);
}

IniDocument AccessTable::read() const {
    IniDocument ini;
    // An unreadable Access.ini adds no entries: the built-in table still guards every word.
    IniDocument::load(m_bot.folder().filePath(QLatin1String(kFileName)), &ini);
    return ini;
}

bool AccessTable::check(const IniDocument& ini, int access, const QString& flags,
                        const QString& word) {
    if (!word.isEmpty()) {
        const QString grant = ini.value(QStringLiteral("Flags"), word);
        if (grant.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0)
            return false;
        if (!grant.isEmpty() && flags.contains(grant))
            return true;
    }
    if (isVersionWord(word))
        return access >= kVersionAccess;
    if (!word.isEmpty()) {
        // A value that is not a whole number is no override; the built-in level holds.
        bool ok = false;
        const int required = ini.value(QStringLiteral("Numeric"), word).toInt(&ok);
        if (ok)
            return access >= required;
    }
    return access >= builtInAccess(word);
}
