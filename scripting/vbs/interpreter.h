#pragma once
// The evaluator: walks the resolved tree. Run-time errors are C++ exceptions
// (ScriptError) caught per statement, which is where On Error Resume Next resumes.

#include "scripting/vbs/ast.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/hostservices.h"
#include "scripting/vbs/variant.h"

#include <chrono>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vbs {

// An object's default value (its default property, followed through objects);
// other values unchanged.
Variant defaultValue(const Variant& value);

class Interpreter;
class ClassInstance;
class Dictionary;
class LentArrays;
class ErrObject;
struct Frame;

// Built-in functions see the interpreter and the calling frame (Execute and Eval run
// code in the caller's scope).
struct CallContext {
    Interpreter& interp;
    Frame& frame;
};
using BuiltinFunction = Variant (*)(CallContext&, std::span<Variant>);

struct Builtin {
    const char16_t* name;
    BuiltinFunction function;
    uint8_t minArgs;
    uint8_t maxArgs;
};

// What a module-level name stands for.
struct Symbol {
    enum class Kind : uint8_t { Variable, Constant, Procedure, Class, Object, ObjectMember, Builtin };
    Kind kind = Kind::Variable;
    Variant* variable = nullptr; // Variable, Constant, Object (the named object)
    Procedure* procedure = nullptr;
    ClassDef* cls = nullptr;
    Object* object = nullptr;    // ObjectMember: the object that has the member
    std::u16string name;         // ObjectMember: the member name
    const Builtin* builtin = nullptr;
};

struct Module {
    std::u16string name;
    std::unordered_map<std::u16string, Symbol> symbols; // by lower-case name
    std::deque<Variant> storage; // module variables; a deque keeps their addresses
    std::vector<std::unique_ptr<Chunk>> chunks;
};

// One running procedure (or piece of top-level code).
struct Frame {
    Module* module = nullptr;
    const Procedure* proc = nullptr;
    const Chunk* chunk = nullptr;
    Variant* slots = nullptr;
    ClassInstance* me = nullptr;
    Frame* scope = nullptr; // Execute'd code: the frame whose names it sees
    // The statement running, innermost first: an error that leaves the frame is reported
    // at it. (Statements are caught one by one only under On Error Resume Next, so that
    // an error costs one unwinding per frame rather than one per nested block.)
    const Stmt* at = nullptr;
    bool resumeNext = false;
    std::unique_ptr<std::unordered_map<std::u16string, Variant>> dynamicLocals;
};

// An argument on its way into a call: a variable lent by reference, or a value.
struct Argument {
    Variant value;
    Variant* ref = nullptr;
    ArrayData* locked = nullptr; // array whose element is lent out
};

// An instance of a script class.
class ClassInstance final : public Object {
public:
    ClassInstance(Interpreter& interp, const ClassDef& cls);
    ~ClassInstance() override;
    std::u16string typeName() const override;
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;
    bool hasMember(std::u16string_view name) const override;

    const ClassDef& cls() const { return *m_cls; }
    std::vector<Variant>& fields() { return m_fields; }
    void detach(); // the interpreter is going away: no more Class_Terminate
    Interpreter* interpreter() const { return m_interp; }

protected:
    void lastReleased() override;

private:
    friend class Interpreter;
    Interpreter* m_interp;
    const ClassDef* m_cls;
    std::vector<Variant> m_fields;
};

class Interpreter {
public:
    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Drops all code, modules (except an empty "Global"), objects and state.
    void reset();

    Module& globalModule() { return *m_modules.front(); }
    Module* findModule(std::u16string_view name);
    Module& createModule(std::u16string_view name);
    const std::vector<std::unique_ptr<Module>>& modules() const { return m_modules; }

    void addNamedObject(std::u16string_view name, Object* object, bool globalMembers);

