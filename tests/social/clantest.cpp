/*
 * Checks the clan code from the bottom up: tag bytes, the ordered member list, the choice of
 * shamans, and then War3Parse, which joins them. Messages are built byte by byte and passed to
 * War3Parse through receive(), while FakeClanPort records what comes out as chat, sent messages,
 * queued lines, rank syncs and script events. Requests carry a cookie taken from the port's tick
 * count, and a reply is matched to its request by that cookie. Tests therefore set the tick to
 * known values, and send clan info before a member list where the bot's own rank matters.
 */
#include "net/packet.h"
#include "socialmessagebytes.h"
#include "social/clanlist.h"
#include "social/clanmessages.h"
#include "social/clanport.h"
#include "social/shamanrotation.h"
#include "social/war3parse.h"

#include <gtest/gtest.h>

namespace {

using Change = ShamanRotation::Change;

// Puts the four header bytes in front: 0xFF, the id, and the total length with its low byte first.
// The length counts the header too, so a body of 300 bytes gives 304, sent as 0x30 0x01.
QByteArray message(std::uint8_t id, const QByteArray& body) {
    const int size = int(body.size()) + 4;
    return QByteArray("\xFF") + char(id) + char(size & 0xFF) + char(size >> 8) + body;
}
QByteArray member(const QByteArray& name, int rank, int status, const QByteArray& where = {}) {
    return nt(name) + by(rank) + by(status) + nt(where);
}

TEST(ClanMessages, TagsTravelReversedWithZerosInFront) {
    // AB becomes two zeros, B, A. The explicit length 4 is needed because a QByteArray made from a
    // plain literal ends at its first zero byte and would be empty here.
    const struct {
        QString tag;
        QByteArray wire;
    } cases[] = {
        {"AB", QByteArray("\0\0BA", 4)},
        {"ABC", QByteArray("\0CBA", 4)},
        {"ABCD", "DCBA"},
        {" AB ", QByteArray("\0\0BA", 4)},
    };
    // Surrounding spaces are dropped when writing, so they cannot come back when reading; hence
    // the comparison with the trimmed tag.
    for (const auto& c : cases) {
        EXPECT_EQ(clan::MakeClanDWORDString(c.tag), c.wire) << c.tag.toStdString();
        EXPECT_EQ(clan::readClanTag(c.wire), c.tag.trimmed());
    }
}

TEST(ClanList, ViewReadsChieftainShamansGruntsPeonsThenTheRest) {
    ClanList list;
    // The announced count is not added to the members that follow: after nine additions Count() is
    // 9, not 12.
    list.setCount(3);
    list.AddMember("Grunt1", clan::Grunt, 1, {});
    list.AddMember("Shaman1", clan::Shaman, 0, {});
    list.AddMember("Chief", clan::Chieftain, 1, {});
    // Reduces members to names, so a failed comparison prints the order at a glance.
    auto names = [](const QList<ClanMember>& members) {
        QStringList out;
        for (const ClanMember& m : members)
            out << m.name;
        return out;
    };
    EXPECT_EQ(names(list.drawOrder()), (QStringList{"Chief", "Shaman1", "Grunt1"}));
    // Later arrivals go first within their group; other ranks keep their order at the end.
    for (const auto& [name, rank] : std::initializer_list<std::pair<const char*, int>>{
             {"New1", 0}, {"Peon1", 1}, {"Shaman2", 3}, {"Grunt2", 2}, {"New2", 0}, {"Peon2", 1}})
        list.AddMember(name, std::uint8_t(rank), 0, {});
    EXPECT_EQ(names(list.drawOrder()), (QStringList{"Chief", "Shaman2", "Shaman1", "Grunt2", "Grunt1",
                                                    "Peon2", "Peon1", "New1", "New2"}));
    EXPECT_EQ(list.Count(), 9);

    list.setCount(50); // not empty: nothing happens
    EXPECT_EQ(list.Count(), 9);
    // Names match without regard to case, and update() takes over the new spelling. Deleting
    // shaman1 leaves eight, GRUNT1 changes an existing member, and the unknown Stranger is added,
    // which makes nine again.
    list.DelMember("shaman1");
    list.update("GRUNT1", clan::Shaman, 1, "chat");
    list.update("Stranger", clan::Peon, 1, {});
    EXPECT_EQ(list.find("grunt1").name, "GRUNT1");
    EXPECT_EQ(list.find("grunt1").rank, clan::Shaman);
    EXPECT_EQ(list.Count(), 9);
    // A name that is not found gives rank 0, the same as a real member such as New1. Use
    // contains() to tell the two apart.
    EXPECT_EQ(list.find("nobody").rank, 0);
    EXPECT_FALSE(list.contains("shaman1"));
}

TEST(ShamanRotation, FileLinesGivePairs) {
    // A line without a number gets priority 4, a line starting with an apostrophe is skipped, and
    // so is an empty one. Names are stored in lower case, and both CRLF and LF end a line.
    const QList<ShamanRotation::Entry> entries =
        ShamanRotation::parse("1 Bob\r\nAlice\r\n'Carl is out\r\n\r\n7 Dan\n");
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].name, "bob");
    EXPECT_EQ(entries[0].priority, 1);
    EXPECT_EQ(entries[1].name, "alice");
    EXPECT_EQ(entries[1].priority, 4);
    EXPECT_EQ(entries[2].name, "dan");
    EXPECT_EQ(entries[2].priority, 7);
}

