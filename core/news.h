#pragma once

#include <QUrl>

class Bot;
class HttpFetch;

// The news text shown at start-up and by "Get News": from the first news server, or
// the second when the first gives nothing.
class News {
public:
    static constexpr int kTimeoutMs = 5000;
    static QUrl primaryUrl() { return QUrl(QStringLiteral("https://tarrow.example.org/news.txt")); }
    static QUrl secondaryUrl() {
        return QUrl(QStringLiteral("https://mirror.tarrow.example.org/news.txt"));
    }

    News(Bot& bot, HttpFetch& http);

    // Cancels a download still running and starts over.
    void getNewsFromInet();

private:
    void tryServer(int server);

    Bot& m_bot;
    HttpFetch& m_http;
};
