#include "scripting/vbs/parser.h"

#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/lexer.h"

#include <unordered_set>

namespace vbs {

namespace {

// How deeply blocks and expressions may nest: bounds the parser's own recursion.
constexpr int kMaxNesting = 200;

// Names used inside one procedure (or top-level code), resolved when the chunk ends.
struct Scope {
    Procedure* proc = nullptr; // null for top-level code
    std::unordered_map<std::u16string, int> slots;
    std::vector<NameExpr*> names;
    int* hiddenSlots = nullptr; // where top-level code counts its With slots
};

class Parser {
public:
    Parser(std::u16string_view source, const ParseOptions& options)
        : m_source(source), m_options(options) {}

    std::unique_ptr<Chunk> run() {
        m_chunk = std::make_unique<Chunk>();
        splitLines();
        try {
            m_tokens = tokenize(m_source);
        } catch (ScriptError& e) {
            e.lineText = m_chunk->lineText(e.line);
            e.source = u"VBScript compilation error";
            throw;
        }
        m_chunk->dynamic = m_options.dynamic;
        Scope top;
        top.hiddenSlots = &m_chunk->hiddenSlots;
        m_scope = &top;
        if (m_options.expressionOnly) {
            skipEnds();
            m_chunk->expression = parseExpression();
            skipEnds();
            if (!at(TokenKind::EndOfFile))
                fail(err::ExpectedEndOfStatement);
        } else {
            skipEnds();
            if (at(TokenKind::Option)) {
                advance();
                if (!atWord(u"explicit"))
                    fail(err::SyntaxError);
                advance();
                m_chunk->optionExplicit = true;
                endStatement();
            }
            parseTopLevel();
        }
        resolve(top);
        for (auto& s : m_procScopes)
            resolve(*s);
        for (BinaryExpr* b : m_binaries) {
            b->left = operand(*b->lhs);
            b->right = operand(*b->rhs);
        }
        for (AssignStmt* a : m_assigns)
            a->localSlot = plainLocalTarget(*a);
        return std::move(m_chunk);
    }

private:
    // Tokens ----------------------------------------------------------------

    const Token& tok() const { return m_tokens[m_pos]; }
    const Token& peekTok(std::size_t n = 1) const {
        return m_tokens[std::min(m_pos + n, m_tokens.size() - 1)];
    }
    bool at(TokenKind k) const { return tok().kind == k; }
    bool atWord(std::u16string_view w) const {
        return tok().kind == TokenKind::Identifier && sameName(tok().text, w);
    }
    void advance() {
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
    }
    bool accept(TokenKind k) {
        if (!at(k))
            return false;
        advance();
        return true;
    }
    void expect(TokenKind k, int number) {
        if (!accept(k))
            fail(number);
    }
    bool atEnd() const { return at(TokenKind::EndOfStatement) || at(TokenKind::EndOfFile); }
    void skipEnds() {
        while (at(TokenKind::EndOfStatement))
            advance();
    }
    void endStatement() {
        if (at(TokenKind::EndOfFile))
            return;
        if (!at(TokenKind::EndOfStatement))
            fail(err::ExpectedEndOfStatement);
        advance();
    }

    [[noreturn]] void fail(int number) { failAt(number, tok().line, tok().column); }
    [[noreturn]] void failAt(int number, int line, int column) {
        ScriptError e;
        e.number = number;
        e.description = errorMessage(number);
        e.compile = true;
        e.line = line;
        e.column = column;
        e.lineText = m_chunk->lineText(line);
        e.source = u"VBScript compilation error";
        throw e;
    }

    void splitLines() {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= m_source.size(); ++i) {
            if (i == m_source.size() || m_source[i] == u'\n' || m_source[i] == u'\r') {
                m_chunk->lines.emplace_back(m_source.substr(start, i - start));
                if (i < m_source.size() && m_source[i] == u'\r' && i + 1 < m_source.size() &&
                    m_source[i + 1] == u'\n')
                    ++i;
                start = i + 1;
            }
        }
    }

    struct NestGuard {
        explicit NestGuard(Parser& p) : parser(p) {
            if (++parser.m_nesting > kMaxNesting)
                parser.fail(err::OutOfStack);
        }
        ~NestGuard() { --parser.m_nesting; }
        Parser& parser;
    };

    std::u16string identifier() {
        if (!at(TokenKind::Identifier))
            fail(err::ExpectedIdentifier);
        std::u16string name = tok().text;
        advance();
        return name;
    }

    // Any word after a dot: reserved words are member names there.
    std::u16string memberName() {
        if (at(TokenKind::Identifier) || (tok().kind >= TokenKind::And && !tok().text.empty())) {
            std::u16string name = tok().text;
            advance();
            return name;
        }
        fail(err::ExpectedIdentifier);
    }

    template <typename T> std::unique_ptr<T> node(const Token& at) {
        auto n = std::make_unique<T>();
        n->line = at.line;
        n->column = at.column;
        return n;
    }

    // Declarations -------------------------------------------------------------

    int newSlot(Scope& s, const std::u16string& key) {
        Procedure* p = s.proc;
        const int slot = p->slotCount++;
        p->slotNames.push_back(key);
        if (!key.empty())
            s.slots[key] = slot;
        return slot;
    }

    int hiddenSlot() {
        if (m_scope->proc)
            return newSlot(*m_scope, u"");
        return (*m_scope->hiddenSlots)++;
    }

    // Whether a name is already declared where a new declaration would go.
    void checkRedefined(const std::u16string& key, const Token& at) {
        if (m_class && !m_scope->proc) {
            if (m_class->members.count(key))
                failAt(err::NameRedefined, at.line, at.column);
            return;
        }
        if (m_scope->proc) {
            if (m_scope->slots.count(key))
                failAt(err::NameRedefined, at.line, at.column);
            return;
        }
        if (!m_topNames.insert(key).second)
            failAt(err::NameRedefined, at.line, at.column);
    }

    void declareVariable(VarDecl decl, const Token& at) {
        const std::u16string key = lowerName(decl.name);
        checkRedefined(key, at);
        decl.line = at.line;
        if (m_class && !m_scope->proc) {
            ClassMember m;
            m.kind = ClassMember::Kind::Field;
            m.isPublic = decl.isPublic;
            m.field = int(m_class->fields.size());
            m_class->members.emplace(key, m);
            m_class->fields.push_back(std::move(decl));
        } else if (m_scope->proc) {
            decl.slot = newSlot(*m_scope, key);
            if (!decl.bounds.empty() || decl.dynamicArray) {
                m_scope->proc->arrays.push_back(std::move(decl));
                m_scope->proc->initAtEntry = true;
            }
        } else {
            m_chunk->globals.push_back(std::move(decl));
        }
    }

