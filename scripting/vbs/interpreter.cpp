#include "scripting/vbs/interpreter.h"

#include "scripting/vbs/builtins/builtins.h"
#include "scripting/vbs/builtins/dictionary.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errobject.h"
#include "scripting/vbs/fastops.h"
#include "scripting/vbs/operators.h"
#include "scripting/vbs/parser.h"

#include <algorithm>
#include <sys/resource.h>
#include <cmath>
#include <cstring>

namespace vbs {

using Tag = Variant::Tag;

namespace {
constexpr std::size_t kSegmentSize = 16384;
constexpr uint64_t kCheckEvery = 4096; // steps between clock readings
} // namespace

// Reading operands in place ----------------------------------------------------------
// Defined first so that the hot paths below inline them.

// Tests in order of frequency rather than a switch: a jump table costs more than the
// two or three comparisons these need.
VBS_HOT_INLINE const Variant* Interpreter::peekName(const NameExpr& n, Frame& f) {
    if (n.scope == NameScope::Local)
        return &f.slots[n.slot].deref();
    if (n.scope == NameScope::Global) {
        // Only a lookup made before and still valid: a first lookup may raise (Option
        // Explicit) or create the variable, which the general way does.
        if (n.generation == m_generation && n.symbol &&
            (n.symbol->kind == Symbol::Kind::Variable || n.symbol->kind == Symbol::Kind::Constant))
            return n.symbol->variable;
        return nullptr;
    }
    if (n.scope == NameScope::MeField)
        return &f.me->fields()[std::size_t(n.slot)];
    return nullptr;
}

VBS_HOT_INLINE const Variant* Interpreter::peekElement(const CallExpr& c, Frame& f) {
    if (c.procedureGeneration == m_generation || c.args.size() != 1 ||
        c.callee->kind != ExprKind::Name)
        return nullptr; // a procedure call, or no element of a plain array
    const Variant* var = peekName(static_cast<const NameExpr&>(*c.callee), f);
    if (!var || !var->isArray())
        return nullptr;
    const ArrayData* a = var->asArray();
    if (a->upper.size() != 1)
        return nullptr;
    const Expr& sub = *c.args[0];
    const Variant* index = sub.kind == ExprKind::Literal ? &static_cast<const LiteralExpr&>(sub).value
                           : sub.kind == ExprKind::Name  ? peekName(static_cast<const NameExpr&>(sub), f)
                                                         : nullptr;
    int64_t i;
    if (!index || !fast::whole(*index, i) || i < 0 || i > a->upper[0])
        return nullptr; // other subscript types and errors: the general way
    return &a->items[std::size_t(i)];
}

VBS_HOT_INLINE const Variant* Interpreter::peek(const Expr& e, Frame& f) {
    if (e.kind == ExprKind::Name)
        return peekName(static_cast<const NameExpr&>(e), f);
    if (e.kind == ExprKind::Literal)
        return &static_cast<const LiteralExpr&>(e).value;
    if (e.kind == ExprKind::Call)
        return peekElement(static_cast<const CallExpr&>(e), f);
    return nullptr;
}

// An operand of a binary operator: a local or a literal straight from what the parser
// noted, anything else as peek() finds it.
VBS_HOT_INLINE const Variant* Interpreter::peekOperand(const Operand& o, const Expr& e, Frame& f) {
    if (o.slot >= 0)
        return &f.slots[o.slot].deref();
    if (o.literal)
        return o.literal;
    return peek(e, f);
}

VBS_HOT_INLINE Variant Interpreter::evalFast(const Expr& e, Frame& f) {
    if (const Variant* p = peek(e, f))
        return *p;
    if (e.kind == ExprKind::Binary) {
        const auto& b = static_cast<const BinaryExpr&>(e);
        const Variant* l = peekOperand(b.left, *b.lhs, f);
        const Variant* r = l ? peekOperand(b.right, *b.rhs, f) : nullptr;
        Variant v;
        if (r && fast::binary(b.op, *l, *r, v))
            return v;
        return evalBinarySlow(b, f, l, r);
    }
    return eval(e, f);
}

// e's value into dst, which holds nothing that needs releasing (a fresh slot): read
// in place or computed inline when it can be.
VBS_HOT_INLINE void Interpreter::evalInto(const Expr& e, Frame& f, Variant& dst) {
    if (e.kind == ExprKind::Binary) {
        const auto& b = static_cast<const BinaryExpr&>(e);
        const Variant* l = peekOperand(b.left, *b.lhs, f);
        const Variant* r = l ? peekOperand(b.right, *b.rhs, f) : nullptr;
        if (r && fast::binary(b.op, *l, *r, dst))
            return;
        dst = evalBinarySlow(b, f, l, r);
        return;
    }
    if (const Variant* p = peek(e, f)) {
        dst = *p;
        return;
    }
    dst = eval(e, f);
}

// A call's slots, in the common case where the current segment has room. Slots come
// back Empty (freeSlots leaves them so), which the callers rely on.
VBS_HOT_INLINE Variant* Interpreter::allocSlots(int count) {
    if (m_limit - m_top >= count) {
        Variant* p = m_top;
        m_top += count;
        return p;
    }
    return allocSlotsSlow(count);
}

// Gives back the slots of the frame that ends (always the newest).
VBS_HOT_INLINE void Interpreter::freeSlots(Variant* base, int count) {
    if (count <= 0)
        return;
    // Releasing values may run Class_Terminate, which takes slots above these (and
    // gives them back before it returns).
    for (int i = 0; i < count; ++i)
        base[i].clear();
    m_top = base;
    if (base == m_segmentBase && m_segment > 0)
        dropSegment();
}

// Class instances ------------------------------------------------------------------

ClassInstance::ClassInstance(Interpreter& interp, const ClassDef& cls)
    : m_interp(&interp), m_cls(&cls), m_fields(cls.fields.size()) {
    for (std::size_t i = 0; i < cls.fields.size(); ++i) {
        const VarDecl& d = cls.fields[i];
        if (!d.bounds.empty() || d.dynamicArray)
            m_fields[i] = Variant::array(interp.newArray(d.bounds));
    }
    interp.m_instances.insert(this);
}

ClassInstance::~ClassInstance() {
    if (m_interp)
        m_interp->m_instances.erase(this);
}

std::u16string ClassInstance::typeName() const { return m_cls->name; }

void ClassInstance::detach() { m_interp = nullptr; }

bool ClassInstance::hasMember(std::u16string_view name) const {
    auto it = m_cls->members.find(lowerName(name));
    return it != m_cls->members.end() && it->second.isPublic;
}

bool ClassInstance::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                           Variant& result) {
    if (!m_interp)
        raise(err::ObjectRequired);
    return m_interp->invokeInstance(*this, name, kind, args, result);
}

void ClassInstance::lastReleased() {
    if (m_interp && m_cls->terminate) {
        retain();
        m_interp->runTerminate(*this);
        if (refCount() > 1) { // Class_Terminate stored Me somewhere: it lives on
            release();
            return;
        }
    }
    delete this;
}

void Interpreter::runTerminate(ClassInstance& inst) {
    // Class_Terminate runs whenever the last reference goes, possibly while an error
    // unwinds: its own errors are dropped and the current Err is kept.
    const int savedNumber = m_err->number();
    Variant desc, src;
    std::vector<Variant> none;
    m_err->invoke(u"description", InvokeKind::Get, none, desc);
    m_err->invoke(u"source", InvokeKind::Get, none, src);
    try {
        callProcedure(*inst.m_cls->terminate, &inst, {});
    } catch (const ScriptError&) {
    }
    ScriptError restore;
    restore.number = savedNumber;
    restore.description = std::u16string(desc.text());
    restore.source = std::u16string(src.text());
    if (savedNumber)
        m_err->set(restore);
    else
        m_err->clear();
}

// Life cycle ------------------------------------------------------------------------

// Half of the thread's stack limit (the main thread's is the soft RLIMIT_STACK), at most
// 64 MiB, 4 MiB when unknown.
static std::size_t nativeStackBudget() {
    rlimit rl{};
    if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur > 0)
        return std::min<std::size_t>(std::size_t(rl.rlim_cur) / 2, std::size_t(64) << 20);
    return std::size_t(4) << 20;
}

namespace {

// The built-in functions by lower-case name: the same for every interpreter, so made once.
const std::unordered_map<std::u16string, Symbol>& builtinSymbols() {
    static const std::unordered_map<std::u16string, Symbol> table = [] {
        std::unordered_map<std::u16string, Symbol> t;
        for (const Builtin& b : builtins::all()) {
            Symbol s;
            s.kind = Symbol::Kind::Builtin;
            s.builtin = &b;
            t.emplace(lowerName(b.name), s);
        }
        return t;
    }();
    return table;
}

} // namespace

Interpreter::Interpreter() : m_builtins(builtinSymbols()) {
    m_stackBudget = nativeStackBudget();
    m_err = new ErrObject;
    m_errRef = Variant::object(m_err);
    reset();
}

Interpreter::~Interpreter() {
    clearModules();
    m_errRef = Variant();
}

void Interpreter::clearModules() {
    // Release module variables first so that Class_Terminate runs while everything
    // it may call still exists; then break whatever cycles are left.
    for (auto& m : m_modules)
        for (auto& v : m->storage)
            v = Variant();
    m_namedStorage.clear();
    m_namedSymbols.clear();
    m_memberObjects.clear();
    m_memberSymbols.clear();
    std::vector<ClassInstance*> left(m_instances.begin(), m_instances.end());
    for (ClassInstance* inst : left)
        inst->retain();
    for (ClassInstance* inst : left) {
        inst->detach();
        std::vector<Variant> fields;
        fields.swap(inst->m_fields);
        fields.clear();
    }
    m_instances.clear();
    // Dictionaries last: emptying one releases detached instances, which run no code.
    std::vector<Dictionary*> dictionaries(m_dictionaries.begin(), m_dictionaries.end());
    for (Dictionary* d : dictionaries)
        d->retain();
    for (Dictionary* d : dictionaries)
        d->disown();
    m_dictionaries.clear();
    for (ClassInstance* inst : left)
        inst->release(); // detached: deleted without Class_Terminate when last
    for (Dictionary* d : dictionaries)
        d->release();
    m_modules.clear();
    ++m_generation;
}

void Interpreter::reset() {
    clearModules();
    auto global = std::make_unique<Module>();
    global->name = u"Global";
    m_modules.push_back(std::move(global));
    m_err->clear();
    ++m_generation;
}

