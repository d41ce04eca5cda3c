#include "ui/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Artwork {

QPixmap iconPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A navy shield with a red arrow rising through it.
    QPainterPath shield;
    shield.moveTo(0.5 * s, 0.04 * s);
    shield.lineTo(0.92 * s, 0.2 * s);
    shield.quadTo(0.9 * s, 0.75 * s, 0.5 * s, 0.97 * s);
    shield.quadTo(0.1 * s, 0.75 * s, 0.08 * s, 0.2 * s);
    shield.closeSubpath();
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), qMax(1.0, s / 24)));
    p.setBrush(QColor(0x00, 0x00, 0x80));
    p.drawPath(shield);
    QPainterPath arrow;
    arrow.moveTo(0.5 * s, 0.16 * s);
    arrow.lineTo(0.74 * s, 0.46 * s);
    arrow.lineTo(0.58 * s, 0.46 * s);
    arrow.lineTo(0.58 * s, 0.84 * s);
    arrow.lineTo(0.42 * s, 0.84 * s);
    arrow.lineTo(0.42 * s, 0.46 * s);
    arrow.lineTo(0.26 * s, 0.46 * s);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0x00, 0x00));
    p.drawPath(arrow);
    return pixmap;
}

QIcon dot(const QColor& color) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 8, 8);
    return QIcon(pixmap);
}

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64, 128})
        icon.addPixmap(iconPixmap(size));
    return icon;
}

QPixmap banner(int width, int height) {
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, height);
    background.setColorAt(0, QColor(0x00, 0x00, 0x80));
    background.setColorAt(1, Qt::black);
    p.fillRect(pixmap.rect(), background);
    const int iconSize = height - 16;
    p.drawPixmap(8, 8, iconPixmap(iconSize));
    QFont title = p.font();
    title.setPixelSize(height / 2);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0xFF, 0x00, 0x00));
    const QRect textRect(iconSize + 20, 0, width - iconSize - 28, height * 2 / 3);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Tarrow"));
    QFont subtitle = p.font();
    subtitle.setPixelSize(qMax(9, height / 7));
    subtitle.setBold(false);
    p.setFont(subtitle);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawText(QRect(iconSize + 22, height * 2 / 3, width - iconSize - 28, height / 3),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Battle.Net Ops Bot"));
    return pixmap;
}

} // namespace Artwork
