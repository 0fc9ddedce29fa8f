#include "app/widgets/SteadyLabel.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

SteadyLabel::SteadyLabel(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SteadyLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    const int width = fontMetrics().horizontalAdvance(text);
    if (width > m_widest) {
        m_widest = width;
        updateGeometry();
    }
    update();
}

void SteadyLabel::reserve(const QString &widest)
{
    m_reserved = widest;
    updateGeometry();
}

void SteadyLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize SteadyLabel::sizeHint() const
{
    return {std::max(m_widest, fontMetrics().horizontalAdvance(m_reserved)), fontMetrics().height()};
}

void SteadyLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), int(m_alignment), m_text);
}

void SteadyLabel::changeEvent(QEvent *event)
{
    // Widths measured in another font say nothing about this one.
    if (event->type() == QEvent::FontChange) {
        m_widest = fontMetrics().horizontalAdvance(m_text);
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
