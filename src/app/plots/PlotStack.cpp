#include "app/plots/PlotStack.h"

#include "app/plots/PlotBackground.h"
#include "app/plots/PlotCurveData.h"
#include "series/RangeStatistics.h"
#include "series/SeriesDecimator.h"
#include "series/SeriesIds.h"
#include "series/SeriesStore.h"

#include <cmath>

namespace {

QString curveName(const Series &s)
{
    return s.unit().isEmpty() ? s.label() : s.label() + QStringLiteral(", ") + s.unit();
}

// The scale a curve is read on: its unit, except that a cell's voltage is a
// fraction of the pack's and would lie flat along the bottom of the pack's axis.
QString axisName(const Series &s)
{
    return s.id() == SeriesIds::LowestCell ? s.unit() + QStringLiteral(", банка") : s.unit();
}

// A little room above and below the curves; a flat curve gets a band around it.
QCPRange padded(double lo, double hi)
{
    const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::abs(lo) * 0.05);
    return QCPRange(lo - pad, hi + pad);
}

} // namespace

PlotStack::PlotStack(const SeriesStore &store, QWidget *parent)
    : QCustomPlot(parent), m_store(&store), m_ticker(new QCPAxisTickerTime)
{
    m_ticker->setTimeFormat(QStringLiteral("%h:%m:%s"));
    setAutoAddPlottableToLegend(false);
    // Sharp one-pixel lines draw several times faster than smoothed ones.
    setNotAntialiasedElements(QCP::aePlottables);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // The cursor is a widget of its own: a second picture buffer would cost every redraw a fill and a blend.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    new PlotBackground(this);
    m_cursor = new PlotCursorOverlay(this);
    connect(this, &QCustomPlot::mouseMove, this, &PlotStack::moveCursor);
    setCurves(Layout(1));
}

void PlotStack::clearPlots()
{
    clearGraphs();
    plotLayout()->clear();
    delete m_margins;
    m_margins = nullptr;
    m_plots.clear();
}

void PlotStack::setStore(const SeriesStore &store)
{
    m_store = &store;
    setCurves(Layout(std::size_t(plotCount())));
}

void PlotStack::setCurves(const Layout &layout)
{
    const auto [t0, t1] = m_plots.empty() ? std::pair<qint64, qint64>(0, 60000) : visibleRange();
    clearPlots();
    m_margins = new QCPMarginGroup(this);
    const int count = std::clamp(int(layout.size()), 1, MaxPlots);
    for (int i = 0; i < count; ++i)
        m_plots.push_back(makePlot(i, i < int(layout.size()) ? layout[std::size_t(i)] : std::vector<Curve>{},
                                   i + 1 == count));
    setVisibleRange(t0, t1);
    m_layoutStale = true;
}

PlotStack::Plot PlotStack::makePlot(int row, const std::vector<Curve> &curves, bool last)
{
    // The legend sits in a row of its own above its plot, where it covers no curve.
    auto *cell = new QCPLayoutGrid;
    plotLayout()->addElement(row, 0, cell);
    cell->setRowSpacing(0);
    auto *rect = new QCPAxisRect(this);
    // Four plots and their legends in the default window: the legends keep their height.
    rect->setMinimumSize(50, 30);
    cell->addElement(1, 0, rect);
    Plot plot{rect, nullptr, curves, {}, {}, {}};
    rect->setMarginGroup(QCP::msLeft | QCP::msRight, m_margins);
    QCPAxis *time = rect->axis(QCPAxis::atBottom);
    time->setTicker(m_ticker);
    time->setTickLabels(last);
    rect->setRangeDragAxes({time}, {});
    rect->setRangeZoomAxes({time}, {});
    rect->setRangeDrag(Qt::Horizontal);
    rect->setRangeZoom(Qt::Horizontal);
    connect(time, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, &PlotStack::timeAxisChanged);
    if (!curves.empty())
        plot.legend = makeLegend(*cell);

    for (const Curve &curve : curves) {
        const Series &s = m_store->series(curve.series);
        QCPAxis *axis = valueAxisFor(plot, axisName(s));
        auto *graph = new QCPGraph(time, axis);
        graph->setName(curveName(s));
        graph->setPen(QPen(curve.color, 1));
        // The points are already one column's low and high.
        graph->setAdaptiveSampling(false);
        graph->addToLegend(plot.legend);
        plot.graphs.push_back(graph);
        plot.graphAxis.push_back(axis);
    }
    tintAxes(plot);
    return plot;
}

