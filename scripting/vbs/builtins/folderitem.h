#pragma once
// The Folder object of the FileSystemObject (GetFolder, CreateFolder, SubFolders);
// its Files and SubFolders are FolderItems.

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

} // namespace vbs
