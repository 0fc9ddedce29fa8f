#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSize>

class QMainWindow;
class QTabWidget;

// The room between the bars, holding the window's client area. A bar that
// comes (alarms, replay) takes its room from here, so the window keeps its
// size and the status bar its place. The pages of fixed geometry keep the
// height they had without the bar, up to their designed one, and scroll
// instead; pages with layouts of their own get the room that is left.
// Without a bar the client is exactly the room, as the window always had it.
class ClientScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    // Takes the window's central widget, drawn for `designed`; the pages
    // of `pages` whose geometry is fixed are `fixedPages`.
    ClientScrollArea(QMainWindow &window, QSize designed, QTabWidget &pages, QList<QWidget *> fixedPages);

    QWidget *client() const { return widget(); }
    // A bar around the pages whose room comes from here.
    void watchBar(QWidget &bar);
    // For a window the screen made smaller than designed: the fixed pages
    // keep all of their designed size and scroll both ways.
    void keepDesignedSize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateClientSize();
    int barsHeight() const;

    QMainWindow &m_window;
    QSize m_designed;
    QTabWidget &m_pages;
    QList<QWidget *> m_fixedPages;
    QList<QPointer<QWidget>> m_bars;
    bool m_keepDesigned = false;
};