    // Entry points. Each raises ScriptError with line, column and source line set.
    void addCode(Module& module, std::u16string_view code);
    Variant evaluate(Module& module, std::u16string_view expression);
    // Runs a procedure of that module itself (not of "Global"); 438 when it has none.
    // Arguments are passed by reference: the procedure may change them.
    Variant run(Module& module, std::u16string_view procedure, std::span<Variant> args);
    bool hasProcedure(Module& module, std::u16string_view procedure);
    // Changes whenever a module, procedure or other global name is added or dropped.
    uint32_t symbolGeneration() const { return m_generation; }

    // Limits.
    void setMaxCallDepth(int depth) { m_maxDepth = depth; }
    void setTimeBudget(std::chrono::milliseconds budget) { m_timeBudget = budget; }
    void setStepLimit(uint64_t steps) { m_stepLimit = steps; }
    // Moves the running call's deadline on by time spent outside script code.
    void creditTime(std::chrono::steady_clock::duration spent) {
        if (m_entryDepth > 0) m_deadline += spent;
    }
    void setMaxStringLength(std::size_t chars) { m_maxString = chars; }
    void setMaxArrayElements(std::size_t count) { m_maxArray = count; }
    std::size_t maxStringLength() const { return m_maxString; }

    // For built-ins and objects.
    ErrObject& errObject() { return *m_err; }
    HostServices& host() { return m_host; } // kept by reset()
    // An object's default value; other values unchanged.
    Variant valueOf(const Variant& value) {
        const Variant& v = value.deref();
        return v.isObject() ? defaultOf(v) : v;
    }
    Variant defaultOf(const Variant& object);
    Variant callProcedure(const Procedure& proc, ClassInstance* me, std::span<Variant> args);
    Variant executeCode(Frame& caller, std::u16string_view code, bool global);
    Variant evalCode(Frame& caller, std::u16string_view expression);
    const Procedure* findProcedure(Module& module, std::u16string_view name);
    Module& currentModule(Frame& f) { return *f.module; }
    ArrayData* newArray(std::span<const int32_t> upper);
    void checkString(std::size_t length) const;
    double rnd(double arg);
    void randomize(double seed, bool useTimer);

    bool invokeInstance(ClassInstance& inst, std::u16string_view name, InvokeKind kind,
                        std::span<Variant> args, Variant& result);

private:
    friend class ClassInstance;
    friend class Dictionary;
    enum class Flow : uint8_t { Normal, ExitDo, ExitFor, ExitProc };

    // Entry points share this: sets the budget for the outermost call.
    struct EntryGuard;

    // Statements.
    Flow execBlock(const Block& block, Frame& f);
    Flow runBlock(const Block& block, Frame& f);
    void runBody(const Block& block, Frame& f);
    Flow runIf(const IfStmt& s, Frame& f);
    Flow exec(const Stmt& s, Frame& f);
    Flow execIf(const IfStmt& s, Frame& f);
    Flow execSelect(const SelectStmt& s, Frame& f);
    bool caseMatches(const CaseTest& t, const Variant& subject, Frame& f);
    Flow execFor(const ForStmt& s, Frame& f);
    Flow execForEach(const ForEachStmt& s, Frame& f);
    Flow execDo(const DoStmt& s, Frame& f);
    void execAssign(const AssignStmt& s, Frame& f);
    void assignLocal(const AssignStmt& s, int slot, Frame& f);
    void storeLocal(int slot, Variant v, Frame& f);
    void execReDim(const ReDimStmt& s, Frame& f);
    void execErase(const EraseStmt& s, Frame& f);
    bool condition(const Expr& e, Frame& f, bool onError);
    bool conditionSlow(const Expr& e, Frame& f, bool onError);
    void annotate(ScriptError& e, const Stmt& s, const Frame& f);
    void positionAt(ScriptError& e, const Frame& f);
    void resumeOrRethrow(ScriptError& e, const Stmt& s, Frame& f);
    void resumed();
    void recordError(const ScriptError& e);

