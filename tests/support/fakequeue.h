#pragma once

#include "access/outgoingqueueport.h"

#include <ostream>

#include <QList>
#include <QString>
#include <QStringList>

// Records what would go into the outgoing queue and past it; the flood model answers
// with the values a test sets.
class FakeQueue : public OutgoingQueuePort {
public:
    struct Entry {
        QString line;
        int priority;
        bool operator==(const Entry&) const = default;
        friend void PrintTo(const Entry& e, std::ostream* os) {
            *os << e.priority << ":\"" << e.line.toStdString() << '"';
        }
    };

    void queueAdd(const QString& line, int priority) override { queued.append({line, priority}); }
    void queueClear() override {
        ++clears;
        queued.clear();
    }
    int floodBudget() const override { return budget; }
    void addFloodBudget(int units) override { budget += units; }
    int floodDelay(int length) override {
        charged.append(length);
        return delay;
    }
    void sendChatLine(const QString& line) override { sentNow.append(line); }

    QStringList lines() const {
        QStringList out;
        for (const Entry& e : queued)
            out.append(e.line);
        return out;
    }

    QList<Entry> queued;
    QStringList sentNow;
    QList<int> charged;
    int clears = 0;
    int budget = 0;
    int delay = 0;
};