QCPLegend *PlotStack::makeLegend(QCPLayoutGrid &cell)
{
    // Only as tall and wide as its text, from the left: the plot under it and the space beside it take the rest.
    auto *row = new QCPLayoutGrid;
    cell.addElement(0, 0, row);
    cell.setRowStretchFactor(0, 0.001);
    auto *legend = new QCPLegend;
    row->addElement(0, 0, legend);
    row->addElement(0, 1, new QCPLayoutElement(this));
    row->setColumnStretchFactor(0, 0.001);
    row->setColumnSpacing(0);
    legend->setLayer(QStringLiteral("legend"));
    legend->setBorderPen(Qt::NoPen);
    legend->setBrush(Qt::NoBrush);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setWrap(LegendColumns);
    legend->setColumnSpacing(12);
    legend->setRowSpacing(0);
    // Small, so a short plot keeps most of its height for curves.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() > 0 ? small.pointSizeF() * 0.85 : 8);
    legend->setFont(small);
    legend->setIconSize(16, 8);
    legend->setMargins(QMargins(4, 0, 4, 0));
    legend->setAntialiased(false);
    return legend;
}

QCPAxis *PlotStack::valueAxisFor(Plot &plot, const QString &scale)
{
    for (const auto &[known, axis] : plot.unitAxes) {
        if (known == scale)
            return axis;
    }
    QCPAxis *axis = nullptr;
    if (plot.unitAxes.empty()) {
        axis = plot.rect->axis(QCPAxis::atLeft);
    } else if (plot.unitAxes.size() == 1) {
        axis = plot.rect->axis(QCPAxis::atRight);
        axis->setVisible(true);
    } else {
        axis = plot.rect->addAxis(QCPAxis::atRight);
    }
    axis->setLabel(scale);
    plot.unitAxes.emplace_back(scale, axis);
    return axis;
}

// An axis of one curve takes its colour, so the eye finds which scale a curve is read on.
void PlotStack::tintAxes(Plot &plot)
{
    for (const auto &entry : plot.unitAxes) {
        QCPAxis *axis = entry.second;
        std::optional<QColor> color;
        int curves = 0;
        for (std::size_t i = 0; i < plot.graphs.size(); ++i) {
            if (plot.graphAxis[i] == axis) {
                color = plot.curves[i].color;
                ++curves;
            }
        }
        const QColor shown = curves == 1 ? *color : QColor(Qt::black);
        axis->setLabelColor(shown);
        axis->setTickLabelColor(shown);
    }
}

void PlotStack::setOriginMs(qint64 originMs)
{
    if (originMs == m_originMs)
        return;
    const auto [t0, t1] = visibleRange();
    m_originMs = originMs;
    setVisibleRange(t0, t1);
}

void PlotStack::setVisibleRange(qint64 t0, qint64 t1)
{
    m_settingRange = true;
    const QCPRange range(double(t0 - m_originMs) / 1000, double(t1 - m_originMs) / 1000);
    for (const Plot &plot : m_plots)
        plot.rect->axis(QCPAxis::atBottom)->setRange(range);
    m_settingRange = false;
}

std::pair<qint64, qint64> PlotStack::visibleRange() const
{
    const QCPRange range = m_plots.front().rect->axis(QCPAxis::atBottom)->range();
    return {m_originMs + qint64(std::llround(range.lower * 1000)),
            m_originMs + qint64(std::llround(range.upper * 1000))};
}

void PlotStack::timeAxisChanged(const QCPRange &range)
{
    if (m_syncing)
        return;
    m_syncing = true;
    for (const Plot &plot : m_plots) {
        QCPAxis *time = plot.rect->axis(QCPAxis::atBottom);
        if (time->range() != range)
            time->setRange(range);
    }
    m_syncing = false;
    if (!m_settingRange)
        emit rangeChangedByUser();
    // The mouse stays put while the times move under it.
    if (m_cursorX)
        showCursor(m_cursorX);
}