    // Expressions.
    Variant eval(const Expr& e, Frame& f);
    Variant evalScalar(const Expr& e, Frame& f) {
        Variant v = eval(e, f);
        if (v.isObject())
            return defaultOf(v);
        return v;
    }
    // evalScalar() for an operand, into out: a call (the common case that cannot be
    // read in place) goes straight to evalCall().
    void evalOperandInto(const Expr& e, Frame& f, Variant& out) {
        out = e.kind == ExprKind::Call ? evalCallFast(static_cast<const CallExpr&>(e), f) : eval(e, f);
        if (out.isObject())
            out = defaultOf(out);
    }
    int32_t evalIndex(const Expr& e, Frame& f) {
        Variant v = eval(e, f);
        switch (v.tag()) {
        case Variant::Tag::Integer: return v.asInteger();
        case Variant::Tag::Long: return v.asLong();
        default: return toLongSlow(v);
        }
    }
    int32_t toLongSlow(const Variant& v);
    // Where the value of an operand that can be read without running anything lives:
    // a literal, a local, a field, a module variable or constant found before, or an
    // element of such a one-dimensional array at such a subscript. Null for anything
    // else, including whatever would raise an error (the general evaluation then reports
    // it). The pointer is good only until other code runs.
    const Variant* peek(const Expr& e, Frame& f);
    const Variant* peekName(const NameExpr& n, Frame& f);
    const Variant* peekElement(const CallExpr& c, Frame& f);
    const Variant* peekOperand(const Operand& o, const Expr& e, Frame& f);
    // eval() with the cheap cases tried first, for the statements that run most.
    Variant evalFast(const Expr& e, Frame& f);
    void evalInto(const Expr& e, Frame& f, Variant& dst);
    bool assignElementFast(const CallExpr& target, Variant& value, Frame& f);
    Variant* arrayElement(Variant& arrayVar, const std::vector<ExprPtr>& subscripts, Frame& f,
                          bool forWrite);
    Variant evalName(const NameExpr& n, Frame& f);
    Variant evalCall(const CallExpr& c, Frame& f);
    // evalCall() with a procedure cached on the call tried first.
    Variant evalCallFast(const CallExpr& c, Frame& f) {
        if (c.procedureGeneration == m_generation)
            return callScript(*c.procedure, nullptr, c.args, f);
        return evalCall(c, f);
    }
    Variant evalMember(const MemberExpr& m, Frame& f, InvokeKind kind,
                       const std::vector<ExprPtr>* args, Variant* letValue);
    Variant evalBinary(const BinaryExpr& b, Frame& f);
    Variant evalBinarySlow(const BinaryExpr& b, Frame& f, const Variant* lPeek,
                           const Variant* rPeek);
    Variant evalNew(const NewExpr& n, Frame& f);
    Object* objectOf(const Variant& v, const std::u16string& what);

    // Names.
    struct NameTarget {
        Variant* var = nullptr;
        const Symbol* symbol = nullptr;
        bool constant = false;
        bool meMember = false;
    };
    NameTarget findName(const NameExpr& n, Frame& f, bool forWrite);
    const Symbol* lookupSymbol(Module& module, const std::u16string& key);
    const Symbol* resolveGlobal(const NameExpr& n, Module& module);
    Variant* createVariable(Module& module, const std::u16string& key);
    Frame& scopeFrame(Frame& f) { return f.scope ? *f.scope : f; }

