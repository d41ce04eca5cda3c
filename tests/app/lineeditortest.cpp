#include "app/lineeditor.h"

#include <gtest/gtest.h>

namespace {

using Kind = LineEditor::EventKind;

TEST(LineEditor, EditsAndEndsLines) {
    LineEditor editor;
    auto events = editor.feed("helo\x1b[D" "l\x1b[C!\r");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Line);
    EXPECT_EQ(events[0].text, "hello!");
    EXPECT_TRUE(editor.text().isEmpty());

    events = editor.feed("abc\x7f\x7f" "d\x01X\x05Y\r");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "XadY");
}

TEST(LineEditor, HistoryWalksBackAndForth) {
    LineEditor editor;
    editor.feed("one\rtwo\r");

    editor.feed("dra");
    editor.feed("\x1b[A");
    EXPECT_EQ(editor.text(), "two");
    editor.feed("\x1b[A\x1b[A");
    EXPECT_EQ(editor.text(), "one");
    editor.feed("\x1b[B\x1b[B");
    EXPECT_EQ(editor.text(), "dra");
}

TEST(LineEditor, ControlKeysForTheChatView) {
    LineEditor editor;
    const auto events = editor.feed("ab\n\x0c");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::CtrlJ);
    EXPECT_EQ(events[1].kind, Kind::CtrlL);
    EXPECT_EQ(editor.text(), "ab"); // the line being typed stays
}

TEST(LineEditor, Utf8SplitAcrossReads) {
    LineEditor editor;
    const QByteArray smile = QString::fromUtf8("\u00e9\u263a").toUtf8();
    editor.feed(smile.left(3));
    auto events = editor.feed(smile.mid(3) + "\r");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, QString::fromUtf8("\u00e9\u263a"));
}

TEST(LineEditor, EndOfInputAndInterrupt) {
    LineEditor editor;
    EXPECT_EQ(editor.feed("x\x04").size(), 0u); // Ctrl+D on a non-empty line deletes
    editor.feed("\x15");
    auto events = editor.feed("\x04");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::EndOfInput);
    events = editor.feed("\x03");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Interrupt);
}

TEST(LineEditor, GarbageNeverBreaksIt) {
    LineEditor editor;
    QByteArray noise;
    for (int i = 0; i < 5000; ++i)
        noise += char((i * 131) & 0xFF);
    editor.feed(noise);
    editor.feed("\x15ok\r");
    EXPECT_EQ(editor.history().last(), "ok");
}

} // namespace

namespace {

TEST(LineEditor, FunctionKeysOfTheCommonTerminals) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int key;
    };
    const Case cases[] = {
        {"xterm F1", "\x1bOP", 1},        {"xterm F2", "\x1bOQ", 2},
        {"rxvt F1", "\x1b[11~", 1},       {"rxvt F2", "\x1b[12~", 2},
        {"console F1", "\x1b[[A", 1},     {"console F2", "\x1b[[B", 2},
        {"F3", "\x1bOR", 3},              {"F5", "\x1b[15~", 5},
        {"F6 after the gap", "\x1b[17~", 6}, {"F12", "\x1b[24~", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineEditor editor;
        const auto events = editor.feed("ab" + c.bytes + "c");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, Kind::FunctionKey);
        EXPECT_EQ(events[0].functionKey, c.key);
        EXPECT_EQ(editor.text(), "abc"); // nothing of the sequence typed
    }
    // Cursor keys are still cursor keys, Ctrl+S an event of its own.
    LineEditor editor;
    const auto events = editor.feed("ab\x1b[D\x13X");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::CtrlS);
    EXPECT_EQ(editor.text(), "aXb");
}

} // namespace
