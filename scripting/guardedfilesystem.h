#pragma once

#include "scripting/vbs/variant.h"

#include <filesystem>
#include <functional>

// Scripting.FileSystemObject as the bot's scripts get it: reading goes anywhere, but
// deleting, moving, copying onto, creating and writing files is refused ("Permission
// denied", 70) outside the folders `mayChange` allows. The File and Folder objects it
// hands out, and the collections that list them, are guarded the same way.
class GuardedFileSystem final : public vbs::Object {
public:
    using Rule = std::function<bool(const std::filesystem::path& absolute)>;

    GuardedFileSystem(vbs::Variant inner, Rule mayChange);
    // A guarded FileSystemObject.
    static vbs::Variant make(Rule mayChange);

    std::u16string typeName() const override { return m_inner.asObject()->typeName(); }
    bool invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<vbs::Variant> args,
                vbs::Variant& result) override;
    bool hasMember(std::u16string_view name) const override {
        return m_inner.asObject()->hasMember(name);
    }
    bool enumerate(std::vector<vbs::Variant>& items) override;

private:
    void check(std::u16string_view scriptPath) const;
    std::u16string ownPath();
    vbs::Variant guard(const vbs::Variant& value) const;

    vbs::Variant m_inner;
    Rule m_mayChange;
};
