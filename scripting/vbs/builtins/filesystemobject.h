#pragma once
// Scripting.FileSystemObject: files and folders for scripts, with the language's file
// errors (53 file not found, 58 already exists, 70 permission denied, 76 path not
// found, ...). Scripts run with the owner's rights, so paths are not confined to a
// folder; see fspath.h for how Windows-style paths are read.

#include "scripting/vbs/variant.h"

#include <filesystem>

namespace vbs {

class FileSystemObject final : public Object {
public:
    std::u16string typeName() const override { return u"FileSystemObject"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;

    // The operations File and Folder objects share with it. Sources may end in a
    // wildcard name ("logs\*.txt").
    static void copyFile(std::u16string_view source, std::u16string_view dest, bool overwrite);
    static void moveFile(std::u16string_view source, std::u16string_view dest);
    static void deleteFile(std::u16string_view filespec, bool force);
    static void copyFolder(std::u16string_view source, std::u16string_view dest, bool overwrite);
    static void moveFolder(std::u16string_view source, std::u16string_view dest);
    static void deleteFolder(std::u16string_view filespec, bool force);
    // OpenTextFile(path, iomode, create, format) after the arguments are read.
    static Variant openTextFile(const std::filesystem::path& path, int32_t mode, bool create,
                                int32_t format);
    static Variant createTextFile(std::u16string_view path, bool overwrite, bool unicode);

    // The path helpers of the language, working on the text alone.
    static std::u16string fileName(std::u16string_view path);
    static std::u16string parentFolderName(std::u16string_view path);
    static std::u16string baseName(std::u16string_view path);
    static std::u16string extensionName(std::u16string_view path);
    static std::u16string buildPath(std::u16string_view path, std::u16string_view name);
};

} // namespace vbs
