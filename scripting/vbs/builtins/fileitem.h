#pragma once
// The File object of the FileSystemObject (GetFile, Folder.Files): one file by its
// absolute path. Its default member is Path.

#include "scripting/vbs/variant.h"

#include <filesystem>

namespace vbs {

class FileItem final : public Object {
public:
    explicit FileItem(std::filesystem::path path) : m_path(std::move(path)) {}
    std::u16string typeName() const override { return u"File"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;

private:
    std::filesystem::path m_path;
};

// Properties File and Folder share (Name, Path, dates, ParentFolder, ...); false for
// other names.
bool fileItemProperty(const std::filesystem::path& path, bool folder, std::u16string_view name,
                      Variant& result);

} // namespace vbs
