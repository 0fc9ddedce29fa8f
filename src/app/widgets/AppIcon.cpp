/*
 * Paints the program's icon in code: a receiver box with signal bars and an antenna sending out
 * waves. create calls draw for each size, and draw scales the painter so that both drawing helpers
 * can use fixed grid coordinates.
 */
#include "app/widgets/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Drawn on a 64 × 64 grid and scaled, so every size shows the same picture.
constexpr qreal Grid = 64.0;

void drawReceiver(QPainter &painter)
{
    QLinearGradient body(0, 30, 0, 60);
    body.setColorAt(0, QColor(70, 90, 110));
    body.setColorAt(1, QColor(30, 40, 55));
    painter.setPen(QPen(QColor(15, 20, 30), 2));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(8, 32, 48, 26), 5, 5);

    // Signal bars on the front panel.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(90, 220, 110));
    for (int bar = 0; bar < 4; ++bar) {
        // The bars are 5, 9, 13 and 17 high and share a bottom edge at 52; they start at x = 16,
        // 24, 32 and 40, leaving gaps of 3.
        const qreal height = 5 + bar * 4;
        painter.drawRect(QRectF(16 + bar * 8, 52 - height, 5, height));
    }
    painter.setBrush(QColor(255, 170, 40));
    painter.drawEllipse(QPointF(49, 39), 3, 3);
}

void drawAntenna(QPainter &painter)
{
    painter.setPen(QPen(QColor(40, 45, 55), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(44, 32), QPointF(44, 12));
    painter.setBrush(QColor(220, 40, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(44, 11), 3.5, 3.5);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(30, 140, 230), 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int wave = 1; wave <= 3; ++wave) {
        // Radii of 10, 15 and 20 around (44, 11), the centre of the antenna's tip.
        const qreal radius = 5.0 + wave * 5.0;
        const QRectF arc(44 - radius, 11 - radius, 2 * radius, 2 * radius);
        // drawArc counts in sixteenths of a degree: this one spans -40° to 40° on the right, the
        // next 140° to 220° on the left.
        painter.drawArc(arc, -40 * 16, 80 * 16);
        painter.drawArc(arc, 140 * 16, 80 * 16);
    }
}

} // namespace

QPixmap AppIcon::draw(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 16 the factor is 0.25, so the 48-wide box becomes 12 pixels; pen widths shrink with
    // it.
    painter.scale(size / Grid, size / Grid);
    drawReceiver(painter);
    drawAntenna(painter);
    return pixmap;
}

QIcon AppIcon::create()
{
    QIcon icon;
    // Several sizes are drawn separately, so a small icon need not be a shrunken large one.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(draw(size));
    return icon;
}
