#pragma once
// The Files and SubFolders collections of a Folder. They list the folder when they are
// made, in name order.

#include "scripting/vbs/variant.h"

#include <filesystem>
#include <vector>

namespace vbs {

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
