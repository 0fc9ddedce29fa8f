#pragma once

#include "FrameScanner.h"
#include "LinkCounts.h"
#include "LinkFault.h"
#include "LinkFigures.h"
#include "decode/TelemetrySubscriber.h"

#include <QByteArrayView>
#include <QString>
#include <QTime>

#include <array>
#include <functional>

// Counts what a connection receives and tells why it gives no values: no
// bytes, the wrong protocol, an inverted line, the wrong rate, no hub, the
// radio link lost. Fed with the raw bytes as they arrive, told of the port's
// opening and hang-ups, and subscribed to the core for the frames it decodes.
// A healthy link, and a port not open yet, give LinkFault::None.
class LinkDiagnosis : public TelemetrySubscriber
{
public:
    static constexpr qint64 WindowMs = 5000;
    static constexpr qint64 SilenceMs = 2000;
    static constexpr qint64 NoHubMs = 10000;
    // Fewer bytes than this in the window tell nothing about their pattern.
    static constexpr qint64 PatternBytes = 64;

    LinkDiagnosis() { clear(0); }

    // Forgets the last connection: no port is open, rates count from fromMs.
    void clear(qint64 fromMs);
    // A new connection whose port is open from startMs on.
    void reset(qint64 startMs);
    // Silence after a port opens, or opens again, is the port's or the
    // wiring's until a frame has come through it; a hang-up stays the port's
    // until it is back.
    void portOpened(qint64 ms);
    void portLost(qint64 ms);
    void portBack(qint64 ms) { portOpened(ms); }
    void bytesReceived(QByteArrayView bytes, qint64 receivedMs);
    void hubFrame(const HubFrameSample &sample) override;
    void linkFrame(const LinkFrameSample &sample) override;

    // The doubtful values of the connection, counted by whoever judges them.
    void setDoubtfulCount(std::function<qint64()> count) { m_doubtfulCount = std::move(count); }

    LinkFigures figures(qint64 nowMs) const;
    const LinkCounts &totals() const { return m_totals; }

    // The fault `counts` show: `silent` when no byte came for a while,
    // `msWithoutHub` since the last sensor frame or the port's opening.
    static LinkFault judge(const LinkCounts &counts, bool silent, qint64 msWithoutHub);
    // The fault a whole recording of `durationMs`, fed from its start, shows:
    // bytes that stop before its end lost the link at the last one.
    LinkFigures recordingFigures(qint64 durationMs) const;
    // What it looks like and what to try, short enough for one status line;
    // empty for LinkFault::None. A lost link names `lostAt` when it is valid.
    static QString text(LinkFault fault, QTime lostAt = {});
    static QString text(const LinkFigures &figures) { return text(figures.fault, figures.lostAt); }

private:
    static constexpr qint64 BucketMs = 250;
    static constexpr int Buckets = int(WindowMs / BucketMs);

    LinkCounts &bucketAt(qint64 ms);
    LinkCounts window(qint64 nowMs) const;
    LinkFault silenceFault() const;

    std::array<LinkCounts, Buckets> m_buckets{};
    std::array<qint64, Buckets> m_bucketSlots{};
    FrameScanner m_scanner;
    std::function<qint64()> m_doubtfulCount;
    LinkCounts m_totals;
    qint64 m_startMs = 0;
    qint64 m_openMs = -1; // the port's last opening; -1: not open
    bool m_portLost = false;
    qint64 m_lastByteMs = -1;
    qint64 m_lastFrameMs = -1;
    qint64 m_lastHubMs = -1;
};
