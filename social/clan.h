#pragma once

#include "social/clanport.h"
#include "social/shamanrotation.h"
#include "social/war3parse.h"

#include <QObject>

#include <memory>

class Bot;

// The clan subsystem of the running bot: the clan object while a Warcraft III logon
// lasts, the owner's rotation list, and the signals the clan view follows.
class Clan : public QObject {
    Q_OBJECT
public:
    explicit Clan(Bot& bot);
    ~Clan() override;

    // The clan object; null unless logged on as Warcraft III.
    War3Parse* parse() { return m_parse.get(); }
    const War3Parse* parse() const { return m_parse.get(); }
    // Makes the clan object unless there is one (Shamans.txt is read the first time the
    // rotation is on).
    void create();
    // Drops it: the view empties and the tab is disabled.
    void drop();
    ShamanRotation& rotation() { return m_rotation; }
    // Reads Shamans.txt the first time it is asked (the rotation being on).
    void loadRotation();
    bool tabEnabled() const { return m_tabEnabled; }

    // The clan view's menu on a member: one rank up or down (never past shaman, never the
    // chieftain), with the rotation list following while the rotation is on.
    void promoteFromMenu(const QString& name);
    void demoteFromMenu(const QString& name);

signals:
    void membersChanged();
    void tabEnabledChanged(bool enabled);

private:
    class Port;
    friend class Port;
    void setTabEnabled(bool enabled);

    Bot& m_bot;
    std::unique_ptr<Port> m_port;
    ShamanRotation m_rotation;
    bool m_rotationLoaded = false;
    bool m_tabEnabled = false;
    std::unique_ptr<War3Parse> m_parse;
};
