/*
 * Ties a script host to the bot by installing callbacks, so events, joins, commands, typed lines,
 * keys and ladder records travel from the bot into scripts. Callbacks that expect an answer turn
 * Qt values into variants, raise a named event, then read the verdict or the changed arguments
 * back. They hold plain pointers to the ScriptInfo, so it has to outlive every call made through
 * them. The lifecycle steps, switches and menu actions work on the same object.
 */
#include "scripting/scriptsetup.h"

#include "channel/antiflood.h"
#include "channel/events.h"
#include "channel/joinhandling.h"
#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "scripting/scriptclass.h"
#include "scripting/scripthost.h"
#include "scripting/scriptinfo.h"
#include "scripting/scriptvalues.h"
#include "scripting/virtualkeys.h"
#include "scripting/wcuserstatsobject.h"
#include "social/profilelookup.h"

using vbs::Variant;

namespace ScriptSetup {

// No pointer is kept here: scripts and tearDown find the host again as a direct child of the bot,
// which it has to be.
void setUp(Bot& bot) {
    auto* host = new ScriptHost(bot);
    wire(bot, host->scripts());
}

// A second call finds no child and deletes null, which does nothing.
void tearDown(Bot& bot) { delete bot.findChild<ScriptHost*>(QString(), Qt::FindDirectChildrenOnly); }

// The lookup result is dereferenced unchecked, so call this only between setUp and tearDown.
ScriptInfo& scripts(Bot& bot) {
    return bot.findChild<ScriptHost*>(QString(), Qt::FindDirectChildrenOnly)->scripts();
}

void wire(Bot& bot, ScriptInfo& scripts) {
    ScriptInfo* s = &scripts;
    Events::Hooks& events = bot.events().hooks();
    events.RaiseScriptEvent = [s](const QString& event, const QVariantList& args) {
        s->RaiseScriptEvent(event, args);
    };
    // Stored even while scripting is off. The bits are kept in a signed number: 0x80000000 reads
    // as -2147483648.
    events.SetBotFlags = [s](std::uint32_t flags) { s->ssc().BotFlags = std::int32_t(flags); };

    // A join: a module answering True has dealt with the user; the join handling stops.
    bot.antiFlood().joins().hooks().userJoins = [s](const JoinHandling::JoinEvent& e,
                                                    bool& unhandled) {
        // Leaves `unhandled` as the join handling set it.
        if (!s->enabled()) return;
        using ScriptValues::text;
        // Scripts receive these by position, so the order is part of the event's contract.
        std::vector<Variant> args{text(e.name),
                                  Variant::longValue(std::int32_t(e.flags)),
                                  text(e.display),
                                  text(e.statstring),
                                  text(e.product),
                                  text(e.clan),
                                  Variant::longValue(std::int32_t(e.ping)),
                                  text(e.access),
                                  Variant::boolean(e.safelisted),
                                  Variant::boolean(unhandled)};
        // raiseVeto stands first so that modules see the join even when `unhandled` is already
        // false; swapped, && would skip the event. A script can turn true into false but not back.
        unhandled = s->raiseVeto(QStringLiteral("Event_UserJoins"), args) && unhandled;
    };

    bot.commands().registry().setScriptHook([s](CommandContext& ctx) {
        return s->raiseParseCommand(ctx.word, ctx.argument, ctx.speaker, ctx.level, ctx.console,
                                    ctx.whispered);
    });

    // Enter in the send box: a module answering True keeps the line from being sent; a
    // module may change the line; VetoThisMessage drops it altogether.
    bot.setPressedEnterHandler([s](QString& text) {
        // True lets the line go out unchanged.
        if (!s->enabled()) return true;
        std::vector<Variant> args{ScriptValues::text(text)};
        // Drops a veto left over from a call outside this event, which would otherwise swallow
        // this line.
        s->takeTypedLineVeto();
        const bool send = s->raiseVeto(QStringLiteral("Event_PressedEnter"), args);
        // The argument went by reference, so a module's rewrite is copied back even when the line
        // is not sent.
        text = ScriptValues::text(args[0]);
        if (s->takeTypedLineVeto()) {
            text.clear();
            return false;
        }
        return send;
    });
    bot.setKeyPressedHandler([s](int key, int shift) {
        if (!s->enabled()) return;
        std::vector<Variant> args{Variant::integer(int16_t(VirtualKeys::fromQtKey(key))),
                                  Variant::integer(int16_t(shift))};
        s->RaiseScriptEvent(QStringLiteral("Event_KeyPressed"), args);
    });

    // A ladder record asked for by a script arrives as an object.
    bot.profileLookup().setStatsHandler(
        [s, &bot](const QString& user, bool frozenThrone, const WCUserStats& stats) {
            if (!s->enabled()) return;
            // The UTC date keeps the record's day independent of the machine's time zone.
            const QDate today = bot.clock().now().toUTC().date();
            std::vector<Variant> args{ScriptValues::text(user), Variant::boolean(frozenThrone),
                                      Variant::object(new WCUserStatsObject(stats, today))};
            s->RaiseScriptEvent(QStringLiteral("Event_WCUserStats"), args);
        });

    Bot* b = &bot;
    bot.lifecycle().setLoader(Lifecycle::LoadStep::Scripts, [s, b] {
        // setEnabled just stores the flag, unlike switchScripting, so the profile's choice is in
        // place before the one load below.
        s->setEnabled(b->profile().VBScripting);
        s->LoadScripts();
    });
    bot.lifecycle().setUnloadScripts([s] { s->UnloadScripts(); });
    bot.profiles().setScriptSwitch([s](bool on) { s->switchScripting(on); });
    bot.antiFlood().setScriptingSwitch([s](bool on) { s->switchScripting(on); });

    bot.actions().set(BotAction::LoadScripts, [s] { s->LoadScripts(); });
    bot.actions().set(BotAction::ReloadScripts, [s] { s->ReloadScripts(); });
    bot.actions().set(BotAction::UnloadScripts, [s] { s->UnloadScripts(); });
    bot.actions().set(BotAction::ScriptingOn, [s] { s->switchScripting(true); });
    bot.actions().set(BotAction::ScriptingOff, [s] { s->switchScripting(false); });
}

} // namespace ScriptSetup
