#include "social/clan.h"

#include "access/clanranksync.h"
#include "channel/events.h"
#include "core/bot.h"
#include "core/text.h"
#include "net/bnetdispatcher.h"
#include "net/tcpconnection.h"
#include "social/botsocialport.h"
#include "social/clanmessages.h"

#include <QFile>

class Clan::Port final : public BotSocialPort<ClanPort> {
public:
    Port(Bot& bot, Clan& clan) : BotSocialPort(bot), m_clan(clan) {}

    bool disClan() const override { return m_bot.settings().DisClan; }
    bool autoClanRank() const override { return m_bot.settings().AutoClanRank; }
    bool rotateShaman() const override { return m_bot.settings().RotateShaman; }
    void syncClanRank(const QString& member, const QString& rankText) override {
        m_bot.clanRankSync().SyncClanRank(member, rankText);
    }
    void removeDepartedClanMembers(const QStringList& members) override {
        m_bot.clanRankSync().RemoveDepartedClanMembers(members);
    }
    QString currentUser() const override { return m_bot.botName(); }
    void raiseScriptEvent(const QString& event, const QVariantList& args) override {
        const auto& raise = m_bot.events().hooks().RaiseScriptEvent;
        if (raise) raise(event, args);
    }
    std::uint32_t tickCount() const override { return m_bot.clock().tickCount(); }
    void setClanTabEnabled(bool enabled) override { m_clan.setTabEnabled(enabled); }
    void drawClanList() override { emit m_clan.membersChanged(); }

private:
    Clan& m_clan;
};

Clan::Clan(Bot& bot) : m_bot(bot), m_port(std::make_unique<Port>(bot, *this)) {
    bot.events().hooks().CreateClan = [this] { create(); };
    TCPConnection& net = bot.connection();
    connect(&net, &TCPConnection::clanDropped, this, &Clan::drop);
    // A chieftain fills the shaman places before leaving by command.
    connect(&net, &TCPConnection::aboutToDisconnectByCommand, this, [this] {
        if (m_parse) m_parse->shamanTopUp();
    });
    bot.dispatcher().setClanParser(
        [this](const QByteArray& message) { return m_parse && m_parse->ParseClanInfo(message); });
}

Clan::~Clan() = default;

void Clan::create() {
    if (m_parse) return;
    if (m_bot.settings().RotateShaman) loadRotation();
    m_parse = std::make_unique<War3Parse>(*m_port, m_rotation);
    setTabEnabled(true);
}

void Clan::loadRotation() {
    if (m_rotationLoaded) return;
    QFile file(m_bot.folder().filePath(QStringLiteral("Shamans.txt")));
    if (file.open(QIODevice::ReadOnly)) m_rotation.load(decodeText(file.readAll()));
    m_rotationLoaded = true;
}

void Clan::drop() {
    if (!m_parse) return;
    m_parse.reset();
    emit membersChanged();
    setTabEnabled(false);
}

void Clan::promoteFromMenu(const QString& name) {
    if (!m_parse || name.isEmpty()) return;
    switch (m_parse->cl().find(name).rank) {
    case clan::Chieftain:
        m_bot.AddChat(QStringLiteral("You can't promote the Chieftain!"), Color::Orange);
        break;
    case clan::Shaman:
        m_bot.AddChat(QStringLiteral("You can't promote a shaman!"), Color::Orange);
        break;
    case clan::Grunt:
        if (m_bot.settings().RotateShaman) m_rotation.add(name);
        m_parse->WC3ChangeToShaman(name, War3Parse::ChatView);
        break;
    default:
        m_parse->WC3ChangeToGrunt(name, War3Parse::ChatView);
        break;
    }
}

void Clan::demoteFromMenu(const QString& name) {
    if (!m_parse || name.isEmpty()) return;
    switch (m_parse->cl().find(name).rank) {
    case clan::Chieftain:
        m_bot.AddChat(QStringLiteral("You can't demote the Chieftain!"), Color::Orange);
        break;
    case clan::Shaman:
        if (m_bot.settings().RotateShaman) m_rotation.remove(name);
        m_parse->WC3ChangeToGrunt(name, War3Parse::ChatView);
        break;
    default:
        m_parse->WC3ChangeToPeon(name, War3Parse::ChatView);
        break;
    }
}

void Clan::setTabEnabled(bool enabled) {
    if (m_tabEnabled == enabled) return;
    m_tabEnabled = enabled;
    emit tabEnabledChanged(enabled);
}
