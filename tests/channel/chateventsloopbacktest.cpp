/*
 * Runs one complete session over real sockets: the bot connects to a local test server, logs on,
 * enters chat and receives channel events. Nothing is called on the event handlers directly, so
 * framing, dispatch and handling are covered together. Network work happens while the Qt event
 * loop runs, so each stage is awaited with a time limit before the next begins.
 */
#include "chateventsupport.h"
#include "net/nettesthelpers.h"

#include "net/tcpconnection.h"
#include "support/loopbackconnection.h"
#include "testserver/bnettestserver.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using testserver::BnetTestServer;


// The bot on real sockets logs on to the test server, enters chat and fills its member
// list from the server's events.
TEST(ChatEventsLoopback, LogsOnEntersTheChannelAndListsItsMembers) {
    BnetTestServer server;
    ASSERT_TRUE(server.listen());
    server.setLogonPlay(true);
    LoopbackConnectionFactory connections;
    // The port is read after listen() has succeeded. The factory and the server are declared
    // before the bot, so both outlive it.
    connections.redirect(TCPConnection::kBnetPort, server.port());
    TestBot bot(&connections);
    setUpLocalHashingProfile(bot);
    bot->profile().cdkey = QStringLiteral("0758087989729");
    // qWaitFor keeps processing events while it polls, which lets the sockets make progress. A
    // plain loop would block them.
    const auto shown = [&](const QString& text) {
        return QTest::qWaitFor([&] { return chatTexts(bot).join('\n').contains(text); }, kWaitMs);
    };

    bot->connection().Connect();
    ASSERT_TRUE(shown("Joined Channel: Op Tarrow")) << chatTexts(bot).join('\n').toStdString();
    EXPECT_TRUE(bot->connection().online());
    EXPECT_FALSE(bot->connection().loggedOn()); // the first channel event has been seen
    EXPECT_TRUE(shown("Total connection time: "));
    EXPECT_EQ(bot->channel().channelName, "Op Tarrow");
    EXPECT_EQ(bot->windowText().title(), "Tarrow (Connected) - [RATS]tarrow@ ");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The first 0x65 message must equal one built without a body, so extra bytes fail the
            // check.
            for (const auto& m : server.received())
                if (m.id == 0x65) return m.bytes == BnetTestServer::message(0x65);
            return false;
        },
        kWaitMs));

    // Three messages go out in a single send, so the receiver has to split the stream by message
    // and not by read.
    server.send(BnetTestServer::message(0x0F, chatEventBody(Events::ShowUser, 0x02, 0, "tarrow",
                                                            "RATS 0 0 0 0 0 0 0 0 RATS")) +
                BnetTestServer::message(
                    0x0F, chatEventBody(Events::ShowUser, 0, 120, "Ulric", "PX3W 3 W3H1 0")) +
                BnetTestServer::message(
                    0x0F, chatEventBody(Events::ShowUser, 0x10, 300, "Mage*Vera", "PX2D")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot->channelList().Count() == 3; }, kWaitMs));
    ChannelList& list = bot->channelList();
    EXPECT_EQ(list.GetChannelList(true), (QStringList{"tarrow", "Ulric", "Vera"}));
    EXPECT_EQ(list.FindMember("ulric").Product, "W3XP");
    EXPECT_EQ(list.FindMember("vera").Product, "D2XP");
    EXPECT_EQ(list.FindMember("vera").Ping, 300);
    EXPECT_TRUE(bot->channel().HasOps);

    server.send(
        BnetTestServer::message(0x0F, chatEventBody(Events::Talk, 0, 120, "Ulric", "hello bot")));
    ASSERT_TRUE(shown("<Ulric>hello bot"));
}

} // namespace
