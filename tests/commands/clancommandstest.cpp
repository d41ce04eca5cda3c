/*
 * Drives the clan commands from the typed line to the result, against a bot whose clan roster has
 * been fed in as a raw server packet. ClanBot's constructor must parse that roster first, because
 * name lookups and rank replies are answered from it. A test then sends a line through console(),
 * which reads the reply off the chat view, or through say(), which returns what reached the send
 * queue. Requests to the server are judged by the parser's count of pending ones; the rotation
 * list and the RotateShaman setting show the side effects.
 */
#include "support/wiredbot.h"

#include "commands/clancommands.h"
#include "net/packet.h"
#include "social/clan.h"
#include "social/clanmessages.h"

#include <gtest/gtest.h>

namespace {

// Packet strings end in a zero byte. It is added as a char because a "\0" literal would count as
// an empty C string and append nothing.
QByteArray nt(const QByteArray& s) {
    return s + '\0';
}

// A Warcraft III bot in a clan of a chieftain (the bot), a shaman, a grunt and a peon.
struct ClanBot : WiredBot {
    ClanBot() : WiredBot("Tarrow") {
        t->profile().trigger = ".";
        t->users().SetUser("Boss", 250, "", "");
        t->users().SetUser("Mod", 100, "", "");
        t->clan().create();
        QByteArray body = Packet::MakeDWORD(1) + char(4);
        for (const auto& [name, rank, status] : std::initializer_list<std::tuple<const char*, int, int>>{
                 {"Tarrow", 4, 1}, {"Sam", 3, 1}, {"Gil", 2, 2}, {"Pip7", 1, 0}})
            body += nt(name) + char(rank) + char(status) + nt(status == 2 ? "Op Tarrow" : "");
        // The size field counts the whole packet, its four header bytes included, low byte first.
        // Here the body is 5 + 10 + 7 + 16 + 8 = 46 bytes, so 50 is written as 50, 0.
        const int size = int(body.size()) + 4;
        clan().ParseClanInfo(QByteArray("\xFF") + char(clan::SID_CLANMEMBERLIST) + char(size) +
                             char(size >> 8) + body);
        queue.queued.clear();
    }
    War3Parse& clan() { return *t->clan().parse(); }
    // The reply to a console line (the last line of the chat view).
    QString console(const QString& line) {
        t->commands().DispatchCommand("/" + line, t->botName(), true, false, false, false);
        // The text up to the first ']' is the time stamp and is cut; later brackets survive, as in
        // "[ Newbie] invite sent."
        return t.chatLines().isEmpty() ? QString() : t.chatLines().last().section(']', 1).trimmed();
    }
    QList<FakeQueue::Entry> say(const QString& line, const QString& speaker = "Boss") {
        queue.queued.clear();
        t->commands().DispatchCommand("." + line, speaker, false, false, false, false);
        return queue.queued;
    }
};

TEST(ClanCommands, MemberLookupAndRankRequests) {
    ClanBot b;
    EXPECT_EQ(b.console("cinfo gil"), "Gil is a Grunt and is In channel Op Tarrow");
    // The lookup ignores case, and # stands in for the digit 7.
    EXPECT_EQ(b.console("cinfo pip#"), "Pip7 is a Peon and is Offline");
    EXPECT_EQ(b.console("cinfo nobody"), "nobody was not found in the clan list.");

    EXPECT_EQ(b.console("crank Gil shaman"), "Attempted to change Gil to Shaman.");
    EXPECT_EQ(b.console("crank Pip7 2"), "Attempted to change Pip7 to Grunt.");
    EXPECT_EQ(b.clan().pendingRequests(), 2u);
    // An unknown rank word answers like cinfo for the name.
    EXPECT_EQ(b.console("crank Gil general"), "Gil is a Grunt and is In channel Op Tarrow");
    EXPECT_EQ(b.clan().pendingRequests(), 2u);

    // Chieftain needs access 200; said in the channel the reply goes to the queue.
    EXPECT_EQ(b.say("crank Sam chief", "Mod"),
              (QList<FakeQueue::Entry>{{"You do not have enough access to use this command", 1}}));
    EXPECT_EQ(b.say("crank Sam chief", "Boss"),
              (QList<FakeQueue::Entry>{{"Attempted to change Sam to Chieftain.", 1}}));
    EXPECT_EQ(b.clan().pendingRequests(), 3u);
}

TEST(ClanCommands, RotationListFollowsRankCommandsWhileOn) {
    ClanBot b;
    b.t->settings().RotateShaman = true;
    b.console("crank Gil shaman");
    EXPECT_GE(b.t->clan().rotation().indexOf("gil"), 0);
    b.console("crank Gil grunt");
    EXPECT_LT(b.t->clan().rotation().indexOf("gil"), 0);
    // Rank 3 is Shaman, the rank that put Gil on the list above, so cremove has an entry to take
    // out.
    b.console("crank Pip7 3");
    b.console("cremove Pip7");
    EXPECT_LT(b.t->clan().rotation().indexOf("pip7"), 0);
}

TEST(ClanCommands, InvitationsCreationAndTheirAbsence) {
    ClanBot b;
    EXPECT_EQ(b.console("acceptinvite"), "Now auto-accepting all invites.");
    EXPECT_TRUE(b.clan().AcceptInvite());
    EXPECT_EQ(b.console("toggleinvite"), "Now auto-declining all invites.");
    EXPECT_EQ(b.console("invite Newbie"), "[ Newbie] invite sent.");
    EXPECT_EQ(b.console("createclan AB Alpha Beta Gamma Delta"), "Clan Creation Started...");
    EXPECT_TRUE(b.t.chatLines().join('\n').contains("[Clan Creation] Checking status"));
    // Creation is the console's alone.
    EXPECT_TRUE(b.say("createclan AB Alpha", "Boss").isEmpty());

    b.t->clan().drop();
    EXPECT_EQ(b.console("invite Newbie"), "War3 not enabled.");
    EXPECT_EQ(b.console("rf"), "Your aren't in a WarCraft III Clan!");
    EXPECT_EQ(b.console("ddp Gil"), "War3 is not enabled!");
    EXPECT_EQ(b.console("crank Gil 2"), "War3 not enabled.");
}

TEST(ClanCommands, DesignationLendsTheShamanRankAndTakesItBack) {
    ClanBot b;
    b.t->settings().RotateShaman = true;
    b.say("ddp Gil");
    EXPECT_EQ(b.queue.queued, (QList<FakeQueue::Entry>{{"/designate Gil", 2}}));
    EXPECT_FALSE(b.t->settings().RotateShaman);
    EXPECT_EQ(b.clan().pendingRequests(), 1u); // Sam to Grunt
    // The rank goes back on a timer, so virtual time has to pass before the second request and the
    // restored setting can be seen.
    b.t.timers().advance(1200);
    EXPECT_EQ(b.clan().pendingRequests(), 2u); // and back to Shaman
    EXPECT_TRUE(b.t->settings().RotateShaman);
}

} // namespace