    // Dim/Public/Private name[(bounds)], ...
    void parseVarList(bool isPublic) {
        while (true) {
            const Token at = tok();
            VarDecl d;
            d.name = identifier();
            d.isPublic = isPublic;
            if (accept(TokenKind::LParen)) {
                if (accept(TokenKind::RParen)) {
                    d.dynamicArray = true;
                } else {
                    do {
                        bool negative = accept(TokenKind::Minus);
                        if (!this->at(TokenKind::Number))
                            fail(err::ExpectedInteger);
                        double v = toDouble(tok().value);
                        advance();
                        if (negative)
                            v = -v;
                        if (v < -1 || v > 2147483646.0)
                            fail(err::ExpectedInteger);
                        d.bounds.push_back(int32_t(v));
                    } while (accept(TokenKind::Comma));
                    if (d.bounds.size() > 60)
                        fail(err::SubscriptOutOfRange);
                    expect(TokenKind::RParen, err::ExpectedRParen);
                }
            }
            declareVariable(std::move(d), at);
            if (!accept(TokenKind::Comma))
                break;
        }
        endStatement();
    }

    // Const name = literal, ...
    void parseConst(bool isPublic) {
        while (true) {
            const Token at = tok();
            ConstDecl c;
            c.name = identifier();
            c.isPublic = isPublic;
            c.line = at.line;
            expect(TokenKind::Equal, err::ExpectedEquals);
            c.value = constantValue();
            const std::u16string key = lowerName(c.name);
            checkRedefined(key, at);
            if (m_class && !m_scope->proc)
                failAt(err::ExpectedStatement, at.line, at.column);
            if (m_scope->proc) {
                c.slot = newSlot(*m_scope, key);
                m_scope->proc->consts.push_back(std::move(c));
                m_scope->proc->initAtEntry = true;
            } else {
                m_chunk->consts.push_back(std::move(c));
            }
            if (!accept(TokenKind::Comma))
                break;
        }
        endStatement();
    }

    // A literal, possibly negated or parenthesised: what Const accepts.
    Variant constantValue() {
        if (accept(TokenKind::LParen)) {
            Variant v = constantValue();
            expect(TokenKind::RParen, err::ExpectedRParen);
            return v;
        }
        if (accept(TokenKind::Minus))
            return negate(constantValue());
        if (accept(TokenKind::Plus))
            return constantValue();
        const Token& t = tok();
        Variant v;
        switch (t.kind) {
        case TokenKind::Number:
        case TokenKind::Date: v = t.value; break;
        case TokenKind::String: v = Variant::string(t.text); break;
        case TokenKind::True: v = Variant::boolean(true); break;
        case TokenKind::False: v = Variant::boolean(false); break;
        case TokenKind::Null: v = Variant::null(); break;
        case TokenKind::Empty: v = Variant(); break;
        case TokenKind::Nothing: v = Variant::nothing(); break;
        default: fail(err::ExpectedLiteral);
        }
        advance();
        return v;
    }

    // Top level ------------------------------------------------------------------

    void parseTopLevel() {
        while (true) {
            skipEnds();
            if (at(TokenKind::EndOfFile))
                break;
            parseStatementInto(m_chunk->body, true);
        }
    }

    // Statements that may stand at the top level only: procedures, classes, and Public/
    // Private declarations.
    bool parseDeclaration(bool topLevel) {
        bool isPublic = true, isDefault = false, hadAccess = false;
        const Token start = tok();
        if (at(TokenKind::Public) || at(TokenKind::Private)) {
            if (!topLevel)
                fail(err::ExpectedStatement);
            isPublic = at(TokenKind::Public);
            hadAccess = true;
            advance();
            if (atWord(u"default")) {
                if (!m_class)
                    fail(err::SyntaxError);
                if (!isPublic)
                    fail(err::DefaultMustBePublic);
                isDefault = true;
                advance();
                if (!at(TokenKind::Function) && !at(TokenKind::Sub) && !at(TokenKind::Property))
                    fail(err::DefaultOnlyOnProc);
            }
        }
        switch (tok().kind) {
        case TokenKind::Sub:
        case TokenKind::Function:
        case TokenKind::Property:
            if (!topLevel)
                fail(err::SyntaxError);
            parseProcedure(isPublic, isDefault);
            return true;
        case TokenKind::Class:
            if (!topLevel || m_class || hadAccess)
                fail(err::SyntaxError);
            parseClass();
            return true;
        case TokenKind::Const:
            advance();
            parseConst(isPublic);
            return true;
        case TokenKind::Identifier:
            if (hadAccess) {
                parseVarList(isPublic);
                return true;
            }
            return false;
        default:
            if (hadAccess)
                failAt(err::ExpectedIdentifier, tok().line, tok().column);
            (void)start;
            return false;
        }
    }