// A small clan with one shaman, who is offline, and three grunts of whom only Ivy is offline. The
// calls return the rank changes they want, and the tests do not apply them, so the ranks set up
// here are the starting point throughout.
class RotationTest : public ::testing::Test {
protected:
    ShamanRotation rotation;
    ClanList clan;
    void SetUp() override {
        rotation.load("2 Sam\r\n3 Gil\r\n3 Hal\r\n1 Ivy\r\n");
        clan.AddMember("Chief", clan::Chieftain, 1, {});
        clan.AddMember("Sam", clan::Shaman, 0, {});
        clan.AddMember("Gil", clan::Grunt, 1, {});
        clan.AddMember("Hal", clan::Grunt, 1, {});
        clan.AddMember("Ivy", clan::Grunt, 0, {});
    }
};

// The demotion stands before the promotion, so the place is given up before it is filled again.
TEST_F(RotationTest, ShamanGoingOfflineIsReplacedByTheFirstListedOfTheBestPriority) {
    // Ivy has the best priority but is offline; Gil and Hal tie and Gil is listed first.
    EXPECT_EQ(rotation.check(clan, clan::Chieftain, "Sam", clan::Shaman, false),
              (QList<Change>{{"Sam", clan::Grunt}, {"Gil", clan::Shaman}}));
    // Only a chieftain rotates, and only listed members.
    EXPECT_TRUE(rotation.check(clan, clan::Shaman, "Sam", clan::Shaman, false).isEmpty());
    // The call names Chief as a shaman on purpose: the rank would allow a rotation, so only the
    // absence from the file can stop it.
    EXPECT_TRUE(rotation.check(clan, clan::Chieftain, "Chief", clan::Shaman, false).isEmpty());
    // A grunt coming online takes a free place.
    EXPECT_EQ(rotation.check(clan, clan::Chieftain, "Hal", clan::Grunt, true),
              (QList<Change>{{"Hal", clan::Shaman}}));
}

TEST_F(RotationTest, TopUpFillsThePlacesOnlineFirst) {
    // Loading again replaces the fixture's entries. No line has a number, so priorities are equal
    // and online state decides: Gil and Hal, then Ivy. Sam is a shaman already, and x and y are
    // not in the clan. The result makes four shamans, so it ends for want of listed grunts, not of
    // places.
    rotation.load("Gil\r\nHal\r\nIvy\r\nSam\r\nx\r\ny\r\n");
    EXPECT_EQ(rotation.topUp(clan),
              (QList<Change>{{"Gil", clan::Shaman}, {"Hal", clan::Shaman}, {"Ivy", clan::Shaman}}));
}

