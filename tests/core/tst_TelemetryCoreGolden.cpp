// Long simulated streams, roughened with the faults a real link brings,
// decoded by the core: every view call, every published number and presented
// record, the output file with the size it had at each log line and after each
// chunk, and every table cell are digested and compared with the digests the
// same run gave before the decoding and records were made faster
// (golden/telemetry_core.txt). With DTELEMETRY_WRITE_GOLDEN set to a path the
// run writes its digests there instead; that is how the file was made, from a
// build of the earlier code.

#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "core/DefaultTemplate.h"
#include "core/RecordObserver.h"
#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"
#include "decode/LinkStatus.h"
#include "decode/RangeCheckError.h"
#include "decode/TelemetrySubscriber.h"
#include "records/TTelemetryRecord.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(PacketFilters)

class TestTelemetryCoreGolden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameAsBefore_data();
    void sameAsBefore();

private:
    QTemporaryDir m_dir;
    QStringList m_written;
};

namespace {

// A digest of a sequence of texts, and how many there were.
class Digest
{
public:
    void addBytes(QByteArrayView text)
    {
        m_hash.addData(text);
        m_hash.addData(QByteArrayView("\n"));
        ++m_count;
    }
    void add(const QString &text) { addBytes(text.toUtf8()); }
    QString result() const
    {
        return QString::fromLatin1(m_hash.result().toHex().left(24)) + QLatin1Char('/') +
               QString::number(m_count);
    }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_count = 0;
};

qint64 sizeOnDisk(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_size) : -1;
}

// Every call, in order; a log line with the output file's size at that moment,
// so a record's write shows where it happened.
class DigestView : public TelemetryView
{
public:
    Digest calls;
    QString outputPath;
    QStringList notes; // the decoder's complaints and pair notes, to show the faults were met

    void AddLogLine(const QString &text) override
    {
        calls.add(QStringLiteral("log:%1|%2").arg(text).arg(sizeOnDisk(outputPath)));
        if (text.startsWith(QLatin1String("ERR ON READING")) || text.startsWith(QStringLiteral("Пакет")) ||
            text.endsWith(QLatin1String("5D3E")) || text.endsWith(QLatin1String("7D5D")) ||
            text.startsWith(QStringLiteral("получено более")) || text == QLatin1String("caught"))
            notes << text;
    }
    void appendStreamText(QLatin1StringView text) override
    {
        calls.addBytes(QByteArray("stream:").append(text.data(), text.size()));
    }
    void showLinkStatus(const LinkStatus &status) override
    {
        const LinkTexts &t = status.texts();
        calls.add(QStringLiteral("link:%1 %2 %3 %4 bars %5/%6 %7/%8")
                      .arg(t.a1, t.a2, t.rssiTx, t.rssiRx)
                      .arg(status.rxBar().shownPosition())
                      .arg(status.rxBar().maximum())
                      .arg(status.txBar().shownPosition())
                      .arg(status.txBar().maximum()));
    }
    void appendPacketDumpLine(const QString &line) override { calls.add(QStringLiteral("dump:") + line); }
    void showLiveValues(const LiveValues::Texts &texts) override
    {
        QString shown = QStringLiteral("live:");
        for (const std::optional<QString> &t : texts)
            shown += t ? *t + QLatin1Char('|') : QStringLiteral("-|");
        calls.add(shown);
    }
    void showHubFrameCount(int count) override
    {
        calls.addBytes(QByteArray("hub:") + QByteArray::number(count));
    }
};

// The numbers subscribers get and the records the core presents.
class DigestListener : public TelemetrySubscriber, public RecordObserver
{
public:
    Digest numbers;

    void hubFrame(const HubFrameSample &s) override
    {
        numbers.add(QStringLiteral("hub %1=%2 @%3").arg(s.dataId).arg(s.value).arg(s.timeMs));
    }
    void linkFrame(const LinkFrameSample &s) override
    {
        numbers.add(QStringLiteral("link %1 %2 %3 %4 @%5")
                        .arg(s.a1)
                        .arg(s.a2)
                        .arg(s.uplinkRssi)
                        .arg(s.downlinkRssi)
                        .arg(s.timeMs));
    }
    void recordPresented(const PresentedRecord &p) override
    {
        QString text = QStringLiteral("record %1 ms %2 @%3:").arg(p.index).arg(p.msCounter).arg(p.receivedMs);
        for (int n = 0; n < TTelemetryRecord::SlotCount; ++n)
            text += p.record.slot(n) + QLatin1Char('|');
        numbers.add(text);
    }
};