    void parseProcedure(bool isPublic, bool isDefault) {
        const Token start = tok();
        auto proc = std::make_unique<Procedure>();
        proc->isPublic = isPublic;
        proc->isDefault = isDefault;
        proc->line = start.line;
        proc->chunk = m_chunk.get();
        proc->owner = m_class;
        TokenKind endKind = tok().kind;
        if (accept(TokenKind::Sub)) {
            proc->kind = ProcKind::Sub;
        } else if (accept(TokenKind::Function)) {
            proc->kind = ProcKind::Function;
        } else {
            advance(); // Property
            if (!m_class)
                failAt(err::MustBeInClass, start.line, start.column);
            if (atWord(u"get"))
                proc->kind = ProcKind::PropertyGet;
            else if (atWord(u"let"))
                proc->kind = ProcKind::PropertyLet;
            else if (at(TokenKind::Set))
                proc->kind = ProcKind::PropertySet;
            else
                fail(err::ExpectedLetSetGet);
            advance();
            if (isDefault && proc->kind != ProcKind::PropertyGet)
                fail(err::DefaultOnlyOnGet);
        }
        const Token nameTok = tok();
        proc->name = identifier();
        const std::u16string key = lowerName(proc->name);

        auto scope = std::make_unique<Scope>();
        scope->proc = proc.get();
        if (accept(TokenKind::LParen)) {
            if (!at(TokenKind::RParen)) {
                do {
                    Param p;
                    if (accept(TokenKind::ByVal))
                        p.byVal = true;
                    else
                        accept(TokenKind::ByRef);
                    const Token pt = tok();
                    p.name = identifier();
                    if (accept(TokenKind::LParen))
                        expect(TokenKind::RParen, err::ExpectedRParen);
                    const std::u16string pkey = lowerName(p.name);
                    if (scope->slots.count(pkey))
                        failAt(err::NameRedefined, pt.line, pt.column);
                    newSlot(*scope, pkey);
                    proc->params.push_back(std::move(p));
                } while (accept(TokenKind::Comma));
            }
            expect(TokenKind::RParen, err::ExpectedRParen);
        }
        if (proc->kind == ProcKind::Function || proc->kind == ProcKind::PropertyGet) {
            proc->returnSlot = proc->slotCount++;
            proc->slotNames.push_back(u""); // reached through the procedure's own name
        }
        if ((proc->kind == ProcKind::PropertyLet || proc->kind == ProcKind::PropertySet) &&
            proc->params.empty())
            failAt(err::PropertyNeedsArgument, nameTok.line, nameTok.column);
        if (m_class && (key == u"class_initialize" || key == u"class_terminate") &&
            !proc->params.empty())
            failAt(err::InitTermArgs, nameTok.line, nameTok.column);
        endStatement();

        Scope* outer = m_scope;
        m_scope = scope.get();
        const int savedDo = m_doDepth, savedFor = m_forDepth;
        m_doDepth = m_forDepth = 0;
        m_procKind = proc->kind;
        m_inProc = true;
        parseBlock(proc->body);
        m_inProc = false;
        m_doDepth = savedDo;
        m_forDepth = savedFor;
        m_scope = outer;
        // End Sub / End Function / End Property
        expect(TokenKind::End, err::ExpectedEnd);
        if (!accept(endKind))
            fail(endKind == TokenKind::Sub        ? err::ExpectedSub
                 : endKind == TokenKind::Function ? err::ExpectedFunction
                                                  : err::ExpectedProperty);
        endStatement();

        registerProcedure(*proc, key, nameTok);
        m_procScopes.push_back(std::move(scope));
        m_chunk->procedures.push_back(std::move(proc));
    }

    void registerProcedure(Procedure& proc, const std::u16string& key, const Token& at) {
        if (!m_class) {
            if (!m_topNames.insert(key).second)
                failAt(err::NameRedefined, at.line, at.column);
            return;
        }
        if (key == u"class_initialize" && proc.kind == ProcKind::Sub) {
            m_class->initialize = &proc;
        } else if (key == u"class_terminate" && proc.kind == ProcKind::Sub) {
            m_class->terminate = &proc;
        }
        auto it = m_class->members.find(key);
        if (proc.kind == ProcKind::Sub || proc.kind == ProcKind::Function) {
            if (it != m_class->members.end())
                failAt(err::NameRedefined, at.line, at.column);
            ClassMember m;
            m.kind = ClassMember::Kind::Method;
            m.isPublic = proc.isPublic;
            m.method = &proc;
            m_class->members.emplace(key, m);
        } else {
            if (it == m_class->members.end()) {
                ClassMember m;
                m.kind = ClassMember::Kind::Property;
                m.isPublic = proc.isPublic;
                it = m_class->members.emplace(key, m).first;
            } else if (it->second.kind != ClassMember::Kind::Property) {
                failAt(err::NameRedefined, at.line, at.column);
            }
            Procedure*& slot = proc.kind == ProcKind::PropertyGet   ? it->second.get
                               : proc.kind == ProcKind::PropertyLet ? it->second.let
                                                                    : it->second.set;
            if (slot)
                failAt(err::NameRedefined, at.line, at.column);
            slot = &proc;
        }
        if (proc.isDefault) {
            if (!m_class->defaultMember.empty())
                failAt(err::MultipleDefault, at.line, at.column);
            m_class->defaultMember = key;
        }
    }

    void parseClass() {
        advance(); // Class
        const Token nameTok = tok();
        auto cls = std::make_unique<ClassDef>();
        cls->name = identifier();
        cls->chunk = m_chunk.get();
        const std::u16string key = lowerName(cls->name);
        if (!m_topNames.insert(key).second)
            failAt(err::NameRedefined, nameTok.line, nameTok.column);
        endStatement();
        m_class = cls.get();
        while (true) {
            skipEnds();
            if (at(TokenKind::End)) {
                advance();
                if (!accept(TokenKind::Class))
                    fail(err::ExpectedClass);
                endStatement();
                break;
            }
            if (at(TokenKind::EndOfFile))
                fail(err::ExpectedEnd);
            if (at(TokenKind::Dim)) {
                advance();
                parseVarList(true);
                continue;
            }
            if (at(TokenKind::Sub) || at(TokenKind::Function) || at(TokenKind::Property) ||
                at(TokenKind::Public) || at(TokenKind::Private)) {
                if (!parseDeclaration(true))
                    fail(err::ExpectedStatement);
                continue;
            }
            fail(err::ExpectedStatement);
        }
        m_class = nullptr;
        m_chunk->classes.push_back(std::move(cls));
    }

    // Blocks -----------------------------------------------------------------------

    // Whether the current token ends a block (the caller checks which end it is).
    bool atBlockEnd() const {
        switch (tok().kind) {
        case TokenKind::End:
        case TokenKind::Else:
        case TokenKind::ElseIf:
        case TokenKind::Case:
        case TokenKind::Loop:
        case TokenKind::Next:
        case TokenKind::WEnd:
        case TokenKind::EndOfFile: return true;
        default: return false;
        }
    }

    void parseBlock(Block& out) {
        NestGuard guard(*this);
        while (true) {
            skipEnds();
            if (atBlockEnd())
                return;
            parseStatementInto(out, false);
        }
    }

    void parseStatementInto(Block& out, bool topLevel) {
        if (topLevel && !m_inProc) {
            if (parseDeclaration(true))
                return;
        } else if (at(TokenKind::Sub) || at(TokenKind::Function) || at(TokenKind::Class) ||
                   at(TokenKind::Public) || at(TokenKind::Private) || at(TokenKind::Property)) {
            fail(err::SyntaxError);
        }
        if (StmtPtr s = parseStatement(false))
            out.push_back(std::move(s));
    }

