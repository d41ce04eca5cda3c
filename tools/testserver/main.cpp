#include "testserver/bnettestserver.h"
#include "testserver/bnlstestserver.h"
#include "testserver/realmtestserver.h"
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
    const QCommandLineOption bnlsOption(QStringLiteral("bnls-port"),
                                        QStringLiteral("Also run a BNLS server on <port>."),
                                        QStringLiteral("port"));
    const QCommandLineOption realmOption(
        QStringLiteral("realm-port"),
        QStringLiteral("Also run a Diablo II realm on <port>; the server then plays the logon "
                       "and lists the realm."),
        QStringLiteral("port"));
    parser.addOption(portOption);
    parser.addOption(socksOption);
    parser.addOption(bnlsOption);
    parser.addOption(realmOption);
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

    testserver::BnlsTestServer bnls;
    if (parser.isSet(bnlsOption)) {
        if (!bnls.listen(quint16(parser.value(bnlsOption).toUInt()))) {
            std::fprintf(stderr, "tarrow-testserver: cannot listen on the BNLS port\n");
            return 1;
        }
        std::printf("BNLS server on 127.0.0.1:%u\n", bnls.port());
    }

    testserver::RealmTestServer realm;
    if (parser.isSet(realmOption)) {
        if (!realm.listen(quint16(parser.value(realmOption).toUInt()))) {
            std::fprintf(stderr, "tarrow-testserver: cannot listen on the realm port\n");
            return 1;
        }
        testserver::BnetTestServer::RealmOffer offer;
        offer.port = realm.port();
        server.setLogonPlay(true);
        server.setRealm(offer);
        realm.setTicket({offer.cookie, offer.status, offer.block1, offer.block2});
        realm.setCharacters({{"Amazon", testserver::RealmTestServer::statstring(20, 0x40)},
                             {"Paladin", testserver::RealmTestServer::statstring(64, 0x20)}});
        std::printf("Realm server on 127.0.0.1:%u\n", realm.port());
    }
    std::fflush(stdout);
    return app.exec();
}
