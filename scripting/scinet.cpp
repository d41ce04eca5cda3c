/*
 * Fetches pages over HTTP for scripts and makes the asynchronous network call look like a blocking
 * one. OpenURL in invoke refuses a second request while one is running, then has fetch send the
 * request and spin a local event loop until the reply is finished. Failure comes back as an empty
 * optional, which invoke turns into a script error.
 */
#include "scripting/scinet.h"

#include "scripting/scriptinfo.h"
#include "scripting/scriptvalues.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

using vbs::Variant;

namespace {
// The Internet transfer control's own error numbers.
constexpr int kRequestTimedOut = 35761;
constexpr int kStillExecuting = 35764;
} // namespace

ScInet::ScInet(ScriptInfo& host) : m_host(host) {}
ScInet::~ScInet() = default;

std::optional<QByteArray> ScInet::fetch(const QString& url) {
    if (!m_network) m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request{QUrl(url)};
    // At least one second, since Qt reads a timeout of 0 as none at all and the loop below could
    // then wait without end.
    request.setTransferTimeout(std::max(1, m_timeout) * 1000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    std::optional<QByteArray> body;
    // Other events, and so other script code, can run during the wait; the flag lets OpenURL turn
    // a nested request away.
    m_busy = true;
    m_host.outsideScriptTime([&] {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that is already finished will not emit the signal again, so entering the loop
        // then would hang.
        if (!reply->isFinished()) loop.exec();
    });
    m_busy = false;
    // An HTTP error status counts as an error too, so the caller cannot tell it from a timeout.
    if (reply->error() == QNetworkReply::NoError) body = reply->readAll();
    reply->deleteLater();
    return body;
}

bool ScInet::invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<Variant> args,
                    Variant& result) {
    const bool write = kind == vbs::InvokeKind::Let;
    if (vbs::sameName(name, u"RequestTimeout")) {
        if (write ? args.size() != 1 : !args.empty()) vbs::raise(vbs::err::WrongArgCount);
        if (write)
            m_timeout = vbs::toLong(args[0].deref());
        else
            result = Variant::longValue(m_timeout);
        return true;
    }
    if (vbs::sameName(name, u"StillExecuting")) {
        result = Variant::boolean(m_busy);
        return true;
    }
    if (vbs::sameName(name, u"OpenURL")) {
        if (args.empty() || args.size() > 2) vbs::raise(vbs::err::WrongArgCount);
        if (m_busy) vbs::raiseCustom(kStillExecuting, u"Still executing last request");
        const std::optional<QByteArray> body = fetch(ScriptValues::text(args[0]));
        if (!body) vbs::raiseCustom(kRequestTimedOut, u"Request timed out");
        result = ScriptValues::text(QString::fromUtf8(*body));
        return true;
    }
    if (vbs::sameName(name, u"Cancel")) return true;
    return false;
}