    // One statement; inline is true inside a single-line If (ends at Else or line end).
    StmtPtr parseStatement(bool inlineIf) {
        const Token start = tok();
        StmtPtr s;
        switch (start.kind) {
        case TokenKind::Dim:
            advance();
            parseVarList(true);
            return nullptr;
        case TokenKind::Const:
            advance();
            parseConst(true);
            return nullptr;
        case TokenKind::ReDim: s = parseReDim(); break;
        case TokenKind::If: return parseIf(); // ends its own line
        case TokenKind::Select: s = parseSelect(); break;
        case TokenKind::For: s = parseFor(); break;
        case TokenKind::Do: s = parseDo(); break;
        case TokenKind::While: s = parseWhile(); break;
        case TokenKind::Exit: s = parseExit(); break;
        case TokenKind::Set: s = parseSet(); break;
        case TokenKind::Call: s = parseCall(); break;
        case TokenKind::On: s = parseOnError(); break;
        case TokenKind::With: s = parseWith(); break;
        case TokenKind::Erase: {
            advance();
            auto e = node<EraseStmt>(start);
            e->target = nameRef(identifier(), start);
            s = std::move(e);
            break;
        }
        case TokenKind::Option: fail(err::MustBeFirstStatement);
        case TokenKind::Loop: fail(err::LoopWithoutDo);
        case TokenKind::Next: fail(err::UnexpectedNext);
        case TokenKind::Identifier:
        case TokenKind::Me:
        case TokenKind::Dot: {
            if (start.kind == TokenKind::Identifier && sameName(start.text, u"let") &&
                peekTok().kind == TokenKind::Identifier)
                advance();
            // "Stop" (a reserved word) breaks into a debugger; this host has none, so it
            // does nothing.
            if (start.kind == TokenKind::Identifier && sameName(start.text, u"stop")) {
                advance();
                finishStatement(inlineIf);
                return nullptr;
            }
            s = parseAssignOrCall(inlineIf);
            break;
        }
        default: fail(err::ExpectedStatement);
        }
        s->line = start.line;
        s->column = start.column;
        finishStatement(inlineIf);
        return s;
    }

    void finishStatement(bool inlineIf) {
        if (inlineIf) {
            if (at(TokenKind::Else) || at(TokenKind::EndOfStatement) || at(TokenKind::EndOfFile))
                return;
            fail(err::ExpectedEndOfStatement);
        }
        endStatement();
    }

    StmtPtr parseAssignOrCall(bool inlineIf) {
        const Token start = tok();
        ExprPtr target = parseStatementTarget(inlineIf);
        if (at(TokenKind::Equal)) {
            advance();
            auto a = node<AssignStmt>(start);
            checkAssignable(*target, start);
            a->value = parseExpression();
            markAppend(*a, *target);
            a->target = std::move(target);
            m_assigns.push_back(a.get());
            return a;
        }
        auto c = node<CallStmt>(start);
        const bool ends = atEnd() || (inlineIf && at(TokenKind::Else));
        if (ends) {
            if (target->kind == ExprKind::Call) {
                auto* call = static_cast<CallExpr*>(target.get());
                if (call->callee->kind == ExprKind::Name || call->callee->kind == ExprKind::Member) {
                    if (call->args.size() > 1)
                        failAt(err::ParensOnSubCall, start.line, start.column);
                    // "Foo (x)": the parentheses belong to the argument, which goes by value.
                    if (call->args.size() == 1) {
                        auto paren = std::make_unique<ParenExpr>();
                        paren->line = call->args[0]->line;
                        paren->column = call->args[0]->column;
                        paren->inner = std::move(call->args[0]);
                        call->args[0] = std::move(paren);
                    }
                }
            }
            markCallee(*target);
            c->call = std::move(target);
            return c;
        }
        if (target->kind != ExprKind::Name && target->kind != ExprKind::Member)
            fail(err::ExpectedEndOfStatement);
        auto call = node<CallExpr>(start);
        markCallee(*target);
        call->callee = std::move(target);
        parseArguments(call->args, inlineIf);
        c->call = std::move(call);
        return c;
    }

    void markCallee(Expr& e) {
        Expr* callee = &e;
        if (e.kind == ExprKind::Call)
            callee = static_cast<CallExpr&>(e).callee.get();
        if (callee->kind == ExprKind::Name)
            static_cast<NameExpr*>(callee)->callee = true;
    }

    // Arguments of a call written without parentheses: "Foo a, , b".
    void parseArguments(std::vector<ExprPtr>& args, bool inlineIf) {
        // A comma with nothing after it ("Foo a, , ") leaves the last argument out too.
        const auto lastLeftOut = [&] { return atEnd() || (inlineIf && at(TokenKind::Else)); };
        while (true) {
            if (at(TokenKind::Comma)) {
                args.push_back(missingArgument());
                advance();
                if (lastLeftOut()) {
                    args.push_back(missingArgument());
                    break;
                }
                continue;
            }
            args.push_back(parseExpression());
            if (!accept(TokenKind::Comma))
                break;
            if (lastLeftOut()) {
                args.push_back(missingArgument());
                break;
            }
        }
    }

    ExprPtr missingArgument() {
        auto lit = node<LiteralExpr>(tok());
        lit->value = Variant::errorValue(int32_t(0x80020004)); // "parameter not found"
        return lit;
    }

    // The callee or target at the start of a statement. A parenthesised group after it
    // is its argument list only when the statement could end there; "Foo (1) + 2, 3"
    // passes "(1) + 2" as the first argument instead.
    ExprPtr parseStatementTarget(bool inlineIf) {
        ExprPtr e = parsePrimary();
        while (true) {
            if (at(TokenKind::Dot) && !tok().spaceBefore) {
                e = parseMember(std::move(e));
                continue;
            }
            if (at(TokenKind::LParen)) {
                const std::size_t save = m_pos;
                const std::size_t nameMark = m_scope->names.size();
                const std::size_t binaryMark = m_binaries.size();
                ExprPtr call = parseCallArgs(std::move(e));
                const bool continues = atEnd() || at(TokenKind::Equal) || at(TokenKind::LParen) ||
                                       (at(TokenKind::Dot) && !tok().spaceBefore) ||
                                       (inlineIf && at(TokenKind::Else));
                if (continues) {
                    e = std::move(call);
                    continue;
                }
                // Take the callee back out and re-read the group as an argument.
                auto* c = static_cast<CallExpr*>(call.get());
                e = std::move(c->callee);
                m_scope->names.resize(nameMark); // those nodes die with the discarded call
                m_binaries.resize(binaryMark);
                m_pos = save;
                break;
            }
            break;
        }
        return e;
    }

