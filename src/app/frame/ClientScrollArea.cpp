#include "app/frame/ClientScrollArea.h"

#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>

ClientScrollArea::ClientScrollArea(QMainWindow &window, QSize designed, QTabWidget &pages,
                                   QList<QWidget *> fixedPages)
    : QScrollArea(&window), m_window(window), m_designed(designed), m_pages(pages),
      m_fixedPages(std::move(fixedPages))
{
    setObjectName(QStringLiteral("clientScrollArea"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(window.takeCentralWidget());
    window.setCentralWidget(this);
    viewport()->installEventFilter(this);
    connect(&pages, &QTabWidget::currentChanged, this, &ClientScrollArea::updateClientHeight);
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
        updateClientHeight();
    return QScrollArea::eventFilter(watched, event);
}

void ClientScrollArea::updateClientHeight()
{
    // Hidden or closing, the window has no room to share.
    if (!m_window.isVisible())
        return;
    const int room = viewport()->height();
    int height = room;
    if (m_fixedPages.contains(m_pages.currentWidget())) {
        const int withoutBars = screenShorterThanDesigned() ? m_designed.height() : room + barsHeight();
        height = qMax(room, qMin(m_designed.height(), withoutBars));
    }
    if (client()->minimumHeight() != height)
        client()->setMinimumHeight(height);
}

int ClientScrollArea::barsHeight() const
{
    int height = 0;
    for (const QPointer<QWidget> &bar : m_bars) {
        if (bar && bar->isVisibleTo(&m_window))
            height += bar->height();
    }
    return height;
}

// A screen too small for the designed window leaves the fixed pages no
// other way to show their last rows.
bool ClientScrollArea::screenShorterThanDesigned() const
{
    const QScreen *screen = m_window.screen();
    const auto *bar = m_window.findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly);
    const int statusBar = bar ? bar->sizeHint().height() : 0;
    return screen && screen->availableGeometry().height() < m_designed.height() + statusBar;
}
