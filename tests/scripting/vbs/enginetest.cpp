// The engine used the way the bot's script host uses it: one module per script file,
// a "Global" module whose procedures every module sees, events run per module with
// 438 meaning "not handled", host objects reached with and without their name.
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/engine.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using vbs::Engine;
using vbs::Variant;

std::string valueText(const Variant& v) { return vbs::toUtf8(vbs::toString(v)); }

// Stands in for the bot's ScriptClass: AddChat records, SetFlag writes its by-reference
// argument, BotFlags is a read/write property, MakeTimer hands out a new object.
class FakeHost final : public vbs::Object {
public:
    std::vector<std::string> chat;
    int32_t flags = 0;

    std::u16string typeName() const override { return u"ScriptClass"; }
    bool hasMember(std::u16string_view name) const override {
        for (auto m : {u"addchat", u"setflag", u"botflags", u"maketimer"})
            if (vbs::sameName(name, m))
                return true;
        return false;
    }
    bool invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<Variant> args,
                Variant& result) override {
        if (vbs::sameName(name, u"addchat")) {
            std::string line;
            for (auto& a : args)
                line += valueText(a);
            chat.push_back(line);
            return true;
        }
        if (vbs::sameName(name, u"setflag")) {
            if (args.size() != 2)
                vbs::raise(vbs::err::WrongArgCount);
            args[1] = Variant::boolean(vbs::sameName(vbs::toString(args[0]), u"on"));
            result = Variant::string(std::u16string(u"done"));
            return true;
        }
        if (vbs::sameName(name, u"botflags")) {
            if (kind == vbs::InvokeKind::Let)
                flags = vbs::toLong(args.back());
            else
                result = Variant::longValue(flags);
            return true;
        }
        if (vbs::sameName(name, u"maketimer")) {
            auto* t = new FakeHost;
            if (args.empty())
                vbs::raise(vbs::err::WrongArgCount);
            t->flags = vbs::toLong(args[0]);
            result = Variant::object(t);
            return true;
        }
        return false;
    }
};

class EngineTest : public testing::Test {
protected:
    EngineTest() {
        host = new FakeHost;
        keep = Variant::object(host);
        engine.addObject(u"ssc", host, true);
    }
    Engine engine;
    FakeHost* host;
    Variant keep;
};

TEST_F(EngineTest, ModulesComeInCreationOrderAfterGlobal) {
    engine.addModule(u"b.txt");
    ASSERT_TRUE(engine.addCode(u"a.txt", u"x = 1"));
    EXPECT_EQ(engine.modules(), (std::vector<std::u16string>{u"Global", u"b.txt", u"a.txt"}));
    EXPECT_TRUE(engine.hasModule(u"A.TXT"));
    engine.reset();
    EXPECT_EQ(engine.modules(), std::vector<std::u16string>{u"Global"});
}

TEST_F(EngineTest, GlobalProceduresAndVariablesAreSeenFromEveryModule) {
    ASSERT_TRUE(engine.addCode(u"Global", u"Dim shared\r\nFunction Twice(n)\r\nTwice = n * 2\r\nEnd Function"));
    ASSERT_TRUE(engine.addCode(u"one.txt", u"Function Event_Load()\nshared = Twice(21)\nEnd Function"));
    ASSERT_TRUE(engine.addCode(u"two.txt", u"Function Event_Load()\nEvent_Load = shared + 1\nEnd Function"));
    Variant r;
    ASSERT_TRUE(engine.run(u"one.txt", u"Event_Load", {}, &r));
    ASSERT_TRUE(engine.run(u"two.txt", u"Event_Load", {}, &r));
    EXPECT_EQ(valueText(r), "43");
}

TEST_F(EngineTest, EventsRunPerModuleAndAMissingProcedureIs438) {
    ASSERT_TRUE(engine.addCode(u"Global", u"Sub Event_Usertalk(u, f, m, p) : AddChat \"global\" : End Sub"));
    ASSERT_TRUE(engine.addCode(u"talk.txt", u"Sub Event_Usertalk(u, f, m, p) : AddChat u & \": \" & m : End Sub"));
    ASSERT_TRUE(engine.addCode(u"quiet.txt", u"Dim nothingHere"));
    int handled = 0, missing = 0;
    for (const auto& module : engine.modules()) {
        if (module == u"Global")
            continue; // events are never raised in the global module
        std::vector<Variant> args{Variant::string(std::u16string(u"bob")), Variant::longValue(0),
                                  Variant::string(std::u16string(u"hi")), Variant::longValue(30)};
        if (engine.run(module, u"Event_Usertalk", args))
            ++handled;
        else if (engine.lastError().number == 438)
            ++missing;
    }
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(host->chat, std::vector<std::string>{"bob: hi"});
}

