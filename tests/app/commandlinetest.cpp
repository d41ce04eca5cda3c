#include "app/commandline.h"

#include <gtest/gtest.h>

namespace {

struct FrontEndCase {
    const char* name;
    QStringList arguments; // after the program's name
    bool display;
    bool desktopBuilt;
    FrontEndKind frontEnd;
};

TEST(CommandLine, ChoosesTheFrontEnd) {
    using K = FrontEndKind;
    const FrontEndCase cases[] = {
        {"display", {}, true, true, K::Desktop},
        {"no display", {}, false, true, K::Console},
        {"built without the window", {}, true, false, K::Console},
        {"console declines the window", {"--console"}, true, true, K::Console},
        {"service declines the window", {"--service"}, true, true, K::Service},
        {"service without a display", {"--service", "--dir", "/srv/bot"}, false, true, K::Service},
        {"help needs no window", {"--help"}, true, true, K::Console},
        {"version needs no window", {"--version"}, true, true, K::Console},
        // A folder may be named like an option; it is the value of --dir, not a mode.
        {"folder named --console", {"--dir", "--console"}, true, true, K::Desktop},
        {"folder named --service", {"--dir=--service"}, false, true, K::Console},
        // Qt's own options are taken out by QApplication later; the mode is still seen.
        {"Qt option beside it", {"-platform", "offscreen", "--service"}, true, true, K::Service},
    };
    for (const FrontEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLine commandLine;
        commandLine.parse(QStringList{"tarrow"} + c.arguments);
        EXPECT_EQ(commandLine.frontEnd(c.display, c.desktopBuilt), c.frontEnd);
    }
}

TEST(CommandLine, ReadsTheFolderAndRefusesBothModes) {
    CommandLine folder;
    folder.parse({"tarrow", "--service", "--dir", "/srv/bot"});
    EXPECT_EQ(folder.dir(), "/srv/bot");
    EXPECT_TRUE(folder.conflict().isEmpty());

    CommandLine both;
    both.parse({"tarrow", "--console", "--service"});
    EXPECT_EQ(both.conflict(), "--console and --service cannot be used together: --console reads "
                               "typed lines, --service reads no input.");
}

} // namespace
