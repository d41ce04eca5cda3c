#include "core/timer.h"

#include <QTimer>

namespace {

class QtTimer final : public Timer {
public:
    QtTimer() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
    }

    void setInterval(int ms) override {
        m_interval = ms < 0 ? 0 : ms;
        m_timer.setInterval(m_interval);
        if (m_interval == 0)
            m_timer.stop(); // a zero interval means "off", not "as often as possible"
    }
    int interval() const override { return m_interval; }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }
    void start() override {
        if (m_interval > 0)
            m_timer.start(m_interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    int m_interval = 0;
};

} // namespace

std::unique_ptr<Timer> QtTimerFactory::createTimer() { return std::make_unique<QtTimer>(); }
