#pragma once

#include "core/httpfetch.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <vector>

// HttpFetch on QNetworkAccessManager.
class NetworkHttpFetch final : public QObject, public HttpFetch {
    Q_OBJECT
public:
    explicit NetworkHttpFetch(QObject* parent = nullptr);
    ~NetworkHttpFetch() override;

    void get(const QUrl& url, int timeoutMs, Done done) override;
    void cancelAll() override;

private:
    QNetworkAccessManager m_network;
    std::vector<QNetworkReply*> m_running;
};
