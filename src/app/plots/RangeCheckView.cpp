/*
 * Plots two sets of signal strength readings against distance, with a dashed line at the threshold
 * and the findings below. The constructor builds the plot once; redraw() then refills it from the
 * report. setReport() gets there directly, while tick() goes through refresh(), which compares the
 * report with the figures redraw() last noted. The report is borrowed, so it must outlive its use
 * here or be replaced through setReport().
 */
#include "app/plots/RangeCheckView.h"

#include "series/RangeCheckReport.h"

#include <QLabel>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace {

// The dots stay unjoined, because neighbours in distance may come from different moments of the
// walk. The plot owns the graph; the returned pointer serves for later setData() calls.
QCPGraph *scatter(QCustomPlot *plot, const QString &name, const QColor &color)
{
    QCPGraph *graph = plot->addGraph();
    graph->setName(name);
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, color, 3));
    graph->setPen(QPen(color));
    return graph;
}

} // namespace

RangeCheckView::RangeCheckView(QWidget *parent) : QWidget(parent), m_plot(new QCustomPlot(this))
{
    m_plot->setObjectName(QStringLiteral("plotRangeCheck"));
    m_plot->xAxis->setLabel(QStringLiteral("Расстояние от дома, м"));
    m_plot->yAxis->setLabel(QStringLiteral("RSSI"));
    // The legend in a row above the points, where it covers none of them.
    QCPLegend *legend = m_plot->legend;
    // take() releases the legend from the axis rect without deleting it, so it can move into the
    // grid made next.
    m_plot->axisRect()->insetLayout()->take(legend);
    auto *row = new QCPLayoutGrid;
    // The new row pushes the axis rect down to row 1 and frees cell (0, 0) for the legend's grid.
    m_plot->plotLayout()->insertRow(0);
    m_plot->plotLayout()->addElement(0, 0, row);
    // Stretch factors must be positive, so a tiny one stands in for zero: the legend row shrinks
    // to its minimum height and the axes get the rest.
    m_plot->plotLayout()->setRowStretchFactor(0, 0.001);
    m_plot->plotLayout()->setRowSpacing(0);
    row->addElement(0, 0, legend);
    // An empty element takes the spare width, which keeps the legend compact at the left.
    row->addElement(0, 1, new QCPLayoutElement(m_plot));
    row->setColumnStretchFactor(0, 0.001);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setBorderPen(Qt::NoPen);
    legend->setMargins(QMargins(4, 2, 4, 0));
    legend->setVisible(true);
    m_uplink = scatter(m_plot, QStringLiteral("RSSI модели"), QColor(31, 119, 180));
    m_downlink = scatter(m_plot, QStringLiteral("RSSI телеметрии"), QColor(214, 39, 40));
    m_threshold = new QCPItemStraightLine(m_plot);
    m_threshold->setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    m_threshold->setVisible(false);

    m_findings = new QLabel(this);
    m_findings->setObjectName(QStringLiteral("lblRangeCheck"));
    m_findings->setWordWrap(true);
    m_findings->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot, 1);
    layout->addWidget(m_findings);
    // Must come last: redraw() uses both graphs, the line and the label, and starts the timer that
    // tick() reads.
    redraw();
}

void RangeCheckView::setReport(const RangeCheckReport *report)
{
    m_report = report;
    redraw();
}

void RangeCheckView::refresh()
{
    const std::size_t points = m_report ? m_report->points().size() : 0;
    const int threshold = m_report ? m_report->threshold() : -1;
    // With no report the figures are 0 and -1, as redraw() stores them. Another report with equal
    // figures looks unchanged here, which is why setReport() redraws without asking.
    if (points != m_drawnPoints || threshold != m_drawnThreshold)
        redraw();
}

void RangeCheckView::tick()
{
    if (m_sinceRedraw.elapsed() >= 1000)
        refresh();
}

QString RangeCheckView::findings() const
{
    return m_findings->text();
}

void RangeCheckView::redraw()
{
    QVector<double> distance;
    QVector<double> uplink;
    QVector<double> downlink;
    if (m_report) {
        for (const RangeCheckReport::Point &p : m_report->points()) {
            distance.append(p.distanceM);
            uplink.append(p.uplinkRssi);
            downlink.append(p.downlinkRssi);
        }
    }
    // Walking out and back gives distances in any order: let the graphs sort them.
    m_uplink->setData(distance, uplink);
    m_downlink->setData(distance, downlink);
    // The 100 avoids dereferencing the end of an empty list and gives an axis of 0 to 105. A
    // farthest point of 200 m gives 0 to 210; one of 5 m would give 5.25, so the minimum of 10
    // applies.
    const double farthest = distance.isEmpty() ? 100 : *std::max_element(distance.begin(), distance.end());
    m_plot->xAxis->setRange(0, std::max(10.0, farthest * 1.05));
    m_plot->yAxis->setRange(0, 140);
    m_threshold->setVisible(m_report != nullptr);
    if (m_report) {
        // Two points of equal height fix a horizontal line that runs across the whole plot,
        // whatever the x range.
        m_threshold->point1->setCoords(0, m_report->threshold());
        m_threshold->point2->setCoords(1, m_report->threshold());
    }
    const QString none = QStringLiteral("Нет точек: нужны кадры связи вместе со свежими координатами GPS");
    m_findings->setText(!m_report || m_report->points().empty() ? none : m_report->text());
    m_drawnPoints = m_report ? m_report->points().size() : 0;
    m_drawnThreshold = m_report ? m_report->threshold() : -1;
    m_sinceRedraw.start();
    m_plot->replot();
}