struct StreamSinkBytes : dtsim::StreamSink
{
    void write(const std::uint8_t *data, std::size_t size) override
    {
        bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    QByteArray bytes;
};

QByteArray userFrame(QByteArrayView cells)
{
    return QByteArray("\x7E\xFD\x06\x00", 4).append(cells).append('\x7E');
}

// The simulated receiver's stream with stray delimiters, escapes and hub
// bytes put in, bytes lost and changed, and now and then a sensor frame that
// outgrows the decoder's frame buffer.
QByteArray roughStream(quint64 seed, int seconds)
{
    dtsim::ReceiverSimulator sim(seed, dtsim::SenderSetup{.edgeValues = true});
    StreamSinkBytes clean;
    sim.runUntil(qint64(seconds) * 1'000'000, clean);

    dtsim::Random random(seed ^ 0xF00D);
    QByteArray rough;
    rough.reserve(clean.bytes.size() * 11 / 10);
    static constexpr char Strays[] = {'\x7E', '\x7D', '\x5E', '\x5D', '\xFE', '\xFD', '\x3E', '\x3D'};
    for (qsizetype i = 0; i < clean.bytes.size(); ++i) {
        if (i % 4000 == 3999) {
            rough += userFrame("\x5E\x10\x40\x40\x40\x40");
            for (int f = 0; f < 8; ++f)
                rough += userFrame("\x40\x40\x40\x40\x40\x40");
        }
        if (!random.chance(0.004)) {
            rough += clean.bytes[i];
            continue;
        }
        switch (random.between(0, 3)) {
        case 0: // a stray byte before this one
            rough += Strays[random.between(0, int(sizeof Strays) - 1)];
            rough += clean.bytes[i];
            break;
        case 1: // lost
            break;
        case 2: // changed
            rough += char(random.between(0, 255));
            break;
        default: // a hub pair split by a frame boundary, or a link escape out of place
            rough += random.chance(0.5) ? QByteArray("\x5D\x3E") : QByteArray("\x7D\x5D");
            rough += clean.bytes[i];
            break;
        }
    }
    return rough;
}

struct Case
{
    quint64 seed;
    int seconds;
    QString templateText;
    bool streamView;
    PacketFilters filters;
    bool byteByByte; // bytes given one at a time with the chunk's length, as ProcessByte allows
};

} // namespace

void TestTelemetryCoreGolden::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestTelemetryCoreGolden::cleanupTestCase()
{
    const QByteArray path = qgetenv("DTELEMETRY_WRITE_GOLDEN");
    if (path.isEmpty())
        return;
    QFile file(QString::fromLocal8Bit(path));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(m_written.join(QLatin1Char('\n')).toUtf8() + '\n');
}

void TestTelemetryCoreGolden::sameAsBefore_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<bool>("streamView");
    QTest::addColumn<PacketFilters>("filters");
    QTest::addColumn<bool>("byteByByte");

    const PacketFilters all{true, true, true};
    // Values next to text that makes a later tag with them ("A" + rpm's "2…"),
    // values back to back, a template that is not ASCII, and the default one.
    QTest::newRow("default template")
        << quint64(1) << 240 << DefaultTemplate::outputText() << true << all << false;
    QTest::newRow("values meet tags")
        << quint64(2) << 180
        << QStringLiteral("Arpm;Aaltitude;Afuel;Aampere;Agpscourse;aTEMP1;A temp2;A1;A2\r\n") << true << all
        << false;
    QTest::newRow("not ASCII") << quint64(3) << 180
                               << QStringLiteral("Высота altitude м; t1 temp1 °C; gpsa_ltitude; "
                                                 "gpslatitude/gpslongtitude\r\n")
                               << false << PacketFilters{false, true, false} << false;
    QTest::newRow("byte by byte") << quint64(4) << 120
                                  << QStringLiteral(
                                         "ampere;temp1temp2rpmfuel;A1A2rssitxrssirx;gpsspeedgpscourse\r\n")
                                  << true << PacketFilters{true, false, true} << true;
}

