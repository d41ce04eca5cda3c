#pragma once

#include "social/socialport.h"

#include <QStringList>
#include <QVariantList>

#include <cstdint>

// What the clan object needs beyond the chat view, the connection and the queue: its
// settings, the user database's clan ranks, the scripts, the clan view and the clock.
class ClanPort : public SocialPort {
public:
    // [Clan] DisClan, AutoClanRank, RotateShaman.
    virtual bool disClan() const = 0;
    virtual bool autoClanRank() const = 0;
    virtual bool rotateShaman() const = 0;
    virtual void syncClanRank(const QString& member, const QString& rankText) = 0;
    virtual void removeDepartedClanMembers(const QStringList& members) = 0;
    // The bot's own account name as the server knows it.
    virtual QString currentUser() const = 0;
    virtual void raiseScriptEvent(const QString& event, const QVariantList& args) = 0;
    virtual std::uint32_t tickCount() const = 0;
    // The clan view: shown or hidden, and redrawn from the member list.
    virtual void setClanTabEnabled(bool enabled) = 0;
    virtual void drawClanList() = 0;
};
