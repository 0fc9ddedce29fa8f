#pragma once

#include "RawPace.h"

#include <QByteArrayView>

#include <memory>
#include <optional>
#include <vector>

// Works out the pace of raw received bytes from the clock the sender puts in
// its hub frames: FrSky's GPS time (0x17 hour in the low byte and minute in
// the high, 0x18 second, 0x15 day and month, 0x16 year; EdgeTX
// radio/src/telemetry/frsky_d.cpp, commit e2bcbd6c7f2f81a5305b3e8983c420661bfccbe5)
// or the uptime Betaflight and iNav send in the same frames every 5 s, minutes
// mod 60 in the high byte and the hour byte 0 (Betaflight
// src/main/telemetry/frsky_hub.c, commit 301d01abc40c2b4cde45a07d86a9c102948ad1f2;
// iNav src/main/telemetry/frsky_d.c, commit 064a8eec7c8aff9276054fdf9367f374ec695a78).
// The clock counts whole seconds, so the pace is taken over spans of half the
// recording, and the median of those spans stands against a garbled time now
// and then.
class RawPaceEstimator
{
public:
    struct Sample
    {
        qint64 offset = 0; // the byte that completed the seconds frame
        int hour = 0;
        int minute = 0;
        int second = 0;
    };

    // Nothing when the stream holds no clock, too short a span of it, or a
    // pace no 9600 baud line can have.
    static std::optional<RawPace> estimate(QByteArrayView bytes);

    // The same over a stream given piece by piece, in order.
    RawPaceEstimator();
    ~RawPaceEstimator();
    void feed(QByteArrayView bytes);
    std::optional<RawPace> result() const;

    static constexpr int MinSpanSeconds = 20;
    static constexpr int MinSamples = 3;
    static constexpr double MinBytesPerSecond = 30;
    // A little over the line rate: the clock's seconds are whole.
    static constexpr double MaxBytesPerSecond = RawPace::LineBytesPerSecond * 1.05;

private:
    struct Scan;
    std::unique_ptr<Scan> m_scan;

    static std::optional<RawPace> fit(const std::vector<Sample> &samples, bool gps, int day, int month,
                                      int year);
};
