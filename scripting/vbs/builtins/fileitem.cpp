#include "scripting/vbs/builtins/fileitem.h"

#include "scripting/vbs/builtins/filesystemobject.h"
#include "scripting/vbs/builtins/folderitem.h"
#include "scripting/vbs/builtins/fspath.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/interpreter.h"

#include <unistd.h>

namespace vbs {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kReadOnly = 1;
constexpr int32_t kDirectory = 16;
constexpr int32_t kArchive = 32;

Variant sizeValue(uintmax_t size) {
    return size <= uintmax_t(INT32_MAX) ? Variant::longValue(int32_t(size))
                                        : Variant::dbl(double(size));
}

uintmax_t folderSize(const fs::path& folder) {
    uintmax_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const uintmax_t s = it->file_size(sizeError);
            if (!sizeError) total += s;
        }
    }
    return total;
}

bool boolArg(std::span<Variant> args, std::size_t i, bool fallback) {
    if (i >= args.size() || args[i].deref().tag() == Variant::Tag::Error) return fallback;
    return toBool(defaultValue(args[i].deref()));
}

} // namespace

bool fileItemProperty(const fs::path& path, bool folder, std::u16string_view name,
                      Variant& result) {
    std::error_code ec;
    const bool exists =
        folder ? fs::is_directory(path, ec) : fs::exists(path, ec) && !fs::is_directory(path, ec);
    auto require = [&] {
        if (!exists) raise(folder ? err::PathNotFound : err::FileNotFound);
    };
    if (name.empty() || sameName(name, u"path") || sameName(name, u"shortpath")) {
        result = Variant::string(fspath::toScript(path));
    } else if (sameName(name, u"name") || sameName(name, u"shortname")) {
        const std::u16string full = fspath::toScript(path);
        result = Variant::string(full == u"/" ? full : FileSystemObject::fileName(full));
    } else if (sameName(name, u"parentfolder")) {
        require();
        const fs::path abs = fs::absolute(path, ec).lexically_normal();
        fs::path parent = abs.has_filename() ? abs.parent_path() : abs.parent_path().parent_path();
        if (folder && fspath::toScript(abs) == u"/")
            result = Variant::nothing();
        else
            result = Variant::object(new FolderItem(parent));
    } else if (sameName(name, u"datecreated") || sameName(name, u"datelastmodified") ||
               sameName(name, u"datelastaccessed")) {
        // Only the modification time is portable; the other two report it as well.
        require();
        const auto t = fs::last_write_time(path, ec);
        if (ec) fspath::raiseFor(ec, folder);
        result = Variant::date(fspath::dateOf(t));
    } else if (sameName(name, u"attributes")) {
        require();
        int32_t attrs = folder ? kDirectory : kArchive;
        if (access(path.c_str(), W_OK) != 0) attrs |= kReadOnly;
        result = Variant::longValue(attrs);
    } else if (sameName(name, u"size")) {
        require();
        if (folder) {
            result = sizeValue(folderSize(path));
        } else {
            const uintmax_t s = fs::file_size(path, ec);
            if (ec) fspath::raiseFor(ec);
            result = sizeValue(s);
        }
    } else if (sameName(name, u"type")) {
        require();
        if (folder) {
            result = Variant::ascii("File folder");
        } else {
            std::u16string ext = FileSystemObject::extensionName(fspath::toScript(path));
            for (char16_t& c : ext)
                if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
            result = Variant::string(ext.empty() ? std::u16string(u"File") : ext + u" File");
        }
    } else if (sameName(name, u"drive")) {
        result = Variant::string(std::u16string());
    } else {
        return false;
    }
    return true;
}

bool FileItem::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                      Variant& result) {
    std::error_code ec;
    if (sameName(name, u"name") && kind == InvokeKind::Let) {
        // Renames the file within its folder.
        if (args.size() != 1) raise(err::WrongArgCount);
        const std::u16string newName = toString(defaultValue(args[0].deref()));
        if (newName.empty() || newName.find_first_of(u"/\\") != std::u16string::npos)
            raise(err::InvalidCall);
        if (!fs::exists(m_path, ec)) raise(err::FileNotFound);
        const fs::path target = m_path.parent_path() / toUtf8(newName);
        if (fs::exists(target, ec)) raise(err::FileExists);
        fs::rename(m_path, target, ec);
        if (ec) fspath::raiseFor(ec);
        m_path = target;
        return true;
    }
    if (kind == InvokeKind::Let || kind == InvokeKind::Set) return false;
    if (args.empty() && fileItemProperty(m_path, false, name, result)) return true;
    const std::u16string self = fspath::toScript(m_path);
    if (sameName(name, u"delete")) {
        if (args.size() > 1) raise(err::WrongArgCount);
        FileSystemObject::deleteFile(self, boolArg(args, 0, false));
        return true;
    }
    if (sameName(name, u"copy")) {
        if (args.empty() || args.size() > 2) raise(err::WrongArgCount);
        FileSystemObject::copyFile(self, toString(defaultValue(args[0].deref())),
                                   boolArg(args, 1, true));
        return true;
    }
    if (sameName(name, u"move")) {
        if (args.size() != 1) raise(err::WrongArgCount);
        const std::u16string dest = toString(defaultValue(args[0].deref()));
        FileSystemObject::moveFile(self, dest);
        fs::path target = fspath::toHost(dest);
        if (fs::is_directory(target, ec)) target /= m_path.filename();
        m_path = fs::absolute(target, ec);
        return true;
    }
    if (sameName(name, u"openastextstream")) {
        if (args.size() > 2) raise(err::WrongArgCount);
        const bool given0 = !args.empty() && args[0].deref().tag() != Variant::Tag::Error;
        const bool given1 = args.size() > 1 && args[1].deref().tag() != Variant::Tag::Error;
        const int32_t mode = given0 ? toLong(defaultValue(args[0].deref())) : 1;
        const int32_t format = given1 ? toLong(defaultValue(args[1].deref())) : 0;
        if (!fs::exists(m_path, ec)) raise(err::FileNotFound);
        result = FileSystemObject::openTextFile(m_path, mode, false, format);
        return true;
    }
    if (!args.empty() && fileItemProperty(m_path, false, name, result)) raise(err::WrongArgCount);
    return false;
}

} // namespace vbs