void PlotStack::redraw(bool margins)
{
    // New plots have no width until laid out, and the curves need their widths.
    if (std::exchange(m_layoutStale, false))
        updateLayout();
    const auto [t0, t1] = visibleRange();
    const qint64 span = t1 - t0;
    if (span > 0) {
        for (Plot &plot : m_plots) {
            const int width = std::max(1, int(plot.rect->width() * devicePixelRatioF()));
            const qint64 margin = margins ? span / 2 : 0;
            redrawPlot(plot, t0 - margin, t1 + margin, margins ? 2 * width : width);
            fitValueAxes(plot, t0, t1);
        }
    }
    replot();
}

void PlotStack::redrawPlot(Plot &plot, qint64 t0, qint64 t1, int width)
{
    for (std::size_t i = 0; i < plot.curves.size(); ++i) {
        SeriesDecimator::decimate(m_store->series(plot.curves[i].series), t0, t1, width, m_columns);
        PlotCurveData::fill(*plot.graphs[i]->data(), m_columns, t0, t1, width, m_originMs);
    }
}

void PlotStack::fitValueAxes(Plot &plot, qint64 t0, qint64 t1)
{
    std::vector<std::pair<QCPAxis *, QCPRange>> ranges;
    for (std::size_t i = 0; i < plot.curves.size(); ++i) {
        const RangeStatistics stats = RangeStatistics::of(m_store->series(plot.curves[i].series), t0, t1);
        if (stats.count == 0)
            continue;
        QCPAxis *axis = plot.graphAxis[i];
        const auto it =
            std::find_if(ranges.begin(), ranges.end(), [axis](const auto &r) { return r.first == axis; });
        if (it == ranges.end())
            ranges.emplace_back(axis, QCPRange(stats.min, stats.max));
        else
            it->second =
                QCPRange(std::min(it->second.lower, stats.min), std::max(it->second.upper, stats.max));
    }
    for (const auto &[axis, range] : ranges)
        axis->setRange(padded(range.lower, range.upper));
}

const QCPGraph *PlotStack::curveGraph(int plot, int curve) const
{
    return m_plots[std::size_t(plot)].graphs[std::size_t(curve)];
}

const QCPLegend *PlotStack::plotLegend(int plot) const
{
    return m_plots[std::size_t(plot)].legend;
}

void PlotStack::moveCursor(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    const bool inside = std::any_of(m_plots.begin(), m_plots.end(),
                                    [pos](const Plot &plot) { return plot.rect->rect().contains(pos); });
    showCursor(inside ? std::optional<int>(pos.x()) : std::nullopt);
}

void PlotStack::leaveEvent(QEvent *event)
{
    QCustomPlot::leaveEvent(event);
    showCursor(std::nullopt);
}

void PlotStack::paintEvent(QPaintEvent *)
{
    QCPPainter painter(this);
    // The first buffer is opaque (PlotBackground): copying it is several times cheaper than blending.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QSharedPointer<QCPAbstractPaintBuffer> &buffer : std::as_const(mPaintBuffers)) {
        buffer->draw(&painter);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void PlotStack::resizeEvent(QResizeEvent *event)
{
    QCustomPlot::resizeEvent(event);
    m_cursor->setGeometry(rect());
    // The curves were reduced to the old width.
    m_layoutStale = true;
    redraw();
}

void PlotStack::showCursor(std::optional<int> x)
{
    m_cursorX = x;
    std::vector<QRect> spans;
    for (const Plot &plot : m_plots)
        spans.push_back(plot.rect->rect());
    m_cursor->showAt(x, spans);
    m_cursor->raise();
    if (!x) {
        emit cursorMoved(std::nullopt);
        return;
    }
    const double key = m_plots.front().rect->axis(QCPAxis::atBottom)->pixelToCoord(*x);
    emit cursorMoved(m_originMs + qint64(std::llround(key * 1000)));
}

void PlotStack::showCursorAtTime(std::optional<qint64> timeMs)
{
    if (underMouse())
        return;
    if (!timeMs) {
        showCursor(std::nullopt);
        return;
    }
    const double key = double(*timeMs - m_originMs) / 1000;
    showCursor(int(std::lround(m_plots.front().rect->axis(QCPAxis::atBottom)->coordToPixel(key))));
}
