#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn in code: the icon (window, tray), the banner of the
// splash and the About box, and the small dots of the friends and clan views.
namespace Artwork {
QIcon appIcon();
// A round dot of 8 pixels in a 12-pixel square.
QIcon dot(const QColor& color);
QPixmap iconPixmap(int size);
QPixmap banner(int width, int height);
} // namespace Artwork
