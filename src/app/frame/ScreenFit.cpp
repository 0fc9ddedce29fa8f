/*
 * Shrinks a window to the screen's available area and then slides it inside, keeping its position
 * where that already fits.
 */
#include "app/frame/ScreenFit.h"

#include <QScreen>
#include <QWidget>

QRect ScreenFit::fitted(QRect window, QRect available)
{
    if (available.isEmpty() || available.contains(window))
        return window;
    QRect result(window.topLeft(), window.size().boundedTo(available.size()));
    // right() is left + width - 1, hence the + 1: an area 1000 wide from 0 lets an 835 wide window
    // start at 165 at most.
    result.moveLeft(qBound(available.left(), result.left(), available.right() + 1 - result.width()));
    result.moveTop(qBound(available.top(), result.top(), available.bottom() + 1 - result.height()));
    return result;
}

bool ScreenFit::fit(QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        return false;
    const QRect before = window.geometry();
    const QRect fit = fitted(before, screen->availableGeometry());
    window.setGeometry(fit);
    return fit.width() < before.width() || fit.height() < before.height();
}