    // Calls.
    void evalArguments(const std::vector<ExprPtr>& args, Frame& f, std::vector<Argument>& out,
                       bool byRef);
    Argument evalArgument(const Expr& e, Frame& f, bool byRef);
    Variant invokeProcedure(const Procedure& p, ClassInstance* me, std::span<Argument> args);
    // Calls a script procedure with argument expressions bound straight into its slots.
    Variant callScript(const Procedure& p, ClassInstance* me, const std::vector<ExprPtr>& args,
                       Frame& caller);
    Variant runFrame(const Procedure& p, ClassInstance* me, Variant* slots);
    bool bindReference(const Expr& e, Frame& caller, Variant& slot, LentArrays& lent);
    Variant callBuiltinExprs(const Builtin& b, const std::vector<ExprPtr>& args, Frame& f);
    Variant invokeObject(Object* o, std::u16string_view name, InvokeKind kind,
                         std::span<Argument> args);
    Variant invokeClassMember(ClassInstance& inst, const ClassMember& m, std::u16string_view name,
                              InvokeKind kind, std::span<Argument> args);
    Variant indexValue(const Variant& v, std::span<Argument> args, const std::u16string& name);
    Variant callBuiltin(const Builtin& b, std::span<Argument> args, Frame& f);
    static void nameBuiltinError(ScriptError& e, const Builtin& b);
    Variant callSymbol(const Symbol& s, const std::u16string& name, std::span<Argument> args,
                       Frame& f);
    static void releaseArguments(std::span<Argument> args);

    // Assignment.
    void assign(const Expr& target, Variant value, bool isSet, Frame& f);
    void assignMid(const CallExpr& target, Variant value, Frame& f);
    void store(Variant& dst, Variant value);
    Variant prepareValue(Variant value, bool isSet);
    Variant* elementRef(Variant& arrayVar, std::span<Argument> subscripts);
    Variant* lvalue(const Expr& e, Frame& f); // storage of a name or array element, or null

    // Frames.
    Variant* allocSlots(int count);
    Variant* allocSlotsSlow(int count);
    void freeSlots(Variant* base, int count);
    void dropSegment();
    void initFrame(const Procedure& p, Variant* slots);
    void tick() {
        if (++m_steps >= m_nextCheck)
            checkBudget();
    }
    void checkBudget();
    void scheduleCheck();

    void loadChunk(Module& module, std::unique_ptr<Chunk> chunk, Frame* caller);
    void runTerminate(ClassInstance& inst);
    void clearModules();

    std::vector<std::unique_ptr<Module>> m_modules;
    struct NamedObject {
        Variant value;
        bool globalMembers = false;
    };
    std::unordered_map<std::u16string, Symbol> m_namedSymbols;
    std::deque<Variant> m_namedStorage;
    std::vector<Object*> m_memberObjects;
    std::unordered_map<std::u16string, Symbol> m_memberSymbols;
    const std::unordered_map<std::u16string, Symbol>& m_builtins;
    uint32_t m_generation = 1;

    HostServices m_host;
    ErrObject* m_err = nullptr; // owned by reference count
    Variant m_errRef;
    std::unordered_set<ClassInstance*> m_instances;
    std::unordered_set<Dictionary*> m_dictionaries;

    // The slot stack: segments that never move, the current one's free room between
    // m_top and m_limit.
    struct Segment {
        std::unique_ptr<Variant[]> data;
        std::size_t size = 0;
        std::size_t used = 0; // saved when a later segment becomes the current one
    };
    std::vector<Segment> m_segments;
    std::size_t m_segment = 0;
    Variant* m_segmentBase = nullptr;
    Variant* m_top = nullptr;
    Variant* m_limit = nullptr;

    int m_depth = 0;
    int m_maxDepth = 1000;
    int m_entryDepth = 0;
    uint64_t m_steps = 0;
    uint64_t m_nextCheck = 0;
    uint64_t m_stepLimit = 0; // 0: none
    uint64_t m_stepBase = 0;
    std::chrono::milliseconds m_timeBudget{0}; // 0: none
    std::chrono::steady_clock::time_point m_deadline;
    const char* m_stackBase = nullptr; // native stack at the outermost entry
    std::size_t m_stackBudget = 0;      // bytes of native stack calls may use
    std::size_t m_maxString = std::size_t(1) << 30;
    std::size_t m_maxArray = std::size_t(1) << 26;
    uint32_t m_rndSeed = 327680;
    double m_lastRnd = 0;
};

} // namespace vbs
