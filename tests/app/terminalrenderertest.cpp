#include "app/terminalrenderer.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalRenderer, OneTerminalLinePerChatLine) {
    TerminalRenderer plain(false);
    plain.addRun({"[10:30:15]", Color::White, 8});
    plain.addRun({"Hello", Color::Green, 8});
    EXPECT_EQ(plain.finishLine(), "[10:30:15]Hello\n");
    plain.addRun({"\r\n[10:30:16]", Color::White, 8});
    plain.addRun({"a\r\nb", Color::White, 8});
    EXPECT_EQ(plain.finishLine(), "[10:30:16]a\nb\n");
}

TEST(TerminalRenderer, ColoursAndControlCharacters) {
    TerminalRenderer colored(true);
    colored.addRun({"x\x1b[2J", 0xFF8000, 8});
    EXPECT_EQ(colored.finishLine(),
              QByteArray("\x1b[38;2;255;128;0mx") + QString(QChar(0xFFFD)).toUtf8() + "[2J\x1b[0m\n");
}

} // namespace
