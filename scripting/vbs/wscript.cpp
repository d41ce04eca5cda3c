/*
 * Serves a script's host object by matching the requested name in a chain of tests, where a true
 * return means the name was handled and false that it was not. Text from Echo and from the two
 * stream objects ends in one output callback, whose flag tells error text from normal text. The
 * argument list and the streams are built once in the constructor and handed out again on later
 * reads. Quit leaves through an exception, after storing the code that exitCode reports.
 */
#include "scripting/vbs/wscript.h"

#include "scripting/vbs/builtins/builtins.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/interpreter.h"

#include <chrono>
#include <thread>

namespace vbs {

// The Null test comes after defaultValue, so an object whose default value is Null also prints the
// word. Write and WriteLine call toString directly and do not get this rule.
std::u16string echoText(const Variant& value) {
    const Variant v = defaultValue(value);
    if (v.isNull())
        return u"Null";
    return toString(v);
}

namespace {

// Holds its own copy of the argument list. An assignment to any name is reported as not handled.
class ArgumentsObject final : public Object {
public:
    explicit ArgumentsObject(std::vector<std::u16string> args) : m_args(std::move(args)) {}
    std::u16string typeName() const override { return u"Object"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override {
        if (kind == InvokeKind::Let || kind == InvokeKind::Set)
            return false;
        // An empty name is the object's default member, so Arguments(0) and Arguments.Item(0) take
        // the same path.
        if (name.empty() || sameName(name, u"item")) {
            if (args.size() != 1)
                raise(err::WrongArgCount);
            const int32_t i = toLong(defaultValue(args[0]));
            // The negative test must come first, because the cast would turn -1 into a huge index.
            // With two arguments, 0 and 1 are valid and 2 raises.
            if (i < 0 || std::size_t(i) >= m_args.size())
                raise(err::SubscriptOutOfRange);
            result = Variant::string(m_args[std::size_t(i)]);
            return true;
        }
        if (sameName(name, u"count") || sameName(name, u"length")) {
            result = Variant::longValue(int32_t(m_args.size()));
            return true;
        }
        return false;
    }
    // Appends the arguments in order to items without clearing what is already there.
    bool enumerate(std::vector<Variant>& items) override {
        for (const auto& a : m_args)
            items.push_back(Variant::string(a));
        return true;
    }

private:
    std::vector<std::u16string> m_args;
};

// Both output streams are this class; m_error is passed along with the text so that the callback
// can tell them apart.
class StreamObject final : public Object {
public:
    StreamObject(WScriptObject::Output out, bool error) : m_out(std::move(out)), m_error(error) {}
    std::u16string typeName() const override { return u"TextStream"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant&) override {
        if (kind == InvokeKind::Let || kind == InvokeKind::Set)
            return false;
        if (sameName(name, u"write")) {
            if (args.size() != 1)
                raise(err::WrongArgCount);
            m_out(toString(defaultValue(args[0])), m_error);
            return true;
        }
        if (sameName(name, u"writeline")) {
            if (args.size() > 1)
                raise(err::WrongArgCount);
            // Text and line feed go out in a single callback call, so the receiver gets the line
            // whole. Without an argument just the line feed is sent.
            m_out((args.empty() ? std::u16string() : toString(defaultValue(args[0]))) + u"\n",
                  m_error);
            return true;
        }
        if (sameName(name, u"writeblanklines")) {
            if (args.size() != 1)
                raise(err::WrongArgCount);
            const int32_t n = toLong(defaultValue(args[0]));
            // Zero or a negative count writes nothing, and the cap bounds the loop: a count of
            // 20000 gives 10000 line feeds.
            for (int32_t i = 0; i < n && i < 10000; ++i)
                m_out(u"\n", m_error);
            return true;
        }
        return false;
    }

private:
    WScriptObject::Output m_out;
    bool m_error;
};

} // namespace

WScriptObject::WScriptObject(std::u16string scriptPath, std::vector<std::u16string> arguments,
                             Output output)
    : m_path(std::move(scriptPath)), m_arguments(std::move(arguments)), m_output(std::move(output)) {
    // The three objects get copies of the list and the callback, so they hold no pointer back to
    // this object and a script may keep them.
    m_argumentsObject = Variant::object(new ArgumentsObject(m_arguments));
    m_stdOut = Variant::object(new StreamObject(m_output, false));
    m_stdErr = Variant::object(new StreamObject(m_output, true));
}

bool WScriptObject::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                           Variant& result) {
    if (kind == InvokeKind::Let || kind == InvokeKind::Set)
        return false;
    if (sameName(name, u"echo")) {
        std::u16string line;
        for (std::size_t i = 0; i < args.size(); ++i) {
            // The separator depends on the position, not on the text, so an omitted middle
            // argument leaves two spaces: Echo "a", , "b" gives "a  b".
            if (i)
                line += u' ';
            if (args[i].tag() != Variant::Tag::Error)
                line += echoText(args[i]);
        }
        m_output(line + u"\n", false);
        return true;
    }
    if (sameName(name, u"arguments")) {
        if (args.empty()) {
            result = m_argumentsObject;
            return true;
        }
        std::vector<Variant> none;
        // Arguments(i) is forwarded to the list object's default member, which does the count and
        // range checks.
        return m_argumentsObject.asObject()->invoke(u"", InvokeKind::Get, args, result);
    }
    if (sameName(name, u"quit")) {
        // The code is stored before the throw because nothing after it runs. An omitted argument
        // means 0; if the conversion raises, the stored code stays as it was and no StopRequest is
        // thrown.
        m_exitCode = args.empty() || args[0].tag() == Variant::Tag::Error ? 0 : toLong(defaultValue(args[0]));
        throw StopRequest{};
    }
    if (sameName(name, u"scriptname")) {
        // Either slash counts as a separator, so "jobs/run.vbs" gives "run.vbs". A path without
        // one is returned whole.
        const std::size_t slash = m_path.find_last_of(u"/\\");
        result = Variant::string(slash == std::u16string::npos ? m_path : m_path.substr(slash + 1));
        return true;
    }
    if (sameName(name, u"scriptfullname")) {
        result = Variant::string(m_path);
        return true;
    }
    if (sameName(name, u"name") || name.empty()) {
        result = Variant::string(std::u16string(u"Windows Script Host"));
        return true;
    }
    if (sameName(name, u"version")) {
        result = Variant::string(std::u16string(u"5.8"));
        return true;
    }
    if (sameName(name, u"stdout")) {
        result = m_stdOut;
        return true;
    }
    if (sameName(name, u"stderr")) {
        result = m_stdErr;
        return true;
    }
    if (sameName(name, u"sleep")) {
        if (args.size() != 1)
            raise(err::WrongArgCount);
        const int32_t ms = toLong(defaultValue(args[0]));
        // Blocks the calling thread for the given time; zero and negative values return at once.
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    }
    if (sameName(name, u"createobject")) {
        // A second argument is accepted but not read.
        if (args.empty() || args.size() > 2)
            raise(err::WrongArgCount);
        const std::u16string progId = toString(defaultValue(args[0]));
        // An unset maker tests as false, and the built-in objects are then used.
        result = m_makeObject ? m_makeObject(progId) : builtins::createObject(progId);
        return true;
    }
    if (sameName(name, u"getobject"))
        raise(err::CannotCreateObject);
    return false;
}

} // namespace vbs