Module* Interpreter::findModule(std::u16string_view name) {
    for (auto& m : m_modules)
        if (sameName(m->name, name))
            return m.get();
    return nullptr;
}

Module& Interpreter::createModule(std::u16string_view name) {
    if (Module* m = findModule(name))
        return *m;
    auto m = std::make_unique<Module>();
    m->name = std::u16string(name);
    m_modules.push_back(std::move(m));
    return *m_modules.back();
}

void Interpreter::addNamedObject(std::u16string_view name, Object* object, bool globalMembers) {
    m_namedStorage.push_back(Variant::object(object));
    Symbol s;
    s.kind = Symbol::Kind::Object;
    s.variable = &m_namedStorage.back();
    m_namedSymbols[lowerName(name)] = s;
    if (globalMembers && object)
        m_memberObjects.push_back(object);
    m_memberSymbols.clear();
    ++m_generation;
}

// Entry points -------------------------------------------------------------------------

struct Interpreter::EntryGuard {
    explicit EntryGuard(Interpreter& i) : interp(i) {
        if (interp.m_entryDepth++ == 0) {
            char here;
            interp.m_stackBase = &here;
            interp.m_stepBase = interp.m_steps;
            if (interp.m_timeBudget.count() > 0)
                interp.m_deadline = std::chrono::steady_clock::now() + interp.m_timeBudget;
            interp.scheduleCheck();
        }
    }
    ~EntryGuard() { --interp.m_entryDepth; }
    Interpreter& interp;
};

// The next step that looks at the budget: the next clock reading, or the step that
// passes the step limit when that comes first.
void Interpreter::scheduleCheck() {
    m_nextCheck = m_steps + kCheckEvery;
    if (m_stepLimit)
        m_nextCheck = std::min(m_nextCheck, m_stepBase + m_stepLimit + 1);
}

void Interpreter::checkBudget() {
    scheduleCheck();
    bool over = m_stepLimit && m_steps - m_stepBase > m_stepLimit;
    if (!over && m_timeBudget.count() > 0 && m_entryDepth > 0)
        over = std::chrono::steady_clock::now() > m_deadline;
    if (over) {
        ScriptError e;
        e.number = err::BudgetExceeded;
        e.description = errorMessage(err::BudgetExceeded);
        e.fatal = true;
        throw e;
    }
}

void Interpreter::addCode(Module& module, std::u16string_view code) {
    EntryGuard guard(*this);
    loadChunk(module, parse(code), nullptr);
}

Variant Interpreter::evaluate(Module& module, std::u16string_view expression) {
    EntryGuard guard(*this);
    ParseOptions options;
    options.expressionOnly = true;
    std::unique_ptr<Chunk> chunk = parse(expression, options);
    chunk->module = &module;
    Frame f;
    f.module = &module;
    f.chunk = chunk.get();
    try {
        return eval(*chunk->expression, f);
    } catch (ScriptError& e) {
        if (!e.line) {
            e.line = 1;
            e.column = 1;
            e.lineText = chunk->lineText(1);
        }
        if (e.source.empty())
            e.source = u"VBScript runtime error";
        throw;
    }
}

const Procedure* Interpreter::findProcedure(Module& module, std::u16string_view name) {
    auto it = module.symbols.find(lowerName(name));
    if (it == module.symbols.end() || it->second.kind != Symbol::Kind::Procedure)
        return nullptr;
    return it->second.procedure;
}

bool Interpreter::hasProcedure(Module& module, std::u16string_view name) {
    return findProcedure(module, name) != nullptr;
}

Variant Interpreter::run(Module& module, std::u16string_view name, std::span<Variant> args) {
    const Procedure* p = findProcedure(module, name);
    if (!p)
        raise(err::NoSuchMember, name);
    EntryGuard guard(*this);
    return callProcedure(*p, nullptr, args);
}

