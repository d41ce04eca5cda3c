// The script HTTP objects against a small HTTP server on the loopback interface. The
// server answers on its own thread: the script's send blocks the test's thread.
#include "scripting/vbshttp/httprequest.h"
#include "scripting/vbs/engine.h"
#include "scripting/vbs/wscript.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct SeenRequest {
    QByteArray method, path, body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray header(const QByteArray& name) const {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
        return {};
    }
};

// Hands accepted sockets over as descriptors, so that other threads can serve them.
class DescriptorServer : public QTcpServer {
public:
    std::vector<qintptr> takeAccepted() { return std::exchange(m_accepted, {}); }

protected:
    void incomingConnection(qintptr fd) override { m_accepted.push_back(fd); }

private:
    std::vector<qintptr> m_accepted;
};

class LoopbackServer {
public:
    LoopbackServer() {
        std::mutex m;
        std::condition_variable ready;
        bool started = false;
        m_thread = std::thread([&] {
            DescriptorServer server;
            server.listen(QHostAddress::LocalHost, 0);
            {
                std::lock_guard lock(m);
                m_port = server.serverPort();
                started = true;
            }
            ready.notify_one();
            while (!m_stop) {
                if (!server.waitForNewConnection(50)) continue;
                // Each connection on its own thread: a client that opens the next one
                // (a redirect) before the last has closed is not kept waiting.
                for (const qintptr fd : server.takeAccepted())
                    m_workers.emplace_back([this, fd] {
                        QTcpSocket socket;
                        socket.setSocketDescriptor(fd);
                        serve(socket);
                    });
            }
            for (std::thread& worker : m_workers) worker.join();
        });
        std::unique_lock lock(m);
        ready.wait(lock, [&] { return started; });
    }
    ~LoopbackServer() {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    SeenRequest last() {
        std::lock_guard lock(m_seenMutex);
        return m_seen;
    }

private:
    void serve(QTcpSocket& s) {
        QByteArray data;
        int headerEnd = -1;
        while ((headerEnd = data.indexOf("\r\n\r\n")) < 0 && s.waitForReadyRead(2000))
            data += s.readAll();
        if (headerEnd < 0) return;
        SeenRequest r;
        const QList<QByteArray> lines = data.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines[0].trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.append(
                    {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        const int length = r.header("Content-Length").toInt();
        r.body = data.mid(headerEnd + 4);
        while (r.body.size() < length && s.waitForReadyRead(2000))
            r.body += s.readAll();
        {
            std::lock_guard lock(m_seenMutex);
            m_seen = r;
        }

        QByteArray status = "200 OK", type = "text/plain; charset=utf-8", body, extra;
        if (r.path == "/hello") {
            body = "h\xC3\xA9llo";
        } else if (r.path == "/echo") {
            body =
                r.method + " " + r.header("X-Test") + " " + r.header("Content-Type") + " " + r.body;
        } else if (r.path == "/latin1") {
            type = "text/plain; charset=iso-8859-1";
            body = "caf\xE9";
        } else if (r.path == "/cookies") {
            extra = "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n";
            body = "ok";
        } else if (r.path == "/redirect") {
            status = "302 Found";
            extra = "Location: /hello\r\n";
        } else if (r.path == "/slow") {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            body = "late";
        } else {
            status = "404 Not Found";
            body = "nope";
        }
        s.write("HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra +
                "Connection: close\r\n\r\n" + body);
        s.waitForBytesWritten(2000);
        s.disconnectFromHost();
        if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(2000);
    }

    std::thread m_thread;
    std::vector<std::thread> m_workers; // touched by m_thread only
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
    std::mutex m_seenMutex;
    SeenRequest m_seen;
};

class HttpRequestTest : public testing::Test {
protected:
    // Runs a script with BASE set to the server's address; returns what it echoed, or
    // the error it ended with.
    std::string run(const std::string& code) {
        vbs::Engine engine;
        engine.host().objectFactories.push_back(vbs::httpObjectFactory());
        std::string printed;
        auto* wscript = new vbs::WScriptObject(
            u"test.vbs", {}, [&](std::u16string_view t, bool) { printed += vbs::toUtf8(t); });
        vbs::Variant keep = vbs::Variant::object(wscript);
        engine.addObject(u"WScript", wscript);
        const std::string script =
            "BASE = \"http://127.0.0.1:" + std::to_string(server.port()) + "\"\n" + code;
        if (!engine.addCode(u"Global", vbs::fromUtf8(script)))
            printed += "error " + std::to_string(engine.lastError().number) + " " +
                       vbs::toUtf8(engine.lastError().description) + "\n";
        engine.reset();
        return printed;
    }

    LoopbackServer server;
};

TEST_F(HttpRequestTest, GetReadsStatusHeadersAndText) {
    EXPECT_EQ(run(R"(
        Set x = CreateObject("MSXML2.XMLHTTP")
        WScript.Echo x.readyState
        x.open "GET", BASE & "/hello", False
        WScript.Echo x.readyState
        x.send
        WScript.Echo x.readyState, x.status, x.statusText, x.responseText = "h" & ChrW(233) & "llo"
        WScript.Echo x.getResponseHeader("content-length"), "[" & x.getResponseHeader("X-None") & "]"
    )"),
              "0\n1\n4 200 OK True\n6 []\n");
    EXPECT_EQ(server.last().method, "GET");
    EXPECT_EQ(server.last().path, "/hello");
}

TEST_F(HttpRequestTest, PostSendsHeadersAndBody) {
    EXPECT_EQ(run(R"(
        Set x = CreateObject("MSXML2.ServerXMLHTTP.6.0")
        x.open "post", BASE & "/echo", False
        x.setRequestHeader "X-Test", "v1"
        x.send "name=" & ChrW(233)
        WScript.Echo x.responseText
    )"),
              "POST v1 text/plain; charset=UTF-8 name=\xC3\xA9\n");
    EXPECT_EQ(server.last().body, "name=\xC3\xA9");

    // A Content-Type the script sets is the one sent.
    run(R"(
        Set x = CreateObject("WinHttp.WinHttpRequest.5.1")
        x.Open "PUT", BASE & "/echo", False
        x.SetRequestHeader "Content-Type", "application/x-www-form-urlencoded"
        x.Send "a=1"
    )");
    EXPECT_EQ(server.last().method, "PUT");
    EXPECT_EQ(server.last().header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpRequestTest, ResponsesOfEveryKind) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"/missing", "404 Not Found nope"},   // an HTTP error status is a response
        {"/redirect", "200 OK h\xC3\xA9llo"}, // redirects are followed
        {"/latin1", "200 OK caf\xC3\xA9"},    // the charset of the response decides
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(std::string("Set x = CreateObject(\"Microsoft.XMLHTTP\")\n"
                                  "x.open \"GET\", BASE & \"") +
                      c.path +
                      "\", False\nx.send\nWScript.Echo x.status, x.statusText, x.responseText\n"),
                  std::string(c.expected) + "\n")
            << c.path;
    }
    const std::string headers = run(R"(
        Set x = CreateObject("MSXML2.XMLHTTP")
        x.open "GET", BASE & "/cookies", False
        x.send
        WScript.Echo x.getResponseHeader("set-cookie")
        WScript.Echo InStr(x.getAllResponseHeaders, "Content-Type: text/plain; charset=utf-8" & vbCrLf) > 0
    )");
    EXPECT_EQ(headers, "a=1, b=2\nTrue\n");
}

