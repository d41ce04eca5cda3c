#include "scripting/vbs/builtins/regexpobject.h"

#include "scripting/vbs/builtins/matchlist.h"
#include "scripting/vbs/builtins/matchobject.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/interpreter.h"

namespace vbs {

namespace {

void requireArgs(std::span<Variant> args, std::size_t count) {
    if (args.size() != count) raise(err::WrongArgCount);
}

std::u16string textArg(const Variant& v) {
    return toString(defaultValue(v.deref()));
}

// A Boolean property: reads without arguments, assigns with one.
bool flagProperty(bool& flag, InvokeKind kind, std::span<Variant> args, Variant& result) {
    if (kind == InvokeKind::Let) {
        requireArgs(args, 1);
        flag = toBool(defaultValue(args[0].deref()));
        return true;
    }
    if (kind == InvokeKind::Set) return false;
    requireArgs(args, 0);
    result = Variant::boolean(flag);
    return true;
}

} // namespace

const Regex& RegExpObject::regex() {
    if (!m_compiled) m_compiled = std::make_unique<Regex>(m_pattern, m_ignoreCase, m_multiLine);
    return *m_compiled;
}

Variant RegExpObject::execute(std::u16string_view text) {
    const Regex& re = regex();
    std::vector<Variant> matches;
    std::vector<std::size_t> caps;
    std::size_t from = 0;
    while (from <= text.size() && re.search(text, from, caps)) {
        std::vector<Variant> subs;
        for (int g = 1; g <= re.groups(); ++g) {
            const std::size_t s = caps[2 * g], e = caps[2 * g + 1];
            subs.push_back(s == Regex::npos || e == Regex::npos || e < s
                               ? Variant()
                               : Variant::string(text.substr(s, e - s)));
        }
        matches.push_back(
            Variant::object(new MatchObject(std::u16string(text.substr(caps[0], caps[1] - caps[0])),
                                            int32_t(caps[0]), std::move(subs))));
        if (!m_global) break;
        from = caps[1] > caps[0] ? caps[1] : caps[1] + 1; // an empty match moves on by one
    }
    return Variant::object(new MatchList(u"IMatchCollection2", std::move(matches)));
}

std::u16string RegExpObject::replace(std::u16string_view text, const Variant& replacement) {
    const Regex& re = regex();
    const int groups = re.groups();
    Object* function = replacement.isObject() ? replacement.asObject() : nullptr;
    const std::u16string with = function ? std::u16string() : toString(replacement);
    std::u16string out;
    std::vector<std::size_t> caps;
    std::size_t from = 0, copied = 0;
    auto group = [&](int g) -> std::u16string_view {
        const std::size_t s = caps[2 * g], e = caps[2 * g + 1];
        if (s == Regex::npos || e == Regex::npos || e < s) return {};
        return text.substr(s, e - s);
    };
    while (from <= text.size() && re.search(text, from, caps)) {
        out.append(text.substr(copied, caps[0] - copied));
        if (function) {
            // A GetRef function as the replacement: called with the match, each group,
            // the position and the whole text; its result replaces the match.
            std::vector<Variant> args;
            args.push_back(Variant::string(group(0)));
            for (int g = 1; g <= groups; ++g)
                args.push_back(Variant::string(group(g)));
            args.push_back(Variant::longValue(int32_t(caps[0])));
            args.push_back(Variant::string(text));
            Variant r;
            if (!function->invoke(u"", InvokeKind::Method, args, r)) raise(err::NoSuchMember);
            out.append(toString(defaultValue(r)));
        } else {
            for (std::size_t i = 0; i < with.size(); ++i) {
                const char16_t c = with[i];
                if (c != u'$' || i + 1 >= with.size()) {
                    out.push_back(c);
                    continue;
                }
                const char16_t n = with[i + 1];
                if (n == u'$') {
                    out.push_back(u'$');
                    ++i;
                } else if (n == u'&') {
                    out.append(group(0));
                    ++i;
                } else if (n == u'`') {
                    out.append(text.substr(0, caps[0]));
                    ++i;
                } else if (n == u'\'') {
                    out.append(text.substr(caps[1]));
                    ++i;
                } else if (n >= u'0' && n <= u'9') {
                    // $nn when that group exists, else $n, else the text as written.
                    int g = n - u'0';
                    std::size_t used = 1;
                    if (i + 2 < with.size() && with[i + 2] >= u'0' && with[i + 2] <= u'9' &&
                        g * 10 + (with[i + 2] - u'0') <= groups) {
                        g = g * 10 + (with[i + 2] - u'0');
                        used = 2;
                    }
                    if (g >= 1 && g <= groups) {
                        out.append(group(g));
                        i += used;
                    } else {
                        out.push_back(c);
                    }
                } else {
                    out.push_back(c);
                }
            }
        }
        copied = caps[1];
        if (!m_global) break;
        if (caps[1] == caps[0]) { // an empty match: keep the next character, move on
            if (caps[1] < text.size()) out.push_back(text[caps[1]]);
            copied = caps[1] + 1;
            from = caps[1] + 1;
        } else {
            from = caps[1];
        }
    }
    if (copied < text.size()) out.append(text.substr(copied));
    return out;
}

bool RegExpObject::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                          Variant& result) {
    if (sameName(name, u"pattern")) {
        if (kind == InvokeKind::Let) {
            requireArgs(args, 1);
            m_pattern = textArg(args[0]);
            m_compiled.reset();
            return true;
        }
        if (kind == InvokeKind::Set) return false;
        requireArgs(args, 0);
        result = Variant::string(m_pattern);
        return true;
    }
    for (auto [flagName, flag] :
         {std::pair{u"global", &m_global}, std::pair{u"ignorecase", &m_ignoreCase},
          std::pair{u"multiline", &m_multiLine}}) {
        if (sameName(name, flagName)) {
            const bool before = *flag;
            const bool ok = flagProperty(*flag, kind, args, result);
            if (*flag != before) m_compiled.reset();
            return ok;
        }
    }
    if (kind != InvokeKind::Method && kind != InvokeKind::Get) return false;
    if (sameName(name, u"test")) {
        requireArgs(args, 1);
        const std::u16string text = textArg(args[0]);
        std::vector<std::size_t> caps;
        result = Variant::boolean(regex().search(text, 0, caps));
        return true;
    }
    if (sameName(name, u"execute")) {
        requireArgs(args, 1);
        result = execute(textArg(args[0]));
        return true;
    }
    if (sameName(name, u"replace")) {
        requireArgs(args, 2);
        const std::u16string text = textArg(args[0]);
        const Variant& with = args[1].deref();
        result = Variant::string(
            replace(text, with.isObject() && !with.isNothing() ? with : defaultValue(with)));
        return true;
    }
    return false;
}

} // namespace vbs