Variant Interpreter::callProcedure(const Procedure& proc, ClassInstance* me,
                                   std::span<Variant> args) {
    std::vector<Argument> list(args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        list[i].ref = &args[i].deref();
    return invokeProcedure(proc, me, list);
}

void Interpreter::loadChunk(Module& module, std::unique_ptr<Chunk> chunk, Frame* caller) {
    chunk->module = &module;
    Chunk& c = *chunk;
    // Hoisting: declarations, procedures and classes exist before any code runs.
    for (const VarDecl& d : c.globals) {
        const std::u16string key = lowerName(d.name);
        auto it = module.symbols.find(key);
        Variant* var;
        if (it != module.symbols.end() && it->second.kind == Symbol::Kind::Variable)
            var = it->second.variable;
        else
            var = createVariable(module, key);
        if (!d.bounds.empty() || d.dynamicArray) {
            ArrayData* a = newArray(d.bounds);
            a->fixed = !d.bounds.empty();
            *var = Variant::array(a);
        }
    }
    for (const ConstDecl& k : c.consts) {
        module.storage.push_back(k.value);
        Symbol s;
        s.kind = Symbol::Kind::Constant;
        s.variable = &module.storage.back();
        module.symbols[lowerName(k.name)] = s;
    }
    for (auto& p : c.procedures) {
        p->chunk = &c;
        if (p->owner)
            continue;
        Symbol s;
        s.kind = Symbol::Kind::Procedure;
        s.procedure = p.get();
        module.symbols[lowerName(p->name)] = s;
    }
    for (auto& cls : c.classes) {
        Symbol s;
        s.kind = Symbol::Kind::Class;
        s.cls = cls.get();
        module.symbols[lowerName(cls->name)] = s;
    }
    ++m_generation;
    module.chunks.push_back(std::move(chunk));

    Frame f;
    f.module = &module;
    f.chunk = &c;
    f.scope = caller;
    f.slots = allocSlots(c.hiddenSlots);
    try {
        execBlock(c.body, f);
    } catch (ScriptError& e) {
        positionAt(e, f);
        freeSlots(f.slots, c.hiddenSlots);
        throw;
    } catch (...) {
        freeSlots(f.slots, c.hiddenSlots);
        throw;
    }
    freeSlots(f.slots, c.hiddenSlots);
}

// Whether an argument holds an array element lent by reference: then the array must be
// given back whether the call ends or fails; otherwise nothing is to be given back.
static bool anyLent(std::span<const Argument> args) {
    for (const Argument& a : args)
        if (a.locked)
            return true;
    return false;
}

// Errors in code given to Execute or Eval are reported where that call stands.
static void forgetPosition(ScriptError& e) {
    e.line = 0;
    e.column = 0;
    e.lineText.clear();
}

Variant Interpreter::executeCode(Frame& caller, std::u16string_view code, bool global) {
    ParseOptions options;
    Frame& scope = scopeFrame(caller);
    options.dynamic = !global;
    try {
        std::unique_ptr<Chunk> chunk = parse(code, options);
        loadChunk(*caller.module, std::move(chunk), global ? nullptr : &scope);
    } catch (ScriptError& e) {
        forgetPosition(e);
        throw;
    }
    return Variant();
}

Variant Interpreter::evalCode(Frame& caller, std::u16string_view expression) {
    ParseOptions options;
    options.dynamic = true;
    options.expressionOnly = true;
    try {
        std::unique_ptr<Chunk> chunk = parse(expression, options);
        chunk->module = caller.module;
        Frame f;
        f.module = caller.module;
        f.chunk = chunk.get();
        f.scope = &scopeFrame(caller);
        return eval(*chunk->expression, f);
    } catch (ScriptError& e) {
        forgetPosition(e);
        throw;
    }
}

// Frames ----------------------------------------------------------------------------------

// The current segment has no room: the frame starts the next one, made when needed.
Variant* Interpreter::allocSlotsSlow(int count) {
    if (count <= 0)
        return m_top;
    const std::size_t n = std::size_t(count);
    std::size_t next = 0;
    if (!m_segments.empty()) {
        m_segments[m_segment].used = std::size_t(m_top - m_segmentBase);
        next = m_segment + 1;
    }
    if (next == m_segments.size()) {
        Segment s;
        s.size = std::max(n, kSegmentSize);
        s.data = std::make_unique<Variant[]>(s.size);
        m_segments.push_back(std::move(s));
    } else if (m_segments[next].size < n) { // too small even when empty: replace it
        m_segments[next].size = n;
        m_segments[next].data = std::make_unique<Variant[]>(n);
    }
    Segment& s = m_segments[next];
    m_segment = next;
    m_segmentBase = s.data.get();
    m_limit = m_segmentBase + s.size;
    m_top = m_segmentBase + n;
    return m_segmentBase;
}

// The newest segment became empty: go back to where the one below it stands.
void Interpreter::dropSegment() {
    --m_segment;
    Segment& s = m_segments[m_segment];
    m_segmentBase = s.data.get();
    m_limit = m_segmentBase + s.size;
    m_top = m_segmentBase + s.used;
}

ArrayData* Interpreter::newArray(std::span<const int32_t> upper) {
    std::size_t total = upper.empty() ? 0 : 1;
    for (int32_t u : upper) {
        if (u < -1)
            raise(err::SubscriptOutOfRange);
        total *= std::size_t(u + 1);
        if (total > m_maxArray)
            raise(err::OutOfMemory);
    }
    auto* a = new ArrayData;
    a->upper.assign(upper.begin(), upper.end());
    a->items.resize(total);
    return a;
}

void Interpreter::checkString(std::size_t length) const {
    if (length > m_maxString)
        raise(err::OutOfStringSpace);
}

void Interpreter::initFrame(const Procedure& p, Variant* slots) {
    for (const VarDecl& d : p.arrays) {
        ArrayData* a = newArray(d.bounds);
        a->fixed = !d.bounds.empty();
        slots[d.slot] = Variant::array(a);
    }
    for (const ConstDecl& k : p.consts)
        slots[k.slot] = k.value;
}

// Statements ---------------------------------------------------------------------------

void Interpreter::annotate(ScriptError& e, const Stmt& s, const Frame& f) {
    if (e.line)
        return;
    e.line = s.line + (f.chunk ? f.chunk->line0 : 0);
    e.column = s.column;
    if (f.chunk)
        e.lineText = f.chunk->lineText(s.line);
    if (e.source.empty())
        e.source = u"VBScript runtime error";
}

void Interpreter::recordError(const ScriptError& e) { m_err->set(e); }

VBS_HOT_INLINE bool Interpreter::condition(const Expr& e, Frame& f, bool onError) {
    // A comparison of two numbers read in place: nothing to run, nothing can fail.
    if (e.kind == ExprKind::Binary && fast::isComparison(static_cast<const BinaryExpr&>(e).op)) {
        const auto& b = static_cast<const BinaryExpr&>(e);
        const Variant* l = peekOperand(b.left, *b.lhs, f);
        const Variant* r = l ? peekOperand(b.right, *b.rhs, f) : nullptr;
        bool result;
        if (r && fast::compare(b.op, *l, *r, result))
            return result;
    }
    return conditionSlow(e, f, onError);
}

bool Interpreter::conditionSlow(const Expr& e, Frame& f, bool onError) {
    if (!f.resumeNext) {
        Variant v = evalScalar(e, f);
        if (v.tag() == Tag::Boolean)
            return v.asBool();
        return !v.isNull() && toBool(v);
    }
    // Under On Error Resume Next a failing condition resumes with the statement after
    // it, which is the first statement of the block it guards.
    try {
        Variant v = evalScalar(e, f);
        return !v.isNull() && toBool(v);
    } catch (ScriptError& err) {
        if (err.fatal)
            throw;
        recordError(err);
        resumed();
        return onError;
    }
}

// The end of a plain assignment to a local, once its value is known.
VBS_HOT_INLINE void Interpreter::storeLocal(int slot, Variant v, Frame& f) {
    Variant& target = f.slots[slot].deref(); // the value may have run code
    if (v.tag() < Tag::String && target.tag() != Tag::Array)
        target = std::move(v);
    else
        store(target, prepareValue(std::move(v), false));
}

// "local = value", the most common statement: the value read in place or computed
// inline when it can be, and no lookup, object or array checks when it is plain.
VBS_HOT_INLINE void Interpreter::assignLocal(const AssignStmt& s, int slot, Frame& f) {
    const Expr& e = *s.value;
    if (e.kind == ExprKind::Binary) {
        // Arithmetic on two numbers straight into the variable; the operator reads both
        // operands before it writes, and writes nothing when it declines.
        const auto& b = static_cast<const BinaryExpr&>(e);
        const Variant* l = peekOperand(b.left, *b.lhs, f);
        const Variant* r = l ? peekOperand(b.right, *b.rhs, f) : nullptr;
        Variant& dst = f.slots[slot].deref(); // stays where it is while nothing runs
        if (r && dst.tag() < Tag::String && fast::binary(b.op, *l, *r, dst))
            return;
        storeLocal(slot, evalBinarySlow(b, f, l, r), f);
        return;
    }
    if (const Variant* p = peek(e, f)) {
        storeLocal(slot, *p, f);
        return;
    }
    storeLocal(slot, eval(e, f), f);
}


VBS_HOT_INLINE Interpreter::Flow Interpreter::exec(const Stmt& s, Frame& f) {
    if (s.kind == StmtKind::Assign) { // the most common statement, before the jump table
        const auto& a = static_cast<const AssignStmt&>(s);
        if (a.localSlot >= 0)
            assignLocal(a, a.localSlot, f);
        else
            execAssign(a, f);
        return Flow::Normal;
    }
    if (s.kind == StmtKind::If) // the next most common
        return execIf(static_cast<const IfStmt&>(s), f);
    switch (s.kind) {
    case StmtKind::Assign: break; // above
    case StmtKind::Call: {
        const Expr& call = *static_cast<const CallStmt&>(s).call;
        if (call.kind == ExprKind::Member) {
            evalMember(static_cast<const MemberExpr&>(call), f, InvokeKind::Method, nullptr, nullptr);
        } else if (call.kind == ExprKind::Call) {
            evalCallFast(static_cast<const CallExpr&>(call), f);
        } else {
            eval(call, f);
        }
        return Flow::Normal;
    }
    case StmtKind::If: return execIf(static_cast<const IfStmt&>(s), f);
    case StmtKind::Select: return execSelect(static_cast<const SelectStmt&>(s), f);
    case StmtKind::For: return execFor(static_cast<const ForStmt&>(s), f);
    case StmtKind::ForEach: return execForEach(static_cast<const ForEachStmt&>(s), f);
    case StmtKind::Do: return execDo(static_cast<const DoStmt&>(s), f);
    case StmtKind::Exit:
        switch (static_cast<const ExitStmt&>(s).what) {
        case ExitStmt::What::Do: return Flow::ExitDo;
        case ExitStmt::What::For: return Flow::ExitFor;
        case ExitStmt::What::Procedure: return Flow::ExitProc;
        }
        return Flow::Normal;
    case StmtKind::ReDim: execReDim(static_cast<const ReDimStmt&>(s), f); return Flow::Normal;
    case StmtKind::Erase: execErase(static_cast<const EraseStmt&>(s), f); return Flow::Normal;
    case StmtKind::OnError:
        f.resumeNext = static_cast<const OnErrorStmt&>(s).resumeNext;
        m_err->clear();
        return Flow::Normal;
    case StmtKind::With: {
        const auto& w = static_cast<const WithStmt&>(s);
        f.slots[w.slot] = eval(*w.object, f);
        Flow flow;
        try {
            flow = execBlock(w.body, f);
        } catch (...) {
            f.slots[w.slot] = Variant();
            throw;
        }
        f.slots[w.slot] = Variant();
        return flow;
    }
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::execBlock(const Block& block, Frame& f) { return runBlock(block, f); }

// The statement loop itself, inlined into the loops that run a body many times.
VBS_HOT_INLINE Interpreter::Flow Interpreter::runBlock(const Block& block, Frame& f) {
    const Stmt* const outer = f.at; // the statement this block belongs to
    for (const StmtPtr& s : block) {
        f.at = s.get();
        Flow flow;
        if (!f.resumeNext) {
            flow = exec(*s, f);
        } else {
            try {
                flow = exec(*s, f);
            } catch (ScriptError& e) {
                resumeOrRethrow(e, *s, f);
                continue;
            }
        }
        if (flow != Flow::Normal) {
            f.at = outer;
            return flow;
        }
    }
    f.at = outer;
    return Flow::Normal;
}

// A procedure's body: runBlock() with an If at the top level (a function choosing its
// result, often recursively) run in place rather than called.
VBS_HOT_INLINE void Interpreter::runBody(const Block& block, Frame& f) {
    for (const StmtPtr& s : block) {
        f.at = s.get();
        Flow flow;
        if (!f.resumeNext) {
            flow = s->kind == StmtKind::If ? runIf(static_cast<const IfStmt&>(*s), f) : exec(*s, f);
        } else {
            try {
                flow = s->kind == StmtKind::If ? runIf(static_cast<const IfStmt&>(*s), f)
                                               : exec(*s, f);
            } catch (ScriptError& e) {
                resumeOrRethrow(e, *s, f);
                continue;
            }
        }
        if (flow != Flow::Normal)
            return;
    }
}

// An error leaving frame f unhandled: it happened at the frame's current statement,
// unless a frame it called already placed it.
void Interpreter::positionAt(ScriptError& e, const Frame& f) {
    if (f.at)
        annotate(e, *f.at, f);
}

// In a handler for the error statement s raised: under On Error Resume Next the error
// is recorded and the caller goes on with the next statement; otherwise it propagates.
void Interpreter::resumeOrRethrow(ScriptError& e, const Stmt& s, Frame& f) {
    if (f.resumeNext && !e.fatal) {
        recordError(e); // Err keeps no position: the error is not placed
        resumed();
        return;
    }
    annotate(e, s, f);
    throw;
}

// Resuming after an error is a step: under On Error Resume Next a script can go on
// failing (calling past the depth limit, say) without a loop round or a call that runs,
// and each failure costs an error raised and caught.
void Interpreter::resumed() { tick(); }

Interpreter::Flow Interpreter::execIf(const IfStmt& s, Frame& f) { return runIf(s, f); }

VBS_HOT_INLINE Interpreter::Flow Interpreter::runIf(const IfStmt& s, Frame& f) {
    for (std::size_t i = 0; i < s.conditions.size(); ++i)
        if (condition(*s.conditions[i], f, true))
            return runBlock(s.blocks[i], f);
    return runBlock(s.elseBlock, f);
}

Interpreter::Flow Interpreter::execSelect(const SelectStmt& s, Frame& f) {
    const Variant subject = evalScalar(*s.subject, f);
    for (const CaseClause& clause : s.cases) {
        for (const CaseTest& t : clause.tests) {
            bool match = false;
            try {
                match = caseMatches(t, subject, f);
            } catch (ScriptError& e) {
                // Reported on the Case line, where the failing test is written.
                if (!e.line && f.chunk) {
                    e.line = t.first->line + f.chunk->line0;
                    e.column = t.first->column;
                    e.lineText = f.chunk->lineText(t.first->line);
                }
                throw;
            }
            if (match)
                return execBlock(clause.body, f);
        }
    }
    return execBlock(s.elseBlock, f);
}

bool Interpreter::caseMatches(const CaseTest& t, const Variant& subject, Frame& f) {
    const Variant first = evalScalar(*t.first, f);
    uint8_t lit = NoLiteral;
    if (t.first->kind == ExprKind::Literal) {
        const Variant& v = static_cast<const LiteralExpr&>(*t.first).value;
        lit = v.isString() ? RightText : v.isNumeric() ? RightNumber : NoLiteral;
    }
    int r;
    switch (t.kind) {
    case CaseTest::Kind::Value: return compareValues(subject, first, lit, r) && r == 0;
    case CaseTest::Kind::Is: {
        const Variant v = compare(t.op, subject, first, lit);
        return !v.isNull() && v.asBool();
    }
    case CaseTest::Kind::Range: {
        const Variant last = evalScalar(*t.last, f);
        int r2;
        return compareValues(subject, first, lit, r) && r >= 0 &&
               compareValues(subject, last, NoLiteral, r2) && r2 <= 0;
    }
    }
    return false;
}

static bool isIntegral(const Variant& v) {
    return v.tag() == Tag::Integer || v.tag() == Tag::Long || v.tag() == Tag::Byte;
}

static int64_t integral(const Variant& v) {
    switch (v.tag()) {
    case Tag::Integer: return v.asInteger();
    case Tag::Long: return v.asLong();
    case Tag::Byte: return v.asByte();
    default: return 0;
    }
}

Interpreter::Flow Interpreter::execFor(const ForStmt& s, Frame& f) {
    Variant from = evalScalar(*s.from, f);
    Variant to = evalScalar(*s.to, f);
    Variant step = s.step ? evalScalar(*s.step, f) : Variant::integer(1);
    for (Variant* v : {&from, &to, &step}) {
        if (v->isNull())
            raise(err::InvalidUseOfNull);
        if (v->isString() || v->tag() == Tag::Boolean || v->isEmpty())
            *v = arith(BinaryOp::Add, *v, Variant::integer(0));
        if (!v->isNumeric())
            raise(err::TypeMismatch);
    }
    const bool descending = toDouble(step) < 0;
    Variant* var = lvalue(*s.variable, f);
    if (!var)
        raise(err::InvalidForVariable);
    // The counter gets the wider type of start and step, as their sum would.
    {
        Variant zero = arith(BinaryOp::Sub, step, step);
        store(*var, arith(BinaryOp::Add, from, zero));
    }
    const bool fast = isIntegral(to) && isIntegral(step);
    const int64_t toI = integral(to), stepI = integral(step);
    const bool integerStep = step.tag() == Tag::Integer;
    const int64_t direction = descending ? -1 : 1; // past the end: (c - toI) * direction > 0
    const auto pastEnd = [&](const Variant& cur) {
        int64_t c;
        if (fast && fast::whole(cur, c))
            return (c - toI) * direction > 0;
        int r;
        if (!compareValues(cur, to, NoLiteral, r))
            raise(err::InvalidUseOfNull);
        return descending ? r < 0 : r > 0;
    };
    // A body of one plain assignment to a local (the common counting loop) runs without
    // the statement loop around it.
    const AssignStmt* only = nullptr;
    if (s.body.size() == 1 && s.body[0]->kind == StmtKind::Assign &&
        static_cast<const AssignStmt&>(*s.body[0]).localSlot >= 0)
        only = static_cast<const AssignStmt*>(s.body[0].get());
    if (pastEnd(*var))
        return Flow::Normal;
    const Stmt* const self = f.at;
    while (true) {
        Flow flow = Flow::Normal;
        if (only) {
            f.at = only;
            if (!f.resumeNext) {
                assignLocal(*only, only->localSlot, f);
            } else {
                try {
                    assignLocal(*only, only->localSlot, f);
                } catch (ScriptError& e) {
                    resumeOrRethrow(e, *only, f);
                }
            }
            f.at = self;
        } else {
            flow = runBlock(s.body, f);
        }
        if (flow != Flow::Normal) {
            if (flow == Flow::ExitFor)
                break;
            return flow;
        }
        tick();
        // The body may have changed the counter: it is read again. Integer + Integer
        // stays Integer, Long + any whole step stays Long, while the sum fits;
        // everything else is the general addition's.
        Variant& now = *var;
        if (fast) {
            if (now.tag() == Tag::Long) {
                const int64_t sum = int64_t(now.asLong()) + stepI;
                if (sum >= INT32_MIN && sum <= INT32_MAX) {
                    now.setLong(int32_t(sum));
                    if ((sum - toI) * direction > 0)
                        break;
                    continue;
                }
            } else if (now.tag() == Tag::Integer && integerStep) {
                const int64_t sum = int64_t(now.asInteger()) + stepI;
                if (sum >= -32768 && sum <= 32767) {
                    now.setInteger(int16_t(sum));
                    if ((sum - toI) * direction > 0)
                        break;
                    continue;
                }
            }
        }
        store(now, arith(BinaryOp::Add, valueOf(now), step));
        if (pastEnd(*var))
            break;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::execForEach(const ForEachStmt& s, Frame& f) {
    Variant coll = eval(*s.collection, f);
    std::vector<Variant> items;
    Variant holder; // keeps an iterated array alive and unchanged
    if (coll.isArray()) {
        holder = coll;
        ArrayData* a = holder.asArray();
        if (a->upper.empty() || a->items.empty())
            return Flow::Normal;
        for (std::size_t i = 0; i < a->items.size(); ++i) {
            assign(*s.variable, a->items[i], a->items[i].isObject(), f);
            const Flow flow = execBlock(s.body, f);
            if (flow == Flow::ExitFor)
                break;
            if (flow != Flow::Normal)
                return flow;
            tick();
        }
        return Flow::Normal;
    }
    if (!coll.isObject())
        raise(err::NotACollection);
    Object* o = coll.asObject();
    if (!o)
        raise(err::ObjectNotSet);
    if (!o->enumerate(items))
        raise(err::NotACollection);
    for (Variant& item : items) {
        assign(*s.variable, item, item.isObject(), f);
        const Flow flow = execBlock(s.body, f);
        if (flow == Flow::ExitFor)
            break;
        if (flow != Flow::Normal)
            return flow;
        tick();
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::execDo(const DoStmt& s, Frame& f) {
    using T = DoStmt::Test;
    while (true) {
        if (s.test == T::WhileBefore && !condition(*s.condition, f, true))
            break;
        if (s.test == T::UntilBefore && condition(*s.condition, f, false))
            break;
        const Flow flow = execBlock(s.body, f);
        if (flow == Flow::ExitDo && !s.isWhileWend)
            break;
        if (flow != Flow::Normal)
            return flow;
        tick();
        if (s.test == T::WhileAfter && !condition(*s.condition, f, true))
            break;
        if (s.test == T::UntilAfter && condition(*s.condition, f, false))
            break;
    }
    return Flow::Normal;
}

void Interpreter::execAssign(const AssignStmt& s, Frame& f) {
    // Plain assignments to locals are assignLocal's.
    if (s.appendPiece) {
        // "x = x & piece": append to x's own string when nobody else holds it.
        Variant piece = evalScalar(*s.appendPiece, f);
        Variant* var = lvalue(*s.target, f);
        if (var && var->isString() && !piece.isNull()) {
            const std::u16string text = piece.isString() ? std::u16string() : toString(piece);
            const std::u16string_view add = piece.isString() ? piece.text() : std::u16string_view(text);
            checkString(var->text().size() + add.size());
            if (var->appendInPlace(add))
                return;
            std::u16string joined;
            joined.reserve((var->text().size() + add.size()) * 2);
            joined.append(var->text());
            joined.append(add);
            *var = Variant::string(std::move(joined));
            return;
        }
        Variant left = var ? valueOf(*var) : evalScalar(*static_cast<const BinaryExpr&>(*s.value).lhs, f);
        Variant joined = concat(left, piece);
        if (joined.isString())
            checkString(joined.text().size());
        assign(*s.target, std::move(joined), false, f);
        return;
    }
    Variant value = evalFast(*s.value, f);
    if (!s.isSet && s.target->kind == ExprKind::Call &&
        assignElementFast(static_cast<const CallExpr&>(*s.target), value, f))
        return;
    assign(*s.target, std::move(value), s.isSet, f);
}

// "a(i) = plain value" on a one-dimensional array variable whose storage is not shared:
// written in place. False (value untouched) for anything the general assignment must do.
bool Interpreter::assignElementFast(const CallExpr& target, Variant& value, Frame& f) {
    if (value.tag() >= Tag::String || target.callee->kind != ExprKind::Name)
        return false; // strings are checked for length, objects give their default value
    const Variant* var = peekName(static_cast<const NameExpr&>(*target.callee), f);
    if (!var || !var->isArray() || var->asArray()->refs - var->asArray()->locks > 1)
        return false; // shared storage: the general way copies it first
    const Variant* element = peekElement(target, f);
    if (!element)
        return false;
    // The variable is writable storage; peek() hands it out read-only.
    *const_cast<Variant*>(element) = std::move(value);
    return true;
}

void Interpreter::execReDim(const ReDimStmt& s, Frame& f) {
    for (const auto& item : s.items) {
        std::vector<int32_t> upper;
        for (const ExprPtr& b : item.bounds)
            upper.push_back(toLong(evalScalar(*b, f)));
        Variant* var = lvalue(*item.target, f);
        if (!var)
            raise(err::IllegalAssignment);
        if (var->isArray() && (var->asArray()->fixed || var->asArray()->locks > 0))
            raise(err::ArrayLocked);
        ArrayData* fresh = newArray(upper);
        if (s.preserve && var->isArray() && !var->asArray()->upper.empty()) {
            const ArrayData* old = var->asArray();
            if (old->upper.size() != upper.size()) {
                delete fresh;
                raise(err::SubscriptOutOfRange);
            }
            for (std::size_t d = 0; d + 1 < upper.size(); ++d)
                if (old->upper[d] != upper[d]) {
                    delete fresh;
                    raise(err::SubscriptOutOfRange);
                }
            // Column-major: only the last bound may change, so the common elements
            // keep their positions.
            const std::size_t keep = std::min(old->items.size(), fresh->items.size());
            for (std::size_t k = 0; k < keep; ++k)
                fresh->items[k] = old->items[k];
        }
        *var = Variant::array(fresh);
    }
}

void Interpreter::execErase(const EraseStmt& s, Frame& f) {
    Variant* var = lvalue(*s.target, f);
    if (!var || !var->isArray())
        raise(err::TypeMismatch);
    ArrayData* a = var->asArray();
    if (a->locks > 0)
        raise(err::ArrayLocked);
    if (a->fixed) {
        a = var->uniqueArray();
        for (Variant& item : a->items)
            item = Variant();
    } else {
        *var = Variant::array(newArray({}));
    }
}

// Names ------------------------------------------------------------------------------------

const Symbol* Interpreter::lookupSymbol(Module& module, const std::u16string& key) {
    auto it = module.symbols.find(key);
    if (it != module.symbols.end())
        return &it->second;
    Module& global = globalModule();
    if (&module != &global) {
        it = global.symbols.find(key);
        if (it != global.symbols.end())
            return &it->second;
    }
    it = m_namedSymbols.find(key);
    if (it != m_namedSymbols.end())
        return &it->second;
    it = m_memberSymbols.find(key);
    if (it != m_memberSymbols.end())
        return &it->second;
    for (Object* o : m_memberObjects) {
        if (o->hasMember(key)) {
            Symbol s;
            s.kind = Symbol::Kind::ObjectMember;
            s.object = o;
            s.name = key;
            return &m_memberSymbols.emplace(key, s).first->second;
        }
    }
    const auto builtin = m_builtins.find(key);
    if (builtin != m_builtins.end())
        return &builtin->second;
    return nullptr;
}

const Symbol* Interpreter::resolveGlobal(const NameExpr& n, Module& module) {
    if (n.generation == m_generation)
        return n.symbol;
    n.symbol = lookupSymbol(module, n.key);
    n.generation = m_generation;
    return n.symbol;
}

Variant* Interpreter::createVariable(Module& module, const std::u16string& key) {
    module.storage.emplace_back();
    Symbol s;
    s.kind = Symbol::Kind::Variable;
    s.variable = &module.storage.back();
    module.symbols[key] = s;
    ++m_generation;
    return s.variable;
}

Interpreter::NameTarget Interpreter::findName(const NameExpr& n, Frame& f, bool forWrite) {
    NameTarget t;
    switch (n.scope) {
    case NameScope::Local: t.var = &f.slots[n.slot].deref(); return t;
    case NameScope::MeField: t.var = &f.me->fields()[std::size_t(n.slot)]; return t;
    case NameScope::MeMember: t.meMember = true; return t;
    case NameScope::Dynamic: {
        Frame& sf = scopeFrame(f);
        // An undeclared name the procedure used: its slot counts only when no global
        // of that name exists (as in the procedure's own code).
        Variant* implicitVar = nullptr;
        if (sf.proc) {
            const auto& names = sf.proc->slotNames;
            const auto& implicit = sf.proc->implicitSlots;
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == n.key) {
                    if (std::find(implicit.begin(), implicit.end(), int(i)) != implicit.end()) {
                        implicitVar = &sf.slots[i].deref();
                        break;
                    }
                    t.var = &sf.slots[i].deref();
                    return t;
                }
            if (sf.proc->returnSlot >= 0 && sameName(sf.proc->name, n.key)) {
                t.var = &sf.slots[sf.proc->returnSlot];
                return t;
            }
        }
        if (sf.dynamicLocals) {
            auto it = sf.dynamicLocals->find(n.key);
            if (it != sf.dynamicLocals->end()) {
                t.var = &it->second;
                return t;
            }
        }
        if (sf.me) {
            auto it = sf.me->cls().members.find(n.key);
            if (it != sf.me->cls().members.end()) {
                if (it->second.kind == ClassMember::Kind::Field)
                    t.var = &sf.me->fields()[std::size_t(it->second.field)];
                else
                    t.meMember = true;
                return t;
            }
        }
        const Symbol* s = resolveGlobal(n, *f.module);
        if (s) {
            if (s->kind == Symbol::Kind::Variable || s->kind == Symbol::Kind::Constant) {
                t.var = s->variable;
                t.constant = s->kind == Symbol::Kind::Constant;
            } else {
                t.symbol = s;
            }
            return t;
        }
        if (implicitVar) {
            t.var = implicitVar;
            return t;
        }
        if (forWrite) {
            if (sf.proc) {
                if (!sf.dynamicLocals)
                    sf.dynamicLocals = std::make_unique<std::unordered_map<std::u16string, Variant>>();
                t.var = &(*sf.dynamicLocals)[n.key];
            } else {
                t.var = createVariable(*f.module, n.key);
            }
        }
        return t;
    }
    case NameScope::Global: break;
    }
    const Symbol* s = resolveGlobal(n, *f.module);
    if (s) {
        if (s->kind == Symbol::Kind::Variable || s->kind == Symbol::Kind::Constant) {
            t.var = s->variable;
            t.constant = s->kind == Symbol::Kind::Constant;
        } else {
            t.symbol = s;
        }
        return t;
    }
    if (f.chunk && f.chunk->optionExplicit)
        raise(err::VariableUndefined, n.name);
    if (n.implicitSlot >= 0) {
        t.var = &f.slots[n.implicitSlot].deref();
        return t;
    }
    if (forWrite)
        t.var = createVariable(*f.module, n.key);
    return t;
}

// Expressions ------------------------------------------------------------------------------

Variant defaultValue(const Variant& value) {
    Variant cur = value.deref();
    for (int guard = 0; cur.isObject(); ++guard) {
        Object* o = cur.asObject();
        if (!o)
            raise(err::ObjectNotSet);
        if (guard > 16)
            raise(err::NoSuchMember);
        Variant result;
        std::vector<Variant> none;
        if (!o->invoke(u"", InvokeKind::Get, none, result))
            raise(err::NoSuchMember);
        cur = std::move(result);
    }
    return cur;
}

Variant Interpreter::defaultOf(const Variant& value) { return defaultValue(value); }

int32_t Interpreter::toLongSlow(const Variant& v) { return toLong(valueOf(v)); }

Variant* Interpreter::arrayElement(Variant& arrayVar, const std::vector<ExprPtr>& subscripts,
                                   Frame& f, bool forWrite) {
    int32_t subs[64];
    const std::size_t n = subscripts.size();
    if (n > 64)
        raise(err::SubscriptOutOfRange);
    for (std::size_t i = 0; i < n; ++i)
        subs[i] = evalIndex(*subscripts[i], f);
    // The subscripts may have run code that changed the variable: look at it now.
    if (!arrayVar.isArray())
        raise(err::TypeMismatch);
    ArrayData* a = forWrite ? arrayVar.uniqueArray() : arrayVar.asArray();
    if (n == 1 && a->upper.size() == 1) {
        if (subs[0] < 0 || subs[0] > a->upper[0])
            raise(err::SubscriptOutOfRange);
        return &a->items[std::size_t(subs[0])];
    }
    return &a->items[a->offset(std::span<const int32_t>(subs, n))];
}

Object* Interpreter::objectOf(const Variant& value, const std::u16string& what) {
    const Variant& v = value.deref();
    if (!v.isObject())
        raise(err::ObjectRequired, what);
    if (!v.asObject())
        raise(err::ObjectNotSet);
    return v.asObject();
}

Variant Interpreter::eval(const Expr& e, Frame& f) {
    switch (e.kind) {
    case ExprKind::Literal: return static_cast<const LiteralExpr&>(e).value;
    case ExprKind::Name: {
        const auto& n = static_cast<const NameExpr&>(e);
        if (n.scope == NameScope::Local)
            return f.slots[n.slot].deref();
        return evalName(n, f);
    }
    case ExprKind::Call: return evalCallFast(static_cast<const CallExpr&>(e), f);
    case ExprKind::Member:
        return evalMember(static_cast<const MemberExpr&>(e), f, InvokeKind::Get, nullptr, nullptr);
    case ExprKind::Me:
        if (!scopeFrame(f).me)
            raise(err::ObjectRequired);
        return Variant::object(scopeFrame(f).me);
    case ExprKind::New: return evalNew(static_cast<const NewExpr&>(e), f);
    case ExprKind::Unary: {
        const auto& u = static_cast<const UnaryExpr&>(e);
        Variant v = evalScalar(*u.operand, f);
        return u.isNot ? logicalNot(v) : negate(v);
    }
    case ExprKind::Binary: return evalBinary(static_cast<const BinaryExpr&>(e), f);
    case ExprKind::Paren: return eval(*static_cast<const ParenExpr&>(e).inner, f);
    }
    return Variant();
}

Variant Interpreter::evalBinary(const BinaryExpr& b, Frame& f) {
    const Variant* l = peekOperand(b.left, *b.lhs, f);
    const Variant* r = l ? peekOperand(b.right, *b.rhs, f) : nullptr;
    Variant v;
    if (r && fast::binary(b.op, *l, *r, v))
        return v;
    return evalBinarySlow(b, f, l, r);
}

// lPeek and rPeek are what peek() gave for the operands (rPeek only when lPeek is not
// null): they are not looked at again.
Variant Interpreter::evalBinarySlow(const BinaryExpr& b, Frame& f, const Variant* lPeek,
                                    const Variant* rPeek) {
    if (b.op == BinaryOp::Is) {
        const Variant l = eval(*b.lhs, f);
        const Variant r = eval(*b.rhs, f);
        if (!l.deref().isObject() || !r.deref().isObject())
            raise(err::ObjectRequired);
        return Variant::boolean(l.deref().asObject() == r.deref().asObject());
    }
    // Operands that can be read in place are not copied. The left one is copied after
    // all when the right one runs code, which may change it: the left operand's value
    // is the one it had before the right one was evaluated.
    Variant lTemp, rTemp;
    const Variant* lp = lPeek;
    if (!lp || lp->isObject()) {
        if (lp)
            lTemp = defaultOf(*lp);
        else
            evalOperandInto(*b.lhs, f, lTemp);
        lp = &lTemp;
    }
    // The right operand was read in place before anything ran, or is read now.
    const Variant* rp = lPeek && !lPeek->isObject() ? rPeek : peekOperand(b.right, *b.rhs, f);
    if (!rp || rp->isObject()) {
        if (lp != &lTemp) {
            lTemp = *lp;
            lp = &lTemp;
        }
        if (rp)
            rTemp = defaultOf(*rp);
        else
            evalOperandInto(*b.rhs, f, rTemp);
        rp = &rTemp;
    }
    const Variant& l = *lp;
    const Variant& r = *rp;
    {
        Variant v;
        if (fast::binary(b.op, l, r, v))
            return v;
    }
    switch (b.op) {
    case BinaryOp::Concat: {
        Variant v = concat(l, r);
        if (v.isString())
            checkString(v.text().size());
        return v;
    }
    case BinaryOp::Add: {
        Variant v = arith(b.op, l, r);
        if (v.isString())
            checkString(v.text().size());
        return v;
    }
    case BinaryOp::Pow:
    case BinaryOp::Mul:
    case BinaryOp::Div:
    case BinaryOp::IntDiv:
    case BinaryOp::Mod:
    case BinaryOp::Sub: return arith(b.op, l, r);
    case BinaryOp::Eq:
    case BinaryOp::Ne:
    case BinaryOp::Lt:
    case BinaryOp::Gt:
    case BinaryOp::Le:
    case BinaryOp::Ge: return compare(b.op, l, r, b.literals);
    case BinaryOp::And:
    case BinaryOp::Or:
    case BinaryOp::Xor:
    case BinaryOp::Eqv:
    case BinaryOp::Imp: return logical(b.op, l, r);
    case BinaryOp::Is: break;
    }
    return Variant();
}

Variant Interpreter::evalName(const NameExpr& n, Frame& f) {
    if (n.scope == NameScope::Local)
        return f.slots[n.slot].deref();
    NameTarget t = findName(n, f, false);
    if (t.var)
        return *t.var;
    std::vector<Argument> none;
    if (t.meMember) {
        Frame& sf = scopeFrame(f);
        auto it = sf.me->cls().members.find(n.key);
        return invokeClassMember(*sf.me, it->second, n.name, InvokeKind::Get, none);
    }
    if (t.symbol)
        return callSymbol(*t.symbol, n.name, none, f);
    return Variant();
}

Variant Interpreter::callSymbol(const Symbol& s, const std::u16string& name,
                                std::span<Argument> args, Frame& f) {
    switch (s.kind) {
    case Symbol::Kind::Procedure: return invokeProcedure(*s.procedure, nullptr, args);
    case Symbol::Kind::Builtin: return callBuiltin(*s.builtin, args, f);
    case Symbol::Kind::ObjectMember:
        return invokeObject(s.object, name, args.empty() ? InvokeKind::Get : InvokeKind::Method, args);
    case Symbol::Kind::Variable:
    case Symbol::Kind::Constant:
    case Symbol::Kind::Object: return indexValue(*s.variable, args, name);
    case Symbol::Kind::Class: raise(err::TypeMismatch, name);
    }
    return Variant();
}

Variant Interpreter::evalCall(const CallExpr& c, Frame& f) {
    // A procedure found here before, while no symbol has been added since.
    if (c.procedureGeneration == m_generation)
        return callScript(*c.procedure, nullptr, c.args, f);
    const Expr& callee = *c.callee;
    if (callee.kind == ExprKind::Name) {
        const auto& n = static_cast<const NameExpr&>(callee);
        if (n.scope == NameScope::Global && resolveGlobal(n, *f.module) &&
            n.symbol->kind == Symbol::Kind::Procedure) {
            c.procedure = n.symbol->procedure;
            c.procedureGeneration = m_generation;
            return callScript(*c.procedure, nullptr, c.args, f);
        }
    }
    if (const Variant* element = peekElement(c, f))
        return *element;
    if (callee.kind == ExprKind::Member) {
        return evalMember(static_cast<const MemberExpr&>(callee), f, InvokeKind::Method, &c.args,
                          nullptr);
    }
    std::vector<Argument> args;
    if (callee.kind == ExprKind::Name) {
        const auto& n = static_cast<const NameExpr&>(callee);
        NameTarget t = findName(n, f, false);
        if (t.var) {
            if (t.var->isArray() && !c.args.empty())
                return *arrayElement(*t.var, c.args, f, false);
            evalArguments(c.args, f, args, false);
            return indexValue(*t.var, args, n.name);
        }
        if (t.meMember) {
            Frame& sf = scopeFrame(f);
            const ClassMember& m = sf.me->cls().members.find(n.key)->second;
            if (m.kind == ClassMember::Kind::Method)
                return callScript(*m.method, sf.me, c.args, f);
            if (m.kind == ClassMember::Kind::Property && m.get && m.get->params.size() == c.args.size())
                return callScript(*m.get, sf.me, c.args, f);
            evalArguments(c.args, f, args, true);
            if (!anyLent(args))
                return invokeClassMember(*sf.me, m, n.name, InvokeKind::Method, args);
            Variant r;
            try {
                r = invokeClassMember(*sf.me, m, n.name, InvokeKind::Method, args);
            } catch (...) {
                releaseArguments(args);
                throw;
            }
            releaseArguments(args);
            return r;
        }
        if (!t.symbol)
            raise(err::TypeMismatch, n.name);
        if (t.symbol->kind == Symbol::Kind::Procedure)
            return callScript(*t.symbol->procedure, nullptr, c.args, f);
        if (t.symbol->kind == Symbol::Kind::Builtin)
            return callBuiltinExprs(*t.symbol->builtin, c.args, f);
        const bool byRef = t.symbol->kind == Symbol::Kind::ObjectMember;
        evalArguments(c.args, f, args, byRef);
        if (!anyLent(args))
            return callSymbol(*t.symbol, n.name, args, f);
        Variant r;
        try {
            r = callSymbol(*t.symbol, n.name, args, f);
        } catch (...) {
            releaseArguments(args);
            throw;
        }
        releaseArguments(args);
        return r;
    }
    Variant base = eval(callee, f);
    evalArguments(c.args, f, args, false);
    return indexValue(base, args, std::u16string());
}

void Interpreter::releaseArguments(std::span<Argument> args) {
    for (Argument& a : args) {
        if (a.locked) {
            --a.locked->locks;
            Variant drop = Variant::array(a.locked); // gives back the reference we held
            a.locked = nullptr;
        }
    }
}

void Interpreter::evalArguments(const std::vector<ExprPtr>& exprs, Frame& f,
                                std::vector<Argument>& out, bool byRef) {
    out.reserve(exprs.size());
    try {
        for (const ExprPtr& e : exprs)
            out.push_back(evalArgument(*e, f, byRef));
    } catch (...) {
        releaseArguments(out);
        throw;
    }
}

Argument Interpreter::evalArgument(const Expr& e, Frame& f, bool byRef) {
    Argument a;
    if (byRef) {
        if (e.kind == ExprKind::Name) {
            const auto& n = static_cast<const NameExpr&>(e);
            NameTarget t = findName(n, f, n.scope == NameScope::Global && n.implicitSlot < 0 &&
                                              !(f.chunk && f.chunk->optionExplicit));
            if (t.var && !t.constant) {
                a.ref = t.var;
                return a;
            }
        } else if (e.kind == ExprKind::Call) {
            // An array element goes by reference too; the array is locked meanwhile so
            // that ReDim cannot pull the element away.
            const auto& c = static_cast<const CallExpr&>(e);
            if (c.callee->kind == ExprKind::Name) {
                NameTarget t = findName(static_cast<const NameExpr&>(*c.callee), f, false);
                if (t.var && !t.constant && t.var->isArray()) {
                    std::vector<Argument> subs;
                    evalArguments(c.args, f, subs, false);
                    Variant* element = elementRef(*t.var, subs);
                    ArrayData* arr = t.var->asArray();
                    ++arr->refs;
                    ++arr->locks;
                    a.locked = arr;
                    a.ref = element;
                    return a;
                }
            }
        }
    }
    a.value = eval(e, f);
    return a;
}

Variant* Interpreter::elementRef(Variant& arrayVar, std::span<Argument> subscripts) {
    ArrayData* a = arrayVar.uniqueArray();
    int32_t subs[64];
    if (subscripts.size() > 64 || subscripts.size() != a->upper.size())
        raise(err::SubscriptOutOfRange);
    for (std::size_t i = 0; i < subscripts.size(); ++i)
        subs[i] = toLong(valueOf(subscripts[i].ref ? *subscripts[i].ref : subscripts[i].value));
    return &a->items[a->offset(std::span<const int32_t>(subs, subscripts.size()))];
}

Variant Interpreter::indexValue(const Variant& value, std::span<Argument> args,
                                const std::u16string& name) {
    const Variant& v = value.deref();
    if (args.empty())
        return v;
    if (v.isArray()) {
        const ArrayData* a = v.asArray();
        int32_t subs[64];
        if (args.size() > 64 || args.size() != a->upper.size())
            raise(err::SubscriptOutOfRange, name);
        for (std::size_t i = 0; i < args.size(); ++i)
            subs[i] = toLong(valueOf(args[i].ref ? *args[i].ref : args[i].value));
        return a->items[a->offset(std::span<const int32_t>(subs, args.size()))];
    }
    if (v.isObject()) {
        Object* o = v.asObject();
        if (!o)
            raise(err::ObjectNotSet, name);
        return invokeObject(o, u"", InvokeKind::Get, args);
    }
    raise(err::TypeMismatch, name);
}

Variant Interpreter::callBuiltin(const Builtin& b, std::span<Argument> args, Frame& f) {
    if (args.size() < b.minArgs || args.size() > b.maxArgs)
        raise(err::WrongArgCount, b.name);
    Variant values[8];
    std::vector<Variant> many;
    std::span<Variant> list;
    if (args.size() <= 8) {
        for (std::size_t i = 0; i < args.size(); ++i)
            values[i] = args[i].ref ? *args[i].ref : std::move(args[i].value);
        list = std::span<Variant>(values, args.size());
    } else {
        for (Argument& a : args)
            many.push_back(a.ref ? *a.ref : std::move(a.value));
        list = many;
    }
    CallContext ctx{*this, f};
    try {
        return b.function(ctx, list);
    } catch (ScriptError& e) {
        nameBuiltinError(e, b);
        throw;
    }
}

// Runs a procedure whose parameters are already in its slots; frees the slots.
VBS_HOT_INLINE Variant Interpreter::runFrame(const Procedure& p, ClassInstance* me, Variant* slots) {
    // Besides the call depth, the native stack itself is watched: frames are larger in
    // instrumented builds and deep expressions take more per call.
    char here;
    const bool stackLow = m_stackBase && std::size_t(m_stackBase - &here) > m_stackBudget;
    if (m_depth >= m_maxDepth || stackLow) {
        freeSlots(slots, p.slotCount);
        raise(err::OutOfStack); // a step when On Error Resume Next resumes after it
    }
    tick();
    Frame f;
    f.module = p.chunk->module;
    f.proc = &p;
    f.chunk = p.chunk;
    f.slots = slots;
    f.me = me;
    Variant keepMe = me ? Variant::object(me) : Variant(); // Me lives as long as the call
    ++m_depth;
    try {
        if (p.initAtEntry)
            initFrame(p, slots);
        runBody(p.body, f);
    } catch (ScriptError& e) {
        positionAt(e, f);
        --m_depth;
        freeSlots(slots, p.slotCount);
        throw;
    } catch (...) {
        --m_depth;
        freeSlots(slots, p.slotCount);
        throw;
    }
    --m_depth;
    Variant result;
    if (p.returnSlot >= 0)
        result = std::move(slots[p.returnSlot]);
    freeSlots(slots, p.slotCount);
    return result;
}

Variant Interpreter::invokeProcedure(const Procedure& p, ClassInstance* me,
                                     std::span<Argument> args) {
    if (args.size() != p.params.size())
        raise(err::WrongArgCount, p.name);
    Variant* slots = allocSlots(p.slotCount);
    for (std::size_t i = 0; i < args.size(); ++i) {
        Argument& a = args[i];
        if (a.ref && !p.params[i].byVal)
            slots[i] = Variant::reference(a.ref);
        else if (a.ref)
            slots[i] = *a.ref;
        else
            slots[i] = std::move(a.value);
    }
    return runFrame(p, me, slots);
}

// Arrays whose elements a call's arguments lend by reference: locked (and kept alive)
// until the call returns, however it ends.
class LentArrays {
public:
    LentArrays() = default;
    LentArrays(const LentArrays&) = delete;
    LentArrays& operator=(const LentArrays&) = delete;
    ~LentArrays() {
        if (m_count)
            release();
    }
    void add(ArrayData* a) {
        ++a->refs;
        ++a->locks;
        if (m_count < 4) {
            m_small[m_count] = a;
        } else {
            if (!m_more)
                m_more = std::make_unique<std::vector<ArrayData*>>();
            m_more->push_back(a);
        }
        ++m_count;
    }

private:
    void release() {
        for (std::size_t i = 0; i < m_count; ++i) {
            ArrayData* a = i < 4 ? m_small[i] : (*m_more)[i - 4];
            --a->locks;
            Variant drop = Variant::array(a); // gives back the reference taken in add()
        }
        m_count = 0;
    }
    ArrayData* m_small[4];
    std::unique_ptr<std::vector<ArrayData*>> m_more;
    std::size_t m_count = 0;
};

// A ByRef parameter's argument that is a variable or an array element: its slot gets a
// reference to it (the array is locked meanwhile). False for anything passed by value.
bool Interpreter::bindReference(const Expr& e, Frame& caller, Variant& slot, LentArrays& lent) {
    if (e.kind == ExprKind::Name) {
        const auto& n = static_cast<const NameExpr&>(e);
        Variant* target = nullptr;
        if (n.scope == NameScope::Local) {
            target = &caller.slots[n.slot].deref();
        } else {
            NameTarget t = findName(n, caller,
                                    n.implicitSlot < 0 && !(caller.chunk && caller.chunk->optionExplicit));
            if (t.var && !t.constant)
                target = t.var;
        }
        if (!target)
            return false;
        slot = Variant::reference(target);
        return true;
    }
    const auto& c = static_cast<const CallExpr&>(e);
    if (c.callee->kind != ExprKind::Name)
        return false;
    NameTarget t = findName(static_cast<const NameExpr&>(*c.callee), caller, false);
    if (!t.var || t.constant || !t.var->isArray() || c.args.empty())
        return false;
    Variant* element = arrayElement(*t.var, c.args, caller, true);
    lent.add(t.var->asArray());
    slot = Variant::reference(element);
    return true;
}

Variant Interpreter::callScript(const Procedure& p, ClassInstance* me,
                                const std::vector<ExprPtr>& args, Frame& caller) {
    if (args.size() != p.params.size())
        raise(err::WrongArgCount, p.name);
    Variant* slots = allocSlots(p.slotCount);
    LentArrays lent;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const Expr& e = *args[i];
            if (!p.params[i].byVal && (e.kind == ExprKind::Name || e.kind == ExprKind::Call) &&
                bindReference(e, caller, slots[i], lent))
                continue;
            evalInto(e, caller, slots[i]);
        }
    } catch (...) {
        freeSlots(slots, p.slotCount);
        throw;
    }
    return runFrame(p, me, slots);
}

Variant Interpreter::callBuiltinExprs(const Builtin& b, const std::vector<ExprPtr>& args, Frame& f) {
    if (args.size() < b.minArgs || args.size() > b.maxArgs)
        raise(err::WrongArgCount, b.name);
    CallContext ctx{*this, f};
    if (args.size() <= 8) {
        Variant values[8];
        for (std::size_t i = 0; i < args.size(); ++i)
            values[i] = eval(*args[i], f);
        try {
            return b.function(ctx, std::span<Variant>(values, args.size()));
        } catch (ScriptError& e) {
            nameBuiltinError(e, b);
            throw;
        }
    }
    std::vector<Variant> values;
    values.reserve(args.size());
    for (const ExprPtr& a : args)
        values.push_back(eval(*a, f));
    try {
        return b.function(ctx, values);
    } catch (ScriptError& e) {
        nameBuiltinError(e, b);
        throw;
    }
}

// An error a built-in raises itself is reported with the function's name ("Invalid
// procedure call or argument: 'Mid'"); errors from script code it ran (a default
// property, Eval'd or Execute'd code) already carry their own line and stay as they are.
void Interpreter::nameBuiltinError(ScriptError& e, const Builtin& b) {
    if (e.line || e.compile || e.fatal || !e.name.empty())
        return;
    if (sameName(b.name, u"Eval") || sameName(b.name, u"Execute") ||
        sameName(b.name, u"ExecuteGlobal"))
        return;
    e.name = b.name;
}

Variant Interpreter::invokeObject(Object* o, std::u16string_view name, InvokeKind kind,
                                  std::span<Argument> args) {
    if (ClassInstance* inst = dynamic_cast<ClassInstance*>(o)) {
        if (inst->m_interp == this) {
            const ClassMember* m = nullptr;
            if (name.empty()) {
                if (inst->cls().defaultMember.empty())
                    raise(err::NoSuchMember);
                m = &inst->cls().members.at(inst->cls().defaultMember);
            } else {
                auto it = inst->cls().members.find(lowerName(name));
                if (it == inst->cls().members.end() || !it->second.isPublic)
                    raise(err::NoSuchMember, name);
                m = &it->second;
            }
            return invokeClassMember(*inst, *m, name, kind, args);
        }
    }
    // Host objects get values; what they change goes back to variables passed by reference.
    Variant small[8];
    std::vector<Variant> many;
    std::span<Variant> list;
    if (args.size() <= 8) {
        for (std::size_t i = 0; i < args.size(); ++i)
            small[i] = args[i].ref ? *args[i].ref : args[i].value;
        list = std::span<Variant>(small, args.size());
    } else {
        for (Argument& a : args)
            many.push_back(a.ref ? *a.ref : a.value);
        list = many;
    }
    Variant result;
    Variant keep = Variant::object(o);
    if (!o->invoke(name, kind, list, result))
        raise(err::NoSuchMember, name);
    const std::size_t writeBack = (kind == InvokeKind::Let || kind == InvokeKind::Set) && !args.empty()
                                      ? args.size() - 1
                                      : args.size();
    for (std::size_t i = 0; i < writeBack; ++i)
        if (args[i].ref)
            *args[i].ref = list[i];
    return result;
}

bool Interpreter::invokeInstance(ClassInstance& inst, std::u16string_view name, InvokeKind kind,
                                 std::span<Variant> args, Variant& result) {
    const ClassMember* m = nullptr;
    if (name.empty()) {
        if (inst.cls().defaultMember.empty())
            return false;
        m = &inst.cls().members.at(inst.cls().defaultMember);
    } else {
        auto it = inst.cls().members.find(lowerName(name));
        if (it == inst.cls().members.end() || !it->second.isPublic)
            return false;
        m = &it->second;
    }
    std::vector<Argument> list(args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        list[i].ref = &args[i].deref();
    result = invokeClassMember(inst, *m, name, kind, list);
    return true;
}

Variant Interpreter::invokeClassMember(ClassInstance& inst, const ClassMember& m,
                                       std::u16string_view name, InvokeKind kind,
                                       std::span<Argument> args) {
    const bool write = kind == InvokeKind::Let || kind == InvokeKind::Set;
    switch (m.kind) {
    case ClassMember::Kind::Field: {
        Variant& field = inst.fields()[std::size_t(m.field)];
        if (!write)
            return indexValue(field, args, std::u16string(name));
        Argument& last = args.back();
        Variant value = last.ref ? *last.ref : std::move(last.value);
        if (args.size() == 1) {
            store(field, prepareValue(std::move(value), kind == InvokeKind::Set));
        } else {
            if (!field.isArray())
                raise(err::TypeMismatch, name);
            Variant* element = elementRef(field, args.first(args.size() - 1));
            *element = prepareValue(std::move(value), kind == InvokeKind::Set);
        }
        return Variant();
    }
    case ClassMember::Kind::Method:
        if (write)
            raise(err::IllegalAssignment, name);
        return invokeProcedure(*m.method, &inst, args);
    case ClassMember::Kind::Property: {
        if (!write) {
            if (!m.get)
                raise(err::NoSuchMember, name);
            if (m.get->params.empty() && !args.empty()) {
                Variant v = invokeProcedure(*m.get, &inst, {});
                return indexValue(v, args, std::u16string(name));
            }
            return invokeProcedure(*m.get, &inst, args);
        }
        const Procedure* target = kind == InvokeKind::Set ? m.set : m.let;
        if (!target && kind == InvokeKind::Let && m.set) {
            Argument& last = args.back();
            const Variant& v = last.ref ? *last.ref : last.value;
            if (v.deref().isObject())
                target = m.set;
        }
        if (!target)
            raise(err::NoSuchMember, name);
        if (kind == InvokeKind::Let && target == m.let) {
            Argument& last = args.back();
            Variant v = last.ref ? *last.ref : std::move(last.value);
            last.ref = nullptr;
            last.value = prepareValue(std::move(v), false);
        }
        invokeProcedure(*target, &inst, args);
        return Variant();
    }
    }
    return Variant();
}

Variant Interpreter::evalMember(const MemberExpr& m, Frame& f, InvokeKind kind,
                                const std::vector<ExprPtr>* argExprs, Variant* letValue) {
    if (!m.object)
        raise(err::InvalidReference);
    Variant base = eval(*m.object, f);
    const std::u16string& what =
        m.object->kind == ExprKind::Name ? static_cast<const NameExpr&>(*m.object).name : m.name;
    Object* o = objectOf(base, what);
    ClassInstance* inst = dynamic_cast<ClassInstance*>(o);
    if (inst && inst->m_interp == this && !letValue) {
        // Script object: find the member once per class seen here, then call directly.
        const ClassMember* member;
        if (m.cachedClass == &inst->cls()) {
            member = static_cast<const ClassMember*>(m.cachedMember);
        } else {
            auto it = inst->cls().members.find(m.key);
            member = it == inst->cls().members.end() ? nullptr : &it->second;
            m.cachedClass = &inst->cls();
            m.cachedMember = member;
        }
        const bool visible = member && (member->isPublic || scopeFrame(f).me == inst);
        if (!visible)
            raise(err::NoSuchMember, m.name);
        static const std::vector<ExprPtr> kNone;
        const std::vector<ExprPtr>& args = argExprs ? *argExprs : kNone;
        if (member->kind == ClassMember::Kind::Method)
            return callScript(*member->method, inst, args, f);
        if (member->kind == ClassMember::Kind::Property && member->get &&
            member->get->params.size() == args.size())
            return callScript(*member->get, inst, args, f);
        if (member->kind == ClassMember::Kind::Field) {
            Variant& field = inst->fields()[std::size_t(member->field)];
            if (args.empty())
                return field;
            if (field.isArray())
                return *arrayElement(field, args, f, false);
        }
    }
    std::vector<Argument> args;
    if (argExprs)
        evalArguments(*argExprs, f, args, true);
    if (letValue) {
        Argument a;
        a.value = std::move(*letValue);
        args.push_back(std::move(a));
    }
    if (!anyLent(args))
        return invokeObject(o, m.name, kind, args);
    Variant r;
    try {
        r = invokeObject(o, m.name, kind, args);
    } catch (...) {
        releaseArguments(args);
        throw;
    }
    releaseArguments(args);
    return r;
}

Variant Interpreter::evalNew(const NewExpr& n, Frame& f) {
    const Symbol* s;
    if (n.generation == m_generation) {
        s = n.symbol;
    } else {
        s = lookupSymbol(*f.module, n.key);
        n.symbol = s;
        n.generation = m_generation;
    }
    if (!s || s->kind != Symbol::Kind::Class) {
        if (s && s->kind == Symbol::Kind::Builtin && sameName(n.key, u"regexp"))
            return callBuiltin(*s->builtin, {}, f);
        raise(err::ClassNotDefined, n.name);
    }
    auto* inst = new ClassInstance(*this, *s->cls);
    Variant v = Variant::object(inst);
    if (s->cls->initialize)
        invokeProcedure(*s->cls->initialize, inst, {});
    return v;
}

// Assignment ----------------------------------------------------------------------------

Variant Interpreter::prepareValue(Variant value, bool isSet) {
    Variant v = std::move(value.deref());
    if (isSet) {
        if (!v.isObject())
            raise(err::ObjectRequired);
        return v;
    }
    if (v.isObject())
        return valueOf(v);
    return v;
}

void Interpreter::store(Variant& dst, Variant value) {
    if (dst.isArray() && dst.asArray()->locks > 0 &&
        !(value.isArray() && value.asArray() == dst.asArray()))
        raise(err::ArrayLocked);
    if (value.isString())
        checkString(value.text().size());
    dst = std::move(value);
}

Variant* Interpreter::lvalue(const Expr& e, Frame& f) {
    if (e.kind == ExprKind::Name) {
        NameTarget t = findName(static_cast<const NameExpr&>(e), f, true);
        if (t.constant)
            raise(err::IllegalAssignment, static_cast<const NameExpr&>(e).name);
        return t.var;
    }
    return nullptr;
}

void Interpreter::assign(const Expr& target, Variant value, bool isSet, Frame& f) {
    switch (target.kind) {
    case ExprKind::Name: {
        const auto& n = static_cast<const NameExpr&>(target);
        if (n.scope == NameScope::Local) {
            store(f.slots[n.slot].deref(), prepareValue(std::move(value), isSet));
            return;
        }
        NameTarget t = findName(n, f, true);
        if (t.constant)
            raise(err::IllegalAssignment, n.name);
        if (t.var) {
            store(*t.var, prepareValue(std::move(value), isSet));
            return;
        }
        if (t.meMember) {
            Frame& sf = scopeFrame(f);
            auto it = sf.me->cls().members.find(n.key);
            std::vector<Argument> args(1);
            args[0].value = std::move(value);
            invokeClassMember(*sf.me, it->second, n.name, isSet ? InvokeKind::Set : InvokeKind::Let,
                              args);
            return;
        }
        if (t.symbol && t.symbol->kind == Symbol::Kind::ObjectMember) {
            std::vector<Argument> args(1);
            args[0].value = std::move(value);
            invokeObject(t.symbol->object, t.symbol->name, isSet ? InvokeKind::Set : InvokeKind::Let,
                         args);
            return;
        }
        raise(err::IllegalAssignment, n.name);
    }
    case ExprKind::Member: {
        const auto& m = static_cast<const MemberExpr&>(target);
        Variant v = std::move(value);
        if (isSet && !v.deref().isObject())
            raise(err::ObjectRequired);
        evalMember(m, f, isSet ? InvokeKind::Set : InvokeKind::Let, nullptr, &v);
        return;
    }
    case ExprKind::Call: {
        const auto& c = static_cast<const CallExpr&>(target);
        const InvokeKind kind = isSet ? InvokeKind::Set : InvokeKind::Let;
        if (c.callee->kind == ExprKind::Member) {
            Variant v = std::move(value);
            if (isSet && !v.deref().isObject())
                raise(err::ObjectRequired);
            evalMember(static_cast<const MemberExpr&>(*c.callee), f, kind, &c.args, &v);
            return;
        }
        if (c.callee->kind == ExprKind::Name) {
            const auto& n = static_cast<const NameExpr&>(*c.callee);
            NameTarget t = findName(n, f, false);
            if (t.var && !t.constant && t.var->isArray()) {
                Variant v = prepareValue(std::move(value), isSet);
                if (v.isString())
                    checkString(v.text().size());
                *arrayElement(*t.var, c.args, f, true) = std::move(v);
                return;
            }
            if (!isSet && t.symbol && t.symbol->kind == Symbol::Kind::Builtin &&
                sameName(t.symbol->builtin->name, u"Mid")) {
                assignMid(c, std::move(value), f);
                return;
            }
        }
        std::vector<Argument> args;
        evalArguments(c.args, f, args, false);
        Variant* container = nullptr;
        Variant temp;
        if (c.callee->kind == ExprKind::Name) {
            const auto& n = static_cast<const NameExpr&>(*c.callee);
            NameTarget t = findName(n, f, false);
            if (t.meMember) {
                Frame& sf = scopeFrame(f);
                auto it = sf.me->cls().members.find(n.key);
                Argument a;
                a.value = std::move(value);
                args.push_back(std::move(a));
                invokeClassMember(*sf.me, it->second, n.name, kind, args);
                return;
            }
            if (t.symbol && t.symbol->kind == Symbol::Kind::ObjectMember) {
                Argument a;
                a.value = std::move(value);
                args.push_back(std::move(a));
                invokeObject(t.symbol->object, t.symbol->name, kind, args);
                return;
            }
            if (t.symbol && t.symbol->kind == Symbol::Kind::Object) {
                container = t.symbol->variable;
            } else if (!t.var || t.constant) {
                raise(err::TypeMismatch, n.name);
            } else {
                container = t.var;
            }
        } else if (c.callee->kind == ExprKind::Call) {
            // a(1)(2) = x: the element of the inner array.
            const auto& inner = static_cast<const CallExpr&>(*c.callee);
            Variant* base = nullptr;
            if (inner.callee->kind == ExprKind::Name) {
                NameTarget t = findName(static_cast<const NameExpr&>(*inner.callee), f, false);
                if (t.var && t.var->isArray()) {
                    std::vector<Argument> subs;
                    evalArguments(inner.args, f, subs, false);
                    base = elementRef(*t.var, subs);
                }
            }
            if (base) {
                container = base;
            } else {
                temp = eval(*c.callee, f);
                container = &temp;
            }
        } else {
            temp = eval(*c.callee, f);
            container = &temp;
        }
        if (container->isArray()) {
            Variant* element = elementRef(*container, args);
            *element = prepareValue(std::move(value), isSet);
            if (element->isString())
                checkString(element->text().size());
            return;
        }
        if (container->isObject()) {
            Object* o = container->asObject();
            if (!o)
                raise(err::ObjectNotSet);
            Argument a;
            a.value = std::move(value);
            args.push_back(std::move(a));
            invokeObject(o, u"", kind, args);
            return;
        }
        raise(err::TypeMismatch);
    }
    default: raise(err::IllegalAssignment);
    }
}

// "Mid(variable, start[, length]) = text": overwrites characters of the variable's text
// from start on with the first characters of text, at most length of them and never past
// the end: the text keeps its length.
void Interpreter::assignMid(const CallExpr& c, Variant value, Frame& f) {
    static const std::u16string kName = u"Mid";
    if (c.args.size() < 2 || c.args.size() > 3)
        raise(err::WrongArgCount, kName);
    std::vector<Argument> args;
    evalArguments(c.args, f, args, true); // the variable by reference
    try {
        const auto given = [&](std::size_t i) -> const Variant* {
            if (i >= args.size())
                return nullptr;
            const Variant& v = (args[i].ref ? *args[i].ref : args[i].value).deref();
            return v.tag() == Tag::Error ? nullptr : &v;
        };
        Variant* var = args[0].ref;
        if (!var)
            raise(err::IllegalAssignment, kName);
        const Variant* startArg = given(1);
        if (!startArg)
            raise(err::InvalidCall, kName);
        const int32_t start = toLong(valueOf(*startArg));
        const Variant* lengthArg = given(2);
        const int32_t length = lengthArg ? toLong(valueOf(*lengthArg)) : INT32_MAX;
        const Variant current = valueOf(*var);
        const Variant piece = valueOf(value);
        if (current.isNull() || piece.isNull())
            raise(err::InvalidUseOfNull, kName);
        std::u16string text = current.isString() ? std::u16string(current.text()) : toString(current);
        const std::u16string with = piece.isString() ? std::u16string(piece.text()) : toString(piece);
        if (start < 1 || std::size_t(start) > text.size() || length < 0)
            raise(err::InvalidCall, kName);
        const std::size_t from = std::size_t(start - 1);
        const std::size_t count =
            std::min({with.size(), text.size() - from, std::size_t(length)});
        text.replace(from, count, with, 0, count);
        store(*var, Variant::string(std::move(text)));
    } catch (...) {
        releaseArguments(args);
        throw;
    }
    releaseArguments(args);
}

// Random numbers: the language's own generator, so that seeded sequences repeat.
double Interpreter::rnd(double arg) {
    if (arg < 0) {
        float f = float(arg);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        m_rndSeed = (bits + (bits >> 24)) & 0xFFFFFF;
    } else if (arg == 0) {
        return m_lastRnd;
    }
    m_rndSeed = (m_rndSeed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    m_lastRnd = double(m_rndSeed) / 16777216.0;
    return m_lastRnd;
}

void Interpreter::randomize(double seed, bool useTimer) {
    if (useTimer) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        seed = double(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 86400000) / 1000.0;
    }
    uint64_t bits;
    std::memcpy(&bits, &seed, sizeof bits);
    uint32_t hi = uint32_t(bits >> 32);
    hi = (hi & 0xFFFF) ^ (hi >> 16);
    m_rndSeed = (m_rndSeed & 0xFF) | ((hi & 0xFFFF) << 8);
}

} // namespace vbs
