#pragma once

#include "FrameScanner.h"
#include "LinkCounts.h"
#include "LinkFault.h"
#include "LinkFigures.h"
#include "decode/TelemetrySubscriber.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <functional>

// Counts what a connection receives and tells why it gives no values: no
// bytes, the wrong protocol, an inverted line, the wrong rate, no hub. Fed
// with the raw bytes as they arrive, and subscribed to the core for the
// frames it decodes. A healthy link gives LinkFault::None.
class LinkDiagnosis : public TelemetrySubscriber
{
public:
    static constexpr qint64 WindowMs = 5000;
    static constexpr qint64 SilenceMs = 2000;
    static constexpr qint64 NoHubMs = 10000;
    // Fewer bytes than this in the window tell nothing about their pattern.
    static constexpr qint64 PatternBytes = 64;

    LinkDiagnosis() { reset(0); }

    // A new connection from startMs on.
    void reset(qint64 startMs);
    void bytesReceived(QByteArrayView bytes, qint64 receivedMs);
    void hubFrame(const HubFrameSample &sample) override;
    void linkFrame(const LinkFrameSample &sample) override;

    // The doubtful values of the connection, counted by whoever judges them.
    void setDoubtfulCount(std::function<qint64()> count) { m_doubtfulCount = std::move(count); }

    LinkFigures figures(qint64 nowMs) const;
    const LinkCounts &totals() const { return m_totals; }

    // The fault `counts` show: `silent` when no byte came for a while,
    // `msWithoutHub` since the last sensor frame or the start.
    static LinkFault judge(const LinkCounts &counts, bool silent, qint64 msWithoutHub);
    // The fault a whole recording of `durationMs` shows.
    static LinkFault judgeRecording(const LinkCounts &totals, qint64 durationMs);
    // What it looks like and what to try, short enough for one status line;
    // empty for LinkFault::None.
    static QString text(LinkFault fault);

private:
    static constexpr qint64 BucketMs = 250;
    static constexpr int Buckets = int(WindowMs / BucketMs);

    LinkCounts &bucketAt(qint64 ms);
    LinkCounts window(qint64 nowMs) const;

    std::array<LinkCounts, Buckets> m_buckets{};
    std::array<qint64, Buckets> m_bucketSlots{};
    FrameScanner m_scanner;
    std::function<qint64()> m_doubtfulCount;
    LinkCounts m_totals;
    qint64 m_startMs = 0;
    qint64 m_lastByteMs = -1;
    qint64 m_lastFrameMs = -1;
    qint64 m_lastHubMs = -1;
};
