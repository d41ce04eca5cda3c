#pragma once

#include <QChar>

// The physical keyboard, read regardless of which program has the focus.
class KeyState {
public:
    virtual ~KeyState() = default;
    // Whether Ctrl, Shift and the digit key `digit` ('0' to '9') are all held down now.
    virtual bool hideKeysHeld(QChar digit) = 0;
};
