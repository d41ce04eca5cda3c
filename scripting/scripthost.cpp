/*
 * Builds the port first, since the ScriptInfo is constructed from it.
 */
#include "scripting/scripthost.h"

#include "core/bot.h"

ScriptHost::ScriptHost(Bot& bot) : QObject(&bot), m_port(bot), m_scripts(m_port) {}
