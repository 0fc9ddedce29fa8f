/*
 * Shows the link's diagnosis as one dark red line: each refresh pulls figures from the callback,
 * has them turned into text and sets the label only when that text differs from the shown one.
 */
#include "app/instruments/LinkDiagnosisLine.h"

#include "app/widgets/ShownPageTimer.h"
#include "diagnosis/LinkDiagnosis.h"

LinkDiagnosisLine::LinkDiagnosisLine(Source figures, QWidget *parent)
    : QLabel(parent), m_figures(std::move(figures))
{
    setObjectName(QStringLiteral("lblLinkDiagnosis"));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    setPalette(p);

    new ShownPageTimer(*this, RedrawIntervalMs, [this] { refresh(); });
}

void LinkDiagnosisLine::refresh()
{
    const QString shown = LinkDiagnosis::text(m_figures());
    if (shown != text())
        setText(shown);
}
