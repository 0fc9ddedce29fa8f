#pragma once

#include "SignalBar.h"

#include <QString>

#include <array>
#include <climits>

// The link values of the last link status frame, as texts. Until the first
// frame they are the link edits' start texts; every record copies them.
struct LinkTexts
{
    QString rssiTx = QStringLiteral("rssi tx");
    QString rssiRx = QStringLiteral("rssi rx");
    QString a1 = QStringLiteral("A1");
    QString a2 = QStringLiteral("A2");
};

// Link status frames (type 0xFE): A1, A2, RSSI TX and RSSI RX with the bars.
class LinkStatus
{
public:
    void apply(int a1, int a2, int rssiTx, int rssiRx);

    const SignalBar &rxBar() const { return m_rx; }
    const SignalBar &txBar() const { return m_tx; }
    const LinkTexts &texts() const { return m_texts; }

private:
    SignalBar m_rx{50};
    SignalBar m_tx{0};
    LinkTexts m_texts;
    // The numbers the texts show (RSSI RX, RSSI TX, A1, A2); none at first.
    std::array<int, 4> m_shown{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
};
