// Files written by older versions, other tools and by hand: every valid entry loads,
// every invalid line is reported and kept aside, and a save keeps every valid entry.
#include "support/wiredbot.h"

#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QByteArray crlf(QByteArray text) {
    return text.replace("\n", "\r\n");
}

const QByteArray kLongName = QByteArray(200, 'n');
const char kGarbageBytes[] = "\xff\xfe\x00\x01garbage";
const QByteArray kGarbage(kGarbageBytes, sizeof(kGarbageBytes) - 1);

TEST(ListFiles, UsersFileFromOtherTools) {
    for (const bool useCrlf : {false, true}) {
        SCOPED_TRACE(useCrlf ? "CRLF" : "LF");
        WiredBot w;
        QByteArray file = "\"Bob\",60,\"SD\",\"Grunt\"\n"
                          "\n"
                          "   \n"
                          "\"" +
                          kLongName +
                          "\",30,\"\",\"\"\n"
                          "\"dup\",10,\"A\",\"First\"\n"
                          "\"dup\",20,\"B\",\"\"\n"
                          "\"short\",10\n"
                          "\"toolong\",1,\"\",\"\",\"\"\n"
                          "\"bad\",abc,\"\",\"\"\n"
                          "\"huge\",40000,\"\",\"\"\n"
                          "\"bin\x01\x02\",5,\"\",\"\"\n" +
                          kGarbage +
                          "\n"
                          "\"Zo\xc3\xab\",15,\"\",\"\"\n"
                          "\"Lat\xe9\",16,\"\",\"\"\n"
                          "\"last\",1,\"\",\"\"";
        if (useCrlf)
            file = crlf(file);
        w.t.writeFile("users.txt", file);
        w->users().LoadUsers();

        UserDatabase& u = w->users();
        EXPECT_EQ(u.GetAccess("bob"), 60);
        EXPECT_EQ(u.GetAccess(QString::fromLatin1(kLongName)), 30);
        EXPECT_EQ(u.GetAccess("dup"), 20); // the later record updates the earlier one
        EXPECT_EQ(u.GetRank("dup"), "First");
        EXPECT_EQ(u.GetAccess(QString::fromUtf8("zo\xc3\xab")), 15);
        EXPECT_EQ(u.GetAccess(QString::fromLatin1("lat\xe9")), 16);
        EXPECT_EQ(u.GetAccess("last"), 1);
        for (const char* bad : {"short", "toolong", "bad", "huge"})
            EXPECT_EQ(u.GetAccess(bad), 0) << bad;

        const QString chat = w->chatView().plainText();
        EXPECT_TRUE(chat.contains("Invalid users file: Input past end of line (fewer than four "
                                  "fields) in line 7 #62"));
        EXPECT_TRUE(chat.contains("Type mismatch (access is not a number from -32768 to 32767) "
                                  "in line 9 #13"));
        EXPECT_TRUE(chat.contains("6 unreadable line(s) of users.txt were kept in "
                                  "users.txt.rejected"));
        EXPECT_TRUE(chat.contains("Users file loaded (7 users)"));
        const QByteArray aside = w.t.readFile("users.txt.rejected");
        EXPECT_TRUE(aside.contains("\"short\",10\r\n"));
        EXPECT_TRUE(aside.contains(kGarbage + "\r\n"));

        ASSERT_TRUE(u.SaveUsers(true));
        w->users().LoadUsers();
        for (const QString& name : {QStringLiteral("bob"), QString::fromLatin1(kLongName),
                                    QStringLiteral("dup"), QString::fromUtf8("zo\xc3\xab"),
                                    QString::fromLatin1("lat\xe9"), QStringLiteral("last")})
            EXPECT_TRUE(u.contains(name)) << name.left(20).toStdString();
        EXPECT_EQ(u.userCount(), 6);
    }
}

