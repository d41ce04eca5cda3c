/*
 * Performs one blocking HTTP request by running it on a temporary thread and waiting for that
 * thread to end. The worker reads the request fields and writes the response fields of the same
 * struct, which needs no lock because the caller touches nothing until the wait is over. An HTTP
 * answer fills the response; otherwise the network error is reduced to the few kinds that callers
 * distinguish.
 */
#include "scripting/vbshttp/httpexchange.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace vbs {

namespace {

// Used when no HTTP status arrived, so codes such as 404 do not come through here.
HttpExchange::Error classify(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::NoError:
        return HttpExchange::Error::None;
    case QNetworkReply::TimeoutError:
    // Qt reports an expired transfer time-out as a cancelled operation, so both codes mean a
    // time-out here.
    case QNetworkReply::OperationCanceledError:
        return HttpExchange::Error::TimedOut;
    case QNetworkReply::HostNotFoundError:
        return HttpExchange::Error::HostNotFound;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return HttpExchange::Error::ConnectFailed;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpExchange::Error::Secure;
    default:
        return HttpExchange::Error::Other;
    }
}

// The part that runs on the request's own thread.
void run(HttpExchange& x) {
    // Created inside the worker because a QObject belongs to the thread that makes it. Declaration
    // order matters below: the reply is destroyed before the body buffer and the manager it uses.
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(x.url)};
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (x.timeoutMs > 0) request.setTransferTimeout(x.timeoutMs);
    // setRawHeader replaces an earlier value of the same name, so the last of several entries is
    // the one sent.
    for (const auto& [name, value] : x.headers)
        request.setRawHeader(name, value);
    // The buffer reads x.body in place, so the array must stay unchanged while the reply exists.
    QBuffer body(&x.body);
    body.open(QIODevice::ReadOnly);
    std::unique_ptr<QNetworkReply> reply(
        network.sendCustomRequest(request, x.method, x.body.isEmpty() ? nullptr : &body));

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A whole-exchange limit as well: the transfer time-out restarts with every byte.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        // Set before abort, because abort makes the reply finish and the code after the loop needs
        // to know why.
        timedOut = true;
        reply->abort();
    });
    if (x.timeoutMs > 0) deadline.start(x.timeoutMs);
    // A reply that has already finished would not emit the signal again, and the loop would never
    // quit.
    if (!reply->isFinished()) loop.exec();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !timedOut) { // any HTTP answer, 404 included, is a response
        x.status = status.toInt();
        x.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        // Qt joins repeated headers (Set-Cookie) with line feeds: one pair per value again.
        for (const auto& [name, value] : reply->rawHeaderPairs())
            for (const QByteArray& part : value.split('\n'))
                x.responseHeaders.append(qMakePair(name, part));
        x.responseBody = reply->readAll();
        x.error = HttpExchange::Error::None;
        return;
    }
    x.error = timedOut ? HttpExchange::Error::TimedOut : classify(reply->error());
    // Without a status there is no response, so None must not be reported even if Qt names no
    // error.
    if (x.error == HttpExchange::Error::None) x.error = HttpExchange::Error::Other;
    x.errorText = reply->errorString();
}

} // namespace

void HttpExchange::perform() {
    if (!QCoreApplication::instance()) {
        error = Error::Other;
        errorText = QStringLiteral("no application object for the network");
        return;
    }
    std::unique_ptr<QThread> thread(QThread::create([this] { run(*this); }));
    thread->start();
    // The lambda captures this, so the struct must outlive the worker; waiting here guarantees it.
    thread->wait();
}

} // namespace vbs
