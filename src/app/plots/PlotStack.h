#pragma once

#include "app/plots/PlotCursorOverlay.h"
#include "series/DecimatedSeries.h"

#include <qcustomplot.h>

#include <optional>
#include <vector>

class SeriesStore;

// One to four plots stacked over one time axis, each with any number of
// curves from a store, a value axis per unit and its own legend above it. Curves are
// reduced to the plot's pixel columns on every redraw, so the cost follows the
// width, not the hours of data. Wheel and drag move only the time axis.
class PlotStack : public QCustomPlot
{
    Q_OBJECT
public:
    static constexpr int MaxPlots = 4;
    static constexpr int LegendColumns = 4;

    struct Curve
    {
        int series; // index in the store
        QColor color;
    };
    using Layout = std::vector<std::vector<Curve>>; // the curves of each plot, top first

    explicit PlotStack(const SeriesStore &store, QWidget *parent = nullptr);

    // Another store: the plots go empty until setCurves() names its series.
    void setStore(const SeriesStore &store);

    // Rebuilds the plots; empty plots stay as empty frames.
    void setCurves(const Layout &layout);
    int plotCount() const { return int(m_plots.size()); }

    // Times are ms of the store's clock; the axis shows them after originMs.
    void setOriginMs(qint64 originMs);
    qint64 originMs() const { return m_originMs; }
    void setVisibleRange(qint64 t0, qint64 t1);
    // [t0, t1) in ms.
    std::pair<qint64, qint64> visibleRange() const;

    // Reduces every curve to the visible columns, fits the value axes and
    // replots. With margins, half a screen either side too, so a drag shows
    // curves before the next redraw; following the newest samples needs none.
    void redraw(bool margins = true);
    // The graph of a curve, for checks of what is drawn.
    const QCPGraph *curveGraph(int plot, int curve) const;
    // Null for a plot without curves.
    const QCPLegend *plotLegend(int plot) const;
    // The cursor at a time, as a seek of the replay puts it; none hides it.
    // The mouse over the plots takes it back.
    void showCursorAtTime(std::optional<qint64> timeMs);

signals:
    // Wheel, drag or anything else the user did to the time axis.
    void rangeChangedByUser();
    // The time under the mouse, or none when it left the plots.
    void cursorMoved(std::optional<qint64> timeMs);

protected:
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Plot
    {
        QCPAxisRect *rect;
        QCPLegend *legend;
        std::vector<Curve> curves;
        std::vector<QCPGraph *> graphs;
        std::vector<QCPAxis *> graphAxis; // the value axis of each curve
        std::vector<std::pair<QString, QCPAxis *>> unitAxes;
    };

    void clearPlots();
    Plot makePlot(int row, const std::vector<Curve> &curves, bool last);
    QCPLegend *makeLegend(QCPLayoutGrid &cell);
    QCPAxis *valueAxisFor(Plot &plot, const QString &scale);
    void tintAxes(Plot &plot);
    void redrawPlot(Plot &plot, qint64 t0, qint64 t1, int width);
    void fitValueAxes(Plot &plot, qint64 t0, qint64 t1);
    void timeAxisChanged(const QCPRange &range);
    void moveCursor(QMouseEvent *event);
    void showCursor(std::optional<int> x);

    const SeriesStore *m_store;
    std::vector<Plot> m_plots;
    QSharedPointer<QCPAxisTickerTime> m_ticker;
    QCPMarginGroup *m_margins = nullptr;
    PlotCursorOverlay *m_cursor = nullptr;
    std::optional<int> m_cursorX;
    DecimatedSeries m_columns; // used again by every curve and redraw
    qint64 m_originMs = 0;
    bool m_settingRange = false;
    bool m_syncing = false;
    bool m_layoutStale = true; // plots added or resized since the last replot
};