TEST(ShamanRotation, TopUpTakesOfflineGruntsByPriorityThenFileOrder) {
    ClanList clan;
    clan.AddMember("Chief", clan::Chieftain, 1, {});
    clan.AddMember("Sam", clan::Shaman, 0, {});
    for (const char* grunt : {"Al", "Bo", "Cy", "Di", "Ed", "Fay"})
        clan.AddMember(grunt, clan::Grunt, 0, {});
    clan.AddMember("Pip", clan::Peon, 0, {});
    clan.AddMember("Oz", clan::Grunt, 1, {});
    // Sam holds one of five places, which leaves four in the first case. Oz goes first because he
    // is online, although his missing number means priority 4. Ed has 1, Bo's 0 counts as 1 but
    // stands later in the file, and Di beats Fay, both 2, by file order. Al with 9 comes too late.
    const struct {
        const char* file;
        QList<Change> promoted;
    } cases[] = {
        // Online first; then priority 0 counts as 1 and ties go in file order; a peon,
        // a stranger and a name already promoted are passed over; five shamans is full.
        {"9 al\r\n1 ed\r\n51 cy\r\n2 di\r\n0 bo\r\n2 fay\r\n1 pip\r\noz\r\n3 ghost\r\n1 BO\r\n",
         {{"Oz", clan::Shaman}, {"Ed", clan::Shaman}, {"Bo", clan::Shaman}, {"Di", clan::Shaman}}},
        // A priority above 50 is never taken, even with a place free.
        {"51 cy\r\n9 al\r\n2 fay\r\n2 di\r\nx\r\ny\r\n",
         {{"Fay", clan::Shaman}, {"Di", clan::Shaman}, {"Al", clan::Shaman}}},
    };
    for (const auto& c : cases) {
        // The rotation is new for each case but the clan is shared. That works because topUp()
        // leaves the list alone: Di is promoted in both cases, which could not happen if the first
        // had made her a shaman.
        ShamanRotation rotation;
        rotation.load(c.file);
        EXPECT_EQ(rotation.topUp(clan), c.promoted) << c.file;
    }
}

// Stands in for the bot's side of War3Parse: each output is appended to a list that tests compare,
// and each setting is a plain field that tests may change before sending a message.
struct FakeClanPort final : ClanPort {
    QStringList chat; // pieces of one line joined, lines apart
    QString open;
    QList<std::pair<std::uint8_t, QByteArray>> sent;
    QList<std::pair<QString, int>> queued;
    QList<std::pair<QString, QString>> synced;
    QList<QStringList> departed;
    QList<std::pair<QString, QVariantList>> events;
    bool showClan = true, autoRank = true, rotate = false;
    // Stays still unless a test moves it, which makes the cookies in sent messages predictable.
    std::uint32_t tick = 100;
    int draws = 0;
    bool tab = false;

    // Ends a line: the pieces gathered so far go in front, and the buffer is emptied so that they
    // do not leak into the next line.
    void addChat(const QString& text, Rgb) override {
        chat << open + text;
        open.clear();
    }
    void addChatPiece(const QString& text, Rgb) override { open += text; }
    void sendMessage(std::uint8_t id, const QByteArray& body) override { sent.append({id, body}); }
    void queueLine(const QString& line, int priority) override { queued.append({line, priority}); }
    bool disClan() const override { return showClan; }
    bool autoClanRank() const override { return autoRank; }
    bool rotateShaman() const override { return rotate; }
    void syncClanRank(const QString& m, const QString& r) override { synced.append({m, r}); }
    void removeDepartedClanMembers(const QStringList& m) override { departed.append(m); }
    QString currentUser() const override { return "Tarrow"; }
    void raiseScriptEvent(const QString& e, const QVariantList& a) override { events.append({e, a}); }
    std::uint32_t tickCount() const override { return tick; }
    void setClanTabEnabled(bool enabled) override { tab = enabled; }
    void drawClanList() override { ++draws; }
};

