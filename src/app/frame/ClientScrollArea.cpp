/*
 * Puts the window's central widget inside a scroll area and steers scrolling through that widget's
 * minimum size. Resizes of the viewport, events of the watched bars and page changes all lead to
 * updateClientSize, which works out the minimum again from the present room, page and bars.
 */
#include "app/frame/ClientScrollArea.h"

#include <QEvent>
#include <QMainWindow>
#include <QTabWidget>

ClientScrollArea::ClientScrollArea(QMainWindow &window, QSize designed, QTabWidget &pages,
                                   QList<QWidget *> fixedPages)
    : QScrollArea(&window), m_window(window), m_designed(designed), m_pages(pages),
      m_fixedPages(std::move(fixedPages))
{
    setObjectName(QStringLiteral("clientScrollArea"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Taken out before the scroll area goes in, since setCentralWidget deletes the widget it
    // replaces.
    setWidget(window.takeCentralWidget());
    window.setCentralWidget(this);
    viewport()->installEventFilter(this);
    connect(&pages, &QTabWidget::currentChanged, this, &ClientScrollArea::updateClientSize);
}

void ClientScrollArea::watchBar(QWidget &bar)
{
    m_bars << &bar;
    bar.installEventFilter(this);
}

bool ClientScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((watched == viewport() && type == QEvent::Resize) ||
        (watched != viewport() && (type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)))
        updateClientSize();
    return QScrollArea::eventFilter(watched, event);
}

void ClientScrollArea::updateClientSize()
{
    // Hidden or closing, the window has no room to share.
    if (!m_window.isVisible())
        return;
    const int room = viewport()->height();
    int height = room;
    int width = 0;
    if (m_fixedPages.contains(m_pages.currentWidget())) {
        const int withoutBars = m_keepDesigned ? m_designed.height() : room + barsHeight();
        // With room 400, a bar 30 high and a designed height of 464 the client gets 430 and
        // scrolls by 30; without bars it gets 400.
        height = qMax(room, qMin(m_designed.height(), withoutBars));
        if (m_keepDesigned)
            width = m_designed.width();
    }
    if (client()->minimumSize() != QSize(width, height))
        client()->setMinimumSize(width, height);
}

int ClientScrollArea::barsHeight() const
{
    int height = 0;
    for (const QPointer<QWidget> &bar : m_bars) {
        // A destroyed bar reads as null and a hidden one takes no room.
        if (bar && bar->isVisibleTo(&m_window))
            height += bar->height();
    }
    return height;
}

void ClientScrollArea::keepDesignedSize()
{
    m_keepDesigned = true;
    updateClientSize();
}
