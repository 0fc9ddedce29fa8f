#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QCPGraph;
class QCPItemStraightLine;
class QCustomPlot;
class QLabel;
class RangeCheckReport;

// The range check as a pilot reads it after a walk-away: each signal
// strength against the distance from home, the threshold as a line, and the
// findings in words under it.
class RangeCheckView : public QWidget
{
    Q_OBJECT
public:
    explicit RangeCheckView(QWidget *parent = nullptr);

    // Null shows an empty plot.
    void setReport(const RangeCheckReport *report);
    // Redraws when the report has new points.
    void refresh();
    // The same from the page's timer, at most once a second: an hour's points are many to draw.
    void tick();
    QCustomPlot *plot() const { return m_plot; }
    QString findings() const;

private:
    void redraw();

    QCustomPlot *m_plot;
    QLabel *m_findings;
    QCPGraph *m_uplink;
    QCPGraph *m_downlink;
    QCPItemStraightLine *m_threshold;
    const RangeCheckReport *m_report = nullptr;
    QElapsedTimer m_sinceRedraw;
    std::size_t m_drawnPoints = 0;
    int m_drawnThreshold = -1;
};
