/*
 * Gives the script host one narrow interface to the bot, so that the host depends on ScriptBotPort
 * and not on the bot's own classes. Queries return copies, apart from the settings, the profile
 * and the timer factory, which are handed out by reference. Requests such as requestProfile return
 * nothing, so a script cannot learn from the call itself how they went.
 */
#pragma once

#include "scripting/scriptbotport.h"

// A forward declaration is enough, as only a reference is kept here.
class Bot;

// The script host's view of the running bot.
class BotScriptPort final : public ScriptBotPort {
public:
    // The port does not own the bot, which must outlive it.
    explicit BotScriptPort(Bot& bot) : m_bot(bot) {}

    void addChat(const QString& text, Rgb color, bool saveLine) override;
    void queueAdd(const QString& line, int priority) override;
    int queueCount() const override;

    QString botName() const override;
    QString channelName() const override;
    QString trigger() const override;
    bool isOnline() const override;

    int access(const QString& name) const override;
    std::optional<UserEntry> userEntry(const QString& name) const override;
    bool canActOn(const QString& speaker, const QString& target) const override;
    bool isSafelisted(const QString& name) const override;
    bool isBanlisted(const QString& name) const override;

    QStringList memberNames() const override;
    std::optional<ChannelMember> member(const QString& name) const override;
    QStringList wildcardMembers(const QString& pattern) const override;
    bool isChannelBanned(const QString& name) const override;

    std::optional<FriendEntry> friendEntry(const QString& name) const override;
    bool designateRejoinRunning() const override;
    QStringList clanMembers() const override;
    std::optional<ClanMemberEntry> clanMember(const QString& name) const override;
    void requestProfile(const QString& name) override;
    void requestUserStats(const QString& name, bool frozenThrone) override;

    void dispatchCommand(const QString& line, const QString& speaker, bool console, bool whispered,
                         bool privateReply, bool silent) override;
    void connect() override;
    void disconnect(const QString& text) override;
    // Each pair is a key and its value. Both are bytes, so text must be encoded before the call.
    void writeOwnProfile(const QList<QPair<QByteArray, QByteArray>>& fields) override;
    void closeProgram() override;

    QString programFolder() const override;
    QString configPath() const override;
    QString readIni(const QString& section, const QString& key, const QString& file) const override;
    void writeIni(const QString& section, const QString& key, const QString& value,
                  const QString& file) override;
    // A caller that keeps this reference sees later changes to the settings; copy the values that
    // must stay fixed.
    const BotSettings& settings() const override;
    void reloadSettings() override;
    const ConnectionProfile& profile() const override;
    bool loadMode() const override;
    int reconnectMinutes() const override;

    // A 32-bit count starts again at 0 after 4294967295. Unsigned subtraction still gives the
    // right span: from 4294967290 to 5 is 11.
    std::uint32_t tickCount() const override;
    QDateTime now() const override;
    TimerFactory& timers() override;
    void pumpEvents(int ms) override;

private:
    Bot& m_bot;
};
