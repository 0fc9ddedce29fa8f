#pragma once

#include <QByteArray>

#include <vector>

// A mono 16-bit PCM WAV of beeps: each beep a sine of `hz` lasting `beepMs`,
// followed by `gapMs` of silence, with short ramps so the beeps do not click.
class ToneWave
{
public:
    static constexpr int SampleRate = 22050;

    struct Beep
    {
        int hz;
        int beepMs;
        int gapMs;
    };

    static QByteArray make(const std::vector<Beep> &beeps);
    // Three high quick beeps: critical. Two lower, slower ones: warning.
    static std::vector<Beep> criticalPattern();
    static std::vector<Beep> warningPattern();
};
