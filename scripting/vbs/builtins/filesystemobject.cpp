#include "scripting/vbs/builtins/filesystemobject.h"

#include "scripting/vbs/builtins/fileitem.h"
#include "scripting/vbs/builtins/folderitem.h"
#include "scripting/vbs/builtins/fspath.h"
#include "scripting/vbs/builtins/textstream.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/interpreter.h"

#include <unistd.h>

#include <random>

namespace vbs {

namespace fs = std::filesystem;

namespace {

bool isSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

bool endsWithSeparator(std::u16string_view p) {
    return !p.empty() && isSeparator(p.back());
}

// The files (or folders) a source names: one path, or every match of a wildcard in its
// last part. Raises 53 (76 for folders) when nothing is there.
std::vector<fs::path> sources(std::u16string_view filespec, bool folders) {
    const int missing = folders ? err::PathNotFound : err::FileNotFound;
    std::error_code ec;
    if (!fspath::hasWildcard(filespec)) {
        const fs::path p = fspath::toHost(filespec);
        const bool isDir = fs::is_directory(p, ec);
        if (!fs::exists(fs::symlink_status(p, ec)) || isDir != folders) raise(missing);
        return {p};
    }
    const std::u16string parentText = FileSystemObject::parentFolderName(filespec);
    const std::u16string pattern = FileSystemObject::fileName(filespec);
    if (fspath::hasWildcard(parentText)) raise(err::InvalidCall); // wildcards only in the last part
    const fs::path parent = parentText.empty() ? fs::path(".") : fspath::toHost(parentText);
    if (!fs::is_directory(parent, ec)) raise(err::PathNotFound);
    std::vector<fs::path> found;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) == folders &&
            fspath::wildcardMatch(pattern, fromUtf8(it->path().filename().string())))
            found.push_back(it->path());
    }
    if (found.empty()) raise(missing);
    std::sort(found.begin(), found.end());
    return found;
}

// Where one source goes: into dest when dest is a folder (a trailing separator, or a
// wildcard source), else dest itself. A missing destination folder raises 76.
fs::path target(const fs::path& source, std::u16string_view dest, bool intoFolder) {
    const fs::path d = fspath::toHost(dest);
    std::error_code ec;
    if (intoFolder || endsWithSeparator(dest)) {
        if (!fs::is_directory(d, ec)) raise(err::PathNotFound);
        return d / source.filename();
    }
    const fs::path parent = fs::absolute(d, ec).parent_path();
    if (!fs::is_directory(parent, ec)) raise(err::PathNotFound);
    return d;
}

bool writable(const fs::path& p) {
    return access(p.c_str(), W_OK) == 0;
}

int32_t intArg(std::span<Variant> args, std::size_t i, int32_t fallback) {
    if (i >= args.size() || args[i].deref().tag() == Variant::Tag::Error) return fallback;
    return toLong(defaultValue(args[i].deref()));
}

bool boolArg(std::span<Variant> args, std::size_t i, bool fallback) {
    if (i >= args.size() || args[i].deref().tag() == Variant::Tag::Error) return fallback;
    return toBool(defaultValue(args[i].deref()));
}

std::u16string textArg(std::span<Variant> args, std::size_t i) {
    return toString(defaultValue(args[i].deref()));
}

void argCount(std::span<Variant> args, std::size_t min, std::size_t max) {
    if (args.size() < min || args.size() > max) raise(err::WrongArgCount);
}

} // namespace

// Path text ----------------------------------------------------------------------------

std::u16string FileSystemObject::fileName(std::u16string_view path) {
    while (path.size() > 1 && isSeparator(path.back()))
        path.remove_suffix(1);
    if (fspath::hasDrive(path) && path.size() <= 3) return {};
    std::size_t cut = path.find_last_of(u"/\\");
    if (cut == std::u16string_view::npos && fspath::hasDrive(path)) cut = 1;
    if (cut == std::u16string_view::npos) return std::u16string(path);
    return std::u16string(path.substr(cut + 1));
}

