#pragma once

#include <QString>

// What the user lists and the command dispatcher need from the outgoing queue and its
// flood model. The queue's owner implements it and hands it to Bot::setOutgoingQueue;
// until then this base class stands in and drops every line.
class OutgoingQueuePort {
public:
    virtual ~OutgoingQueuePort() = default;

    // QueueAdd: a chat line or server command with its priority (1 ordinary, 2 kicks,
    // 3 bans and unbans, 4 urgent). An empty line is the queue's blank marker.
    virtual void queueAdd(const QString& line, int priority) { (void)line, (void)priority; }
    // QueueClear: empties the queue and the protections' ban queue.
    virtual void queueClear() {}

    // The flood model: the outstanding charge, a direct charge, and FloodDelay (charges
    // a line of `length` characters when it may go now and answers 0, else answers the
    // wait in milliseconds).
    virtual int floodBudget() const { return 0; }
    virtual void addFloodBudget(int units) { (void)units; }
    virtual int floodDelay(int length) {
        (void)length;
        return 0;
    }
    // SendChatLine: sends one line at once, past the queue.
    virtual void sendChatLine(const QString& line) { (void)line; }
};
