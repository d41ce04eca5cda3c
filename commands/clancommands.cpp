#include "commands/clancommands.h"

#include "access/likepattern.h"
#include "access/outgoingqueueport.h"
#include "commands/commanddispatcher.h"
#include "commands/commandtext.h"
#include "core/bot.h"
#include "core/timer.h"
#include "net/packetbuffer.h"
#include "net/tcpconnection.h"
#include "social/clan.h"
#include "social/clanmessages.h"

namespace {

using Set = CommandRegistry::Set;

using commandtext::kSilent;
using commandtext::kUnhandled;
const QString kNoWar3 = QStringLiteral("War3 not enabled.");
constexpr int kChiefLevel = 200;
constexpr int kInviteFloodCharge = 100;
constexpr int kDdpDelayMs = 1200;
constexpr int kMaxLent = 5;

// Word `index` of the argument; unlike commandtext::word, blanks in a row count as one.
QString wordSkippingBlanks(const QString& argument, int index) {
    return argument.section(QLatin1Char(' '), index, index, QString::SectionSkipEmpty);
}

// Rank requests answer in the chat view for the console, in the channel otherwise.
int outputFor(const CommandContext& ctx) {
    return ctx.console ? War3Parse::ChatView : War3Parse::Channel;
}

QString acceptReply(bool accept) {
    return accept ? QStringLiteral("Now auto-accepting all invites.")
                  : QStringLiteral("Now auto-declining all invites.");
}

} // namespace

ClanCommands::ClanCommands(Bot& bot, Clan& clan)
    : m_bot(bot), m_clan(clan), m_ddpTimer(bot.timers().createTimer()) {
    m_ddpTimer->setSingleShot(true);
    m_ddpTimer->setInterval(kDdpDelayMs);
    m_ddpTimer->setCallback([this] { ddpTimeout(); });
    registerAll();
}

ClanCommands::~ClanCommands() = default;

void ClanCommands::registerAll() {
    CommandRegistry& r = m_bot.commands().registry();
    r.add(Set::General, {"clan", "c"}, [this](CommandContext& ctx) {
        const QString choice = wordSkippingBlanks(ctx.argument, 0);
        if (choice == QLatin1String("private") || choice == QLatin1String("priv")) {
            m_bot.queuePort().queueAdd(QStringLiteral("/clan private"), 4);
            return QStringLiteral("The clan channel is now private and only clan members may enter.");
        }
        if (choice == QLatin1String("public") || choice == QLatin1String("pub")) {
            m_bot.queuePort().queueAdd(QStringLiteral("/clan public"), 2);
            return QStringLiteral("The clan channel is now public and anyone can enter.");
        }
        return kUnhandled;
    });
    r.add(Set::General, {"crank"}, [this](CommandContext& ctx) { return crank(ctx); });
    r.add(Set::General, {"cremove", "crem"}, [this](CommandContext& ctx) {
        const QString name = wordSkippingBlanks(ctx.argument, 0);
        if (name.isEmpty()) return kUnhandled;
        War3Parse* clan = m_clan.parse();
        if (!clan) return kNoWar3;
        clan->WC3Remove(name);
        m_clan.rotation().remove(name);
        return "Attempted to remove " + name + " from the clan.";
    });
    r.add(Set::General, {"cinfo"}, [this](CommandContext& ctx) {
        if (ctx.argument.isEmpty()) return kUnhandled;
        return m_clan.parse() ? memberInfo(ctx.argument) : kNoWar3;
    });
    r.add(Set::General, {"createclan"}, [this](CommandContext& ctx) { return createclan(ctx); });
    r.add(Set::General, {"acceptinvite", "declineinvite"}, [this](CommandContext& ctx) {
        War3Parse* clan = m_clan.parse();
        if (!clan) return kNoWar3;
        clan->setAcceptInvite(ctx.word == QLatin1String("acceptinvite"));
        return acceptReply(clan->AcceptInvite());
    });
    r.add(Set::General, {"toggleinvite"}, [this](CommandContext& ctx) {
        if (!ctx.console) return kUnhandled;
        War3Parse* clan = m_clan.parse();
        if (!clan) return kNoWar3;
        clan->setAcceptInvite(!clan->AcceptInvite());
        return acceptReply(clan->AcceptInvite());
    });
    r.add(Set::General, {"autorank"}, [this](CommandContext& ctx) {
        BotSettings& s = m_bot.settings();
        const QString reply =
            "Clan Auto Ranking" + CommandDispatcher::ToggleOption(s.AutoClanRank, wordSkippingBlanks(ctx.argument, 0));
        QString error;
        if (!m_bot.WriteIni(QStringLiteral("Clan"), QStringLiteral("AutoClanRank"),
                            s.AutoClanRank ? QStringLiteral("True") : QStringLiteral("False"),
                            QStringLiteral("settings.ini"), &error))
            m_bot.AddChat("Could not save settings.ini: " + error, Color::Orange);
        return reply;
    });
    r.add(Set::General, {"refreshclanlist", "rf"}, [this](CommandContext&) {
        War3Parse* clan = m_clan.parse();
        if (!clan) return QStringLiteral("Your aren't in a WarCraft III Clan!");
        clan->requestClanList();
        return QStringLiteral("Clan list refreshed");
    });
    r.add(Set::General, {"invite"}, [this](CommandContext& ctx) {
        const QString name = wordSkippingBlanks(ctx.argument, 0);
        if (name.isEmpty()) return kUnhandled;
        War3Parse* clan = m_clan.parse();
        if (!clan) return kNoWar3;
        clan->WC3Invite(name);
        m_bot.queuePort().addFloodBudget(kInviteFloodCharge);
        return "[ " + name + "] invite sent.";
    });
    r.add(Set::General, {"rshaman", "rotateshaman"}, [this](CommandContext& ctx) {
        BotSettings& s = m_bot.settings();
        const QString reply =
            "Shaman Rotating" + CommandDispatcher::ToggleOption(s.RotateShaman, wordSkippingBlanks(ctx.argument, 0).toLower());
        if (s.RotateShaman) m_clan.loadRotation();
        return reply;
    });
    r.add(Set::Moderation, {"motd"}, [this](CommandContext& ctx) {
        if (War3Parse* clan = m_clan.parse()) clan->requestMotd(ctx.console ? 4 : 3);
        return kSilent;
    });
    r.add(Set::Moderation, {"ddp"}, [this](CommandContext& ctx) { return ddp(ctx); });
    r.add(Set::Moderation, {"dp"}, [this](CommandContext& ctx) {
        const QString name = wordSkippingBlanks(ctx.argument, 0);
        if (name.isEmpty()) return kUnhandled;
        War3Parse* clan = m_clan.parse();
        if (!clan) return kNoWar3;
        clan->WC3ChangeToGrunt(name, War3Parse::ChatView);
        clan->WC3ChangeToShaman(ctx.speaker, War3Parse::ChatView);
        return "Attempted to demote " + name + " and promote you.";
    });
}

