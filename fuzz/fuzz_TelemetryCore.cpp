// Feeds the whole core, every view on, with the received bytes in chunks of
// 1 to 10, the way the reader hands them over.

#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"
#include "decode/LinkStatus.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Shows nothing but reads every text it is handed, so that a view of freed or
// overrun memory is caught by the sanitizers at the call that hands it out.
class ReadingView final : public TelemetryView
{
public:
    void AddLogLine(const QString &text) override { read(text); }
    void appendStreamText(QLatin1StringView text) override
    {
        for (const char c : text)
            m_sum += quint8(c);
    }
    void showLinkStatus(const LinkStatus &status) override
    {
        const LinkTexts &texts = status.texts();
        for (const QString *text : {&texts.rssiTx, &texts.rssiRx, &texts.a1, &texts.a2})
            read(*text);
    }
    void appendPacketDumpLine(const QString &line) override { read(line); }
    void showLiveValues(const LiveValues::Texts &texts) override
    {
        for (const auto &text : texts) {
            if (text)
                read(*text);
        }
    }
    void showHubFrameCount(int count) override { m_sum += quint32(count); }

    quint32 sum() const { return m_sum; }

private:
    void read(const QString &text)
    {
        for (const QChar c : text)
            m_sum += c.unicode();
    }

    quint32 m_sum = 0;
};

const QString &everyTag()
{
    static const QString text = QStringLiteral("temp1;temp2;altitude;ampere;gpsspeed;gpslatitude;gpslongtitude;"
                                               "gpscourse;rpm;fuel;A1;A2;gpsa_ltitude;rssitx;rssirx\r\n");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    ReadingView view;
    // A fresh core per input, so the records one input keeps do not pile up.
    TelemetryCore core(view);
    core.decoder().setStreamEnabled(true);
    core.decoder().setPacketFilters({true, true, true});
    core.startOutput(QString(), everyTag());

    // Chunk sizes come from the input's tail, the bytes from its front, so a
    // captured stream is a good seed as it is.
    while (input.remaining_bytes() > 0) {
        const size_t chunkSize = input.ConsumeIntegralInRange<size_t>(1, 10);
        const std::vector<char> chunk = input.ConsumeBytes<char>(chunkSize);
        if (chunk.empty())
            break; // the reader never hands over an empty chunk
        core.decodeChunk(QByteArrayView(chunk.data(), qsizetype(chunk.size())));
    }
    volatile quint32 keep = view.sum();
    (void)keep;
    return 0;
}