TEST_F(EngineTest, ArgumentsGoByReferenceAndTheResultComesBack) {
    ASSERT_TRUE(engine.addCode(u"veto.txt",
                               u"Function Event_PressedEnter(text)\n"
                               u"  text = UCase1(text)\n"
                               u"  Event_PressedEnter = True\n"
                               u"End Function\n"
                               u"Function UCase1(s) : UCase1 = s & \"!\" : End Function"));
    std::vector<Variant> args{Variant::string(std::u16string(u"hello"))};
    Variant r;
    ASSERT_TRUE(engine.run(u"veto.txt", u"Event_PressedEnter", args, &r));
    EXPECT_EQ(valueText(args[0]), "hello!");
    EXPECT_EQ(r.tag(), Variant::Tag::Boolean);
    EXPECT_TRUE(r.asBool());
}

TEST_F(EngineTest, RunTimeErrorsCarryLineColumnAndSourceLine) {
    ASSERT_TRUE(engine.addCode(u"bad.txt", u"Sub Event_Load()\r\n  Dim x\r\n  x = 1 / 0\r\nEnd Sub"));
    EXPECT_FALSE(engine.run(u"bad.txt", u"Event_Load"));
    const auto& e = engine.lastError();
    EXPECT_EQ(e.number, 11);
    EXPECT_EQ(vbs::toUtf8(e.description), "Division by zero");
    EXPECT_EQ(e.line, 3);
    EXPECT_EQ(e.column, 3);
    EXPECT_EQ(vbs::toUtf8(e.lineText), "  x = 1 / 0");
    EXPECT_FALSE(e.compile);
}

// An error is reported at the innermost statement that was running when it happened:
// inside nested blocks, in the called procedure, back in the loop or call around them.
TEST_F(EngineTest, RunTimeErrorsArePlacedAtTheStatementThatRaisedThem) {
    struct Case {
        const char* what;
        std::u16string code; // runs Sub T, or fails while loading when it has no T
        int number, line, column;
    };
    const Case cases[] = {
        {"nested blocks", u"Sub T\n  For i = 1 To 2\n    If i = 2 Then\n      x = 1 / 0\n    End If\n  Next\nEnd Sub", 11, 4, 7},
        {"loop condition after its body", u"Sub T\n  Do While 1 / (2 - n)\n    n = n + 1\n    x = n\n  Loop\nEnd Sub", 11, 2, 3},
        {"For counter after a one-line body", u"Sub T\n  For i = 1 To 3\n    i = \"x\"\n  Next\nEnd Sub", 13, 2, 3},
        {"in the called function", u"Function F()\n  F = 1 / 0\nEnd Function\nSub T\n  x = 2 + F()\nEnd Sub", 11, 2, 3},
        {"after the call returned", u"Function G()\n  G = 0\nEnd Function\nSub T\n  x = 1 / G()\nEnd Sub", 11, 5, 3},
        {"code given to Execute", u"Sub T\n  If True Then\n    Execute \"y = 1 / 0\"\n  End If\nEnd Sub", 11, 3, 5},
        {"a Case test", u"Sub T\n  Select Case 1\n    Case 2\n      x = 1\n    Case 1 / 0\n      x = 2\n  End Select\nEnd Sub", 11, 5, 10},
        {"module code while loading", u"If True Then\n  x = 1 / 0\nEnd If", 11, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.reset();
        const bool loaded = engine.addCode(u"m.txt", c.code);
        if (loaded)
            EXPECT_FALSE(engine.run(u"m.txt", u"T"));
        const auto& e = engine.lastError();
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.column, c.column);
    }
}

TEST_F(EngineTest, CompileErrorsCarryLineColumnAndKeepOtherModules) {
    ASSERT_TRUE(engine.addCode(u"good.txt", u"Function F() : F = 1 : End Function"));
    EXPECT_FALSE(engine.addCode(u"broken.txt", u"x = 1\nIf x Then\nEnd Iff"));
    const auto& e = engine.lastError();
    EXPECT_TRUE(e.compile);
    EXPECT_EQ(e.number, 1012); // Expected 'If'
    EXPECT_EQ(e.line, 3);
    EXPECT_EQ(vbs::toUtf8(e.lineText), "End Iff");
    Variant r;
    EXPECT_TRUE(engine.run(u"good.txt", u"F", {}, &r));
}

