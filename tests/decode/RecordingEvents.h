#pragma once

#include "decode/DecoderEvents.h"
#include "decode/LinkStatus.h"
#include "decode/TelemetryDecoder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Keeps everything the decoder reports as one ordered list of texts, so a case
// can compare what happened and in which order.
class RecordingEvents : public DecoderEvents
{
public:
    QStringList events;
    // When set, the frame in LinkFrame is recorded at its packet dump (tick the
    // filters to see every complete frame).
    const TelemetryDecoder *decoder = nullptr;
    bool recordHubCounts = false;

    void streamText(QLatin1StringView text) override { events << QStringLiteral("stream:") + QString(text); }
    void logLine(const QString &line) override { events << QStringLiteral("log:") + line; }
    void linkStatusChanged(const LinkStatus &s) override
    {
        const LinkTexts &t = s.texts();
        events << QStringLiteral("link:%1 %2 %3 %4").arg(t.a1, t.a2, t.rssiTx, t.rssiRx);
    }
    void sensorFrame(int dataId, int value) override
    {
        const QString id = QStringLiteral("%1").arg(dataId, 2, 16, QLatin1Char('0')).toUpper();
        events << QStringLiteral("sensor:%1=%2").arg(id).arg(value);
    }
    void packetDumpLine(const QString &line) override
    {
        if (decoder)
            events << QStringLiteral("frame:") + frameText(decoder->assembler().frame());
        events << QStringLiteral("dump:") + line;
    }
    void linkFrameDone() override { events << QStringLiteral("done"); }
    // The numbers published beside the texts, kept apart so `events` stays as it was.
    QStringList numbers;
    void hubFrame(int dataId, qint16 value) override
    {
        numbers << QStringLiteral("%1=%2").arg(dataId, 2, 16, QLatin1Char('0')).toUpper().arg(value);
    }
    void linkFrame(int a1, int a2, int uplinkRssi, int downlinkRssi) override
    {
        numbers << QStringLiteral("link %1 %2 %3 %4").arg(a1).arg(a2).arg(uplinkRssi).arg(downlinkRssi);
    }
    void hubFrameCount(int count) override
    {
        if (recordHubCounts)
            events << QStringLiteral("hub:") + QString::number(count);
    }

    QStringList only(const QString &prefix) const
    {
        QStringList out;
        for (const QString &e : events)
            if (e.startsWith(prefix))
                out << e.mid(prefix.size());
        return out;
    }

    static QString frameText(const LinkFrame &frame)
    {
        QStringList cells;
        for (int i = 0; i < LinkFrame::SlotCount; ++i)
            cells << QStringLiteral("%1").arg(frame.at(i), 2, 16, QLatin1Char('0')).toUpper();
        return cells.join(QLatin1Char(' '));
    }
};

// "7E FE 01" → bytes; anything that is not a hex digit separates.
inline QByteArray hexBytes(const QString &text)
{
    return QByteArray::fromHex(text.toLatin1());
}

inline PacketFilters allFrames()
{
    return {true, true, true};
}