TEST_F(HttpRequestTest, ErrorsHaveTheirNumbers) {
    struct Case {
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"x.open \"GET\", BASE & \"/hello\", True", "5"},
        {"x.open \"GET\", \"ftp://127.0.0.1/x\", False", "80072EE6"},
        {"x.open \"GET\", \"not a url\", False", "80072EE5"},
        {"x.open \"GET\"", "1C2"},
        {"x.send", "80004005"},
        {"x.setRequestHeader \"A\", \"b\"", "80004005"},
        {"x.open \"GET\", BASE & \"/hello\", False : x.setRequestHeader \"A\", \"b\" & vbCrLf & "
         "\"Host: evil\"",
         "5"},
        {"x.open \"GET\", BASE & \"/hello\", False : y = x.status", "8000000A"},
        {"x.open \"GET\", BASE & \"/hello\", False : x.send : x.abort : y = x.responseText",
         "8000000A"},
        {"x.open \"GET\", \"http://127.0.0.1:1/\", False : x.send", "80072EFD"},
        {"x.setTimeouts 100, 100, 100, 100 : x.open \"GET\", BASE & \"/slow\", False : x.send",
         "80072EE2"},
        {"x.frob", "1B6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(std::string("Set x = CreateObject(\"MSXML2.ServerXMLHTTP\")\n"
                                  "On Error Resume Next\n") +
                      c.code + "\nWScript.Echo Hex(Err.Number)\n"),
                  std::string(c.expected) + "\n")
            << c.code;
    }
}

TEST_F(HttpRequestTest, EveryProgIdMakesItsObject) {
    EXPECT_EQ(run(R"(
        For Each id In Array("MSXML2.XMLHTTP", "Microsoft.XMLHTTP", "MSXML2.XMLHTTP.6.0", "MSXML2.ServerXMLHTTP", "WinHttp.WinHttpRequest.5.1")
            WScript.Echo TypeName(CreateObject(id))
        Next
        Set d = CreateObject("Scripting.Dictionary")
        Set o = CreateObject("MSXML2.NoSuchThing")
    )"),
              "IXMLHTTPRequest\nIXMLHTTPRequest\nIXMLHTTPRequest\nIServerXMLHTTPRequest2\n"
              "IWinHttpRequest\nerror 429 ActiveX component can't create object\n");
}

} // namespace
