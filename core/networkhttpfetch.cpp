#include "core/networkhttpfetch.h"

#include "core/text.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

NetworkHttpFetch::NetworkHttpFetch(QObject* parent) : QObject(parent) {}

NetworkHttpFetch::~NetworkHttpFetch() {
    cancelAll();
}

void NetworkHttpFetch::get(const QUrl& url, int timeoutMs, Done done) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    m_running.push_back(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        m_running.erase(std::remove(m_running.begin(), m_running.end(), reply), m_running.end());
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            done(std::nullopt);
            return;
        }
        done(decodeText(reply->readAll()));
    });
}

void NetworkHttpFetch::cancelAll() {
    const std::vector<QNetworkReply*> running = std::move(m_running);
    m_running.clear();
    for (QNetworkReply* reply : running) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}