TEST_F(EngineTest, HostMembersWorkWithAndWithoutTheObjectName) {
    ASSERT_TRUE(engine.addCode(u"m.txt",
                               u"AddChat \"direct\"\n"
                               u"ssc.AddChat \"named\", 1\n"
                               u"BotFlags = 8\n"
                               u"ssc.BotFlags = ssc.BotFlags + BotFlags\n"
                               u"Dim v : r = SetFlag(\"on\", v)\n"
                               u"AddChat r & \" \" & v\n"
                               u"Set t = MakeTimer(5)\n"
                               u"AddChat TypeName(t) & t.BotFlags"));
    EXPECT_EQ(host->chat, (std::vector<std::string>{"direct", "named1", "done True", "ScriptClass5"}));
    EXPECT_EQ(host->flags, 16);
}

TEST_F(EngineTest, ModuleVariablesLiveUntilReset) {
    ASSERT_TRUE(engine.addCode(u"c.txt", u"Dim count\nSub Tick : count = count + 1 : End Sub"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(engine.run(u"c.txt", u"Tick"));
    Variant r;
    ASSERT_TRUE(engine.eval(u"c.txt", u"count * 10", r));
    EXPECT_EQ(valueText(r), "30");
    engine.reset();
    EXPECT_FALSE(engine.run(u"c.txt", u"Tick"));
    EXPECT_EQ(engine.lastError().number, 438);
}

// Tells when the script lets go of it.
class Probe final : public vbs::Object {
public:
    explicit Probe(bool& gone) : m_gone(gone) {}
    ~Probe() override { m_gone = true; }
    std::u16string typeName() const override { return u"Probe"; }
    bool invoke(std::u16string_view, vbs::InvokeKind, std::span<Variant>, Variant&) override {
        return false;
    }

private:
    bool& m_gone;
};

TEST_F(EngineTest, ResetFreesDictionaryCycles) {
    ASSERT_TRUE(engine.addCode(u"d.txt", u"Sub Keep(self, pair)\n"
                                         u"Set d = CreateObject(\"Scripting.Dictionary\")\n"
                                         u"x = d(d)\n" // reading a missing key adds it
                                         u"Set d(\"p\") = self\n"
                                         u"Set a = CreateObject(\"Scripting.Dictionary\")\n"
                                         u"Set b = CreateObject(\"Scripting.Dictionary\")\n"
                                         u"Set a(1) = b : Set b(2) = a : Set b(3) = pair\n"
                                         u"End Sub"));
    bool selfGone = false;
    bool pairGone = false;
    {
        Variant args[] = {Variant::object(new Probe(selfGone)),
                          Variant::object(new Probe(pairGone))};
        ASSERT_TRUE(engine.run(u"d.txt", u"Keep", args));
    }
    EXPECT_FALSE(selfGone); // the cycles hold them after the procedure ends
    EXPECT_FALSE(pairGone);
    engine.reset();
    EXPECT_TRUE(selfGone);
    EXPECT_TRUE(pairGone);
}

// A value a thread keeps until its very end (a static object of the main thread, such as
// an engine, goes after the thread's disposal queue) is still released.
TEST(ValueLifetime, AValueReleasedAfterTheThreadsDisposalQueueStillGoes) {
    bool early = false;
    bool late = false;
    std::thread([&] {
        thread_local Variant keptToTheEnd; // made first: destroyed after the queue
        keptToTheEnd = Variant::object(new Probe(late));
        Variant::object(new Probe(early)); // through the queue, which now exists
    }).join();
    EXPECT_TRUE(early);
    EXPECT_TRUE(late);
}

TEST_F(EngineTest, TimeBudgetStopsAnEndlessLoopEvenUnderResumeNext) {
    engine.setTimeBudget(std::chrono::milliseconds(50));
    ASSERT_TRUE(engine.addCode(u"loop.txt", u"Sub Spin\nOn Error Resume Next\nDo : x = x + 1 : Loop\nEnd Sub\nSub Ok : AddChat \"fine\" : End Sub"));
    EXPECT_FALSE(engine.run(u"loop.txt", u"Spin"));
    EXPECT_EQ(engine.lastError().number, vbs::err::BudgetExceeded);
    EXPECT_EQ(engine.lastError().line, 3);
    EXPECT_TRUE(engine.run(u"loop.txt", u"Ok")); // the next call gets a fresh budget
    EXPECT_EQ(host->chat.back(), "fine");
}

TEST_F(EngineTest, EndlessRecursionIsOutOfStackSpace) {
    ASSERT_TRUE(engine.addCode(u"r.txt", u"Function Down(n) : Down = Down(n + 1) : End Function"));
    std::vector<Variant> args{Variant::integer(0)};
    EXPECT_FALSE(engine.run(u"r.txt", u"Down", args));
    EXPECT_EQ(engine.lastError().number, 28);
    EXPECT_EQ(vbs::toUtf8(engine.lastError().description), "Out of stack space");
}

// Under On Error Resume Next a script can keep calling past the depth limit; each refused
// call costs what a call that runs does, so the step limit ends such a loop as soon.
TEST_F(EngineTest, ARefusedCallCountsAgainstTheStepLimitAsACallDoes) {
    engine.setTimeBudget(std::chrono::milliseconds(0));
    engine.setStepLimit(1000);
    ASSERT_TRUE(engine.addCode(u"s.txt", u"Dim tries\nSub Inner : End Sub\n"
                                         u"Sub Outer\nOn Error Resume Next\n"
                                         u"Do : tries = tries + 1 : Inner : Loop\nEnd Sub"));
    const auto triesWithDepth = [&](int depth) {
        engine.setMaxCallDepth(depth);
        EXPECT_TRUE(engine.addCode(u"s.txt", u"tries = 0"));
        Variant r;
        EXPECT_FALSE(engine.run(u"s.txt", u"Outer"));
        EXPECT_EQ(engine.lastError().number, vbs::err::BudgetExceeded);
        EXPECT_TRUE(engine.eval(u"s.txt", u"tries", r));
        return valueText(r);
    };
    const std::string runs = triesWithDepth(2);  // Inner runs
    const std::string refused = triesWithDepth(1); // Inner is refused: out of stack space
    EXPECT_EQ(refused, runs);
}

// The step limit ends a run after that many steps exactly, not at the next clock
// reading; an error resumed by On Error Resume Next is a step too.
TEST_F(EngineTest, TheStepLimitCountsLoopRoundsAndResumedErrors) {
    engine.setTimeBudget(std::chrono::milliseconds(0));
    ASSERT_TRUE(engine.addCode(u"s.txt", u"Dim n\n"
                                         u"Sub Runs : Do : n = n + 1 : x = 1 / 1 : Loop : End Sub\n"
                                         u"Sub Fails : On Error Resume Next\n"
                                         u"Do : n = n + 1 : x = 1 / 0 : Loop : End Sub"));
    const auto roundsUntilStopped = [&](uint64_t limit, const char16_t* sub) {
        engine.setStepLimit(limit);
        EXPECT_TRUE(engine.addCode(u"s.txt", u"n = 0"));
        EXPECT_FALSE(engine.run(u"s.txt", sub));
        EXPECT_EQ(engine.lastError().number, vbs::err::BudgetExceeded);
        Variant r;
        EXPECT_TRUE(engine.eval(u"s.txt", u"n", r));
        return valueText(r);
    };
    // The call of the Sub is the first step; a round is one more, a round that fails two.
    struct Case {
        uint64_t limit;
        const char* runs;
        const char* fails;
    };
    for (const Case& c : {Case{1, "1", "1"}, Case{1000, "1000", "500"}, Case{5000, "5000", "2500"}}) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(roundsUntilStopped(c.limit, u"Runs"), c.runs);
        EXPECT_EQ(roundsUntilStopped(c.limit, u"Fails"), c.fails);
    }
}

TEST_F(EngineTest, AppendedCreateTimerCodeBuildsTheHostObject) {
    // The host appends this to every file it loads.
    const std::u16string appended =
        u"\r\nFunction CreateTimer(TimerName, Interval) \r\n"
        u"Set CreateTimer = MakeTimer(Interval)\r\nEnd Function";
    ASSERT_TRUE(engine.addCode(u"t.txt", u"Sub Event_Load : Set x = CreateTimer(\"a b\", 7) : AddChat x.BotFlags : End Sub" + appended));
    ASSERT_TRUE(engine.run(u"t.txt", u"Event_Load"));
    EXPECT_EQ(host->chat.back(), "7");
}

TEST_F(EngineTest, ClassTerminateRunsOnReset) {
    ASSERT_TRUE(engine.addCode(u"k.txt", u"Class K\nSub Class_Terminate : AddChat \"gone\" : End Sub\nEnd Class\nSet keep = New K"));
    EXPECT_TRUE(host->chat.empty());
    engine.reset();
    EXPECT_EQ(host->chat, std::vector<std::string>{"gone"});
}

} // namespace
