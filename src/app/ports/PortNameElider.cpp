/*
 * Takes over the painting of a line edit while its text is too wide and it has no focus; otherwise
 * the edit paints itself. The event filter makes that choice at each paint event, and textRect()
 * gives the one area used for the fit test, the shortening and the drawing. Text changes and
 * resizes also bring the tooltip up to date.
 */
#include "app/ports/PortNameElider.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// QLineEdit's own room around its text.
constexpr int HorizontalMargin = 2;
constexpr int VerticalMargin = 1;

// Describes the edit's frame to the style. Measuring and painting share it, so the text area
// matches the panel drawn around it.
QStyleOptionFrame frameOption(const QLineEdit &edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.contentsRect();
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    return option;
}

} // namespace

PortNameElider::PortNameElider(QLineEdit &edit) : QObject(&edit), m_edit(edit)
{
    edit.installEventFilter(this);
    connect(&edit, &QLineEdit::textChanged, this, &PortNameElider::updateToolTip);
    updateToolTip();
}

QRect PortNameElider::textRect() const
{
    const QStyleOptionFrame option = frameOption(m_edit);
    const QRect contents = m_edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &m_edit);
    // With no text margins, contents 60 px wide leave 56 px for the name, 2 px being taken from
    // each side.
    return contents.marginsRemoved(m_edit.textMargins())
        .adjusted(HorizontalMargin, VerticalMargin, -HorizontalMargin, -VerticalMargin);
}

bool PortNameElider::cut() const
{
    return m_edit.fontMetrics().horizontalAdvance(m_edit.text()) > textRect().width();
}

QString PortNameElider::shownText() const
{
    if (m_edit.hasFocus() || !cut())
        return m_edit.text();
    return m_edit.fontMetrics().elidedText(m_edit.text(), Qt::ElideMiddle, textRect().width());
}

bool PortNameElider::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // Leaving the switch lets the edit paint itself; returning true below stops it from
        // drawing the full text over the shortened one.
        if (m_edit.hasFocus() || !cut())
            break;
        paintCut();
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Focus decides who paints, so a change of it needs a repaint even though the text is the
        // same.
        m_edit.update();
        break;
    case QEvent::Resize:
        updateToolTip();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PortNameElider::paintCut()
{
    // A painter on a widget is valid only during its paint event, so call this from that case
    // alone.
    QPainter painter(&m_edit);
    const QStyleOptionFrame option = frameOption(m_edit);
    m_edit.style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, &m_edit);
    painter.setPen(m_edit.palette().color(m_edit.isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textRect(), int(Qt::AlignLeft | Qt::AlignVCenter), shownText());
}

// On the box, so it shows over the arrow too; only while the name is cut.
void PortNameElider::updateToolTip()
{
    // An empty string clears the tooltip once the name fits again.
    if (QWidget *box = m_edit.parentWidget())
        box->setToolTip(cut() ? m_edit.text() : QString());
}
