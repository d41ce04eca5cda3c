#pragma once
// The Folder object of the FileSystemObject (GetFolder, CreateFolder, SubFolders) and
// the Files and SubFolders collections it hands out. Collections list the folder when
// they are made, in name order.

#include "scripting/vbs/variant.h"

#include <filesystem>

namespace vbs {

class FolderItem final : public Object {
public:
    explicit FolderItem(std::filesystem::path path) : m_path(std::move(path)) {}
    std::u16string typeName() const override { return u"Folder"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;

private:
    std::filesystem::path m_path;
};

// Folder.Files (folders false) or Folder.SubFolders (true): Count, Item(name), For Each;
// SubFolders also has Add(name).
class FolderItems final : public Object {
public:
    FolderItems(std::filesystem::path folder, bool folders);
    std::u16string typeName() const override { return m_folders ? u"Folders" : u"Files"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;
    bool enumerate(std::vector<Variant>& items) override;

private:
    std::filesystem::path m_folder;
    bool m_folders;
    std::vector<std::filesystem::path> m_entries;
};

} // namespace vbs