    void checkAssignable(const Expr& target, const Token& at) {
        switch (target.kind) {
        case ExprKind::Name:
        case ExprKind::Member: return;
        case ExprKind::Call: {
            const auto& c = static_cast<const CallExpr&>(target);
            if (c.callee->kind == ExprKind::Name || c.callee->kind == ExprKind::Member ||
                c.callee->kind == ExprKind::Call)
                return;
            break;
        }
        default: break;
        }
        failAt(err::SyntaxError, at.line, at.column);
    }

    // "x = x & piece" appends in place when x is a plain variable.
    void markAppend(AssignStmt& a, const Expr& target) {
        if (target.kind != ExprKind::Name || a.value->kind != ExprKind::Binary)
            return;
        const auto& bin = static_cast<const BinaryExpr&>(*a.value);
        if (bin.op != BinaryOp::Concat || bin.lhs->kind != ExprKind::Name)
            return;
        if (static_cast<const NameExpr&>(*bin.lhs).key != static_cast<const NameExpr&>(target).key)
            return;
        a.appendPiece = bin.rhs.get();
    }

    StmtPtr parseSet() {
        const Token start = tok();
        advance();
        auto a = node<AssignStmt>(start);
        a->isSet = true;
        ExprPtr target = parseStatementTarget(false);
        checkAssignable(*target, start);
        expect(TokenKind::Equal, err::ExpectedEquals);
        a->target = std::move(target);
        a->value = parseExpression();
        return a;
    }

    StmtPtr parseCall() {
        const Token start = tok();
        advance();
        auto c = node<CallStmt>(start);
        ExprPtr target = parsePostfix(parsePrimary());
        if (target->kind != ExprKind::Name && target->kind != ExprKind::Member &&
            target->kind != ExprKind::Call)
            failAt(err::ExpectedIdentifier, start.line, start.column);
        markCallee(*target);
        c->call = std::move(target);
        return c;
    }

    StmtPtr parseReDim() {
        const Token start = tok();
        advance();
        auto r = node<ReDimStmt>(start);
        if (atWord(u"preserve")) {
            r->preserve = true;
            advance();
        }
        do {
            const Token nt = tok();
            ReDimStmt::Item item;
            item.target = nameRef(identifier(), nt);
            expect(TokenKind::LParen, err::ExpectedLParen);
            do {
                item.bounds.push_back(parseExpression());
            } while (accept(TokenKind::Comma));
            expect(TokenKind::RParen, err::ExpectedRParen);
            r->items.push_back(std::move(item));
        } while (accept(TokenKind::Comma));
        return r;
    }

    StmtPtr parseIf() {
        NestGuard guard(*this);
        const Token start = tok();
        advance();
        auto s = node<IfStmt>(start);
        s->conditions.push_back(parseExpression());
        expect(TokenKind::Then, err::ExpectedThen);
        if (!at(TokenKind::EndOfStatement) && !at(TokenKind::EndOfFile)) {
            // Single-line form: statements up to the line end, optionally Else.
            s->blocks.emplace_back();
            parseInlineStatements(s->blocks.back(), true);
            if (accept(TokenKind::Else))
                parseInlineStatements(s->elseBlock, false);
            endStatement();
            return s;
        }
        s->blocks.emplace_back();
        parseBlock(s->blocks.back());
        while (true) {
            if (at(TokenKind::ElseIf)) {
                advance();
                s->conditions.push_back(parseExpression());
                expect(TokenKind::Then, err::ExpectedThen);
                s->blocks.emplace_back();
                if (!at(TokenKind::EndOfStatement)) {
                    parseInlineStatements(s->blocks.back(), false);
                    if (!at(TokenKind::EndOfStatement))
                        fail(err::ExpectedEndOfStatement);
                }
                parseBlock(s->blocks.back());
                continue;
            }
            if (at(TokenKind::Else)) {
                advance();
                parseBlock(s->elseBlock);
                continue;
            }
            break;
        }
        expect(TokenKind::End, err::ExpectedEnd);
        expect(TokenKind::If, err::ExpectedIf);
        endStatement();
        return s;
    }

    void parseInlineStatements(Block& out, bool stopAtElse) {
        while (true) {
            if (at(TokenKind::EndOfFile) || (at(TokenKind::EndOfStatement) && tok().endsLine))
                return;
            if (at(TokenKind::EndOfStatement)) {
                advance();
                continue;
            }
            if (stopAtElse && at(TokenKind::Else))
                return;
            if (at(TokenKind::If)) { // nested single-line If ends the line itself
                out.push_back(parseNestedInlineIf());
                return;
            }
            if (StmtPtr st = parseStatement(true))
                out.push_back(std::move(st));
        }
    }

    StmtPtr parseNestedInlineIf() {
        NestGuard guard(*this);
        const Token start = tok();
        advance();
        auto s = node<IfStmt>(start);
        s->conditions.push_back(parseExpression());
        expect(TokenKind::Then, err::ExpectedThen);
        s->blocks.emplace_back();
        parseInlineStatements(s->blocks.back(), true);
        if (accept(TokenKind::Else))
            parseInlineStatements(s->elseBlock, false);
        return s;
    }

    StmtPtr parseSelect() {
        NestGuard guard(*this);
        const Token start = tok();
        advance();
        expect(TokenKind::Case, err::ExpectedCase);
        auto s = node<SelectStmt>(start);
        s->subject = parseExpression();
        endStatement();
        skipEnds();
        while (at(TokenKind::Case)) {
            advance();
            if (at(TokenKind::Else)) {
                advance();
                if (at(TokenKind::EndOfStatement))
                    advance();
                s->hasElse = true;
                parseBlock(s->elseBlock);
                break;
            }
            CaseClause clause;
            do {
                CaseTest t;
                if (accept(TokenKind::Is)) {
                    t.kind = CaseTest::Kind::Is;
                    switch (tok().kind) {
                    case TokenKind::Equal: t.op = BinaryOp::Eq; break;
                    case TokenKind::NotEqual: t.op = BinaryOp::Ne; break;
                    case TokenKind::Less: t.op = BinaryOp::Lt; break;
                    case TokenKind::Greater: t.op = BinaryOp::Gt; break;
                    case TokenKind::LessEqual: t.op = BinaryOp::Le; break;
                    case TokenKind::GreaterEqual: t.op = BinaryOp::Ge; break;
                    default: fail(err::SyntaxError);
                    }
                    advance();
                    t.first = parseExpression();
                } else {
                    t.first = parseExpression();
                    if (accept(TokenKind::To)) {
                        t.kind = CaseTest::Kind::Range;
                        t.last = parseExpression();
                    }
                }
                clause.tests.push_back(std::move(t));
            } while (accept(TokenKind::Comma));
            if (at(TokenKind::EndOfStatement))
                advance();
            else if (!at(TokenKind::EndOfFile))
                fail(err::ExpectedEndOfStatement);
            parseBlock(clause.body);
            s->cases.push_back(std::move(clause));
        }
        expect(TokenKind::End, err::ExpectedEnd);
        expect(TokenKind::Select, err::ExpectedSelect);
        return s;
    }

