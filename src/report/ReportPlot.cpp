/*
 * Draws one curve into a given rectangle: the title, then the frame with its labels, then the line
 * itself or a note that there is no data. The value span is computed once and handed to both frame
 * and curve, so the labels and the line share one scale. The curve is held by reference and must
 * outlive the plot.
 */
#include "ReportPlot.h"

#include "base/Duration.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int TimeTicks = 4;

// The narrower the span, the more decimals: a span of 5 gets two, 50 gets one, 250 none.
QString valueLabel(double v, double span)
{
    return QString::number(v, 'f', span < 10 ? 2 : (span < 100 ? 1 : 0));
}

// length × tick / TimeTicks, whole, also for a length a garbled stamp took near the 64-bit range's end.
qint64 tickMs(qint64 lengthMs, int tick)
{
    // Dividing first avoids overflow, and the remainder's share is added back: for length 10 and
    // tick 3, 2 × 3 + 2 × 3 / 4 = 7.
    return lengthMs / TimeTicks * tick + lengthMs % TimeTicks * tick / TimeTicks;
}

} // namespace

// The length is at least 1 because paintCurve() divides by it.
ReportPlot::ReportPlot(const FlightReportContent::Curve &curve, qint64 lengthMs, double pixelsPerMm)
    : m_curve(curve), m_lengthMs(qMax<qint64>(1, lengthMs)), m_mm(pixelsPerMm)
{
}

ReportPlot::Span ReportPlot::valueSpan() const
{
    Span span{INFINITY, -INFINITY};
    for (const QList<QPointF> &piece : m_curve.pieces) {
        for (const QPointF &p : piece) {
            span.low = qMin(span.low, p.y());
            span.high = qMax(span.high, p.y());
        }
    }
    // Without points the low end is still infinite; any finite span does for the frame.
    if (!std::isfinite(span.low))
        return {0, 1};
    // A flat curve still gets a height to sit in.
    if (span.high - span.low < 1e-6)
        return {span.low - 1, span.high + 1};
    return span;
}

void ReportPlot::paint(QPainter &painter, const QRectF &area) const
{
    painter.save();
    const QString title = m_curve.unit.isEmpty() ? m_curve.title : m_curve.title + QStringLiteral(", ") + m_curve.unit;
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), 6 * m_mm), Qt::AlignLeft | Qt::AlignVCenter, title);
    font.setBold(false);
    painter.setFont(font);
    // Leaves room for value labels on the left, the title above and the time labels below; a 42 mm
    // area keeps 29 mm for the plot.
    const QRectF plot = area.adjusted(16 * m_mm, 7 * m_mm, 0, -6 * m_mm);
    const Span span = valueSpan();
    paintFrame(painter, plot, span);
    if (m_curve.pieces.isEmpty())
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("нет данных"));
    else
        paintCurve(painter, plot, span);
    painter.restore();
}

void ReportPlot::paintFrame(QPainter &painter, const QRectF &plot, Span span) const
{
    painter.setPen(QPen(QColor(200, 200, 200), 0.2 * m_mm));
    for (int i = 1; i < TimeTicks; ++i) {
        const double x = plot.left() + plot.width() * i / TimeTicks;
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    painter.setPen(QPen(Qt::black, 0.3 * m_mm));
    painter.drawRect(plot);
    const QRectF labelLeft(plot.left() - 15 * m_mm, 0, 14 * m_mm, 5 * m_mm);
    const double range = span.high - span.low;
    painter.drawText(labelLeft.translated(0, plot.top() - 2.5 * m_mm), Qt::AlignRight | Qt::AlignVCenter,
                     valueLabel(span.high, range));
    painter.drawText(labelLeft.translated(0, plot.bottom() - 2.5 * m_mm), Qt::AlignRight | Qt::AlignVCenter,
                     valueLabel(span.low, range));
    for (int i = 0; i <= TimeTicks; ++i) {
        const double x = plot.left() + plot.width() * i / TimeTicks;
        // Centred on its tick, the last label reaches 12 mm past the plot, within the page's 15 mm
        // margin.
        const QRectF label(x - 12 * m_mm, plot.bottom() + 0.5 * m_mm, 24 * m_mm, 5 * m_mm);
        painter.drawText(label, Qt::AlignCenter, Duration::text(tickMs(m_lengthMs, i)));
    }
}

void ReportPlot::paintCurve(QPainter &painter, const QRectF &plot, Span span) const
{
    const auto at = [&](const QPointF &p) {
        // Device y grows downwards, so values are measured up from the bottom: 25 in a span of 0
        // to 100 sits a quarter of the way up.
        return QPointF(plot.left() + plot.width() * p.x() / double(m_lengthMs),
                       plot.bottom() - plot.height() * (p.y() - span.low) / (span.high - span.low));
    };
    painter.setClipRect(plot);
    painter.setPen(QPen(QColor(20, 90, 180), 0.4 * m_mm));
    for (const QList<QPointF> &piece : m_curve.pieces) {
        QPainterPath path(at(piece.first()));
        for (qsizetype i = 1; i < piece.size(); ++i)
            path.lineTo(at(piece[i]));
        // A path with a lone point has no line to stroke, so a single sample is drawn as a dot.
        if (piece.size() == 1)
            painter.drawPoint(at(piece.first()));
        else
            painter.drawPath(path);
    }
    painter.setClipping(false);
}
