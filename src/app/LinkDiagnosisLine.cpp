/*
 * A red label that names the link's present fault. While it is visible, a timer asks the figures
 * source for the fault, and the text is set only when that differs from m_shown; hidden, it does
 * no polling.
 */
#include "LinkDiagnosisLine.h"

#include "diagnosis/LinkDiagnosis.h"

#include <QTimer>

LinkDiagnosisLine::LinkDiagnosisLine(Source figures, QWidget *parent)
    : QLabel(parent), m_figures(std::move(figures))
{
    setObjectName(QStringLiteral("lblLinkDiagnosis"));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    setPalette(p);

    m_timer = new QTimer(this);
    m_timer->setInterval(RedrawIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &LinkDiagnosisLine::refresh);
}

void LinkDiagnosisLine::refresh()
{
    const LinkFault fault = m_figures().fault;
    if (fault == m_shown)
        return;
    m_shown = fault;
    setText(LinkDiagnosis::text(fault));
}

void LinkDiagnosisLine::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    // Brings the text up to date on showing, as the first timeout comes only a full interval
    // later.
    refresh();
    m_timer->start();
}

void LinkDiagnosisLine::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QLabel::hideEvent(event);
}
