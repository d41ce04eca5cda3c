#include "ui/splashwindow.h"

#include "core/lifecycle.h"
#include "ui/artwork.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(kShowMs);
    connect(&m_closeTimer, &QTimer::timeout, this, &QWidget::close);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* banner = new QLabel(this);
    banner->setPixmap(Artwork::banner(400, 96));
    auto* version = new QLabel("v" + Lifecycle::versionText(), this);
    version->setObjectName(QStringLiteral("version"));
    auto* credit = new QLabel(tr("by the Tarrow developers"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(credit);
    row->addStretch();
    row->addWidget(version);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Clicks on the pictures and labels close it too.
    for (QWidget* child : {static_cast<QWidget*>(banner), static_cast<QWidget*>(version),
                           static_cast<QWidget*>(credit)})
        child->installEventFilter(this);
}

void SplashWindow::showOver(QWidget* over) {
    adjustSize();
    if (over) move(over->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    setFocus();
    m_closeTimer.start();
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::MouseButtonDblClick) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SplashWindow::mouseReleaseEvent(QMouseEvent*) {
    close();
}
void SplashWindow::keyPressEvent(QKeyEvent*) {
    close();
}
