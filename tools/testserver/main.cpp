#include "testserver/bnettestserver.h"
#include "testserver/socks4testproxy.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// A Battle.net test server on loopback, for trying the bot by hand: it prints what it
// receives. Later tests script it in-process.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarrow's Battle.net test server (loopback)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Battle.net port (default 6112)."),
                                        QStringLiteral("port"), QStringLiteral("6112"));
    const QCommandLineOption socksOption(QStringLiteral("socks-port"),
                                         QStringLiteral("Also run a SOCKS 4 proxy on <port>."),
                                         QStringLiteral("port"));
    parser.addOption(portOption);
    parser.addOption(socksOption);
    parser.process(app);

    testserver::BnetTestServer server;
    if (!server.listen(quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "tarrow-testserver: cannot listen on port %s\n",
                     qPrintable(parser.value(portOption)));
        return 1;
    }
    std::printf("Battle.net test server on 127.0.0.1:%u\n", server.port());
    QObject::connect(&server, &testserver::BnetTestServer::messageReceived,
                     [](std::uint8_t id, const QByteArray& message) {
                         std::printf("received 0x%02X: %s\n", id, message.toHex(' ').constData());
                         std::fflush(stdout);
                     });
    // Keep-alives are answered, as a server does.
    server.addReply(0x00, testserver::BnetTestServer::message(0x00));

    testserver::Socks4TestProxy proxy;
    if (parser.isSet(socksOption)) {
        proxy.setTarget(QHostAddress::LocalHost, server.port());
        if (!proxy.listen(quint16(parser.value(socksOption).toUInt()))) {
            std::fprintf(stderr, "tarrow-testserver: cannot listen on the SOCKS port\n");
            return 1;
        }
        std::printf("SOCKS 4 proxy on 127.0.0.1:%u\n", proxy.port());
    }
    std::fflush(stdout);
    return app.exec();
}
