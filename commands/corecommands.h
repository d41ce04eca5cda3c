#pragma once

#include <QString>

class Bot;

// The commands that belong to the dispatcher itself: the version reply and the help text.
class CoreCommands {
public:
    static void registerWith(Bot& bot);
    static QString versionReply();
};
