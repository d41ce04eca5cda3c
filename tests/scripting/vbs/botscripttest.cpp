// Realistic bot scripts (botscripts/*.txt) run the way the bot's script host runs them:
// each file a module, events raised in every module, 438 meaning "not handled". A
// stand-in for the bot's ssc object records what the scripts ask of the bot.
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using vbs::Variant;

// An argument may be a reference to a script's variable, so deref() comes first and the value
// itself is turned into text.
std::string text(const Variant& v) {
    return vbs::toUtf8(vbs::toString(v.deref()));
}

// An argument left out in the middle of a call, as in f(a, , c), still takes up a place in the
// list and carries the Error tag. Checking the count alone would take it for a value.
bool given(std::span<Variant> args, std::size_t i) {
    return i < args.size() && args[i].deref().tag() != Variant::Tag::Error;
}

// The members of the bot's ScriptClass these scripts use. Calls are recorded as
// "Member|argument|...".
class FakeBot final : public vbs::Object {
public:
    std::vector<std::string> calls;
    std::map<std::string, int> access; // by lower-case name
    int32_t tick = 0;                  // GetGTC, in milliseconds
    std::string folder;                // BotPath, ending in a backslash

    std::u16string typeName() const override { return u"ScriptClass"; }
    // Keep this list in step with the branches of invoke(), since the engine can ask either of
    // them about a name.
    bool hasMember(std::u16string_view name) const override {
        for (auto m : {u"addq", u"addchat", u"dsp", u"getuseraccess", u"myusername", u"mychannel",
                       u"botpath", u"getgtc"})
            if (vbs::sameName(name, m)) return true;
        return false;
    }
    // Calls and property reads are treated alike, so the kind is ignored. Members that only act
    // leave result untouched, and false means that the name is unknown.
    bool invoke(std::u16string_view name, vbs::InvokeKind, std::span<Variant> args,
                Variant& result) override {
        // A wrong number of arguments becomes a script error. Its number is not 438, so
        // BotScriptTest::raise() fails the test instead of taking it for a missing event.
        auto need = [&](std::size_t min, std::size_t max) {
            if (args.size() < min || args.size() > max) vbs::raise(vbs::err::WrongArgCount);
        };
        if (vbs::sameName(name, u"addq")) {
            need(1, 2);
            // A priority that is no number queues with priority 1.
            const Variant p = given(args, 1) ? args[1].deref() : Variant();
            double number = 0;
            // A string such as "2" counts as a number too. Only the success of the parse matters:
            // what gets recorded is the argument's own text, not the parsed value.
            const bool numeric =
                p.isNumeric() || (p.isString() && vbs::parseNumber(p.text(), number));
            calls.push_back("AddQ|" + text(args[0]) + "|" + (numeric ? text(p) : "1"));
        } else if (vbs::sameName(name, u"addchat")) {
            need(2, 3);
            calls.push_back("AddChat|" + text(args[0]) + "|" + text(args[1]));
        } else if (vbs::sameName(name, u"dsp")) {
            need(2, 5);
            // Only the first two arguments and the fifth are recorded; the third and fourth are
            // accepted and dropped. A missing fifth is written as 1.
            calls.push_back("dsp|" + text(args[0]) + "|" + text(args[1]) + "|" +
                            (given(args, 4) ? text(args[4]) : "1"));
        } else if (vbs::sameName(name, u"getuseraccess")) {
            need(1, 1);
            std::string who = text(args[0]);
            // The keys of access are in lower case, so the name has to be as well. The cast is
            // needed because tolower() is undefined for negative char values.
            for (char& c : who)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            // Checking count() first keeps a question about an unknown user from adding an entry
            // to the map. Such users have access 0.
            result = Variant::integer(int16_t(access.count(who) ? access[who] : 0));
        } else if (vbs::sameName(name, u"myusername")) {
            need(0, 0);
            result = Variant::string(vbs::fromUtf8("Tarrow"));
        } else if (vbs::sameName(name, u"mychannel")) {
            need(0, 0);
            result = Variant::string(vbs::fromUtf8("Clan Tarrow"));
        } else if (vbs::sameName(name, u"botpath")) {
            need(0, 0);
            result = Variant::string(vbs::fromUtf8(folder));
        } else if (vbs::sameName(name, u"getgtc")) {
            need(0, 0);
            result = Variant::longValue(tick);
        } else {
            return false;
        }
        return true;
    }
};

