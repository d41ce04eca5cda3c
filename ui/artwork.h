#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn in code: the icon (window, tray) and the banner
// of the splash and the About box.
namespace Artwork {
QIcon appIcon();
QPixmap iconPixmap(int size);
QPixmap banner(int width, int height);
} // namespace Artwork
