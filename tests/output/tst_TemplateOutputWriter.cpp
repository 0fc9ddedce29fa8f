#include "output/TemplateOutputWriter.h"
#include "records/TTelemetryRecord.h"

#include <QBuffer>
#include <QMap>
#include <QTest>

namespace {

using Slots = QMap<int, QString>;

const QString InitialTemplate = QStringLiteral(
    "rssitx;rssirx;a1;a2;temp1;temp2;ampere;altitude;rpm;gpsa_ltitude;gpslongtitude;gpslatitude;gpsspeed;"
    "gpscourse;\r\n");

TTelemetryRecord recordWith(const Slots &values)
{
    TTelemetryRecord record;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        record.setSlot(it.key(), it.value());
    return record;
}

// ASCII text as UTF-16LE, spelt out byte by byte.
QByteArray utf16le(const QByteArray &ascii)
{
    QByteArray bytes;
    for (const char c : ascii)
        bytes.append(c).append('\0');
    return bytes;
}

// Accepts `limit` bytes in all, then fails like a full disk.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        const qint64 taken = qMin(size, m_limit);
        m_limit -= taken;
        if (taken < size)
            setErrorString(QStringLiteral("No space left on device"));
        return taken == 0 ? -1 : taken;
    }

private:
    qint64 m_limit;
};

} // namespace

class TestTemplateOutputWriter : public QObject
{
    Q_OBJECT

private slots:
    void fill_data();
    void fill();
    void writesUtf16LittleEndianWithNothingAdded_data();
    void writesUtf16LittleEndianWithNothingAdded();
    void initialTemplateGivesTheDocumented74Bytes();
    void failedWriteReportsTheDevicesReason_data();
    void failedWriteReportsTheDevicesReason();
};

void TestTemplateOutputWriter::fill_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<Slots>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("initial template, no GPS")
        << InitialTemplate << Slots{{41, "80"}, {42, "95"}, {43, "120"}, {44, "0"},  {2, "25"},
                                    {5, "27"},  {40, "13"}, {16, "102"}, {3, "3500"}}
        << QStringLiteral("80;95;120;0;25;27;13;102;3500;;;;;;\r\n");
    QTest::newRow("case ignored") << QStringLiteral("TEMP1,Temp1,temp1") << Slots{{2, "25"}}
                                  << QStringLiteral("25,25,25");
    QTest::newRow("empty slot removes its tag")
        << QStringLiteral("ampere;altitude;") << Slots{{16, "102"}} << QStringLiteral(";102;");
    QTest::newRow("no tags") << QStringLiteral("a b;c\r\n") << Slots{{2, "25"}}
                             << QStringLiteral("a b;c\r\n");
    QTest::newRow("fuel, A1, A2") << QStringLiteral("fuel;A1;a2;") << Slots{{4, "60"}, {43, "120"}, {44, "7"}}
                                  << QStringLiteral("60;120;7;");
    QTest::newRow("two-part values") << QStringLiteral(
                                            "gpsspeed|gpslatitude|gpslongtitude|gpscourse|gpsa_ltitude")
                                     << Slots{{17, "12"},   {25, "5"},    {19, "5545"}, {27, "1234"},
                                              {18, "3736"}, {26, "5678"}, {20, "90"},   {28, "1"},
                                              {1, "150"},   {9, "3"}}
                                     << QStringLiteral("125|55451234|37365678|901|1503");
    // Step order matters where one tag holds another.
    QTest::newRow("gpsaltitude loses altitude at step 3")
        << QStringLiteral("gpsaltitude;") << Slots{{16, "102"}, {1, "150"}} << QStringLiteral("gps102;");
    QTest::newRow("inserted value not searched by its own step")
        << QStringLiteral("temp1;temp1") << Slots{{2, "temp1temp1"}}
        << QStringLiteral("temp1temp1;temp1temp1");
    QTest::newRow("later step searches inserted values")
        << QStringLiteral("temp1;") << Slots{{2, "rpm"}, {3, "3500"}} << QStringLiteral("3500;");
}

void TestTemplateOutputWriter::fill()
{
    QFETCH(QString, templateText);
    QFETCH(Slots, values);
    QFETCH(QString, expected);

    const TemplateOutputWriter writer;
    QCOMPARE(writer.fill(templateText, recordWith(values)), expected);
}

void TestTemplateOutputWriter::writesUtf16LittleEndianWithNothingAdded_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ascii") << QStringList{"80;\r\n"} << utf16le("80;\r\n");
    QTest::newRow("texts follow each other") << QStringList{"1;", "2;"} << utf16le("1;2;");
    QTest::newRow("cyrillic") << QStringList{QStringLiteral("Ж")} << QByteArray("\x16\x04", 2);
    QTest::newRow("surrogate pair") << QStringList{QStringLiteral("\U0001F600")}
                                    << QByteArray("\x3D\xD8\x00\xDE", 4);
    QTest::newRow("empty text") << QStringList{QString()} << QByteArray();
}

void TestTemplateOutputWriter::writesUtf16LittleEndianWithNothingAdded()
{
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, expected);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    for (const QString &text : texts)
        QVERIFY(TemplateOutputWriter::write(buffer, text));
    QCOMPARE(buffer.data(), expected);
}

void TestTemplateOutputWriter::initialTemplateGivesTheDocumented74Bytes()
{
    const TTelemetryRecord record = recordWith({{41, "80"},
                                                {42, "95"},
                                                {43, "120"},
                                                {44, "0"},
                                                {2, "25"},
                                                {5, "27"},
                                                {40, "13"},
                                                {16, "102"},
                                                {3, "3500"}});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(TemplateOutputWriter::write(buffer, TemplateOutputWriter().fill(InitialTemplate, record)));
    QCOMPARE(buffer.data().size(), 74);
    QCOMPARE(buffer.data(), utf16le("80;95;120;0;25;27;13;102;3500;;;;;;\r\n"));
}

void TestTemplateOutputWriter::failedWriteReportsTheDevicesReason_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::newRow("nothing written") << qint64(0);
    QTest::newRow("short write") << qint64(3);
}

void TestTemplateOutputWriter::failedWriteReportsTheDevicesReason()
{
    QFETCH(qint64, limit);
    FailingDevice device(limit);
    QString reason;
    QVERIFY(!TemplateOutputWriter::write(device, QStringLiteral("80;95;"), &reason));
    QCOMPARE(reason, QStringLiteral("No space left on device"));
}

QTEST_GUILESS_MAIN(TestTemplateOutputWriter)
#include "tst_TemplateOutputWriter.moc"
