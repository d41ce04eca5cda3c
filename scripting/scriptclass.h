#pragma once

#include "scripting/vbs/variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class ScriptInfo;

// ssc: the object scripts call back into the bot through; its members are reachable
// without the object's name too. Each member is a thin front for an operation of the
// bot (the queue, the user database, the lists, the channel, the connection, settings).
class ScriptClass final : public vbs::Object {
public:
    explicit ScriptClass(ScriptInfo& host) : m_host(host) {}

    std::u16string typeName() const override { return u"ScriptClass"; }
    bool invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<vbs::Variant> args,
                vbs::Variant& result) override;
    bool hasMember(std::u16string_view name) const override;

    // The public field BotFlags (D2 is worked out from the profile when read).
    std::int32_t BotFlags = 0;

    // The pieces dsp sends a long message in.
    static QStringList splitMessage(const QString& message);
    static QString SepText(const QString& text, const QString& symbol);
    static QString DoReplace(const QString& expression, const QString& find,
                             const QString& replace, int start, int count, bool ignoreCase);

    struct Member;

private:
    ScriptInfo& m_host;
};