class War3ParseTest : public ::testing::Test {
protected:
    FakeClanPort port;
    ShamanRotation rotation;
    // Declared after the port and the rotation because it is constructed from both.
    War3Parse clan{port, rotation};

    // Returns true if the message was recognised. A body that ends too early throws instead.
    bool receive(std::uint8_t id, const QByteArray& body) {
        return clan.ParseClanInfo(message(id, body));
    }
};

TEST_F(War3ParseTest, ClanInfoThenMemberListFillsTheListAndTheUserDatabase) {
    // The body is a byte, the four tag bytes and the bot's own rank. War3Parse answers it by
    // asking for the member list without being told to.
    ASSERT_TRUE(receive(clan::SID_CLANINFO, by(0) + QByteArray("\0BAT", 4) + by(clan::Chieftain)));
    EXPECT_EQ(clan.myClan(), "TAB");
    EXPECT_TRUE(clan.amLeader());
    EXPECT_TRUE(port.tab);
    EXPECT_EQ(port.chat.last(), "[Clan] You are a Chieftan in Clan TAB.");
    ASSERT_EQ(port.sent.size(), 1);
    EXPECT_EQ(port.sent[0].first, clan::SID_CLANMEMBERLIST);

    ASSERT_TRUE(receive(clan::SID_CLANMEMBERLIST,
                        dw(1) + by(2) + member("Tarrow", 4, 1) + member("Ann", 0, 2, "Op Tarrow")));
    EXPECT_EQ(port.chat.last(), "[Clan] Your clan has 2 members.");
    EXPECT_EQ(clan.cl().NameArray(), (QStringList{"Tarrow", "Ann"}));
    // The user database gets rank texts, not numbers; rank 0 is the peon on probation.
    EXPECT_EQ(port.synced, (QList<std::pair<QString, QString>>{{"Tarrow", "Chieftan"},
                                                                {"Ann", "Peon (probation)"}}));
    // The port is handed the names that are in the clan now, not the ones that left, so finding
    // out who is gone is its own task.
    EXPECT_EQ(port.departed, (QList<QStringList>{{"Tarrow", "Ann"}}));
    ASSERT_EQ(port.events.size(), 3);
    EXPECT_EQ(port.events[2].first, "Event_ClanInfo");
    EXPECT_EQ(port.events[2].second, (QVariantList{"Ann", "0", false}));

    // A second list replaces the first.
    ASSERT_TRUE(receive(clan::SID_CLANMEMBERLIST, dw(1) + by(1) + member("Bo", 2, 1)));
    EXPECT_EQ(clan.cl().NameArray(), (QStringList{"Bo"}));

    // A status change has the layout of one list entry and also updates the stored rank, here from
    // grunt to shaman.
    ASSERT_TRUE(receive(clan::SID_CLANMEMBERSTATUSCHANGE, member("Bo", 3, 2, "Op Bo")));
    EXPECT_EQ(port.chat.last(), "[Clan] Status update: Bo is now a Shaman and In channel Op Bo");
    EXPECT_EQ(clan.cl().find("bo").rank, clan::Shaman);
}