std::u16string FileSystemObject::parentFolderName(std::u16string_view path) {
    while (path.size() > 1 && isSeparator(path.back()))
        path.remove_suffix(1);
    const std::size_t cut = path.find_last_of(u"/\\");
    if (cut == std::u16string_view::npos)
        return fspath::hasDrive(path) && path.size() > 2 ? std::u16string(path.substr(0, 2)) : u"";
    std::u16string_view parent = path.substr(0, cut);
    while (!parent.empty() && isSeparator(parent.back()))
        parent.remove_suffix(1);
    if (parent.empty() || (fspath::hasDrive(parent) && parent.size() == 2))
        return std::u16string(path.substr(0, cut + 1)); // the root keeps its separator
    return std::u16string(parent);
}

std::u16string FileSystemObject::baseName(std::u16string_view path) {
    const std::u16string name = fileName(path);
    const std::size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}

std::u16string FileSystemObject::extensionName(std::u16string_view path) {
    const std::u16string name = fileName(path);
    const std::size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

// The separator follows the path's own style: a backslash for a Windows-style path.
std::u16string FileSystemObject::buildPath(std::u16string_view path, std::u16string_view name) {
    if (path.empty()) return std::u16string(name);
    std::u16string out(path);
    if (name.empty()) return out;
    const bool windows = path.find(u'\\') != std::u16string_view::npos &&
                         path.find(u'/') == std::u16string_view::npos;
    if (!endsWithSeparator(path) && !isSeparator(name.front()))
        out.push_back(windows ? u'\\' : u'/');
    else if (endsWithSeparator(path) && isSeparator(name.front()))
        name.remove_prefix(1);
    out.append(name);
    return out;
}

// Operations ---------------------------------------------------------------------------

void FileSystemObject::copyFile(std::u16string_view source, std::u16string_view dest,
                                bool overwrite) {
    const bool many = fspath::hasWildcard(source);
    for (const fs::path& from : sources(source, false)) {
        const fs::path to = target(from, dest, many);
        std::error_code ec;
        if (fs::is_directory(to, ec)) raise(err::PermissionDenied);
        if (fs::exists(to, ec)) {
            if (!overwrite) raise(err::FileExists);
            if (!writable(to)) raise(err::PermissionDenied);
            if (fs::equivalent(from, to, ec)) raise(err::PermissionDenied);
        }
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        if (ec) fspath::raiseFor(ec);
    }
}

void FileSystemObject::moveFile(std::u16string_view source, std::u16string_view dest) {
    const bool many = fspath::hasWildcard(source);
    for (const fs::path& from : sources(source, false)) {
        const fs::path to = target(from, dest, many);
        std::error_code ec;
        if (fs::exists(to, ec)) raise(err::FileExists);
        fs::rename(from, to, ec);
        if (ec.value() == EXDEV) { // another file system: copy, then remove
            ec.clear();
            fs::copy_file(from, to, ec);
            if (!ec) fs::remove(from, ec);
        }
        if (ec) fspath::raiseFor(ec);
    }
}

void FileSystemObject::deleteFile(std::u16string_view filespec, bool force) {
    for (const fs::path& p : sources(filespec, false)) {
        std::error_code ec;
        if (!force && !writable(p)) raise(err::PermissionDenied);
        fs::remove(p, ec);
        if (ec) fspath::raiseFor(ec);
    }
}

void FileSystemObject::copyFolder(std::u16string_view source, std::u16string_view dest,
                                  bool overwrite) {
    const bool many = fspath::hasWildcard(source);
    for (const fs::path& from : sources(source, true)) {
        const fs::path to = target(from, dest, many);
        std::error_code ec;
        if (fs::exists(to, ec) && !fs::is_directory(to, ec)) raise(err::FileExists);
        const fs::path absFrom = fs::absolute(from, ec).lexically_normal();
        const fs::path absTo = fs::absolute(to, ec).lexically_normal();
        const auto rel = absTo.lexically_relative(absFrom);
        if (!rel.empty() && *rel.begin() != "..") raise(err::PermissionDenied); // into itself
        auto options = fs::copy_options::recursive;
        options |=
            overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing;
        if (!overwrite && fs::exists(to, ec)) raise(err::FileExists);
        fs::copy(from, to, options, ec);
        if (ec) fspath::raiseFor(ec, true);
    }
}

void FileSystemObject::moveFolder(std::u16string_view source, std::u16string_view dest) {
    const bool many = fspath::hasWildcard(source);
    for (const fs::path& from : sources(source, true)) {
        const fs::path to = target(from, dest, many);
        std::error_code ec;
        if (fs::exists(to, ec)) raise(err::FileExists);
        fs::rename(from, to, ec);
        if (ec) fspath::raiseFor(ec, true);
    }
}

void FileSystemObject::deleteFolder(std::u16string_view filespec, bool force) {
    for (const fs::path& p : sources(filespec, true)) {
        std::error_code ec;
        if (!force && !writable(p)) raise(err::PermissionDenied);
        fs::remove_all(p, ec);
        if (ec) fspath::raiseFor(ec, true);
    }
}

Variant FileSystemObject::openTextFile(const fs::path& path, int32_t mode, bool create,
                                       int32_t format) {
    if (mode != 1 && mode != 2 && mode != 8) raise(err::InvalidCall);
    if (format != 0 && format != -1 && format != -2) raise(err::InvalidCall);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        const fs::path parent = fs::absolute(path, ec).parent_path();
        if (!fs::is_directory(parent, ec)) raise(err::PathNotFound);
        if (!create) raise(err::FileNotFound);
        if (mode == 1) // reading a file that create makes: an empty file
            TextStream(path, TextStream::Mode::Writing, format == -1);
    }
    return Variant::object(new TextStream(path, TextStream::Mode(mode), format == -1));
}

