#pragma once

#include "FlightReportContent.h"

#include <QRectF>
#include <QString>

class QIODevice;
class QPainter;

// The flight report as an A4 PDF of two pages, drawn with Qt's own PDF
// writer: the summary and the track on the map's grid first, then the
// curves of height, speed, battery and signal and the alarm journal. A
// journal longer than its room ends with the count of lines left out.
class FlightReport
{
public:
    static constexpr int PageCount = 2;
    static constexpr int Dpi = 300;

    explicit FlightReport(const FlightReportContent &content) : m_content(content) {}

    // False with the reason when the file cannot be written; "-" is standard output.
    bool write(const QString &path, QString *error) const;
    bool write(QIODevice &device) const;

private:
    double mm(double millimetres) const { return millimetres * Dpi / 25.4; }
    void paintSummaryPage(QPainter &painter, const QRectF &page) const;
    double paintSummary(QPainter &painter, const QRectF &area) const;
    void paintMap(QPainter &painter, const QRectF &area) const;
    void paintPlotsPage(QPainter &painter, const QRectF &page) const;
    void paintJournal(QPainter &painter, const QRectF &area) const;
    void paintHeading(QPainter &painter, const QRectF &area, const QString &text, int points) const;

    const FlightReportContent &m_content;
};
