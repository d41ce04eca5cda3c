#include "scripting/vbs/builtins/folderitem.h"
#include "scripting/vbs/builtins/folderitems.h"

#include "scripting/vbs/builtins/fileitem.h"
#include "scripting/vbs/builtins/filesystemobject.h"
#include "scripting/vbs/builtins/fspath.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/interpreter.h"

#include <algorithm>

namespace vbs {

namespace fs = std::filesystem;

namespace {

bool boolArg(std::span<Variant> args, std::size_t i, bool fallback) {
    if (i >= args.size() || args[i].deref().tag() == Variant::Tag::Error) return fallback;
    return toBool(defaultValue(args[i].deref()));
}

std::u16string textArg(const Variant& v) {
    return toString(defaultValue(v.deref()));
}

} // namespace

bool FolderItem::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                        Variant& result) {
    std::error_code ec;
    if (sameName(name, u"name") && kind == InvokeKind::Let) {
        if (args.size() != 1) raise(err::WrongArgCount);
        const std::u16string newName = textArg(args[0]);
        if (newName.empty() || newName.find_first_of(u"/\\") != std::u16string::npos)
            raise(err::InvalidCall);
        if (!fs::is_directory(m_path, ec)) raise(err::PathNotFound);
        const fs::path target =
            fs::absolute(m_path, ec).lexically_normal().parent_path() / toUtf8(newName);
        if (fs::exists(target, ec)) raise(err::FileExists);
        fs::rename(m_path, target, ec);
        if (ec) fspath::raiseFor(ec, true);
        m_path = target;
        return true;
    }
    if (kind == InvokeKind::Let || kind == InvokeKind::Set) return false;
    if (args.empty() && fileItemProperty(m_path, true, name, result)) return true;
    const std::u16string self = fspath::toScript(m_path);
    if (sameName(name, u"isrootfolder")) {
        if (!args.empty()) raise(err::WrongArgCount);
        result = Variant::boolean(self == u"/");
        return true;
    }
    if (sameName(name, u"files") || sameName(name, u"subfolders")) {
        if (!fs::is_directory(m_path, ec)) raise(err::PathNotFound);
        Variant list = Variant::object(new FolderItems(m_path, sameName(name, u"subfolders")));
        if (args.empty()) // f.Files("x.txt") indexes the collection straight away
            result = std::move(list);
        else if (!list.asObject()->invoke(u"", kind, args, result))
            return false;
        return true;
    }
    if (sameName(name, u"delete")) {
        if (args.size() > 1) raise(err::WrongArgCount);
        FileSystemObject::deleteFolder(self, boolArg(args, 0, false));
        return true;
    }
    if (sameName(name, u"copy")) {
        if (args.empty() || args.size() > 2) raise(err::WrongArgCount);
        FileSystemObject::copyFolder(self, textArg(args[0]), boolArg(args, 1, true));
        return true;
    }
    if (sameName(name, u"move")) {
        if (args.size() != 1) raise(err::WrongArgCount);
        const std::u16string dest = textArg(args[0]);
        FileSystemObject::moveFolder(self, dest);
        m_path = fs::absolute(fspath::toHost(dest), ec);
        return true;
    }
    if (sameName(name, u"createtextfile")) {
        if (args.empty() || args.size() > 3) raise(err::WrongArgCount);
        const std::u16string file = FileSystemObject::buildPath(self, textArg(args[0]));
        result =
            FileSystemObject::createTextFile(file, boolArg(args, 1, true), boolArg(args, 2, false));
        return true;
    }
    if (!args.empty() && fileItemProperty(m_path, true, name, result)) raise(err::WrongArgCount);
    return false;
}

} // namespace vbs