Variant FileSystemObject::createTextFile(std::u16string_view path, bool overwrite, bool unicode) {
    const fs::path p = fspath::toHost(path);
    std::error_code ec;
    if (fs::exists(p, ec) && !overwrite) raise(err::FileExists);
    if (!fs::is_directory(fs::absolute(p, ec).parent_path(), ec)) raise(err::PathNotFound);
    return Variant::object(new TextStream(p, TextStream::Mode::Writing, unicode));
}

// Members ------------------------------------------------------------------------------

bool FileSystemObject::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                              Variant& result) {
    if (kind == InvokeKind::Let || kind == InvokeKind::Set) return false;
    std::error_code ec;
    auto text = [&](std::size_t i) { return textArg(args, i); };

    if (sameName(name, u"fileexists") || sameName(name, u"folderexists")) {
        argCount(args, 1, 1);
        fs::path p;
        bool found = false;
        if (fspath::tryHost(text(0), p)) {
            const bool dir = fs::is_directory(p, ec);
            found = sameName(name, u"folderexists") ? dir : (!dir && fs::exists(p, ec));
        }
        result = Variant::boolean(found);
        return true;
    }
    if (sameName(name, u"driveexists")) {
        argCount(args, 1, 1);
        text(0);
        result = Variant::boolean(false); // no drive letters here
        return true;
    }
    if (sameName(name, u"getdrivename")) {
        argCount(args, 1, 1);
        const std::u16string p = text(0);
        result = Variant::string(fspath::hasDrive(p) ? p.substr(0, 2) : std::u16string());
        return true;
    }
    struct TextFunction {
        const char16_t* name;
        std::u16string (*fn)(std::u16string_view);
    };
    static const TextFunction kTextFunctions[] = {
        {u"getfilename", fileName},
        {u"getbasename", baseName},
        {u"getextensionname", extensionName},
        {u"getparentfoldername", parentFolderName},
    };
    for (const auto& f : kTextFunctions) {
        if (sameName(name, f.name)) {
            argCount(args, 1, 1);
            result = Variant::string(f.fn(text(0)));
            return true;
        }
    }
    if (sameName(name, u"buildpath")) {
        argCount(args, 2, 2);
        result = Variant::string(buildPath(text(0), text(1)));
        return true;
    }
    if (sameName(name, u"getabsolutepathname")) {
        argCount(args, 1, 1);
        const std::u16string p = text(0);
        result =
            Variant::string(fspath::toScript(p.empty() ? fs::current_path(ec) : fspath::toHost(p)));
        return true;
    }
    if (sameName(name, u"gettempname")) {
        argCount(args, 0, 0);
        static std::mt19937 random{std::random_device{}()};
        char buf[16];
        std::snprintf(buf, sizeof buf, "rad%05X.tmp", unsigned(random() & 0xFFFFF));
        result = Variant::ascii(buf);
        return true;
    }
    if (sameName(name, u"getspecialfolder")) {
        argCount(args, 1, 1);
        const int32_t which = intArg(args, 0, 0);
        if (which < 0 || which > 2) raise(err::InvalidCall);
        if (which != 2) // no Windows or system folder here
            raise(err::PathNotFound);
        result = Variant::object(new FolderItem(fs::temp_directory_path(ec)));
        return true;
    }
    if (sameName(name, u"getfile") || sameName(name, u"getfolder")) {
        argCount(args, 1, 1);
        const bool folder = sameName(name, u"getfolder");
        const fs::path p = fspath::toHost(text(0));
        const bool dir = fs::is_directory(p, ec);
        if (folder ? !dir : (dir || !fs::exists(p, ec)))
            raise(folder ? err::PathNotFound : err::FileNotFound);
        const fs::path abs = fs::absolute(p, ec).lexically_normal();
        result = folder ? Variant::object(new FolderItem(abs)) : Variant::object(new FileItem(abs));
        return true;
    }
    if (sameName(name, u"createfolder")) {
        argCount(args, 1, 1);
        const fs::path p = fspath::toHost(text(0));
        if (fs::exists(p, ec)) raise(err::FileExists);
        if (!fs::is_directory(fs::absolute(p, ec).lexically_normal().parent_path(), ec))
            raise(err::PathNotFound);
        fs::create_directory(p, ec);
        if (ec) fspath::raiseFor(ec, true);
        result = Variant::object(new FolderItem(fs::absolute(p, ec).lexically_normal()));
        return true;
    }
    if (sameName(name, u"deletefile") || sameName(name, u"deletefolder")) {
        argCount(args, 1, 2);
        if (sameName(name, u"deletefile"))
            deleteFile(text(0), boolArg(args, 1, false));
        else
            deleteFolder(text(0), boolArg(args, 1, false));
        return true;
    }
    if (sameName(name, u"copyfile") || sameName(name, u"copyfolder")) {
        argCount(args, 2, 3);
        if (sameName(name, u"copyfile"))
            copyFile(text(0), text(1), boolArg(args, 2, true));
        else
            copyFolder(text(0), text(1), boolArg(args, 2, true));
        return true;
    }
    if (sameName(name, u"movefile") || sameName(name, u"movefolder")) {
        argCount(args, 2, 2);
        if (sameName(name, u"movefile"))
            moveFile(text(0), text(1));
        else
            moveFolder(text(0), text(1));
        return true;
    }
    if (sameName(name, u"opentextfile")) {
        argCount(args, 1, 4);
        const fs::path p = fspath::toHost(text(0));
        result = openTextFile(p, intArg(args, 1, 1), boolArg(args, 2, false), intArg(args, 3, 0));
        return true;
    }
    if (sameName(name, u"createtextfile")) {
        argCount(args, 1, 3);
        result = createTextFile(text(0), boolArg(args, 1, true), boolArg(args, 2, false));
        return true;
    }
    return false;
}

} // namespace vbs
