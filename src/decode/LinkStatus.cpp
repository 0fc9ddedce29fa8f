#include "LinkStatus.h"

#include "DecimalText.h"

namespace {

// Link values change slowly, and every link frame brings all four: an
// unchanged value keeps its text, a changed one is written into the text's
// own buffer when nothing else shares it.
void setNumber(QString &text, int &shown, int value)
{
    if (shown == value)
        return;
    shown = value;
    const DecimalText digits(value);
    // The digit count seldom changes; resizing to the same size still costs a call.
    if (text.size() != digits.view().size())
        text.resize(digits.view().size());
    QChar *out = text.data();
    for (const char c : digits.view())
        *out++ = QLatin1Char(c);
}

} // namespace

void LinkStatus::apply(int a1, int a2, int rssiTx, int rssiRx)
{
    m_rx.update(rssiRx);
    m_tx.update(rssiTx);
    setNumber(m_texts.rssiRx, m_shown[0], rssiRx);
    setNumber(m_texts.rssiTx, m_shown[1], rssiTx);
    setNumber(m_texts.a1, m_shown[2], a1);
    setNumber(m_texts.a2, m_shown[3], a2);
}
