#include "core/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ReadCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    QString expected;
};

TEST(IniDocument, ReadsWithPrivateProfileSemantics) {
    const QString longValue(300, 'x');
    const QByteArray longFile = "[A]\r\nk=" + longValue.toLatin1() + "\r\n";
    const ReadCase cases[] = {
        {"exact", "[Options]\r\nFontSize=12\r\n", "Options", "FontSize", "12"},
        {"any letter case", "[OPTIONS]\r\nfontsize=12\r\n", "options", "FONTSIZE", "12"},
        {"LF line ends", "[Options]\nFontSize=12\n", "Options", "FontSize", "12"},
        {"blanks trimmed", "  [ Options ] \r\n  FontSize =  12  \r\n", "Options", "FontSize", "12"},
        {"commented value", "[Ops]\r\nSpamBan=;False\r\n", "Ops", "SpamBan", ""},
        {"missing key", "[Ops]\r\nSpamBan=False\r\n", "Ops", "RejoinBan", ""},
        {"missing section", "[Ops]\r\nSpamBan=False\r\n", "Options", "SpamBan", ""},
        {"key of another section", "[Ops]\r\nX=1\r\n[Options]\r\nY=2\r\n", "Options", "X", ""},
        {"first duplicate key wins", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "1"},
        {"first duplicate section wins", "[A]\r\nk=1\r\n[A]\r\nk=2\r\n", "A", "k", "1"},
        {"equals sign inside value", "[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        {"no final line end", "[A]\r\nk=v", "A", "k", "v"},
        {"empty file", "", "A", "k", ""},
        {"garbage around", "\x01\x02\xff\r\n[A]\r\n\x01zz\r\nk=v\r\n", "A", "k", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IniDocument::fromBytes(QByteArray(c.file)).value(c.section, c.key), c.expected);
    }
    EXPECT_EQ(IniDocument::fromBytes(longFile).value("A", "k"), QString(254, 'x'));
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

TEST(IniDocument, WritesInPlaceAndAppendsWhereTheOSWould) {
    const WriteCase cases[] = {
        {"new file gets CRLF", "", "Ops", "SpamBan", "True", "[Ops]\r\nSpamBan=True\r\n"},
        {"replace in place keeps other lines",
         "; comment\r\n[Ops]\r\nA=1\r\nSpamBan=False\r\nB=2\r\n", "Ops", "spamban", "True",
         "; comment\r\n[Ops]\r\nA=1\r\nspamban=True\r\nB=2\r\n"},
        {"new key at end of its section, before blank lines",
         "[Ops]\r\nA=1\r\n\r\n[Options]\r\nB=2\r\n", "Ops", "C", "3",
         "[Ops]\r\nA=1\r\nC=3\r\n\r\n[Options]\r\nB=2\r\n"},
        {"new section at end", "[Ops]\r\nA=1\r\n", "Clan", "X", "y",
         "[Ops]\r\nA=1\r\n[Clan]\r\nX=y\r\n"},
        {"LF file stays LF", "[Ops]\nA=1\n", "Ops", "B", "2", "[Ops]\nA=1\nB=2\n"},
        {"line breaks in a value cannot add keys", "", "A", "k", "x\r\n[B]\nevil=1",
         "[A]\r\nk=x [B] evil=1\r\n"},
        {"missing final line end is added", "[A]\r\nk=1", "A", "j", "2", "[A]\r\nk=1\r\nj=2\r\n"},
        {"mixed line ends are kept", "[A]\nk=1\r\nx\ry\n", "A", "k", "2", "[A]\nk=2\r\nx\ry\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument doc = IniDocument::fromBytes(QByteArray(c.before));
        doc.setValue(c.section, c.key, c.value);
        EXPECT_EQ(doc.toBytes(), QByteArray(c.after));
    }
}

TEST(IniDocument, KeepsSingleByteTextOfOldFiles) {
    const QByteArray latin1 = "[A]\r\nname=Caf\xe9\r\n";
    IniDocument doc = IniDocument::fromBytes(latin1);
    EXPECT_EQ(doc.value("A", "name"), QString::fromUtf8("Caf\u00e9"));
    doc.setValue("A", "other", "plain");
    EXPECT_EQ(doc.toBytes(), QByteArray("[A]\r\nname=Caf\xe9\r\nother=plain\r\n"));
    // A value that needs more than one byte per character turns the file into UTF-8.
    doc.setValue("A", "other", QString::fromUtf8("\u263a"));
    EXPECT_EQ(IniDocument::fromBytes(doc.toBytes()).value("A", "name"), QString::fromUtf8("Caf\u00e9"));
    EXPECT_EQ(IniDocument::fromBytes(doc.toBytes()).value("A", "other"), QString::fromUtf8("\u263a"));
}

// What is written reads back as written, whatever the file held before.
TEST(IniDocument, AWrittenValueReadsBackAfterReloading) {
    const struct {
        const char* name;
        QByteArray before;
    } cases[] = {
        // Read as Latin-1 (0xFF), the marked "[Options]" was no section header; once the
        // 0xFF was replaced the file passed for UTF-8 and the header counted.
        {"byte-order mark in a file that is not UTF-8",
         "\xEF\xBB\xBF[Options]\nFontSize=\n[options]\nfontSize=\xFF\xFF=x\n[\n"},
        // Read as Latin-1, C2 A0 is "A-circumflex, no-break space" and the key is not
        // FontSize; read as UTF-8 it is a no-break space, trimmed away.
        {"Latin-1 file that would pass for UTF-8 once rewritten",
         "[Options]\nFontSize\xC2\xA0=5\nFontSize=\xFF\n"},
        {"byte-order mark in a UTF-8 file", "\xEF\xBB\xBF[Options]\nFontSize=9\n"},
        {"three byte-order marks", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[Options]\nFon=\n[o\0\0:\n[\n\n.", 34)},
        // C2 85 is a next-line character in UTF-8, which trimming takes away.
        {"next line before a header", "\xC2\x85[Options]\nFontSize=1\n[options]\nfontsize=\x97\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument doc = IniDocument::fromBytes(c.before);
        doc.setValue("Options", "FontSize", "12");
        EXPECT_EQ(doc.value("Options", "FontSize"), "12");
        EXPECT_EQ(IniDocument::fromBytes(doc.toBytes()).value("Options", "FontSize"), "12");
    }
}

TEST(IniDocument, KeepsAByteOrderMarkAndReadsTheFirstSectionAfterIt) {
    for (const QByteArray& rest : {QByteArray("[A]\r\nk=1\r\n"), QByteArray("[A]\r\nk=1\r\nx=\xE9\r\n")}) {
        SCOPED_TRACE(rest.constData());
        IniDocument doc = IniDocument::fromBytes("\xEF\xBB\xBF" + rest);
        EXPECT_EQ(doc.value("A", "k"), "1");
        doc.setValue("A", "k", "2");
        EXPECT_TRUE(doc.toBytes().startsWith("\xEF\xBB\xBF[A]\r\nk=2\r\n"));
    }
}

TEST(IniFile, WriteIniCreatesAndReplacesAndReadIniReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("test.ini");
    EXPECT_EQ(readIni(path, "A", "k"), "");
    ASSERT_TRUE(writeIni(path, "A", "k", "1"));
    ASSERT_TRUE(writeIni(path, "A", "k", "2"));
    EXPECT_EQ(readIni(path, "a", "K"), "2");
}

TEST(IniFile, RefusesHugeFilesAndLeavesThemAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.ini");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(IniDocument::kMaxFileSize + 1));
    }
    QString error;
    EXPECT_FALSE(writeIni(path, "A", "k", "1", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QFile(path).size(), IniDocument::kMaxFileSize + 1);
    EXPECT_EQ(readIni(path, "A", "k"), "");
}

} // namespace
