#pragma once
// The tree the parser builds and the interpreter walks. Names are resolved once, after
// parsing: a procedure's parameters and Dim'd names become numbered frame slots, a
// class's fields become field numbers; only names outside the procedure are looked up
// at run time, and that lookup is cached in the node until a symbol is added anywhere.

#include "scripting/vbs/operators.h"
#include "scripting/vbs/variant.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vbs {

struct Procedure;
struct ClassDef;
struct Chunk;
struct Symbol;
struct Module;

// Expressions ---------------------------------------------------------------

enum class ExprKind : uint8_t { Literal, Name, Call, Member, Me, New, Unary, Binary, Paren };

struct Expr {
    explicit Expr(ExprKind k) : kind(k) {}
    virtual ~Expr() = default;
    ExprKind kind;
    int line = 0;
    int column = 0;
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr : Expr {
    LiteralExpr() : Expr(ExprKind::Literal) {}
    Variant value;
};

enum class NameScope : uint8_t {
    Local,    // a frame slot of the running procedure
    MeField,  // a field of the running class instance
    MeMember, // a method or property of the running class instance
    Global,   // looked up in the module, the global module, named objects, built-ins
    Dynamic,  // code given to Execute/Eval: everything looked up by name at run time
};

struct NameExpr : Expr {
    NameExpr() : Expr(ExprKind::Name) {}
    std::u16string name; // as written
    std::u16string key;  // lower case
    NameScope scope = NameScope::Global;
    int slot = -1;         // Local: frame slot; MeField: field number
    int implicitSlot = -1; // Global inside a procedure: where an undeclared name lives
    bool callee = false;   // called with parentheses: a Function's own name calls it
    // Run-time lookup cache of a Global name.
    mutable uint32_t generation = 0;
    mutable const Symbol* symbol = nullptr;
};

struct CallExpr : Expr {
    CallExpr() : Expr(ExprKind::Call) {}
    ExprPtr callee; // a NameExpr, a MemberExpr or any expression giving an array or object
    std::vector<ExprPtr> args;
    // Run-time cache: the script procedure a global callee named, valid while no symbol
    // has been added since (the interpreter's generation counter).
    mutable uint32_t procedureGeneration = 0;
    mutable const Procedure* procedure = nullptr;
};

struct MemberExpr : Expr {
    MemberExpr() : Expr(ExprKind::Member) {}
    ExprPtr object; // null: the object of the innermost With
    std::u16string name;
    std::u16string key;
    // Cache of the last script class seen here and the member it had.
    mutable const ClassDef* cachedClass = nullptr;
    mutable const void* cachedMember = nullptr;
};

struct NewExpr : Expr {
    NewExpr() : Expr(ExprKind::New) {}
    std::u16string name;
    std::u16string key;
    mutable uint32_t generation = 0;
    mutable const Symbol* symbol = nullptr;
};

struct UnaryExpr : Expr {
    UnaryExpr() : Expr(ExprKind::Unary) {}
    bool isNot = false; // else negation
    ExprPtr operand;
};

// Where an operand can be read without looking at its node: a frame slot (a local) or
// a literal's value. Noted once names are resolved; neither changes afterwards.
struct Operand {
    int slot = -1;
    const Variant* literal = nullptr;
};

struct BinaryExpr : Expr {
    BinaryExpr() : Expr(ExprKind::Binary) {}
    BinaryOp op = BinaryOp::Add;
    uint8_t literals = NoLiteral; // see LiteralSide
    ExprPtr lhs, rhs;
    Operand left, right;
};

// "(x)": marks an argument passed by value.
struct ParenExpr : Expr {
    ParenExpr() : Expr(ExprKind::Paren) {}
    ExprPtr inner;
};

// Statements ----------------------------------------------------------------

enum class StmtKind : uint8_t {
    Assign, Call, If, Select, For, ForEach, Do, Exit, ReDim, Erase, OnError, With,
};

struct Stmt {
    explicit Stmt(StmtKind k) : kind(k) {}
    virtual ~Stmt() = default;
    StmtKind kind;
    int line = 0;
    int column = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct AssignStmt : Stmt {
    AssignStmt() : Stmt(StmtKind::Assign) {}
    ExprPtr target;
    ExprPtr value;
    bool isSet = false;
    // "x = x & y" on a local or global: appended in place.
    const Expr* appendPiece = nullptr;
    // Noted once names are resolved: the frame slot of a plain "local = value" (not
    // Set, not an append), -1 for every other assignment.
    int localSlot = -1;
};

struct CallStmt : Stmt {
    CallStmt() : Stmt(StmtKind::Call) {}
    ExprPtr call; // CallExpr, or a NameExpr/MemberExpr called without arguments
};

struct IfStmt : Stmt {
    IfStmt() : Stmt(StmtKind::If) {}
    std::vector<ExprPtr> conditions;
    std::vector<Block> blocks;
    Block elseBlock;
};

struct CaseTest {
    enum class Kind : uint8_t { Value, Range, Is } kind = Kind::Value;
    BinaryOp op = BinaryOp::Eq;
    ExprPtr first, last;
};

struct CaseClause {
    std::vector<CaseTest> tests;
    Block body;
};

struct SelectStmt : Stmt {
    SelectStmt() : Stmt(StmtKind::Select) {}
    ExprPtr subject;
    std::vector<CaseClause> cases;
    bool hasElse = false;
    Block elseBlock;
};

struct ForStmt : Stmt {
    ForStmt() : Stmt(StmtKind::For) {}
    ExprPtr variable;
    ExprPtr from, to, step;
    Block body;
};

struct ForEachStmt : Stmt {
    ForEachStmt() : Stmt(StmtKind::ForEach) {}
    ExprPtr variable;
    ExprPtr collection;
    Block body;
};

struct DoStmt : Stmt {
    DoStmt() : Stmt(StmtKind::Do) {}
    enum class Test : uint8_t { None, WhileBefore, UntilBefore, WhileAfter, UntilAfter };
    Test test = Test::None;
    bool isWhileWend = false;
    ExprPtr condition;
    Block body;
};

struct ExitStmt : Stmt {
    ExitStmt() : Stmt(StmtKind::Exit) {}
    enum class What : uint8_t { Do, For, Procedure } what = What::Do;
};

struct ReDimStmt : Stmt {
    ReDimStmt() : Stmt(StmtKind::ReDim) {}
    bool preserve = false;
    struct Item {
        ExprPtr target;
        std::vector<ExprPtr> bounds;
    };
    std::vector<Item> items;
};

struct EraseStmt : Stmt {
    EraseStmt() : Stmt(StmtKind::Erase) {}
    ExprPtr target;
};

struct OnErrorStmt : Stmt {
    OnErrorStmt() : Stmt(StmtKind::OnError) {}
    bool resumeNext = false;
};

struct WithStmt : Stmt {
    WithStmt() : Stmt(StmtKind::With) {}
    ExprPtr object;
    Block body;
    int slot = -1; // hidden frame slot holding the object (Global code: its own storage)
};

// Declarations: hoisted, created before the code around them runs --------------

struct VarDecl {
    std::u16string name;
    std::vector<int32_t> bounds; // upper bounds of a fixed array
    bool dynamicArray = false;   // "Dim a()"
    bool isPublic = true;
    int slot = -1;
    int line = 0;
};

struct ConstDecl {
    std::u16string name;
    Variant value;
    bool isPublic = true;
    int slot = -1;
    int line = 0;
};

enum class ProcKind : uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct Param {
    std::u16string name;
    bool byVal = false;
};

struct Procedure {
    std::u16string name;
    ProcKind kind = ProcKind::Sub;
    std::vector<Param> params;
    Block body;
    int slotCount = 0;
    int returnSlot = -1; // Function and Property Get: where the result is assigned
    std::vector<std::u16string> slotNames; // lower case, by slot; "" for hidden slots
    // Slots of undeclared names used in the body: they hold the value only while no
    // global of that name exists, so code given to Execute looks at globals first.
    std::vector<int> implicitSlots;
    std::vector<VarDecl> arrays;           // Dim'd arrays made at entry
    std::vector<ConstDecl> consts;         // Const values set at entry
    bool initAtEntry = false;              // has arrays or consts to set up
    bool isPublic = true;
    bool isDefault = false;
    ClassDef* owner = nullptr;
    Chunk* chunk = nullptr;
    int line = 0;
};

struct ClassMember {
    enum class Kind : uint8_t { Field, Method, Property } kind = Kind::Field;
    bool isPublic = true;
    int field = -1;
    Procedure* method = nullptr;
    Procedure* get = nullptr;
    Procedure* let = nullptr;
    Procedure* set = nullptr;
};

struct ClassDef {
    std::u16string name;
    std::vector<VarDecl> fields;
    std::unordered_map<std::u16string, ClassMember> members; // by lower-case name
    std::u16string defaultMember;                            // lower case, "" for none
    Procedure* initialize = nullptr;
    Procedure* terminate = nullptr;
    Chunk* chunk = nullptr;
};

// One piece of source text added to a module (or given to Execute): its top-level
// statements, procedures, classes and module-level declarations.
struct Chunk {
    Module* module = nullptr;
    std::vector<std::u16string> lines; // source lines, for error reports
    Block body;
    std::vector<std::unique_ptr<Procedure>> procedures;
    std::vector<std::unique_ptr<ClassDef>> classes;
    std::vector<VarDecl> globals;
    std::vector<ConstDecl> consts;
    ExprPtr expression; // Eval: the one expression
    bool optionExplicit = false;
    bool dynamic = false;    // Execute code run inside a procedure: names by name
    int hiddenSlots = 0;     // With objects of top-level code
    int line0 = 0;           // line offset of this chunk's first line

    std::u16string lineText(int line) const {
        return line >= 1 && std::size_t(line) <= lines.size() ? lines[std::size_t(line - 1)]
                                                               : std::u16string();
    }
};

} // namespace vbs