TEST_F(War3ParseTest, CreationWithTwelveCandidatesInvitesTheFirstNine) {
    // The tag length is checked before anything is sent, so a bad tag leaves no request behind.
    clan.CreateClan("A", "Too Short");
    EXPECT_EQ(port.chat.last(), "Invalid Clan Tag, length must be between 2-4 characters.");
    EXPECT_TRUE(port.sent.isEmpty());

    clan.CreateClan("AB", "Alpha Beta");
    ASSERT_EQ(port.sent.size(), 1);
    EXPECT_EQ(port.sent[0].second, dw(100) + QByteArray("\0\0BA", 4));
    QByteArray names;
    QByteArray nine;
    // Builds the full reply of twelve names and, beside it, the nine that the invitation may
    // carry.
    for (int i = 1; i <= 12; ++i) {
        names += nt("m" + QByteArray::number(i));
        if (i <= 9) nine += nt("m" + QByteArray::number(i));
    }
    ASSERT_TRUE(receive(clan::SID_CLANFINDCANDIDATES, dw(100) + by(0) + by(12) + names));
    ASSERT_EQ(port.sent.size(), 2);
    EXPECT_EQ(port.sent[1].first, clan::SID_CLANINVITEMULTIPLE);
    // The reply holds only cookie, status and names. The clan name and tag here must have been
    // kept since CreateClan().
    EXPECT_EQ(port.sent[1].second, dw(100) + nt("Alpha Beta") + QByteArray("\0\0BA", 4) + by(9) + nine);
    const int found = int(port.chat.indexOf("[Clan] Found 12 users:"));
    ASSERT_GE(found, 0);
    // The heading gives all twelve found, but only the nine invited are listed below it, so nine
    // lines follow it.
    EXPECT_EQ(port.chat.size() - found - 1, 9);
    EXPECT_EQ(port.chat.last(), "\tm9");
    // An unknown status is reported and left unrecognised.
    EXPECT_FALSE(receive(clan::SID_CLANFINDCANDIDATES, dw(100) + by(77) + by(0)));
}

TEST_F(War3ParseTest, RankChangeRepliesGoWhereTheRequestSaid) {
    // Each request gets its own tick and so its own cookie: 7 for the quiet one, 8 for the channel
    // and 9 for the chat view.
    port.tick = 7;
    clan.WC3ChangeToGrunt("Quiet", War3Parse::Quiet);
    port.tick = 8;
    clan.WC3ChangeToShaman("Said", War3Parse::Channel);
    port.tick = 9;
    clan.WC3ChangeToPeon("Shown", War3Parse::ChatView);
    EXPECT_EQ(port.sent[0].second, dw(7) + nt("Quiet") + by(clan::Grunt));
    // Taken after the requests, so that only lines caused by the replies are counted.
    const int before = int(port.chat.size());
    EXPECT_TRUE(receive(clan::SID_CLANRANKCHANGE, dw(7) + by(0)));
    EXPECT_TRUE(receive(clan::SID_CLANRANKCHANGE, dw(8) + by(0)));
    EXPECT_TRUE(receive(clan::SID_CLANRANKCHANGE, dw(9) + by(2)));
    // Of the three replies, 7 leaves no trace, 8 queues a line for the channel, and 9 with status
    // 2 adds one chat line.
    EXPECT_EQ(port.queued, (QList<std::pair<QString, int>>{{"Said was successfully promoted!", 1}}));
    EXPECT_EQ(port.chat.size(), before + 1);
    EXPECT_EQ(port.chat.last(), "[Clan] Shown's rank change failed (still in probation period).");
    // Answered cookies are gone; an unknown one ends quietly.
    EXPECT_EQ(clan.pendingRequests(), 0u);
    EXPECT_TRUE(receive(clan::SID_CLANRANKCHANGE, dw(9) + by(0)));
    EXPECT_EQ(port.chat.size(), before + 1);
}

