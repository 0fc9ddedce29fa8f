#pragma once

#include "RawPace.h"

#include <QByteArrayView>

#include <optional>
#include <vector>

// Works out the pace of raw received bytes from the clock the sender puts in
// its hub frames: FrSky's GPS time (0x17 hour and minute, 0x18 second, 0x15
// and 0x16 date) or, from Betaflight and iNav, the uptime in the same frames
// with the hour byte 0. The clock counts whole seconds, so the pace is taken
// over spans of half the recording, and the median of those spans stands
// against a garbled time now and then.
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

    static constexpr int MinSpanSeconds = 20;
    static constexpr int MinSamples = 3;
    static constexpr double MinBytesPerSecond = 30;
    // A little over the line rate: the clock's seconds are whole.
    static constexpr double MaxBytesPerSecond = RawPace::LineBytesPerSecond * 1.05;

private:
    static std::optional<RawPace> fit(const std::vector<Sample> &samples, bool gps, int day, int month,
                                      int year);
};
