/*
 * Wraps the file system object and the files, folders and collections it yields, and puts a rule
 * between scripts and the members it knows to change files. A call enters through invoke, which
 * picks the paths at stake by the wrapped object's type, has check ask the rule about them, and
 * only then forwards the call. Results and enumerated items go through guard, which wraps them
 * with the same rule.
 */
#include "scripting/guardedfilesystem.h"

#include "scripting/vbs/builtins/filesystemobject.h"
#include "scripting/vbs/builtins/fspath.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"

namespace fs = std::filesystem;
using vbs::Variant;

namespace {

constexpr int kPermissionDenied = 70;

bool given(std::span<Variant> args, std::size_t i) {
    return i < args.size() && args[i].deref().tag() != Variant::Tag::Error;
}

// OpenTextFile's and OpenAsTextStream's modes that write: ForWriting 2, ForAppending 8.
bool writes(std::span<Variant> args, std::size_t modeIndex) {
    // Without a mode the file is opened for reading.
    if (!given(args, modeIndex)) return false;
    const int32_t mode = vbs::toLong(args[modeIndex].deref());
    return mode == 2 || mode == 8;
}

} // namespace

GuardedFileSystem::GuardedFileSystem(Variant inner, Rule mayChange)
    : m_inner(std::move(inner)), m_mayChange(std::move(mayChange)) {}

Variant GuardedFileSystem::make(Rule mayChange) {
    return Variant::object(
        new GuardedFileSystem(Variant::object(new vbs::FileSystemObject), std::move(mayChange)));
}

void GuardedFileSystem::check(std::u16string_view scriptPath) const {
    fs::path host = vbs::fspath::toHost(scriptPath);
    // A wildcard names files of the folder it stands in.
    if (vbs::fspath::hasWildcard(scriptPath)) host = host.parent_path();
    // The rule has to judge the real place: links and ".." are resolved for the part of the path
    // that exists, and the rest may be missing, as for a file about to be created. If that fails,
    // the dots are folded by text alone.
    std::error_code ec;
    fs::path absolute = fs::weakly_canonical(fs::absolute(host, ec), ec);
    if (ec) absolute = fs::absolute(host).lexically_normal();
    if (!m_mayChange(absolute)) vbs::raise(kPermissionDenied, scriptPath);
}

// Works for a wrapped File or Folder, whose Path property names the thing itself; invoke asks for
// it in that branch alone.
std::u16string GuardedFileSystem::ownPath() {
    Variant path;
    m_inner.asObject()->invoke(u"Path", vbs::InvokeKind::Get, {}, path);
    return vbs::toString(path);
}

Variant GuardedFileSystem::guard(const Variant& value) const {
    const Variant& v = value.deref();
    // Plain values and Nothing go back unchanged; Nothing must be sorted out before an object is
    // asked for its type name.
    if (!v.isObject() || v.isNothing()) return value;
    const std::u16string type = v.asObject()->typeName();
    if (type == u"File" || type == u"Folder" || type == u"Files" || type == u"Folders")
        return Variant::object(new GuardedFileSystem(v, m_mayChange));
    return value;
}

bool GuardedFileSystem::invoke(std::u16string_view name, vbs::InvokeKind kind,
                               std::span<Variant> args, Variant& result) {
    const std::u16string type = m_inner.asObject()->typeName();
    auto is = [&](const char16_t* member) { return vbs::sameName(name, member); };
    auto argText = [&](std::size_t i) { return vbs::toString(args[i].deref()); };
    const bool write = kind == vbs::InvokeKind::Let || kind == vbs::InvokeKind::Set;
    if (type == u"FileSystemObject") {
        if ((is(u"DeleteFile") || is(u"DeleteFolder") || is(u"CreateFolder") ||
             is(u"CreateTextFile")) && given(args, 0))
            check(argText(0));
        // The source of a copy is merely read, so the destination alone is judged.
        if ((is(u"CopyFile") || is(u"CopyFolder")) && given(args, 1)) check(argText(1));
        if ((is(u"MoveFile") || is(u"MoveFolder")) && given(args, 1)) {
            // A move also takes the source away from its folder, so both ends need permission.
            check(argText(0));
            check(argText(1));
        }
        // The create flag counts as well as the mode: with it, opening a missing file for reading
        // still makes a new one.
        if (is(u"OpenTextFile") && given(args, 0) && (writes(args, 1) || (given(args, 2) && vbs::toBool(args[2].deref()))))
            check(argText(0));
    } else if (type == u"File" || type == u"Folder") {
        // Reading Name passes; assigning it renames the file and is judged like a deletion.
        if (is(u"Delete") || (is(u"Name") && write)) check(ownPath());
        if (is(u"Move")) check(ownPath());
        if ((is(u"Move") || is(u"Copy") || is(u"CreateTextFile")) && given(args, 0)) {
            // A destination relative to nothing is taken as the scripts would: from the
            // working folder.
            check(argText(0));
        }
        if (is(u"OpenAsTextStream") && writes(args, 0)) check(ownPath());
    }
    // Forwarded after the checks, because a change on disk could not be taken back once refused.
    if (!m_inner.asObject()->invoke(name, kind, args, result)) return false;
    result = guard(result);
    return true;
}

bool GuardedFileSystem::enumerate(std::vector<Variant>& items) {
    if (!m_inner.asObject()->enumerate(items)) return false;
    for (Variant& item : items)
        item = guard(item);
    return true;
}
