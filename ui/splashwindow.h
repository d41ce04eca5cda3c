#pragma once

#include <QTimer>
#include <QWidget>

// The window shown over the main window while the bot loads: frameless, closes itself
// after a few seconds or at once on a click or a key.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMs = 5000;

    explicit SplashWindow(QWidget* parent = nullptr);
    // Shows it centred on `over`, in front, with the focus; the close timer restarts.
    void showOver(QWidget* over);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTimer m_closeTimer;
};
