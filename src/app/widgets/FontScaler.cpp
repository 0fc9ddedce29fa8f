/*
 * Each widget carries its unscaled font in a dynamic property, and every new factor is applied to
 * that base, so rounding does not build up from one change to the next.
 */
#include "app/widgets/FontScaler.h"

#include <QFont>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {
const char *const BaseFontProperty = "fontScalerBase";
const char *const LeftAloneProperty = "fontScalerLeftAlone";
}

QFont FontScaler::scaled(QFont font, double factor)
{
    // A font has its size in pixels or in points, and the unused one reads as -1.
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, int(std::lround(font.pixelSize() * factor))));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

void FontScaler::setFactor(double factor)
{
    if (factor == m_factor)
        return;
    // Every base first: a widget that inherits its font must be read before
    // its parent's changes.
    QList<QWidget *> widgets = m_root.findChildren<QWidget *>();
    widgets.prepend(&m_root);
    for (QWidget *widget : widgets)
        recordBase(*widget);
    for (QWidget *widget : widgets)
        scale(*widget, factor);
    m_factor = factor;
}

void FontScaler::leaveAlone(QWidget &widget)
{
    widget.setProperty(LeftAloneProperty, true);
}

void FontScaler::recordBase(QWidget &widget) const
{
    if (widget.property(BaseFontProperty).isValid())
        return;
    // A newcomer that sets no font of its own inherits one already scaled.
    QFont font = widget.font();
    // At factor 1.5 an inherited 18-pixel font gives a base of 12.
    if (!widget.testAttribute(Qt::WA_SetFont))
        font = scaled(font, 1 / m_factor);
    widget.setProperty(BaseFontProperty, font);
}

void FontScaler::scale(QWidget &widget, double factor) const
{
    // setFont() also marks the font as the widget's own, so the base must be recorded beforehand.
    if (!widget.property(LeftAloneProperty).toBool())
        widget.setFont(scaled(widget.property(BaseFontProperty).value<QFont>(), factor));
}
