/*
 * Lays out the gathered content on two A4 pages and sends them as PDF to a file, to standard
 * output or to a device the caller opened. The path overload only opens, flushes and words the
 * errors; the device overload sets up the writer, one painter and the page rectangle, then paints
 * page after page. Positions are worked out in millimetres and turned into dots by mm(), and each
 * block starts where the one above it ended. The content is held by reference, so it must outlive
 * the report.
 */
#include "FlightReport.h"

#include "ReportPlot.h"
#include "map/FlightScene.h"
#include "map/MapRenderer.h"
#include "map/MapView.h"
#include "map/TrackProjection.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

namespace {

constexpr double MarginMm = 15;
constexpr int BodyPoints = 9;
// The map is drawn at about a screen's pixels a millimetre, so its labels read as on the page.
constexpr double MapPixelsPerMm = 4;

} // namespace

bool FlightReport::write(const QString &path, QString *error) const
{
    QFile file;
    // The comma operator sets the file name and then yields the result of open(). An existing file
    // is truncated; standard output is only borrowed, so closing the QFile leaves the stream
    // itself open.
    const bool opened = path == QLatin1String("-") ? file.open(stdout, QIODevice::WriteOnly)
                                                    : (file.setFileName(path), file.open(QIODevice::WriteOnly));
    if (!opened) {
        *error = QStringLiteral("не удалось записать отчёт ") + path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // QFile buffers its writes, so a full disk may show only when the rest is pushed out; without
    // the flush that failure would be lost in the destructor.
    if (!write(file) || !file.flush()) {
        *error = QStringLiteral("не удалось записать отчёт ") + path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

bool FlightReport::write(QIODevice &device) const
{
    QPdfWriter writer(&device);
    writer.setResolution(Dpi);
    // Zero margins make writer.width() and height() span the whole sheet. The 15 mm border is
    // taken off the rectangle below instead, which leaves 180 by 267 mm to draw in.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setTitle(QStringLiteral("Отчёт о полёте: ") + m_content.title());
    writer.setCreator(QStringLiteral("dtelemetry"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font(QStringLiteral("DejaVu Sans"), BodyPoints);
    painter.setFont(font);
    const QRectF page = QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height()))
                            .adjusted(mm(MarginMm), mm(MarginMm), -mm(MarginMm), -mm(MarginMm));
    paintSummaryPage(painter, page);
    // The painter stays active across the page break, so the second page starts with the same font
    // and coordinates.
    writer.newPage();
    paintPlotsPage(painter, page);
    // Ending the painter is what completes the PDF on the device, so it has to come before the
    // caller's flush.
    return painter.end();
}

void FlightReport::paintHeading(QPainter &painter, const QRectF &area, const QString &text, int points) const
{
    // Saved and restored so that the bold face and the larger size don't spread to the body text
    // drawn next.
    painter.save();
    QFont font = painter.font();
    font.setPointSize(points);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

void FlightReport::paintSummaryPage(QPainter &painter, const QRectF &page) const
{
    paintHeading(painter, QRectF(page.left(), page.top(), page.width(), mm(10)), QStringLiteral("Отчёт о полёте"), 18);
    painter.drawText(QRectF(page.left(), page.top() + mm(10), page.width(), mm(6)), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Запись: ") + m_content.title());
    const double summaryBottom = paintSummary(painter, page.adjusted(0, mm(20), 0, 0));
    // The ten summary rows of 6.5 mm begin 20 mm down and end at 85 mm, so the map starts at 98 mm
    // and gets the remaining 169 mm. A further row would shrink the map, not overlap it.
    paintHeading(painter, QRectF(page.left(), summaryBottom + mm(4), page.width(), mm(8)), QStringLiteral("Трек"), 12);
    paintMap(painter, QRectF(page.left(), summaryBottom + mm(13), page.width(), page.bottom() - summaryBottom - mm(13)));
}

double FlightReport::paintSummary(QPainter &painter, const QRectF &area) const
{
    const double rowHeight = mm(6.5);
    const double captionWidth = mm(65);
    double y = area.top();
    for (const auto &[caption, value] : m_content.summary()) {
        painter.drawText(QRectF(area.left(), y, captionWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter.drawText(QRectF(area.left() + captionWidth, y, area.width() - captionWidth, rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, value);
        painter.setPen(QPen(QColor(210, 210, 210), mm(0.2)));
        painter.drawLine(QPointF(area.left(), y + rowHeight), QPointF(area.right(), y + rowHeight));
        // Text is drawn with the pen too: left grey, the next row's caption would be grey as well.
        painter.setPen(Qt::black);
        y += rowHeight;
    }
    return y;
}

void FlightReport::paintMap(QPainter &painter, const QRectF &area) const
{
    if (m_content.fixes().empty()) {
        painter.drawRect(area);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("В записи нет позиций GPS"));
        return;
    }
    TrackProjection track;
    track.updateFrom(m_content.fixes());
    // An area of 180 by 169 mm gives an image of about 720 by 676 pixels, which drawImage() then
    // stretches to the printer's dots, nearly three to a pixel.
    const QSize size(int(area.width() / mm(1) * MapPixelsPerMm), int(area.height() / mm(1) * MapPixelsPerMm));
    const MapView view = MapView::fitting(size, track.bounds());
    QImage image(size, QImage::Format_RGB32);
    {
        // The inner scope ends this painter before the finished image is drawn on the page.
        QPainter mapPainter(&image);
        MapRenderer().render(mapPainter, view, FlightScene::of(track), nullptr);
    }
    painter.drawImage(area, image);
    painter.drawRect(area);
}

void FlightReport::paintPlotsPage(QPainter &painter, const QRectF &page) const
{
    const QList<FlightReportContent::Curve> &curves = m_content.curves();
    const double plotHeight = mm(42);
    double y = page.top();
    for (const FlightReportContent::Curve &curve : curves) {
        ReportPlot(curve, m_content.lengthMs(), mm(1)).paint(painter, QRectF(page.left(), y, page.width(), plotHeight));
        // Four plots at 42 mm with 4 mm gaps take 184 mm, so the journal gets what is left below
        // its heading, about 74 mm.
        y += plotHeight + mm(4);
    }
    paintHeading(painter, QRectF(page.left(), y, page.width(), mm(8)), QStringLiteral("Журнал тревог"), 12);
    paintJournal(painter, QRectF(page.left(), y + mm(9), page.width(), page.bottom() - y - mm(9)));
}

void FlightReport::paintJournal(QPainter &painter, const QRectF &area) const
{
    const QStringList &journal = m_content.journal();
    if (journal.isEmpty()) {
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Тревог не было."));
        return;
    }
    // Measured against the painter's own device, because 9 points are far more dots at 300 dpi
    // than on a screen.
    const double lineHeight = QFontMetricsF(painter.font(), painter.device()).height() * 1.15;
    const qsizetype fit = qMax<qsizetype>(1, qsizetype(area.height() / lineHeight));
    // When the journal doesn't fit, the last row is kept for the count: with room for 20 and 25
    // lines, 19 are shown and the count says 6.
    const qsizetype shown = journal.size() <= fit ? journal.size() : fit - 1;
    double y = area.top();
    for (qsizetype i = 0; i < shown; ++i, y += lineHeight)
        painter.drawText(QRectF(area.left(), y, area.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, journal[i]);
    if (shown < journal.size())
        painter.drawText(QRectF(area.left(), y, area.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("… и ещё строк: %1").arg(journal.size() - shown));
}
