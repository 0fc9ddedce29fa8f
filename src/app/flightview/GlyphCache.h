#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

class QPainter;
class QRectF;

// Large type drawn from images of its characters, made once a font, colour
// and pixel ratio. The raster engine caches no glyph this large and draws
// each as a path from the font's outline, hinting included, on every
// repaint: for the page's few dozen characters an image each is far less.
// Kerning is not applied, which digits and units do not need.
class GlyphCache
{
public:
    GlyphCache() : m_metrics(m_font) {}

    void setFont(const QFont &font);
    const QFont &font() const { return m_font; }
    // `text` left-aligned and centred in the height of `area`.
    void draw(QPainter &painter, const QRectF &area, const QString &text, const QColor &colour);

private:
    const QImage &glyph(QChar c, const QColor &colour, qreal ratio);

    // More than a flight's worth of characters: the oldest go at once.
    static constexpr int MaxGlyphs = 512;

    QFont m_font;
    QFontMetricsF m_metrics;
    QHash<quint64, QImage> m_glyphs;
    qreal m_ratio = 1;
    qreal m_pad = 0;
};