    StmtPtr parseFor() {
        NestGuard guard(*this);
        const Token start = tok();
        advance();
        if (accept(TokenKind::Each)) {
            auto s = node<ForEachStmt>(start);
            const Token vt = tok();
            if (!at(TokenKind::Identifier))
                fail(err::InvalidForVariable);
            s->variable = nameRef(identifier(), vt);
            expect(TokenKind::In, err::ExpectedIn);
            s->collection = parseExpression();
            endStatement();
            ++m_forDepth;
            parseBlock(s->body);
            --m_forDepth;
            parseNext();
            return s;
        }
        auto s = node<ForStmt>(start);
        const Token vt = tok();
        if (!at(TokenKind::Identifier))
            fail(err::InvalidForVariable);
        s->variable = nameRef(identifier(), vt);
        expect(TokenKind::Equal, err::ExpectedEquals);
        s->from = parseExpression();
        expect(TokenKind::To, err::ExpectedTo);
        s->to = parseExpression();
        if (atWord(u"step")) {
            advance();
            s->step = parseExpression();
        }
        endStatement();
        ++m_forDepth;
        parseBlock(s->body);
        --m_forDepth;
        parseNext();
        return s;
    }

    void parseNext() {
        expect(TokenKind::Next, err::ExpectedNext);
        if (at(TokenKind::Identifier))
            advance();
    }

    StmtPtr parseDo() {
        NestGuard guard(*this);
        const Token start = tok();
        advance();
        auto s = node<DoStmt>(start);
        if (at(TokenKind::While) || at(TokenKind::Until)) {
            s->test = at(TokenKind::While) ? DoStmt::Test::WhileBefore : DoStmt::Test::UntilBefore;
            advance();
            s->condition = parseExpression();
        }
        if (!at(TokenKind::EndOfStatement))
            fail(err::ExpectedWhileUntilEos);
        advance();
        ++m_doDepth;
        parseBlock(s->body);
        --m_doDepth;
        expect(TokenKind::Loop, err::ExpectedLoop);
        if (at(TokenKind::While) || at(TokenKind::Until)) {
            if (s->test != DoStmt::Test::None)
                fail(err::ExpectedEndOfStatement);
            s->test = at(TokenKind::While) ? DoStmt::Test::WhileAfter : DoStmt::Test::UntilAfter;
            advance();
            s->condition = parseExpression();
        }
        return s;
    }

    StmtPtr parseWhile() {
        NestGuard guard(*this);
        const Token start = tok();
        advance();
        auto s = node<DoStmt>(start);
        s->test = DoStmt::Test::WhileBefore;
        s->isWhileWend = true;
        s->condition = parseExpression();
        endStatement();
        parseBlock(s->body);
        expect(TokenKind::WEnd, err::ExpectedWend);
        return s;
    }

    StmtPtr parseExit() {
        const Token start = tok();
        advance();
        auto s = node<ExitStmt>(start);
        const TokenKind k = tok().kind;
        if (k == TokenKind::Do) {
            if (m_doDepth == 0)
                fail(err::InvalidExit);
            s->what = ExitStmt::What::Do;
        } else if (k == TokenKind::For) {
            if (m_forDepth == 0)
                fail(err::InvalidExit);
            s->what = ExitStmt::What::For;
        } else if (k == TokenKind::Sub || k == TokenKind::Function || k == TokenKind::Property) {
            const bool ok = m_inProc &&
                            ((k == TokenKind::Sub && m_procKind == ProcKind::Sub) ||
                             (k == TokenKind::Function && m_procKind == ProcKind::Function) ||
                             (k == TokenKind::Property && m_procKind >= ProcKind::PropertyGet));
            if (!ok)
                fail(err::InvalidExit);
            s->what = ExitStmt::What::Procedure;
        } else {
            fail(err::SyntaxError);
        }
        advance();
        return s;
    }

    StmtPtr parseOnError() {
        const Token start = tok();
        advance();
        if (!atWord(u"error"))
            fail(err::SyntaxError);
        advance();
        auto s = node<OnErrorStmt>(start);
        if (atWord(u"resume")) {
            advance();
            expect(TokenKind::Next, err::SyntaxError);
            s->resumeNext = true;
        } else if (accept(TokenKind::GoTo)) {
            if (!at(TokenKind::Number) || toDouble(tok().value) != 0)
                fail(err::SyntaxError);
            advance();
        } else {
            fail(err::SyntaxError);
        }
        return s;
    }

    StmtPtr parseWith() {
        NestGuard guard(*this);
        const Token start = tok();
        advance();
        auto s = node<WithStmt>(start);
        s->object = parseExpression();
        s->slot = hiddenSlot();
        endStatement();
        m_withSlots.push_back(s->slot);
        parseBlock(s->body);
        m_withSlots.pop_back();
        expect(TokenKind::End, err::ExpectedEnd);
        expect(TokenKind::With, err::ExpectedWith);
        return s;
    }

    // Expressions --------------------------------------------------------------------

    ExprPtr nameRef(std::u16string name, const Token& at) {
        auto n = node<NameExpr>(at);
        n->key = lowerName(name);
        n->name = std::move(name);
        m_scope->names.push_back(n.get());
        return n;
    }

    ExprPtr binary(BinaryOp op, ExprPtr lhs, ExprPtr rhs, const Token& at) {
        auto b = node<BinaryExpr>(at);
        b->op = op;
        b->line = lhs->line;
        b->column = lhs->column;
        if (op >= BinaryOp::Eq && op <= BinaryOp::Ge) {
            b->literals = uint8_t(literalSide(*lhs, LeftNumber, LeftText) |
                                  literalSide(*rhs, RightNumber, RightText));
        }
        b->lhs = std::move(lhs);
        b->rhs = std::move(rhs);
        m_binaries.push_back(b.get());
        return b;
    }

