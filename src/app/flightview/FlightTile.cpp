/*
 * Paints one tile: a caption, one or more value lines, a detail line and, if asked for, an arrow,
 * bars or cells. The show methods compare new content with what is held, store it and ask for a
 * repaint of the parts that changed. areas() is the single source of the layout: fitFonts() sizes
 * the fonts by it, the show methods take their repaint areas from it, and paintEvent() draws into
 * it. So whatever alters the layout or the number of lines must be followed by fitFonts(), before
 * the next paint.
 */
#include "app/flightview/FlightTile.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Shares of the tile's height.
constexpr double CaptionShare = 0.16;
constexpr double DetailShare = 0.17;
// Of the value band, what the figure takes beside the values.
constexpr double FigureShare = 0.28;
constexpr double BarsShare = 0.2;
constexpr double CellsShare = 0.22;

QFont boldFont(int pixels)
{
    // The floor of 6 keeps the size valid, as Qt takes only pixel sizes above zero.
    QFont font;
    font.setPixelSize(std::max(6, pixels));
    font.setBold(true);
    return font;
}

// The largest pixel size at which `text` fits `width`, at most `height`.
int fittingPixels(const QString &text, double width, double height)
{
    const QFont probe = boldFont(100);
    // Width grows nearly in step with pixel size, so one measurement is enough: text 250 wide at
    // 100 pixels fits a width of 200 at 80. The floor of 1 avoids dividing by zero for an empty
    // text.
    const double atHundred = std::max(1.0, QFontMetricsF(probe).horizontalAdvance(text));
    return int(std::floor(std::min(height, width * 100 / atHundred)));
}

} // namespace

FlightTile::FlightTile(const QString &caption, const QString &widestValue, const QStringList &plotIds,
                       QWidget *parent)
    : QWidget(parent), m_caption(caption), m_widest(widestValue), m_plotIds(plotIds)
{
    // Qt no longer clears the background, so paintEvent() has to fill the whole exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (!plotIds.isEmpty()) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Открыть на графике"));
    }
    // One default line, so that the fonts are fitted for one row before the first data comes.
    m_lines = {Line{}};
    fitFonts();
}

void FlightTile::setTheme(const FlightTheme &theme)
{
    // Colours do not affect the layout, so a repaint is enough and the fonts stay.
    m_theme = theme;
    update();
}

void FlightTile::showLines(const std::vector<Line> &lines, const QString &detail, const QString &age,
                           const QString &doubt)
{
    if (lines == m_lines && detail == m_detail && age == m_age && doubt == toolTip())
        return;
    // The font is fitted to the widest expected value, so new text of the same line count needs no
    // refit, unless longer lines are to be fitted as well.
    const bool refit = lines.size() != m_lines.size() || m_fitsLonger;
    // Doubt changes the caption's mark and the first line's look colours the figure, both outside
    // the value area, so such a change repaints the whole tile.
    const bool looks = isDoubtful() != std::any_of(lines.begin(), lines.end(),
                                                   [](const Line &l) { return l.look == Look::Doubtful; }) ||
                       (!lines.empty() && !m_lines.empty() && lines.front().look != m_lines.front().look);
    // Only what changed is painted again: a number a tenth of a second, not the tile.
    const Areas a = areas();
    if (refit || lines.size() != m_lines.size() || looks) {
        update();
    } else {
        if (lines != m_lines)
            update(a.values.toAlignedRect());
        if (detail != m_detail)
            update(a.detail.toAlignedRect());
        if (age != m_age || doubt != toolTip())
            update(a.caption.toAlignedRect());
    }
    // Stored only now, because the comparisons above need the old content.
    m_lines = lines;
    m_detail = detail;
    m_age = age;
    if (!m_plotIds.isEmpty() || !doubt.isEmpty())
        setToolTip(doubt.isEmpty() ? QStringLiteral("Открыть на графике") : doubt);
    if (refit)
        fitFonts();
}

void FlightTile::showArrow(std::optional<double> degrees)
{
    if (m_figure == Figure::Arrow && degrees == m_arrow)
        return;
    // Another kind of figure leaves the values a different width or height, so the fonts must be
    // fitted again; a new angle alone repaints just the figure.
    const bool refit = m_figure != Figure::Arrow;
    m_figure = Figure::Arrow;
    m_arrow = degrees;
    updateFigure(refit);
}

