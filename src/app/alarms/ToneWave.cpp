/*
 * Synthesises beep patterns into a complete WAV held in memory. make() renders the samples first,
 * because the header in front of them states their length. put16() and put32() write numbers
 * little-endian, as WAV requires, whatever the machine's own byte order.
 */
#include "app/alarms/ToneWave.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Amplitude = 0.6 * 32767;
constexpr int RampMs = 5;

void put16(QByteArray &out, quint16 v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

} // namespace

QByteArray ToneWave::make(const std::vector<Beep> &beeps)
{
    QByteArray samples;
    const int ramp = SampleRate * RampMs / 1000;
    for (const Beep &beep : beeps) {
        const int n = SampleRate * beep.beepMs / 1000;
        for (int i = 0; i < n; ++i) {
            // The gain rises from 0 over the first 110 samples (5 ms) and falls to 0 over the last
            // 110; sample 55 is at half.
            const double envelope = std::min({1.0, double(i) / ramp, double(n - 1 - i) / ramp});
            const double v = Amplitude * envelope * std::sin(2 * M_PI * beep.hz * i / SampleRate);
            put16(samples, quint16(qint16(std::lround(v))));
        }
        // Doubling after the division keeps to whole two-byte samples: 150 ms is 3307 samples,
        // 6614 bytes.
        samples.append(QByteArray(qsizetype(SampleRate) * beep.gapMs / 1000 * 2, '\0'));
    }
    QByteArray wav;
    wav.reserve(44 + samples.size());
    wav.append("RIFF");
    // The RIFF size does not count the first 8 of the 44 header bytes, hence 36.
    put32(wav, quint32(36 + samples.size()));
    wav.append("WAVEfmt ");
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, 1); // mono
    put32(wav, SampleRate);
    put32(wav, SampleRate * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav.append("data");
    put32(wav, quint32(samples.size()));
    wav.append(samples);
    return wav;
}

std::vector<ToneWave::Beep> ToneWave::criticalPattern()
{
    // The last gap belongs to the sound too: 680 ms in all.
    return {{1760, 120, 60}, {1760, 120, 60}, {1760, 120, 200}};
}

std::vector<ToneWave::Beep> ToneWave::warningPattern()
{
    return {{880, 250, 150}, {880, 250, 200}};
}
