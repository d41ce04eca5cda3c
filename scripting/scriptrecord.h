#pragma once

#include "scripting/vbs/variant.h"

#include <utility>
#include <vector>

// The small data objects some ssc members hand back (SSCchanneluser, ...): public fields
// filled when the object is made, read and written by name.
class ScriptRecord final : public vbs::Object {
public:
    explicit ScriptRecord(std::u16string type) : m_type(std::move(type)) {}

    void set(std::u16string name, vbs::Variant value) {
        m_fields.emplace_back(std::move(name), std::move(value));
    }

    std::u16string typeName() const override { return m_type; }
    bool invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<vbs::Variant> args,
                vbs::Variant& result) override {
        for (auto& [field, value] : m_fields) {
            if (!vbs::sameName(name, field)) continue;
            if (kind == vbs::InvokeKind::Let || kind == vbs::InvokeKind::Set) {
                if (args.size() != 1) return false;
                value = args[0].deref();
            } else {
                if (!args.empty()) return false;
                result = value;
            }
            return true;
        }
        return false;
    }

private:
    std::u16string m_type;
    std::vector<std::pair<std::u16string, vbs::Variant>> m_fields;
};