void FlightTile::showBars(const TileFigures::Bars &bars)
{
    if (m_figure == Figure::Bars && bars.values == m_bars.values && bars.marks == m_bars.marks)
        return;
    const bool refit = m_figure != Figure::Bars;
    m_figure = Figure::Bars;
    m_bars = bars;
    updateFigure(refit);
}

void FlightTile::showCells(const std::vector<double> &volts, double empty, double full)
{
    if (m_figure == Figure::Cells && volts == m_cells && empty == m_cellEmpty && full == m_cellFull)
        return;
    const bool refit = m_figure != Figure::Cells;
    m_figure = Figure::Cells;
    m_cells = volts;
    m_cellEmpty = empty;
    m_cellFull = full;
    updateFigure(refit);
}

void FlightTile::updateFigure(bool refit)
{
    if (refit) {
        fitFonts();
        update();
    } else {
        // Two pixels more on each side take in strokes that run slightly over the area's edge.
        update(areas().figure.toAlignedRect().adjusted(-2, -2, 2, 2));
    }
}

QColor FlightTile::lineColour(int i) const
{
    switch (line(i).look) {
    case Look::Stale:
    case Look::NoData:
        return m_theme.stale;
    case Look::Doubtful:
        return m_theme.doubtful;
    case Look::Fresh:
        break;
    }
    return m_theme.text;
}

bool FlightTile::isDoubtful() const
{
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [](const Line &l) { return l.look == Look::Doubtful; });
}

FlightTile::Areas FlightTile::areas() const
{
    // For a tile of 200 by 100 the margin is 4, the inner area 192 by 95.2, the caption 15.2 high
    // and the detail 16.2, which leaves a value band of 63.8.
    const double margin = std::max(4.0, std::min(width(), height()) * 0.04);
    const QRectF inner = QRectF(rect()).adjusted(margin, margin * 0.6, -margin, -margin * 0.6);
    // A tall tile keeps a wide one's proportions for its caption and detail.
    const double unit = std::min(inner.height(), inner.width() * 0.55);
    Areas a;
    a.caption = QRectF(inner.left(), inner.top(), inner.width(), unit * CaptionShare);
    a.detail = QRectF(inner.left(), inner.bottom() - unit * DetailShare, inner.width(), unit * DetailShare);
    QRectF band(inner.left(), a.caption.bottom(), inner.width(), a.detail.top() - a.caption.bottom());
    if (m_figure == Figure::Cells) {
        // Cells lie in a strip under the values, across the full width; the values end one margin
        // above it.
        a.figure = QRectF(band.left(), band.bottom() - band.height() * CellsShare - margin, band.width(),
                          band.height() * CellsShare);
        band.setBottom(a.figure.top() - margin);
    } else if (m_figure != Figure::None) {
        // Bars stand tall and narrow; an arrow takes a square.
        const double w =
            std::min(band.height(), band.width() * (m_figure == Figure::Bars ? BarsShare : FigureShare));
        const double h = m_figure == Figure::Bars ? band.height() : w;
        // The figure stands at the right, centred in height, and the values give up that width. In
        // a band of 192 by 63.8 an arrow gets a square of 53.8 and bars a width of 38.4, before
        // the inset of 4.
        a.figure = QRectF(band.right() - w, band.center().y() - h / 2, w, h).adjusted(4, 4, -4, -4);
        band.setRight(a.figure.left() - margin);
    }
    a.values = band;
    return a;
}

void FlightTile::fitFonts()
{
    // Remembered so that valueFont() can tell whether the fonts still match the tile.
    m_fittedSize = size();
    const Areas a = areas();
    const int lines = std::max(1, int(m_lines.size()));
    const double lineHeight = a.values.height() / lines;
    // Cap height is about 0.7 of the pixel size: the line's height is the limit.
    int pixels = fittingPixels(m_widest, a.values.width(), lineHeight * 0.95);
    // Here actual lines longer than the widest expected value shrink the font, shared by all
    // lines, until the longest fits.
    if (m_fitsLonger) {
        for (const Line &l : m_lines)
            pixels = std::min(pixels, fittingPixels(l.text, a.values.width(), lineHeight * 0.95));
    }
    m_valueFont = boldFont(pixels);
    m_captionFont = QFont();
    m_captionFont.setPixelSize(std::max(10, int(a.caption.height() * 0.8)));
    m_detailFont = QFont();
    int detailPixels = int(a.detail.height() * 0.75);
    // The detail font is fitted to its widest expected text, not the current one, so its size does
    // not jump as the text changes.
    if (!m_widestDetail.isEmpty()) {
        QFont probe;
        probe.setPixelSize(100);
        const double atHundred = std::max(1.0, QFontMetricsF(probe).horizontalAdvance(m_widestDetail));
        detailPixels = std::min(detailPixels, int(a.detail.width() * 100 / atHundred));
    }
    m_detailFont.setPixelSize(std::max(10, detailPixels));
}

void FlightTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitFonts();
}

const QFont &FlightTile::valueFont() const
{
    // A hidden tile has its size before its resize event.
    if (m_fittedSize != size())
        const_cast<FlightTile *>(this)->fitFonts();
    return m_valueFont;
}

void FlightTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the tile before release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        !m_plotIds.isEmpty())
        emit plotRequested(m_plotIds);
    QWidget::mouseReleaseEvent(event);
}

void FlightTile::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only the exposed part is filled; Qt clips the rest of the drawing to the same region, so
    // everything below can be drawn without checks.
    painter.fillRect(event->rect(), m_theme.tile);
    painter.setPen(QPen(m_theme.border, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1-pixel pen on the outermost pixels; without it the border
    // would straddle the tile's edge.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const Areas a = areas();

    painter.setFont(m_captionFont);
    painter.setPen(m_theme.caption);
    painter.drawText(a.caption, Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    // The "?" of a doubtful value takes the caption's end, not the value's room.
    if (isDoubtful()) {
        // The mark and the age share the caption's right end, so a doubtful value hides the age.
        QFont mark = m_captionFont;
        mark.setBold(true);
        painter.setFont(mark);
        painter.setPen(m_theme.doubtful);
        painter.drawText(a.caption, Qt::AlignRight | Qt::AlignVCenter, doubtMark());
    } else if (!m_age.isEmpty()) {
        painter.setPen(m_theme.stale);
        painter.drawText(a.caption, Qt::AlignRight | Qt::AlignVCenter, m_age);
    }

    // The same division as in fitFonts(), so each line gets the height its font was fitted to.
    const double lineHeight = a.values.height() / std::max<std::size_t>(1, m_lines.size());
    for (int i = 0; i < lineCount(); ++i) {
        const QRectF r(a.values.left(), a.values.top() + i * lineHeight, a.values.width(), lineHeight);
        if (line(i).look == Look::NoData) {
            // The no-data text is not among those the value font was fitted to, so it takes the
            // smaller detail font.
            painter.setFont(m_detailFont);
            painter.setPen(lineColour(i));
            painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, noData());
        } else {
            m_glyphs.setFont(m_valueFont);
            m_glyphs.draw(painter, r, line(i).text, lineColour(i));
        }
    }

    painter.setFont(m_detailFont);
    painter.setPen(m_theme.caption);
    painter.drawText(a.detail, Qt::AlignLeft | Qt::AlignVCenter, m_detail);
    paintFigure(painter, a.figure);
}

void FlightTile::paintFigure(QPainter &painter, const QRectF &area) const
{
    // The first line speaks for the figure: unless it is fresh, the figure is drawn in the stale
    // colour, for a doubtful value too.
    const bool fresh = !m_lines.empty() && m_lines.front().look == Look::Fresh;
    const QColor ink = fresh ? m_theme.text : m_theme.stale;
    switch (m_figure) {
    case Figure::Arrow:
        // Without an angle nothing is drawn, but the arrow's room stays reserved, so the values do
        // not move when the angle comes and goes.
        if (m_arrow)
            TileFigures::arrow(painter, area, *m_arrow, ink);
        break;
    case Figure::Bars:
        // Stale strengths are no alarm of now: no warning colour for them.
        TileFigures::bars(painter, area, m_bars, fresh ? m_theme.good : m_theme.stale,
                          fresh ? m_theme.warning : m_theme.stale, m_theme.border);
        break;
    case Figure::Cells:
        TileFigures::cells(painter, area, m_cells, m_cellEmpty, m_cellFull,
                           fresh ? m_theme.good : m_theme.stale, m_theme.border);
        break;
    case Figure::None:
        break;
    }
}
