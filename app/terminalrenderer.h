#pragma once

#include "core/chatviewmodel.h"

#include <QByteArray>

// Turns the chat view's runs into terminal output, one finished line at a time:
// 24-bit colour escapes on a terminal, plain text otherwise.
class TerminalRenderer {
public:
    explicit TerminalRenderer(bool colors) : m_colors(colors) {}

    void addRun(const ChatRun& run);
    // The pending line, finished by a line end, as bytes to write; empties it.
    QByteArray finishLine();
    bool hasPendingText() const { return !m_pending.isEmpty(); }

private:
    bool m_colors;
    QByteArray m_pending;
};
