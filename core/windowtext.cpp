#include "core/windowtext.h"

QString WindowText::connectedTitle(const QString& productCode, const QString& account,
                                   const QString& server) {
    return "Tarrow (Connected) - [" + productCode + "]" + account + "@ " + server;
}

QString WindowText::channelCaption(const QString& channel, int members) {
    return channel + "  [" + QString::number(members) + "]";
}

QString WindowText::friendsCaption(const QStringList& friendTooltips) {
    int online = 0;
    for (const QString& tip : friendTooltips) {
        if (!tip.contains(QLatin1String("offline"), Qt::CaseInsensitive)) ++online;
    }
    return QString::number(online) + '/' + QString::number(friendTooltips.size()) +
           " Online Friends";
}

QString WindowText::clanCaption(const QString& tag, int members) {
    return "Clan " + tag + "  [" + QString::number(members) + "]";
}

void WindowText::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    emit titleChanged(m_title);
}

void WindowText::setCaption(const QString& caption) {
    if (caption == m_caption) return;
    m_caption = caption;
    emit captionChanged(m_caption);
}

void WindowText::tabSelected(int tab) {
    if (tab < 0 || tab >= int(m_sources.size()) || !m_sources[size_t(tab)]) return;
    setCaption(m_sources[size_t(tab)]());
}
