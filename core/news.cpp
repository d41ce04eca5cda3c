#include "core/news.h"

#include "core/bot.h"
#include "core/httpfetch.h"

News::News(Bot& bot, HttpFetch& http) : m_bot(bot), m_http(http) {}

void News::getNewsFromInet() {
    m_http.cancelAll();
    m_bot.AddChat(QStringLiteral("Attempting to download news..."), Color::White);
    tryServer(1);
}

void News::tryServer(int server) {
    // The download goes on in the background; the owner keeps working meanwhile.
    m_http.get(server == 1 ? primaryUrl() : secondaryUrl(), kTimeoutMs,
               [this, server](std::optional<QString> text) {
                   if (text && !text->isEmpty()) {
                       m_bot.AddChat("News: \r\n" + *text, Color::Yellow);
                   } else if (server == 1) {
                       m_bot.AddChat(QStringLiteral("Unable to contact Tarrow news server 1."),
                                     Color::Red);
                       tryServer(2);
                   } else {
                       m_bot.AddChat(QStringLiteral("Unable to contact either Tarrow news server."),
                                     Color::Red);
                   }
               });
}
