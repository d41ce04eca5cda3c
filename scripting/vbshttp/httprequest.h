#pragma once
// The HTTP request objects of scripts: MSXML2.XMLHTTP, Microsoft.XMLHTTP,
// MSXML2.ServerXMLHTTP and WinHttp.WinHttpRequest.5.1 (with their versioned ProgIDs).
// One class serves all four: open, setRequestHeader, send, status, statusText,
// responseText, getResponseHeader, getAllResponseHeaders, readyState, abort and
// setTimeouts. Requests are synchronous; open with async True is refused with a clear
// error, since a bot script has no message loop to be called back on.

#include "scripting/vbs/hostservices.h"
#include "scripting/vbshttp/httpexchange.h"

namespace vbs {

class HttpRequest final : public Object {
public:
    // How long a request may take when the script sets no time-outs: below the
    // engine's time budget for one call, so that a slow server cannot use it all.
    static constexpr int kDefaultTimeoutMs = 8000;

    explicit HttpRequest(std::u16string typeName) : m_typeName(std::move(typeName)) {}

    std::u16string typeName() const override { return m_typeName; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;

private:
    void open(std::span<Variant> args);
    void send(std::span<Variant> args);
    void requireResponse() const;

    std::u16string m_typeName;
    int m_readyState = 0; // 0 unsent, 1 opened, 4 done
    int m_timeoutMs = kDefaultTimeoutMs;
    HttpExchange m_exchange;
};

// The object factory to add to an engine's HostServices::objectFactories.
HostServices::ObjectFactory httpObjectFactory();

} // namespace vbs