QString ClanCommands::memberInfo(const QString& pattern) const {
    const War3Parse* clan = m_clan.parse();
    QStringList lines;
    if (clan) {
        const QString lowered = pattern.toLower();
        for (const ClanMember& m : clan->cl().members())
            if (!m.name.isEmpty() && LikePattern::matches(m.name.toLower(), lowered))
                lines.append(m.name + " is a " + clan::ClanRankStr(m.rank) + " and is " +
                             clan::ClanStatusStr(m.status) + ' ' + m.location);
    }
    if (lines.isEmpty()) return pattern + " was not found in the clan list.";
    return lines.join(QStringLiteral("\r\n"));
}

QString ClanCommands::crank(CommandContext& ctx) {
    const QString name = wordSkippingBlanks(ctx.argument, 0);
    const QString rank = wordSkippingBlanks(ctx.argument, 1).toLower();
    if (name.isEmpty()) return kUnhandled;
    War3Parse* clan = m_clan.parse();
    if (!clan) return kNoWar3;
    const int output = outputFor(ctx);
    const bool rotating = m_bot.settings().RotateShaman;
    QString to;
    if (rank == QLatin1String("1") || rank == QLatin1String("peon")) {
        clan->WC3ChangeToPeon(name, output);
        to = QStringLiteral("Peon");
    } else if (rank == QLatin1String("2") || rank == QLatin1String("grunt")) {
        clan->WC3ChangeToGrunt(name, output);
        to = QStringLiteral("Grunt");
    } else if (rank == QLatin1String("3") || rank == QLatin1String("shaman")) {
        clan->WC3ChangeToShaman(name, output);
        to = QStringLiteral("Shaman");
    } else if (rank == QLatin1String("chieftain") || rank == QLatin1String("chief")) {
        if (ctx.level < kChiefLevel)
            return QStringLiteral("You do not have enough access to use this command");
        clan->WC3ChangeToChief(name, War3Parse::ChatView);
        to = QStringLiteral("Chieftain");
    } else {
        return memberInfo(name);
    }
    if (rotating) {
        if (to == QLatin1String("Shaman"))
            m_clan.rotation().add(name);
        else
            m_clan.rotation().remove(name);
    }
    return "Attempted to change " + name + " to " + to + ".";
}

QString ClanCommands::createclan(CommandContext& ctx) {
    if (!ctx.console) return kUnhandled;
    War3Parse* clan = m_clan.parse();
    if (!clan) return kNoWar3;
    const QStringList words = ctx.argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return kUnhandled;
    clan->CreateClan(words[0], words.mid(1, 3).join(QLatin1Char(' ')));
    return QStringLiteral("Clan Creation Started...");
}

QString ClanCommands::ddp(CommandContext& ctx) {
    War3Parse* clan = m_clan.parse();
    if (!clan || clan->cl().Count() == 0) return QStringLiteral("War3 is not enabled!");
    const QList<ClanMember> shamans = clan->cl().membersOfRank(clan::Shaman);
    if (shamans.isEmpty()) return QStringLiteral("There are no shaman currently promoted!");
    m_lentShamans.clear();
    for (const ClanMember& m : shamans.mid(0, kMaxLent))
        m_lentShamans.append(m.name);
    m_rotationWasOn = m_bot.settings().RotateShaman;
    m_bot.settings().RotateShaman = false;
    for (const QString& name : m_lentShamans)
        clan->WC3ChangeToGrunt(name, War3Parse::ChatView);
    m_bot.queuePort().queueAdd("/designate " + ctx.argument, 2);
    m_ddpTimer->start();
    return kSilent;
}

void ClanCommands::ddpTimeout() {
    War3Parse* clan = m_clan.parse();
    if (clan && clan->cl().Count() != 0) {
        if (m_bot.channel().HasOps) {
            // Leaving hands the operator status to the designated heir.
            PacketBuffer& out = m_bot.connection().packetBuffer();
            out.SendBNCSPacket(0x10); // SID_LEAVECHAT
            out.InsertDWORD(2);
            out.InsertNTString(m_bot.channel().channelName.toUtf8());
            out.SendBNCSPacket(0x0C); // SID_JOINCHANNEL
        }
        for (const QString& name : m_lentShamans)
            clan->WC3ChangeToShaman(name, War3Parse::ChatView);
    }
    if (m_rotationWasOn) m_bot.settings().RotateShaman = true;
    m_lentShamans.clear();
}
