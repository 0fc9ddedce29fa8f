#pragma once

#include "FlightReportContent.h"

#include <QRectF>

class QPainter;

// One curve of the report in its frame: the value range on the left, the
// time from the range's start below, the title above, pieces apart where
// the curve has gaps. Sizes are in device pixels of `pixelsPerMm`.
class ReportPlot
{
public:
    ReportPlot(const FlightReportContent::Curve &curve, qint64 lengthMs, double pixelsPerMm);

    void paint(QPainter &painter, const QRectF &area) const;

private:
    struct Span
    {
        double low;
        double high;
    };

    Span valueSpan() const;
    void paintFrame(QPainter &painter, const QRectF &plot, Span span) const;
    void paintCurve(QPainter &painter, const QRectF &plot, Span span) const;

    const FlightReportContent::Curve &m_curve;
    qint64 m_lengthMs;
    double m_mm;
};
