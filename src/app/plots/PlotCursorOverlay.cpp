/*
 * Paints a dashed vertical line at one x through the given spans, letting mouse events pass to the
 * widget beneath.
 */
#include "app/plots/PlotCursorOverlay.h"

#include <QPainter>

PlotCursorOverlay::PlotCursorOverlay(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PlotCursorOverlay::showAt(std::optional<int> x, const std::vector<QRect> &spans)
{
    if (x == m_x && spans == m_spans)
        return;
    // Invalidates the strip at the old x while m_x still holds it; the second call covers the new
    // one. Without this one the old line would stay.
    updateLine();
    m_x = x;
    m_spans = spans;
    updateLine();
}

void PlotCursorOverlay::updateLine()
{
    if (m_x)
        update(QRect(*m_x - 1, 0, 3, height()));
}

void PlotCursorOverlay::paintEvent(QPaintEvent *)
{
    if (!m_x)
        return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    for (const QRect &span : m_spans) {
        if (*m_x >= span.left() && *m_x <= span.right())
            painter.drawLine(*m_x, span.top(), *m_x, span.bottom());
    }
}