    // The frame slot of "local = value" (not an append), -1 for other assignments.
    static int plainLocalTarget(const AssignStmt& a) {
        if (a.isSet || a.appendPiece || a.target->kind != ExprKind::Name)
            return -1;
        const auto& n = static_cast<const NameExpr&>(*a.target);
        return n.scope == NameScope::Local ? n.slot : -1;
    }

    // A resolved operand the evaluator can read without looking at its node.
    static Operand operand(const Expr& e) {
        Operand o;
        if (e.kind == ExprKind::Literal) {
            o.literal = &static_cast<const LiteralExpr&>(e).value;
        } else if (e.kind == ExprKind::Name) {
            const auto& n = static_cast<const NameExpr&>(e);
            if (n.scope == NameScope::Local)
                o.slot = n.slot;
        }
        return o;
    }

    static uint8_t literalSide(const Expr& e, uint8_t number, uint8_t text) {
        const Expr* x = &e;
        while (x->kind == ExprKind::Unary && !static_cast<const UnaryExpr*>(x)->isNot)
            x = static_cast<const UnaryExpr*>(x)->operand.get();
        if (x->kind != ExprKind::Literal)
            return 0;
        const Variant& v = static_cast<const LiteralExpr*>(x)->value;
        if (v.isString())
            return text;
        return v.isNumeric() ? number : 0;
    }

    ExprPtr parseExpression() {
        NestGuard guard(*this);
        return parseImp();
    }

    ExprPtr parseImp() {
        ExprPtr e = parseEqv();
        while (at(TokenKind::Imp)) {
            const Token t = tok();
            advance();
            e = binary(BinaryOp::Imp, std::move(e), parseEqv(), t);
        }
        return e;
    }
    ExprPtr parseEqv() {
        ExprPtr e = parseXor();
        while (at(TokenKind::Eqv)) {
            const Token t = tok();
            advance();
            e = binary(BinaryOp::Eqv, std::move(e), parseXor(), t);
        }
        return e;
    }
    ExprPtr parseXor() {
        ExprPtr e = parseOr();
        while (at(TokenKind::Xor)) {
            const Token t = tok();
            advance();
            e = binary(BinaryOp::Xor, std::move(e), parseOr(), t);
        }
        return e;
    }
    ExprPtr parseOr() {
        ExprPtr e = parseAnd();
        while (at(TokenKind::Or)) {
            const Token t = tok();
            advance();
            e = binary(BinaryOp::Or, std::move(e), parseAnd(), t);
        }
        return e;
    }
    ExprPtr parseAnd() {
        ExprPtr e = parseNot();
        while (at(TokenKind::And)) {
            const Token t = tok();
            advance();
            e = binary(BinaryOp::And, std::move(e), parseNot(), t);
        }
        return e;
    }
    ExprPtr parseNot() {
        if (at(TokenKind::Not)) {
            NestGuard guard(*this);
            const Token t = tok();
            advance();
            auto u = node<UnaryExpr>(t);
            u->isNot = true;
            u->operand = parseNot();
            return u;
        }
        return parseComparison();
    }
    ExprPtr parseComparison() {
        ExprPtr e = parseConcat();
        while (true) {
            BinaryOp op;
            switch (tok().kind) {
            case TokenKind::Equal: op = BinaryOp::Eq; break;
            case TokenKind::NotEqual: op = BinaryOp::Ne; break;
            case TokenKind::Less: op = BinaryOp::Lt; break;
            case TokenKind::Greater: op = BinaryOp::Gt; break;
            case TokenKind::LessEqual: op = BinaryOp::Le; break;
            case TokenKind::GreaterEqual: op = BinaryOp::Ge; break;
            case TokenKind::Is: op = BinaryOp::Is; break;
            default: return e;
            }
            const Token t = tok();
            advance();
            e = binary(op, std::move(e), parseConcat(), t);
        }
    }
    ExprPtr parseConcat() {
        ExprPtr e = parseAdditive();
        while (at(TokenKind::Ampersand)) {
            const Token t = tok();
            advance();
            e = binary(BinaryOp::Concat, std::move(e), parseAdditive(), t);
        }
        return e;
    }
    ExprPtr parseAdditive() {
        ExprPtr e = parseMod();
        while (at(TokenKind::Plus) || at(TokenKind::Minus)) {
            const Token t = tok();
            advance();
            e = binary(t.kind == TokenKind::Plus ? BinaryOp::Add : BinaryOp::Sub, std::move(e),
                       parseMod(), t);
        }
        return e;
    }
    ExprPtr parseMod() {
        ExprPtr e = parseIntDiv();
        while (at(TokenKind::Mod)) {
            const Token t = tok();
            advance();
            e = binary(BinaryOp::Mod, std::move(e), parseIntDiv(), t);
        }
        return e;
    }
    ExprPtr parseIntDiv() {
        ExprPtr e = parseMultiplicative();
        while (at(TokenKind::Backslash)) {
            const Token t = tok();
            advance();
            e = binary(BinaryOp::IntDiv, std::move(e), parseMultiplicative(), t);
        }
        return e;
    }
    ExprPtr parseMultiplicative() {
        ExprPtr e = parseUnary();
        while (at(TokenKind::Star) || at(TokenKind::Slash)) {
            const Token t = tok();
            advance();
            e = binary(t.kind == TokenKind::Star ? BinaryOp::Mul : BinaryOp::Div, std::move(e),
                       parseUnary(), t);
        }
        return e;
    }
    // unary -> ('-' | '+') unary | power
    ExprPtr parseUnary() {
        if (at(TokenKind::Minus) || at(TokenKind::Plus)) {
            NestGuard guard(*this);
            const Token t = tok();
            advance();
            ExprPtr operand = parseUnary();
            if (t.kind == TokenKind::Plus)
                return operand;
            auto u = node<UnaryExpr>(t);
            u->operand = std::move(operand);
            return u;
        }
        return parsePower();
    }
    // power -> postfix { '^' ('-' power-operand | postfix) }: -2^2 is -(2^2)
    ExprPtr parsePower() {
        ExprPtr e = parsePostfix(parsePrimary());
        while (at(TokenKind::Caret)) {
            const Token t = tok();
            advance();
            e = binary(BinaryOp::Pow, std::move(e), parsePowerOperand(), t);
        }
        return e;
    }
    ExprPtr parsePowerOperand() {
        if (at(TokenKind::Minus) || at(TokenKind::Plus)) {
            NestGuard guard(*this);
            const Token t = tok();
            advance();
            ExprPtr operand = parsePowerOperand();
            if (t.kind == TokenKind::Plus)
                return operand;
            auto u = node<UnaryExpr>(t);
            u->operand = std::move(operand);
            return u;
        }
        return parsePostfix(parsePrimary());
    }