class BotScriptTest : public testing::Test {
protected:
    BotScriptTest() {
        // The process number and the test's name keep tests that run at the same time out of each
        // other's files. Whatever an earlier run left under the same name is removed first.
        folder = fs::temp_directory_path() /
                 ("tarrow_botscripts_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        bot = new FakeBot;
        // The Variant holds the object for the whole test, across the engines that load()
        // replaces; bot is only a plain pointer to it.
        keep = Variant::object(bot);
        bot->folder = folder.string() + "\\"; // scripts write BotPath & "file"
    }
    ~BotScriptTest() override { fs::remove_all(folder); }

    // Loads the named scripts into a fresh engine, as a reload does.
    void load(std::initializer_list<const char*> files) {
        // The new engine forgets all script variables, while the recorded calls, the access list
        // and the files in the folder stay. ssc is added before any code, so that statements
        // outside procedures can use it too.
        engine = std::make_unique<vbs::Engine>();
        engine->addObject(u"ssc", bot, true);
        for (const char* file : files) {
            // A failed ASSERT_TRUE leaves load() but not the test that called it.
            std::ifstream in(fs::path(VBS_BOTSCRIPT_DIR) / file, std::ios::binary);
            ASSERT_TRUE(in) << file;
            std::stringstream source;
            source << in.rdbuf();
            ASSERT_TRUE(engine->addCode(vbs::fromUtf8(file), vbs::fromUtf8(source.str())))
                << file << ": " << vbs::toUtf8(engine->lastError().description) << " on line "
                << engine->lastError().line;
        }
    }

    // Raises an event in every script module; returns the non-empty replies joined by
    // "/". A script error fails the test.
    std::string raise(const char16_t* event, std::vector<Variant> args) {
        std::string replies;
        for (const std::u16string& module : engine->modules()) {
            if (module == u"Global") continue;
            // Scripts can assign to their parameters, so each module gets its own copy and sees
            // the arguments as they were raised.
            std::vector<Variant> copy = args;
            Variant result;
            // A module without the procedure gives 438 and is passed over. Any other number fails
            // the test, but the remaining modules still run.
            if (!engine->run(module, event, copy, &result)) {
                EXPECT_EQ(engine->lastError().number, 438)
                    << vbs::toUtf8(module) << ": " << vbs::toUtf8(engine->lastError().description)
                    << " on line " << engine->lastError().line;
                continue;
            }
            // A Sub, or a Function that sets no value, leaves the result empty and adds nothing to
            // the reply.
            const std::string reply = text(result);
            if (reply.empty()) continue;
            if (!replies.empty()) replies += '/';
            replies += reply;
        }
        return replies;
    }

    static Variant str(const char* s) { return Variant::string(vbs::fromUtf8(s)); }

    std::string join(const char* name) {
        return raise(u"Event_UserJoins", {str(name), Variant::longValue(0), str(""), str(""),
                                          str("RATS"), str(""), Variant::longValue(20), str("0"),
                                          Variant::boolean(false), Variant::boolean(false)});
    }
    std::string talk(const char* name, const char* message) {
        return raise(u"Event_Usertalk",
                     {str(name), Variant::longValue(0), str(message), Variant::longValue(20)});
    }
    // The default access of 0 suits commands open to everyone; adding a quote is refused at 10 and
    // allowed at 20.
    std::string command(const char* word, const char* args, int access = 0) {
        return raise(u"Event_ParseCommand",
                     {str(word), str(args), str("someone"), Variant::integer(int16_t(access)),
                      Variant::boolean(false), Variant::boolean(false)});
    }

    fs::path folder;
    FakeBot* bot;
    Variant keep;
    // Declared after keep and therefore destroyed before it, so the object is still held while the
    // engine goes.
    std::unique_ptr<vbs::Engine> engine;
};

TEST_F(BotScriptTest, GreetingCountsVisitsWithoutRegardToCase) {
    load({"greet.txt"});
    // "ALICE" counts as the second visit of "Alice". "tarrow" is the bot's own name as MyUsername
    // gives it, apart from case, and gets no greeting, so four joins lead to three calls.
    for (const char* name : {"Alice", "bob", "ALICE", "tarrow"})
        join(name);
    EXPECT_EQ(bot->calls, (std::vector<std::string>{
                              "AddQ|Welcome to Clan Tarrow, Alice!|1",
                              "AddQ|Welcome to Clan Tarrow, bob!|1",
                              "AddQ|Welcome back, ALICE (visit 2)|1",
                          }));
    EXPECT_EQ(command("seen", "alice"), "alice joined 2 time(s).");
    EXPECT_EQ(command("seen", "carol"), "I have not seen carol.");
    EXPECT_EQ(command("other", "x"), "");
}

TEST_F(BotScriptTest, AdvertWaitsForItsIntervalAndForTalk) {
    load({"advert.txt", "greet.txt"});
    struct Step {
        int seconds;     // the clock when the timer fires
        int linesBefore; // lines said just before
        bool sent;
    };
    // What counts is the time since the last advert or restart. 400 is only 99 seconds after the
    // advert at 301, while 700 is 399 after it. At 1000 nobody has talked, so nothing is sent but
    // the wait starts afresh: 1200 is then 200 seconds in and too early, though it is 500 after
    // the last advert, and 1301 sends with the two lines said before 1200.
    const Step steps[] = {
        {100, 3, false},  // too early
        {301, 0, true},   // the three lines count
        {400, 1, false},  // too early again
        {700, 0, true},   // the one line counts
        {1000, 0, false}, // time, but nobody talked: the interval starts again
        {1200, 2, false}, {1301, 0, true},
    };
    std::size_t expectedSends = 0;
    for (const Step& s : steps) {
        for (int i = 0; i < s.linesBefore; ++i)
            talk("someone", "hello");
        bot->tick = s.seconds * 1000;
        raise(u"Advert_Timer", {});
        expectedSends += s.sent ? 1 : 0;
        ASSERT_EQ(bot->calls.size(), expectedSends) << "at " << s.seconds << " s";
    }
    EXPECT_EQ(bot->calls[0], "dsp|1|Clan tryouts every Friday! (3 lines since the last advert)|2");
    EXPECT_EQ(bot->calls[1], "dsp|1|Clan tryouts every Friday! (1 lines since the last advert)|2");
    EXPECT_EQ(bot->calls[2], "dsp|1|Clan tryouts every Friday! (2 lines since the last advert)|2");
}

TEST_F(BotScriptTest, FilterKicksSwearersAndBansLinkSpam) {
    load({"filter.txt"});
    bot->access["op"] = 50;
    struct Case {
        const char* user;
        const char* message;
        std::vector<std::string> calls;
    };
    // A link leads to a ban that quotes just the link, and its scheme may be in capitals. In the
    // third case heck, frakkk and darn make the three words; each becomes four stars whatever its
    // length, and the censored line is shown before the kick is queued.
    const Case cases[] = {
        {"spammer",
         "join www.spam.example now",
         {"AddQ|/ban spammer Link spam: www.spam.example|2"}},
        {"spammer2",
         "see HTTPS://x.example/a?b",
         {"AddQ|/ban spammer2 Link spam: HTTPS://x.example/a?b|2"}},
        {"rude",
         "Oh HECK, frakkk this darn thing",
         {"AddChat|255|Censored: Oh ****, **** this **** thing",
          "AddQ|/kick rude Language (3 words)|2"}},
        {"op", "heck www.fine.example", {}},   // access 20 or more
        {"nice", "checkers and hecklers", {}}, // words inside words do not count
        {"nice", "", {}},
    };
    for (const Case& c : cases) {
        bot->calls.clear();
        talk(c.user, c.message);
        EXPECT_EQ(bot->calls, c.calls) << c.message;
    }
}

TEST_F(BotScriptTest, QuotesLiveInAFileAcrossReloads) {
    load({"quotes.txt", "greet.txt"});
    // The file does not exist yet, and the script must answer instead of failing.
    EXPECT_EQ(command("quote", ""), "No quotes yet.");
    EXPECT_EQ(command("addquote", "ignored", 10), ""); // too little access
    EXPECT_EQ(command("addquote", "   ", 20), "Usage: addquote <text>");
    EXPECT_EQ(command("addquote", "The first quote", 20), "Quote #1 added.");
    EXPECT_EQ(command("addquote", "Second, with \"quotes\"", 20), "Quote #2 added.");
    EXPECT_EQ(command("addquote", "Third", 20), "Quote #3 added.");

    load({"quotes.txt"}); // a reload keeps nothing but the file
    EXPECT_EQ(command("quote", "2"), "Quote #2: Second, with \"quotes\"");
    EXPECT_EQ(command("quote", "4"), "There are 3 quotes.");
    // The choice is random, so only the start of the reply can be checked; rfind() with position 0
    // looks nowhere else.
    const std::string random = command("quote", "");
    EXPECT_EQ(random.rfind("Quote #", 0), 0u) << random;

    // The script wrote to BotPath & "quotes.txt", with a backslash in between, and the file must
    // still end up inside this folder. Binary mode keeps the line ends visible, so the \r\n after
    // every quote is checked too.
    std::ifstream in(folder / "quotes.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "The first quote\r\nSecond, with \"quotes\"\r\nThird\r\n");
}

} // namespace
