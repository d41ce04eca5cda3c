#include "core/hidekey.h"

#include "core/bot.h"
#include "core/keystate.h"

HideKey::HideKey(Bot& bot, KeyState* keys)
    : m_bot(bot), m_keys(keys), m_timer(bot.timers().createTimer()) {
    m_timer->setInterval(HideKey::kFirstPollMs);
    m_timer->setCallback([this] { poll(); });
}

HideKey::~HideKey() = default;

bool HideKey::polling() const {
    return m_timer->isActive();
}

void HideKey::hideWindow() {
    m_timer->stop();
    m_timer->setInterval(kFirstPollMs);
    if (m_keys) m_timer->start();
    if (m_hide) m_hide();
    m_bot.AddChat(QStringLiteral("Window hidden"), Color::Magenta);
}

void HideKey::showWindow() {
    if (m_show) m_show();
    m_bot.AddChat(QStringLiteral("Window visible"), Color::Magenta);
    m_timer->stop();
}

void HideKey::poll() {
    if (m_timer->interval() != kPollMs) {
        m_timer->setInterval(kPollMs);
        m_timer->start();
    }
    const bool hidden = m_isHidden ? m_isHidden() : true;
    if (hidden && m_keys && m_keys->hideKeysHeld(QChar(m_bot.profile().HideKey))) showWindow();
}

QChar HideKey::digitOfKey(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QChar(key);
    // With Shift held, the digit row types these on a US keyboard.
    static const char16_t shifted[] = u")!@#$%^&*(";
    for (int d = 0; d < 10; ++d) {
        if (key == shifted[d]) return QChar('0' + d);
    }
    return {};
}

bool HideKey::isHideKey(int key, bool ctrl, bool shift) const {
    return ctrl && shift && digitOfKey(key) == QChar(m_bot.profile().HideKey);
}
