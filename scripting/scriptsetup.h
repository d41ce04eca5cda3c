#pragma once

class Bot;
class ScriptInfo;

// Puts the script host into the running bot: the events of the chat, the joins, the
// commands, the send box and the keys; the load and close steps; the scripting switch
// of the profile, load mode and the protection preset; the menu entries and Ctrl+S.
namespace ScriptSetup {
// Makes the bot's script host and wires it in; tearDown drops it (the bot's first step
// when it goes, so script code never runs against half of a bot).
void setUp(Bot& bot);
void tearDown(Bot& bot);
// The bot's script host.
ScriptInfo& scripts(Bot& bot);
void wire(Bot& bot, ScriptInfo& scripts);
}