TEST_F(War3ParseTest, InvitationsAreAnsweredAsTheOwnerChose) {
    const QByteArray invite = dw(55) + QByteArray("\0PAM", 4) + nt("Maps Club") + nt("Boss");
    ASSERT_TRUE(receive(clan::SID_CLANINVITATIONRESPONSE, invite));
    // The answer repeats the cookie and the tag bytes as they came, then names the inviter. The
    // last byte is the decision: 5 declines, which is the default, and 6 accepts.
    EXPECT_EQ(port.sent.last().second, dw(55) + QByteArray("\0PAM", 4) + nt("Boss") + by(5));
    EXPECT_EQ(port.chat.at(port.chat.size() - 2), "[Clan] You have been invited to join Clan Maps Club [MAP] by Boss.");
    EXPECT_EQ(port.chat.last(), "[Clan] Declined the invitation (use /acceptinvite or /declineinvite to change this behavior).");
    EXPECT_TRUE(port.events.isEmpty());

    clan.setAcceptInvite(true);
    ASSERT_TRUE(receive(clan::SID_CLANINVITATIONRESPONSE, invite));
    EXPECT_EQ(port.sent.last().second.right(1), by(6));
    // Only the accepted invitation raises a script event; the declined one above raised none.
    ASSERT_EQ(port.events.size(), 1);
    EXPECT_EQ(port.events[0].second, (QVariantList{"MAP", "Maps Club", "Boss"}));
}

TEST_F(War3ParseTest, MessagesCutShortRaiseAndUnknownIdsAreNotTaken) {
    // Three members are announced and one is there, so reading the second runs past the end and
    // throws.
    EXPECT_THROW(receive(clan::SID_CLANMEMBERLIST, dw(1) + by(3) + member("Ann", 1, 1)),
                 PacketOverflowError);
    EXPECT_THROW(receive(clan::SID_CLANINFO, by(0) + "AB"), PacketOverflowError);
    EXPECT_FALSE(receive(0x80, dw(0)));
    // Two bytes are not even a whole header. This is refused with false, not with an exception.
    EXPECT_FALSE(clan.ParseClanInfo(QByteArray("\xFF\x75")));
}

TEST_F(War3ParseTest, MotdShownForTheConsoleAndSaidOtherwiseOnOneLine) {
    // The first number decides where the text goes: 4 shows it in the chat view, 3 queues it to be
    // said.
    ASSERT_TRUE(receive(clan::SID_CLANMOTD, dw(4) + dw(0) + nt("Welcome")));
    EXPECT_EQ(port.chat.last(), "[Clan] MOTD: Welcome");
    // The line break becomes one space, so "/ban Ann" stays inside the MotD line and is not queued
    // as a line of its own.
    ASSERT_TRUE(receive(clan::SID_CLANMOTD, dw(3) + dw(0) + nt("Hi\r\n/ban Ann")));
    EXPECT_EQ(port.queued, (QList<std::pair<QString, int>>{{"MotD: Hi /ban Ann", 1}}));
}

TEST_F(War3ParseTest, RotationRunsFromStatusChangesOfAChieftainsClan) {
    port.rotate = true;
    rotation.load("1 Sam\r\n2 Gil\r\n");
    ASSERT_TRUE(receive(clan::SID_CLANINFO, by(0) + QByteArray("\0BAT", 4) + by(clan::Chieftain)));
    ASSERT_TRUE(receive(clan::SID_CLANMEMBERLIST,
                        dw(1) + by(3) + member("Tarrow", 4, 1) + member("Sam", 3, 1) + member("Gil", 2, 1)));
    // Drops what the two setup messages sent, such as the member list request, so that the indexes
    // below count rotation requests only.
    port.sent.clear();
    port.tick = 500;
    ASSERT_TRUE(receive(clan::SID_CLANMEMBERSTATUSCHANGE, member("Sam", 3, 0)));
    ASSERT_EQ(port.sent.size(), 2);
    // Both requests are made within tick 500. The second takes 501, since two open requests with
    // one cookie could not be told apart.
    EXPECT_EQ(port.sent[0].second, dw(500) + nt("Sam") + by(clan::Grunt));
    EXPECT_EQ(port.sent[1].second, dw(501) + nt("Gil") + by(clan::Shaman));
}

} // namespace