TEST(ListFiles, SafelistFromHand) {
    WiredBot w;
    w.t.writeFile("safelist.txt", "  Bob  \r\n\r\nalice\nBOB\n" + kLongName +
                                      "\nbin\x01"
                                      "ary\ncarl");
    w->safelist().LoadSafelist();
    EXPECT_TRUE(w->safelist().IsSafelisted("bob"));
    EXPECT_TRUE(w->safelist().IsSafelisted(QString::fromLatin1(kLongName)));
    EXPECT_TRUE(w->safelist().IsSafelisted("CARL"));
    EXPECT_FALSE(w->safelist().IsSafelisted("bin\x01"
                                            "ary"));
    EXPECT_TRUE(w.t.chatLines().last().endsWith("SafeList file loaded (4 users)"));
    // One removal takes the name off for good, whatever the file held twice.
    EXPECT_EQ(w->safelist().RemoveFromSafelist("Bob"), "User [Bob] removed");
    EXPECT_FALSE(w->safelist().IsSafelisted("bob"));
    ASSERT_TRUE(w->safelist().SaveSafelist(true));
    EXPECT_EQ(w.t.readFile("safelist.txt"), "alice\r\ncarl\r\n" + kLongName + "\r\n");
    EXPECT_TRUE(w.t.readFile("safelist.txt.rejected")
                    .contains("bin\x01"
                              "ary"));
}

TEST(ListFiles, BanlistAndTagBansFromHand) {
    WiredBot w;
    w.t.writeFile("banlist.txt",
                  "BadGuy spams a lot\r\nloner\nloner again\n\n  lead  x\nweird\x02\n");
    w.t.writeFile("tagbans.txt", "[Clan]*\r\n\r\n*bot*\n[clan]*\n");
    w->banlist().LoadBanlist();
    EXPECT_EQ(w->banlist().reason("badguy"), "spams a lot");
    EXPECT_EQ(w->banlist().reason("loner"), "");
    EXPECT_EQ(w->banlist().reason("lead"), " x");
    EXPECT_FALSE(w->banlist().IsBanlisted("weird\x02"));
    const QString chat = w->chatView().plainText();
    EXPECT_TRUE(chat.contains("Shitlist file loaded (3 users)"));
    EXPECT_TRUE(chat.contains("Tagban file loaded (3 tags)"));
    ASSERT_TRUE(w->banlist().SaveBanlist(false));
    EXPECT_EQ(w.t.readFile("banlist.txt"), "badguy spams a lot\r\nloner \r\nlead  x\r\n");
    EXPECT_EQ(w.t.readFile("tagbans.txt"), "[clan]*\r\n*bot*\r\n[clan]*\r\n");
    EXPECT_TRUE(w.t.chatLines().last().endsWith("TagBan file saved (3 tags)"));
}

TEST(ListFiles, MissingListsReportTheirOwnLines) {
    WiredBot w;
    w->safelist().LoadSafelist();
    w->banlist().LoadBanlist();
    w->tagBans().LoadTagBans();
    const QString chat = w->chatView().plainText();
    EXPECT_TRUE(chat.contains("Invalid Safelist file: #53 File not found"));
    EXPECT_TRUE(chat.contains("Invalid shitlist file: #53 File not found"));
    EXPECT_TRUE(chat.contains("Invalid Tagban file: #53 File not found"));
}

TEST(ListFiles, FailedSaveLeavesTheOldFileWhole) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    WiredBot w;
    w.t.writeFile("users.txt", "\"Bob\",60,\"\",\"\"\r\n");
    w->users().LoadUsers();
    w->users().SetUser("ann", 10, "", "");
    QFile::setPermissions(w.t.dir(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(w->users().SaveUsers(true));
    QFile::setPermissions(w.t.dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(w.t.readFile("users.txt"), "\"Bob\",60,\"\",\"\"\r\n");
    EXPECT_TRUE(w.t.chatLines().last().contains("Error saving users.txt: "));
}

TEST(ListFiles, FailedSavesAreReportedNotClaimed) {
    // A folder standing where a list file belongs cannot be replaced, not even by root.
    WiredBot w;
    for (const char* name : {"users.txt", "safelist.txt", "banlist.txt", "tagbans.txt"})
        w.t.writeFile(QString(name) + "/keep", "x");
    w->users().SetUser("ann", 10, "", "");
    EXPECT_FALSE(w->users().SaveUsers(false));
    EXPECT_FALSE(w->safelist().SaveSafelist(false));
    EXPECT_FALSE(w->banlist().SaveBanlist(false));
    const QString chat = w->chatView().plainText();
    for (const char* line : {"Error saving users.txt: ", "Error saving safelist.txt: ",
                             "Error saving banlist.txt: ", "Error saving tagbans.txt: "})
        EXPECT_TRUE(chat.contains(line)) << line;
    EXPECT_FALSE(chat.contains("file saved"));
}

} // namespace
