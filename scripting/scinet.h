#pragma once

#include "scripting/vbs/variant.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class ScriptInfo;

// scInet: the Internet transfer control scripts share. OpenURL answers the text of a
// page; RequestTimeout (seconds) bounds every request. The waiting lets other events run
// and does not count against the script's time limit.
class ScInet final : public vbs::Object {
public:
    static constexpr int kDefaultTimeout = 60;

    ScInet(ScriptInfo& host);
    ~ScInet() override;

    std::u16string typeName() const override { return u"Inet"; }
    bool invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<vbs::Variant> args,
                vbs::Variant& result) override;

    int requestTimeout() const { return m_timeout; }
    void setRequestTimeout(int seconds) { m_timeout = seconds; }
    // The body of the URL, or nullopt when nothing came back in time.
    std::optional<QByteArray> fetch(const QString& url);

private:
    ScriptInfo& m_host;
    std::unique_ptr<QNetworkAccessManager> m_network;
    int m_timeout = kDefaultTimeout;
    bool m_busy = false;
};
