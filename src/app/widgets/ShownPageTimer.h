#pragma once

#include <QTimer>

#include <functional>

class QWidget;

// Refreshes a page on an interval, only while the page is shown: a hidden
// page costs nothing, not even a wake. Each time the page is shown it is
// refreshed at once, so it never shows a stale state for an interval.
class ShownPageTimer : public QTimer
{
    Q_OBJECT
public:
    // Becomes a child of `page`.
    ShownPageTimer(QWidget &page, int intervalMs, std::function<void()> refresh);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_page;
    std::function<void()> m_refresh;
};
