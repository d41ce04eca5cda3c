// scInet and ssc.PrintURLToFile against a small HTTP server on loopback.
#include "scripthostsupport.h"

#include "scripting/scinet.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Answers every request with `body`, after `delayMs` of waiting, or never when told so.
class TinyHttpServer : public QObject {
public:
    // Listens on a port the system picks, which url() then puts into the address, so parallel test
    // runs don't collide. A request may come in several chunks; they are gathered until the blank
    // line that ends the HTTP header.
    explicit TinyHttpServer(QByteArray body) : m_body(std::move(body)) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = m_server.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                m_request += s->readAll();
                if (!m_request.contains("\r\n\r\n") || silent) return;
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                         QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                // Qt sends the bytes still waiting before it closes, so the reply isn't cut short.
                s->disconnectFromHost();
            });
        });
    }
    QString url(const QString& path) const {
        return QString("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path);
    }
    // When true, the connection is accepted and the request read but not answered, which leaves
    // the client waiting for its own timeout.
    bool silent = false;

private:
    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_request;
};

using ScInetTest = ScriptHostFixture;

TEST_F(ScInetTest, OpenUrlAnswersThePageAndPrintUrlToFileSavesIt) {
    // The literal is split before the last "e" because that letter is a hex digit and would be
    // read as part of the \x9F escape.
    TinyHttpServer http("line one\r\nGr\xC3\xBC\xC3\x9F" "e");
    script("net.txt", QByteArray("Function Event_ParseCommand(w, a, s, l, c, wh)\r\n"
                                 "    If w = \"get\" Then Event_ParseCommand = Replace(scInet.OpenURL(a), vbCrLf, \"/\")\r\n"
                                 "    If w = \"save\" Then PrintURLToFile \"news.txt\", a : Event_ParseCommand = \"saved\"\r\n"
                                 "End Function"));
    load();
    EXPECT_EQ(scripts().raiseParseCommand("get", http.url("motd"), "MyBot", 1000, true, false),
              QString::fromUtf8("\r\nline one/Grüße"));
    EXPECT_EQ(scripts().raiseParseCommand("save", http.url("news"), "MyBot", 1000, true, false),
              "\r\nsaved");
    // OpenURL decoded the UTF-8 bytes into text, whereas the saved file must hold the server's
    // bytes unchanged, CRLF included.
    EXPECT_EQ(bot.t.readFile("news.txt"), QByteArray("line one\r\nGr\xC3\xBC\xC3\x9F" "e"));
}

// The script waits one second for the reply, and On Error Resume Next lets it carry on after the
// failure. It copies Err into n before switching error handling off. The empty loop then runs
// script code after the wait, where a limit that had counted the wait would stop it with #3000.
TEST_F(ScInetTest, ARequestWithoutAnswerTimesOutWithItsErrorAndTheWaitIsNotScriptTime) {
    TinyHttpServer http("never");
    http.silent = true;
    script("net.txt", "Function Event_ParseCommand(w, a, s, l, c, wh)\r\n"
                      "    SetSCTimeout 1\r\n    On Error Resume Next\r\n    x = scInet.OpenURL(a)\r\n"
                      "    n = Err.Number & \" \" & Err.Description\r\n    On Error GoTo 0\r\n"
                      "    For i = 1 To 20000 : Next\r\n    Event_ParseCommand = n\r\nEnd Function");
    load();
    // A limit shorter than the wait: only script code counts against it.
    scripts().engine().setTimeBudget(300ms);
    EXPECT_EQ(scripts().raiseParseCommand("get", http.url("slow"), "MyBot", 1000, true, false),
              "\r\n35761 Request timed out");
    EXPECT_EQ(scripts().scInet().requestTimeout(), 1);
    EXPECT_FALSE(shows("#3000")) << view();
}

} // namespace
