#include "app/widgets/ShownPageTimer.h"

#include <QEvent>
#include <QWidget>

ShownPageTimer::ShownPageTimer(QWidget &page, int intervalMs, std::function<void()> refresh)
    : QTimer(&page), m_page(page), m_refresh(std::move(refresh))
{
    setInterval(intervalMs);
    connect(this, &QTimer::timeout, this, [this] { m_refresh(); });
    page.installEventFilter(this);
    if (page.isVisible())
        start();
}

bool ShownPageTimer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_page && event->type() == QEvent::Show) {
        m_refresh();
        start();
    } else if (watched == &m_page && event->type() == QEvent::Hide) {
        stop();
    }
    return false;
}