    ExprPtr parseMember(ExprPtr object) {
        const Token t = tok();
        advance(); // '.'
        auto m = node<MemberExpr>(t);
        m->name = memberName();
        m->key = lowerName(m->name);
        m->object = std::move(object);
        return m;
    }

    ExprPtr parseCallArgs(ExprPtr callee) {
        const Token t = tok();
        advance(); // '('
        auto c = node<CallExpr>(t);
        c->line = callee->line;
        c->column = callee->column;
        if (!at(TokenKind::RParen)) {
            while (true) {
                if (at(TokenKind::Comma)) {
                    c->args.push_back(missingArgument());
                    advance();
                    continue;
                }
                if (at(TokenKind::RParen)) {
                    c->args.push_back(missingArgument());
                    break;
                }
                c->args.push_back(parseExpression());
                if (!accept(TokenKind::Comma))
                    break;
            }
        }
        expect(TokenKind::RParen, err::ExpectedRParen);
        if (callee->kind == ExprKind::Name)
            static_cast<NameExpr*>(callee.get())->callee = true;
        c->callee = std::move(callee);
        return c;
    }

    ExprPtr parsePostfix(ExprPtr e) {
        while (true) {
            if (at(TokenKind::Dot) && !tok().spaceBefore)
                e = parseMember(std::move(e));
            else if (at(TokenKind::LParen))
                e = parseCallArgs(std::move(e));
            else
                return e;
        }
    }

    ExprPtr parsePrimary() {
        const Token t = tok();
        switch (t.kind) {
        case TokenKind::Number:
        case TokenKind::Date: {
            advance();
            auto lit = node<LiteralExpr>(t);
            lit->value = t.value;
            return lit;
        }
        case TokenKind::String: {
            advance();
            auto lit = node<LiteralExpr>(t);
            lit->value = Variant::string(t.text);
            return lit;
        }
        case TokenKind::True:
        case TokenKind::False: {
            advance();
            auto lit = node<LiteralExpr>(t);
            lit->value = Variant::boolean(t.kind == TokenKind::True);
            return lit;
        }
        case TokenKind::Null: {
            advance();
            auto lit = node<LiteralExpr>(t);
            lit->value = Variant::null();
            return lit;
        }
        case TokenKind::Empty: {
            advance();
            return node<LiteralExpr>(t);
        }
        case TokenKind::Nothing: {
            advance();
            auto lit = node<LiteralExpr>(t);
            lit->value = Variant::nothing();
            return lit;
        }
        case TokenKind::Identifier: {
            advance();
            return nameRef(t.text, t);
        }
        case TokenKind::Me: {
            advance();
            if (!m_class && !m_chunk->dynamic)
                failAt(err::InvalidMe, t.line, t.column);
            return node<Expr>(t, ExprKind::Me);
        }
        case TokenKind::New: {
            advance();
            auto n = node<NewExpr>(t);
            n->name = identifier();
            n->key = lowerName(n->name);
            return n;
        }
        case TokenKind::LParen: {
            advance();
            auto p = node<ParenExpr>(t);
            p->inner = parseExpression();
            expect(TokenKind::RParen, err::ExpectedRParen);
            return p;
        }
        case TokenKind::Dot: {
            // ".Name" inside With: a member of the With object.
            advance();
            auto m = node<MemberExpr>(t);
            m->name = memberName();
            m->key = lowerName(m->name);
            if (!m_withSlots.empty()) {
                auto slotRef = node<NameExpr>(t);
                slotRef->scope = NameScope::Local;
                slotRef->slot = m_withSlots.back();
                m->object = std::move(slotRef);
            }
            return m;
        }
        default: fail(err::ExpectedExpression);
        }
    }

    template <typename T> std::unique_ptr<Expr> node(const Token& at, ExprKind kind) {
        auto n = std::make_unique<Expr>(kind);
        n->line = at.line;
        n->column = at.column;
        return n;
    }

    // Resolution ---------------------------------------------------------------------

    void resolve(Scope& scope) {
        Procedure* proc = scope.proc;
        const std::u16string ownName = proc ? lowerName(proc->name) : std::u16string();
        std::unordered_map<std::u16string, int> implicit;
        for (NameExpr* n : scope.names) {
            if (n->scope == NameScope::Local && n->key.empty())
                continue; // a With slot
            if (proc) {
                auto it = scope.slots.find(n->key);
                if (it != scope.slots.end()) {
                    n->scope = NameScope::Local;
                    n->slot = it->second;
                    continue;
                }
                if (proc->returnSlot >= 0 && n->key == ownName && !n->callee) {
                    n->scope = NameScope::Local;
                    n->slot = proc->returnSlot;
                    continue;
                }
                if (proc->owner) {
                    auto m = proc->owner->members.find(n->key);
                    if (m != proc->owner->members.end()) {
                        if (m->second.kind == ClassMember::Kind::Field) {
                            n->scope = NameScope::MeField;
                            n->slot = m->second.field;
                        } else {
                            n->scope = NameScope::MeMember;
                        }
                        continue;
                    }
                }
                if (m_chunk->dynamic) {
                    n->scope = NameScope::Dynamic;
                    continue;
                }
                n->scope = NameScope::Global;
                auto [it2, inserted] = implicit.emplace(n->key, 0);
                if (inserted) {
                    it2->second = proc->slotCount++;
                    proc->slotNames.push_back(n->key);
                    proc->implicitSlots.push_back(it2->second);
                }
                n->implicitSlot = it2->second;
                continue;
            }
            n->scope = m_chunk->dynamic ? NameScope::Dynamic : NameScope::Global;
        }
    }

    std::u16string_view m_source;
    ParseOptions m_options;
    std::unique_ptr<Chunk> m_chunk;
    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    Scope* m_scope = nullptr;
    std::vector<std::unique_ptr<Scope>> m_procScopes;
    std::vector<BinaryExpr*> m_binaries;
    std::vector<AssignStmt*> m_assigns;
    std::unordered_set<std::u16string> m_topNames;
    ClassDef* m_class = nullptr;
    std::vector<int> m_withSlots;
    int m_doDepth = 0, m_forDepth = 0;
    int m_nesting = 0;
    bool m_inProc = false;
    ProcKind m_procKind = ProcKind::Sub;
};

} // namespace

std::unique_ptr<Chunk> parse(std::u16string_view source, const ParseOptions& options) {
    return Parser(source, options).run();
}

} // namespace vbs
