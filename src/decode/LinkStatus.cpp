#include "LinkStatus.h"

void LinkStatus::apply(int a1, int a2, int rssiTx, int rssiRx)
{
    m_rx.update(rssiRx);
    m_tx.update(rssiTx);
    m_texts.rssiRx = QString::number(rssiRx);
    m_texts.rssiTx = QString::number(rssiTx);
    m_texts.a1 = QString::number(a1);
    m_texts.a2 = QString::number(a2);
}
