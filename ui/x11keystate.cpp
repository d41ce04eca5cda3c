#include "ui/x11keystate.h"

#include <QGuiApplication>

#include <dlfcn.h>

// The few libX11 calls needed, declared here so that nothing of X11 is needed to build.
struct X11KeyState::Api {
    void* library = nullptr;
    void* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(void*) = nullptr;
    int (*queryKeymap)(void*, char[32]) = nullptr;
    unsigned char (*keysymToKeycode)(void*, unsigned long) = nullptr;

    ~Api() {
        if (library) dlclose(library);
    }
};

namespace {
// X11 keysyms.
constexpr unsigned long kControlL = 0xffe3, kControlR = 0xffe4;
constexpr unsigned long kShiftL = 0xffe1, kShiftR = 0xffe2;
} // namespace

std::unique_ptr<X11KeyState> X11KeyState::open() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto api = std::make_unique<Api>();
    api->library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!api->library) return nullptr;
    api->openDisplay =
        reinterpret_cast<void* (*)(const char*)>(dlsym(api->library, "XOpenDisplay"));
    api->closeDisplay = reinterpret_cast<int (*)(void*)>(dlsym(api->library, "XCloseDisplay"));
    api->queryKeymap =
        reinterpret_cast<int (*)(void*, char[32])>(dlsym(api->library, "XQueryKeymap"));
    api->keysymToKeycode = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(
        dlsym(api->library, "XKeysymToKeycode"));
    if (!api->openDisplay || !api->closeDisplay || !api->queryKeymap || !api->keysymToKeycode)
        return nullptr;
    void* display = api->openDisplay(nullptr);
    if (!display) return nullptr;
    return std::unique_ptr<X11KeyState>(new X11KeyState(std::move(api), display));
}

X11KeyState::X11KeyState(std::unique_ptr<Api> api, void* display)
    : m_api(std::move(api)), m_display(display) {}

X11KeyState::~X11KeyState() {
    m_api->closeDisplay(m_display);
}

bool X11KeyState::isDown(const char keys[32], unsigned long keysym) const {
    const unsigned char code = m_api->keysymToKeycode(m_display, keysym);
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

bool X11KeyState::hideKeysHeld(QChar digit) {
    if (digit < QLatin1Char('0') || digit > QLatin1Char('9')) return false;
    char keys[32] = {};
    m_api->queryKeymap(m_display, keys);
    // Digit keysyms equal their ASCII codes.
    return (isDown(keys, kControlL) || isDown(keys, kControlR)) &&
           (isDown(keys, kShiftL) || isDown(keys, kShiftR)) && isDown(keys, digit.unicode());
}
