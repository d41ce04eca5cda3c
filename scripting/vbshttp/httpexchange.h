#pragma once
// One synchronous HTTP exchange for scripts. The request runs on a thread of its own
// with its own QNetworkAccessManager while the calling thread waits: a script's
// xhr.send blocks, and a nested event loop on the bot's thread would let chat events
// run in the middle of the script. The wait ends at the time-out.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vbs {

struct HttpExchange {
    // The request.
    QByteArray method = "GET";
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 8000;

    // The response: status 0 when none arrived, and then error says why.
    enum class Error { None, TimedOut, HostNotFound, ConnectFailed, Secure, Other };
    int status = 0;
    QByteArray statusText;
    QList<QPair<QByteArray, QByteArray>> responseHeaders;
    QByteArray responseBody;
    Error error = Error::None;
    QString errorText;

    // Runs the exchange; needs a QCoreApplication. Returns error == None on any HTTP
    // response, whatever its status.
    void perform();
};

} // namespace vbs
