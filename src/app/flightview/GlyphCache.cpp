/*
 * Draws text character by character from ready images, so repeated redraws copy pixels instead of
 * rasterising type again. setFont() supplies the metrics that draw() places glyphs by; a new font
 * or device pixel ratio empties the cache, as the old images no longer fit.
 */
#include "app/flightview/GlyphCache.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

void GlyphCache::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    m_metrics = QFontMetricsF(font);
    // Room for what a glyph draws beyond its advance.
    m_pad = std::ceil(m_metrics.height() * 0.1);
    m_glyphs.clear();
}

void GlyphCache::draw(QPainter &painter, const QRectF &area, const QString &text, const QColor &colour)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    if (ratio != m_ratio) {
        m_ratio = ratio;
        m_glyphs.clear();
    }
    const qreal top = area.top() + (area.height() - m_metrics.height()) / 2;
    qreal x = area.left();
    for (const QChar c : text) {
        if (x >= area.right())
            break;
        // Shifted left by the padding inside the image, so the glyph's origin lands on x.
        painter.drawImage(QPointF(x - m_pad, top), glyph(c, colour, ratio));
        x += m_metrics.horizontalAdvance(c);
    }
}

const QImage &GlyphCache::glyph(QChar c, const QColor &colour, qreal ratio)
{
    // Colour sits above the 16 bits of the character, so different pairs never share a key.
    const quint64 key = quint64(colour.rgba()) << 16 | c.unicode();
    auto it = m_glyphs.constFind(key);
    if (it != m_glyphs.constEnd())
        return *it;
    // Cleared before inserting, so the returned reference stays valid until the next call.
    if (m_glyphs.size() >= MaxGlyphs)
        m_glyphs.clear();
    const QSizeF size(m_metrics.horizontalAdvance(c) + 2 * m_pad, m_metrics.height());
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(colour);
    p.drawText(QPointF(m_pad, m_metrics.ascent()), QString(c));
    p.end();
    return *m_glyphs.insert(key, image);
}
