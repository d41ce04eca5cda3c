#include "support/wiredbot.h"

#include "channel/antiflood.h"
#include "commands/mailbox.h"

#include <gtest/gtest.h>

namespace {

struct Mail : WiredBot {
    Mail() : WiredBot("MailBot") {
        t->profile().trigger = "!";
        t->users().SetUser("alice", 20, "", "");
        t->users().SetUser("bob", 50, "", "");
    }
    QStringList say(const QString& line, const QString& speaker, int level = -1) {
        (void)level;
        queue.queued.clear();
        t->commands().DispatchCommand(line, speaker, false, false, false, false);
        return queue.lines();
    }
    MailBox& box() { return t->mail(); }
};

TEST(Mail, LeftReadAndCleared) {
    Mail m;
    EXPECT_EQ(m.say("!mail bob see you at eight", "alice"),
              QStringList{"/w alice BotMail sent to bob"});
    // The first message lands in record 2 and the header counts it.
    const QByteArray file = m.t.readFile("mail.dat");
    ASSERT_EQ(file.size(), 600);
    EXPECT_EQ(file.at(0), 2);
    EXPECT_EQ(file.mid(300, 3), "bob");
    EXPECT_EQ(m.box().CountUnreadMail("BOB"), 1);

    m.say("!mail bob second", "alice");
    const QStringList first = m.say("!inbox", "bob");
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0], "/w bob You have 2 new(unread) messages.");
    EXPECT_TRUE(first[1].startsWith("/w bob From: alice Time: [12-14 10:30:15] see you at eight"));
    EXPECT_EQ(m.box().CountUnreadMail("bob"), 0);
    const QStringList again = m.say("!inbox", "bob");
    EXPECT_EQ(again[0], "/w bob You have 2 read messages.  You can clear these by using !clearmsgs");

    m.say("!mail alice for you", "bob");
    m.say("!mail bob unread one", "alice");
    EXPECT_EQ(m.say("!clearmsgs", "bob"), QStringList{"/w bob Cleared *2* read messages."});
    // What was not bob's and read stays, in order, from record 2.
    const auto left = m.box().messages();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].to, "alice");
    EXPECT_EQ(left[1].text, "unread one");
    EXPECT_EQ(m.t.readFile("mail.dat").at(0), 3);
    EXPECT_TRUE(m.say("!inbox", "carl").isEmpty()); // "No Messages." says nothing
}

TEST(Mail, BadInputGetsAClearAnswer) {
    Mail m;
    struct Case {
        QString line;
        QString reply;
    };
    const Case cases[] = {
        {"!mail", "/w alice Whom is the mail for? Use: mail <name> <message>"},
        {"!mail bob", "/w alice Your mail to bob has no message. Use: mail <name> <message>"},
        {"!mail " + QString(30, 'x') + " hi",
         "/w alice There is no user by that name: names are at most 24 characters."},
        {"!mail bob " + QString(10000, 'y'), "/w alice BotMail sent to bob (cut to 200 characters)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.left(40).toStdString());
        EXPECT_EQ(m.say(c.line, "alice"), QStringList{c.reply});
    }
    const auto stored = m.box().messages();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, QString(200, 'y'));
    // A guest with nothing to clear hears nothing.
    EXPECT_TRUE(m.say("!clear", "guest").isEmpty());
}

TEST(Mail, FileCutShortKeepsEveryWholeMessage) {
    Mail m;
    for (const char* text : {"one", "two", "three"})
        m.box().SendMail("bob", "alice", text);
    QByteArray file = m.t.readFile("mail.dat");
    m.t.writeFile("mail.dat", file.left(3 * 300 + 120)); // the third message cut
    EXPECT_EQ(m.box().CountUnreadMail("bob"), 2);
    EXPECT_EQ(m.t.chatLines().filter("mail.dat is damaged").size(), 1);
    m.box().CountUnreadMail("bob"); // said once
    EXPECT_EQ(m.t.chatLines().filter("mail.dat is damaged").size(), 1);
    // The next message is saved after the two whole ones.
    m.box().SendMail("bob", "alice", "four");
    const auto left = m.box().messages();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[1].text, "two");
    EXPECT_EQ(left[2].text, "four");
    EXPECT_EQ(m.t.readFile("mail.dat").size(), 4 * 300);

    m.t.writeFile("mail.dat", "\x05"); // not even a header
    EXPECT_EQ(m.box().CountUnreadMail("bob"), 0);
}

TEST(Mail, JoinerIsToldOfUnreadMail) {
    Mail m;
    m.box().SendMail("bob", "alice", "hi");
    EXPECT_EQ(m.box().CountUnreadMail("bob"), 1);
    // The join handling asks through its hook (wired by the bot).
    m->channel().HasOps = true;
    m->queue().flood().charge(100000); // nothing leaves the send queue
    m->antiFlood().OnUserJoin("bob", "bob", 0, "RATS 0 0", 10);
    QStringList waiting;
    for (int i = 0; i < m->queue().QueueCount(); ++i)
        waiting << m->queue().text(i);
    EXPECT_TRUE(waiting.contains("/w bob You have *1* new messages.  Type !inbox to read."))
        << waiting.join('\n').toStdString();
}

} // namespace
