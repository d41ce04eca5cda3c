#pragma once

#include "core/keystate.h"

#include <memory>

// The physical key state on an X11 display (XQueryKeymap), which sees keys whatever
// window has the focus. libX11 is loaded at run time, and only on X11.
class X11KeyState final : public KeyState {
public:
    // Null when the display is not X11 or libX11 cannot be loaded.
    static std::unique_ptr<X11KeyState> open();
    ~X11KeyState() override;

    bool hideKeysHeld(QChar digit) override;

private:
    struct Api;
    X11KeyState(std::unique_ptr<Api> api, void* display);
    bool isDown(const char keys[32], unsigned long keysym) const;

    std::unique_ptr<Api> m_api;
    void* m_display;
};
