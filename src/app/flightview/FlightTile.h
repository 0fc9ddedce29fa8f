#pragma once

#include "app/flightview/FlightTheme.h"
#include "app/flightview/GlyphCache.h"
#include "app/flightview/TileFigures.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

// One tile of the "Полёт" page: a caption, one or two values in type that
// follows the tile's size, a line of detail and a drawing (an arrow, bars,
// cell gauges). A stale value is grey with its age beside the caption, a
// doubtful one brown with a "?" at the caption's end, a missing one reads
// "нет данных". The type
// is sized for the widest value the tile was made for, so it never jumps as
// the numbers change. A click asks for the tile's curves on "Графики".
class FlightTile : public QWidget
{
    Q_OBJECT
public:
    enum class Look { Fresh, Stale, Doubtful, NoData };
    struct Line
    {
        QString text;
        Look look = Look::NoData;
        bool operator==(const Line &) const = default;
    };

    FlightTile(const QString &caption, const QString &widestValue, const QStringList &plotIds,
               QWidget *parent = nullptr);

    void setTheme(const FlightTheme &theme);
    // Words of any length (a flight mode): a longer one than the widest
    // value shrinks the type to fit it.
    void setFitsLongerText(bool on) { m_fitsLonger = on; }
    // The widest detail line, which its type is sized for; none: the height alone sizes it.
    void setWidestDetail(const QString &text)
    {
        m_widestDetail = text;
        fitFonts();
    }
    // Repaints only what changed.
    void showLines(const std::vector<Line> &lines, const QString &detail = QString(),
                   const QString &age = QString(), const QString &doubt = QString());
    void showArrow(std::optional<double> degrees);
    void showBars(const TileFigures::Bars &bars);
    void showCells(const std::vector<double> &volts, double empty, double full);

    QString caption() const { return m_caption; }
    QStringList plotIds() const { return m_plotIds; }
    int lineCount() const { return int(m_lines.size()); }
    const Line &line(int i) const { return m_lines[std::size_t(i)]; }
    QString detail() const { return m_detail; }
    QString age() const { return m_age; }
    // The colour a line is drawn in.
    QColor lineColour(int i) const;
    // The values' pixel size at the tile's present size.
    int valuePixelSize() const { return valueFont().pixelSize(); }
    const QFont &valueFont() const;
    // A line's value is doubtful: a "?" ends the caption.
    bool isDoubtful() const;
    static QString doubtMark() { return QStringLiteral("?"); }

    static QString noData() { return QStringLiteral("нет данных"); }

signals:
    void plotRequested(const QStringList &ids);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Figure { None, Arrow, Bars, Cells };
    struct Areas
    {
        QRectF caption;
        QRectF values;
        QRectF detail;
        QRectF figure;
    };

    Areas areas() const;
    void fitFonts();
    void paintFigure(QPainter &painter, const QRectF &area) const;
    void updateFigure(bool refit);

    QString m_caption;
    QString m_widest;
    QStringList m_plotIds;
    FlightTheme m_theme = FlightTheme::day();
    std::vector<Line> m_lines;
    QString m_detail;
    QString m_age;
    Figure m_figure = Figure::None;
    std::optional<double> m_arrow;
    TileFigures::Bars m_bars;
    std::vector<double> m_cells;
    double m_cellEmpty = 3.0;
    double m_cellFull = 4.2;
    QSize m_fittedSize;
    QString m_widestDetail;
    bool m_fitsLonger = false;
    QFont m_captionFont;
    QFont m_valueFont;
    QFont m_detailFont;
    GlyphCache m_glyphs;
};
