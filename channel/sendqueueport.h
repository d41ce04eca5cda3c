#pragma once

#include "access/outgoingqueueport.h"
#include "channel/sendqueue.h"

// The outgoing queue as the user lists and the command dispatcher reach it.
class SendQueuePort final : public OutgoingQueuePort {
public:
    explicit SendQueuePort(SendQueue& queue) : m_queue(queue) {}

    void queueAdd(const QString& line, int priority) override { m_queue.QueueAdd(line, priority); }
    void queueClear() override { m_queue.QueueClear(); }
    int floodBudget() const override { return int(m_queue.flood().budget()); }
    void addFloodBudget(int units) override { m_queue.flood().charge(units); }
    int floodDelay(int length) override { return m_queue.FloodDelay(length); }
    void sendChatLine(const QString& line) override { m_queue.SendChatLine(line, true); }

private:
    SendQueue& m_queue;
};
