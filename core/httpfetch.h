#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Fetching a short text over HTTP with a time-out.
class HttpFetch {
public:
    // The body as text, or nullopt when nothing came back (error, time-out, cancel).
    using Done = std::function<void(std::optional<QString> text)>;

    virtual ~HttpFetch() = default;
    // `done` runs later, from the event loop, exactly once unless cancelled.
    virtual void get(const QUrl& url, int timeoutMs, Done done) = 0;
    // Drops every request still running; their `done` never runs.
    virtual void cancelAll() = 0;
};
