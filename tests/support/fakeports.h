#pragma once

#include "core/httpfetch.h"
#include "core/keystate.h"
#include "core/shell.h"

#include <QStringList>
#include <QUrl>

#include <vector>

// Records what the bot hands to the desktop shell.
class RecordingShell final : public Shell {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    void openUrl(const QUrl& url) override { opened.push_back(url); }
    bool startDetached(const QString& program, const QStringList& arguments) override {
        started.push_back({program, arguments});
        return true;
    }
    std::vector<QUrl> opened;
    std::vector<Start> started;
};

// HTTP requests that the test answers by hand.
class FakeHttpFetch final : public HttpFetch {
public:
    struct Request {
        QUrl url;
        int timeoutMs;
        Done done;
    };
    void get(const QUrl& url, int timeoutMs, Done done) override {
        requests.push_back({url, timeoutMs, std::move(done)});
    }
    void cancelAll() override {
        cancels += int(requests.size());
        requests.clear();
    }
    // Answers the oldest open request.
    void answer(std::optional<QString> text) {
        Request r = std::move(requests.front());
        requests.erase(requests.begin());
        r.done(std::move(text));
    }
    std::vector<Request> requests;
    int cancels = 0;
};

// A keyboard whose hide keys are held or not, as the test says.
class FakeKeyState final : public KeyState {
public:
    bool hideKeysHeld(QChar digit) override {
        asked.push_back(digit);
        return heldDigit == digit;
    }
    QChar heldDigit; // null: nothing held
    std::vector<QChar> asked;
};
