#pragma once

#include <QChar>

#include <functional>
#include <memory>

class Bot;
class KeyState;
class Timer;

// Hiding the main window with Ctrl+Shift+the profile's hide digit, and polling the
// keyboard while it is hidden (a hidden window receives no keys) to bring it back.
class HideKey {
public:
    // The first poll comes late, so that the keys that hid the window are let go first.
    static constexpr int kFirstPollMs = 1200;
    static constexpr int kPollMs = 100;

    // `keys` may be null: no way to read the keyboard while hidden.
    HideKey(Bot& bot, KeyState* keys);
    ~HideKey();

    // What hiding and showing do to the window.
    void setWindow(std::function<void()> hide, std::function<void()> show,
                   std::function<bool()> isHidden) {
        m_hide = std::move(hide);
        m_show = std::move(show);
        m_isHidden = std::move(isHidden);
    }

    bool canPoll() const { return m_keys != nullptr; }
    void hideWindow();
    void showWindow();

    // A key press in the window: `key` is a Qt::Key, `ctrl`/`shift` its modifiers.
    // True when it is the hide key (the caller then hides the window).
    bool isHideKey(int key, bool ctrl, bool shift) const;
    // The hide digit for a key as typed with Shift on a US keyboard ("#" for 3), or the
    // digit itself; a null QChar for other keys.
    static QChar digitOfKey(int key);

    bool polling() const;

private:
    void poll();

    Bot& m_bot;
    KeyState* m_keys;
    std::unique_ptr<Timer> m_timer;
    std::function<void()> m_hide;
    std::function<void()> m_show;
    std::function<bool()> m_isHidden;
};
