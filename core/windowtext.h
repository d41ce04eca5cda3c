#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The main window's title and the side panel's caption, and the rules that make them.
// The connection and list subsystems set them here; the desktop window shows them.
class WindowText : public QObject {
    Q_OBJECT
public:
    // The notification area shows at most this many characters of a tooltip.
    static constexpr int kTrayTooltipLimit = 63;
    enum Tab { ChannelTab = 0, FriendsTab = 1, ClanTab = 2 };

    // Titles.
    static QString startTitle() { return QStringLiteral("Tarrow - "); }
    static QString connectingTitle() { return QStringLiteral("Tarrow - (Connecting...)"); }
    static QString disconnectedTitle() { return QStringLiteral("Tarrow - (Disconnected)"); }
    // After the first channel join of a logon. `server` is the server address, or the
    // gateway's name for WAR3 and W3XP.
    static QString connectedTitle(const QString& productCode, const QString& account,
                                  const QString& server);
    static QString trayTooltip(const QString& title) { return title.left(kTrayTooltipLimit); }

    // Side-panel captions.
    static QString initialCaption() { return QStringLiteral("Tarrow"); }
    static QString channelCaption(const QString& channel, int members);
    // Friends count as online unless their entry's tooltip says "offline" (any case).
    static QString friendsCaption(const QStringList& friendTooltips);
    static QString clanCaption(const QString& tag, int members);

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // The caption a tab shows when it is clicked, supplied by the subsystem that owns the
    // tab's list. A tab without a source leaves the caption as it is.
    void setCaptionSource(Tab tab, std::function<QString()> source) {
        m_sources[tab] = std::move(source);
    }
    void tabSelected(int tab);

signals:
    void titleChanged(const QString& title);
    void captionChanged(const QString& caption);

private:
    QString m_title = startTitle();
    QString m_caption = initialCaption();
    std::array<std::function<QString()>, 3> m_sources;
};
