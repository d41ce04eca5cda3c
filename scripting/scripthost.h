#pragma once

#include "scripting/botscriptport.h"
#include "scripting/scriptinfo.h"

#include <QObject>

class Bot;

// The script host as the bot holds it: the port onto the bot and the ScriptInfo that
// runs the scripts, kept as a child of the bot object (ScriptSetup::scripts finds it).
class ScriptHost final : public QObject {
    Q_OBJECT
public:
    explicit ScriptHost(Bot& bot);

    ScriptInfo& scripts() { return m_scripts; }

private:
    BotScriptPort m_port;
    ScriptInfo m_scripts;
};
