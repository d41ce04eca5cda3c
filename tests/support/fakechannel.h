#pragma once

#include "access/channelport.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A channel the test sets up: operator status, a banned list, and a record of the bans
// and timed-moderation calls made on it.
class FakeChannel : public ChannelPort {
public:
    struct Ban {
        QString name;
        QString reason;
        bool queueWhenBusy;
        bool operator==(const Ban&) const = default;
    };

    bool hasOps() const override { return ops; }
    void protectBan(const QString& name, const QString& reason, bool queueWhenBusy) override {
        bans.append({name, reason, queueWhenBusy});
    }
    bool isBanned(const QString& name) const override { return banned.contains(name.toLower()); }
    void addBanned(const QString& name) override { banned.insert(name.toLower()); }
    void remBanned(const QString& name) override { banned.remove(name.toLower()); }
    void clearBanned() override { banned.clear(); }
    void clearTimeban(const QString& name) override { timebansCleared.append(name); }
    void setDesignatedHeir(const QString& name) override { heir = name; }
    bool channelSweepWaiting() const override { return sweeping; }
    void channelSweepLine(const QString& text) override { sweepLines.append(text); }

    bool ops = false;
    bool sweeping = false;
    QSet<QString> banned;
    QList<Ban> bans;
    QStringList timebansCleared;
    QString heir;
    QStringList sweepLines;
};
