#include "scripting/vbs/builtins/folderitems.h"

#include "scripting/vbs/builtins/fileitem.h"
#include "scripting/vbs/builtins/folderitem.h"
#include "scripting/vbs/builtins/fspath.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/interpreter.h"

#include <algorithm>

namespace vbs {

namespace fs = std::filesystem;

namespace {

std::u16string textArg(const Variant& v) {
    return toString(defaultValue(v.deref()));
}

} // namespace

FolderItems::FolderItems(fs::path folder, bool folders)
    : m_folder(std::move(folder)), m_folders(folders) {
    std::error_code ec;
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) == folders) m_entries.push_back(it->path());
    }
    std::sort(m_entries.begin(), m_entries.end());
}

bool FolderItems::enumerate(std::vector<Variant>& items) {
    for (const fs::path& p : m_entries)
        items.push_back(m_folders ? Variant::object(new FolderItem(p))
                                  : Variant::object(new FileItem(p)));
    return true;
}

bool FolderItems::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                         Variant& result) {
    if (kind == InvokeKind::Let || kind == InvokeKind::Set) return false;
    if (sameName(name, u"count")) {
        if (!args.empty()) raise(err::WrongArgCount);
        result = Variant::longValue(int32_t(m_entries.size()));
        return true;
    }
    if (name.empty() || sameName(name, u"item")) {
        if (args.size() != 1) raise(err::WrongArgCount);
        const std::u16string wanted = textArg(args[0]);
        for (const fs::path& p : m_entries) {
            if (fromUtf8(p.filename().string()) == wanted) {
                result = m_folders ? Variant::object(new FolderItem(p))
                                   : Variant::object(new FileItem(p));
                return true;
            }
        }
        raise(m_folders ? err::PathNotFound : err::FileNotFound);
    }
    if (m_folders && sameName(name, u"add")) {
        if (args.size() != 1) raise(err::WrongArgCount);
        const std::u16string child = textArg(args[0]);
        if (child.empty() || child.find_first_of(u"/\\") != std::u16string::npos)
            raise(err::InvalidCall);
        const fs::path p = m_folder / toUtf8(child);
        std::error_code ec;
        if (fs::exists(p, ec)) raise(err::FileExists);
        fs::create_directory(p, ec);
        if (ec) fspath::raiseFor(ec, true);
        m_entries.push_back(p);
        std::sort(m_entries.begin(), m_entries.end());
        result = Variant::object(new FolderItem(p));
        return true;
    }
    return false;
}

} // namespace vbs