void TestTelemetryCoreGolden::sameAsBefore()
{
    QFETCH(quint64, seed);
    QFETCH(int, seconds);
    QFETCH(QString, templateText);
    QFETCH(bool, streamView);
    QFETCH(PacketFilters, filters);
    QFETCH(bool, byteByByte);

    const QByteArray stream = roughStream(seed, seconds);
    qint64 nowMs = 0;
    const qint64 startUtcMs = 1'781'000'000'000 + qint64(seed) * 86'400'000;

    DigestView view;
    view.outputPath = m_dir.filePath(QStringLiteral("telemetry-%1.csv").arg(seed));
    DigestListener listener;
    TelemetryCore core(view, [&nowMs] { return nowMs; });
    core.setLocalClock(LocalClock([&] { return startUtcMs + nowMs; }, [](qint64) { return 3 * 3600; }));
    core.addSubscriber(&listener);
    core.setRecordObserver(&listener);
    core.decoder().setStreamEnabled(streamView);
    core.decoder().setPacketFilters(filters);
    core.setTelemetryFileName(view.outputPath);
    core.startOutput(view.outputPath, templateText, QDateTime::fromMSecsSinceEpoch(startUtcMs));
    core.startMsCounter(0);

    Digest sizes; // the output file's size after each chunk
    dtsim::Random chunking(seed * 7 + 1);
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype length = std::min<qsizetype>(chunking.between(1, 10), stream.size() - at);
        const QByteArrayView chunk(stream.constData() + at, length);
        nowMs = at * 1000 / 960; // the link's pace
        if (byteByByte) {
            for (const char c : chunk) {
                try {
                    core.ProcessByte(quint8(c), int(length));
                } catch (const RangeCheckError &) {
                    view.AddLogLine(QStringLiteral("caught"));
                }
            }
        } else {
            core.decodeChunk(chunk, nowMs);
        }
        sizes.addBytes(QByteArray::number(sizeOnDisk(view.outputPath)));
        at += length;
    }

    Digest table;
    for (qint64 column = 0; column < core.table().storedColumnCount(); ++column) {
        for (int row = 0; row < TelemetryTableModel::RowCount; ++row)
            table.add(core.table().cellText(column, row));
    }
    QFile output(view.outputPath);
    QVERIFY(output.open(QIODevice::ReadOnly));
    Digest file;
    file.addBytes(output.readAll());

    // The faults were met, and records were made.
    QVERIFY(view.notes.filter(byteByByte ? QLatin1String("caught") : QLatin1String("ERR ON READING")).size() >
            2);
    QVERIFY(view.notes.filter(QStringLiteral("Пакет")).size() > 2);
    QVERIFY(view.notes.filter(QLatin1String("5D3E")).size() > 2);
    QVERIFY(view.notes.filter(QLatin1String("7D5D")).size() > 2);
    QVERIFY(view.notes.filter(QStringLiteral("получено более")).isEmpty() != byteByByte);
    QVERIFY(core.records().recordCount() > 100 * qint64(seconds) / 60);

    const QString digests =
        QStringLiteral("%1 view=%2 numbers=%3 file=%4 sizes=%5 table=%6 records=%7")
            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')),
                 view.calls.result(), listener.numbers.result(), file.result(), sizes.result(),
                 table.result())
            .arg(core.records().recordCount());
    if (!qEnvironmentVariableIsEmpty("DTELEMETRY_WRITE_GOLDEN")) {
        m_written << digests;
        return;
    }
    QFile golden(QStringLiteral(DTELEMETRY_GOLDEN_FILE));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QString name = digests.section(QLatin1Char(' '), 0, 0);
    QString expected;
    for (const QString &line : QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'))) {
        if (line.section(QLatin1Char(' '), 0, 0) == name)
            expected = line;
    }
    QCOMPARE(digests, expected);
}

QTEST_GUILESS_MAIN(TestTelemetryCoreGolden)
#include "tst_TelemetryCoreGolden.moc"
