/*
 * Tests the writer that replaces tags in a template with a telemetry record's values and sends the
 * line to a device as UTF-16LE. The fill tests build a record from slot numbers and compare the
 * filled line either with a literal or with a reference that runs the replacement steps in order.
 * Later steps search what earlier ones inserted, so the generated cases put fragments of tags into
 * templates and values alike. One writer serves many templates and records there, which also
 * exercises whatever it keeps between calls. The write tests compare raw bytes in a buffer, and a
 * device that runs full shows how a failure is reported.
 */
#include "output/TemplateOutputWriter.h"
#include "records/TTelemetryRecord.h"

#include <QBuffer>
#include <QMap>
#include <QTest>

namespace {

using Slots = QMap<int, QString>;

// The underscore in gpsa_ltitude matters: the tag does not contain "altitude", so the earlier
// altitude step leaves it whole for its own step.
const QString InitialTemplate = QStringLiteral(
    "rssitx;rssirx;a1;a2;temp1;temp2;ampere;altitude;rpm;gpsa_ltitude;gpslongtitude;gpslatitude;gpsspeed;"
    "gpscourse;\r\n");

// Slots missing from the map stay as a fresh record has them, and the expected texts count on
// their tags being filled with nothing.
TTelemetryRecord recordWith(const Slots &values)
{
    TTelemetryRecord record;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        record.setSlot(it.key(), it.value());
    return record;
}

// The steps done one by one with QString::replace, which finds every
// occurrence first.
QString replacedStepByStep(QString line, const TTelemetryRecord &r)
{
    const auto &tags = TemplateOutputWriter::defaultTags();
    // Entry i must be the value for tags[i], so this order is the step order. It has 15 entries; a
    // larger TagCount would read past the end, so a new tag needs its value added here at the same
    // position.
    const QString values[] = {r.slot(2),           r.slot(5),        r.slot(16),        r.slot(40),
                              r.GpsSpeedText(),    r.LatitudeText(), r.LongitudeText(), r.CourseText(),
                              r.slot(3),           r.slot(4),        r.slot(43),        r.slot(44),
                              r.GpsAltitudeText(), r.slot(41),       r.slot(42)};
    // Each step works on the result of the one before. With slot 2 "rpm" and slot 3 "3500",
    // "temp1;" becomes "rpm;" at step 0 and "3500;" at step 8.
    for (int step = 0; step < TemplateOutputWriter::TagCount; ++step)
        line.replace(tags[step], values[step], Qt::CaseInsensitive);
    return line;
}

// ASCII text as UTF-16LE, spelt out byte by byte.
QByteArray utf16le(const QByteArray &ascii)
{
    // Right for ASCII only, because the high byte is fixed at zero: "1;" gives 31 00 3B 00.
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
    // QIODevice declares this pure virtual, so it needs a body although the device is opened for
    // writing only.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        // Takes what still fits and lowers the room left for later calls. With a limit of 3, an
        // offer of 12 bytes returns 3, a short write, and the next call returns -1.
        const qint64 taken = qMin(size, m_limit);
        m_limit -= taken;
        // The reason is set on a short write as well as on a refused one, so errorString() already
        // holds it when the caller sees too small a count.
        if (taken < size)
            setErrorString(QStringLiteral("No space left on device"));
        return taken == 0 ? -1 : taken;
    }

private:
    qint64 m_limit;
};

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name ending
// in _data, which supplies its rows.
class TestTemplateOutputWriter : public QObject
{
    Q_OBJECT

private slots:
    void fill_data();
    void fill();
    void fillMatchesStepByStepReplace();
    void fillFollowsRecordsThatChangeLittle();
    void fillWithATagManyTimes();
    void fillCopiesTextsOfEveryLength();
    void fillSeesValuesMeetAfterTurns_data();
    void fillSeesValuesMeetAfterTurns();
    void writesUtf16LittleEndianWithNothingAdded_data();
    void writesUtf16LittleEndianWithNothingAdded();
    void initialTemplateGivesTheDocumented74Bytes();
    void failedWriteReportsTheDevicesReason_data();
    void failedWriteReportsTheDevicesReason();
};

void TestTemplateOutputWriter::fill_data()
{
    // Each row streams its values in the order of these columns, and fill() fetches them by these
    // names.
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<Slots>("values");
    QTest::addColumn<QString>("expected");

    // The five GPS tags have no slots set, so they vanish and leave their semicolons: 14
    // separators go in and 14 come out.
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
    // Each GPS value is two slots joined without a separator: 17 "12" and 25 "5" give "125", and 1
    // "150" and 9 "3" give "1503".
    QTest::newRow("two-part values") << QStringLiteral(
                                            "gpsspeed|gpslatitude|gpslongtitude|gpscourse|gpsa_ltitude")
                                     << Slots{{17, "12"},   {25, "5"},    {19, "5545"}, {27, "1234"},
                                              {18, "3736"}, {26, "5678"}, {20, "90"},   {28, "1"},
                                              {1, "150"},   {9, "3"}}
                                     << QStringLiteral("125|55451234|37365678|901|1503");
    // Step order matters where one tag holds another.
    QTest::newRow("gpsaltitude loses altitude at step 3")
        << QStringLiteral("gpsaltitude;") << Slots{{16, "102"}, {1, "150"}} << QStringLiteral("gps102;");
    // A step goes on after the text it has just inserted, so each temp1 doubles once and the new
    // copies are left alone.
    QTest::newRow("inserted value not searched by its own step")
        << QStringLiteral("temp1;temp1") << Slots{{2, "temp1temp1"}}
        << QStringLiteral("temp1temp1;temp1temp1");
    QTest::newRow("later step searches inserted values")
        << QStringLiteral("temp1;") << Slots{{2, "rpm"}, {3, "3500"}} << QStringLiteral("3500;");
    QTest::newRow("value and the text after it make a later tag")
        << QStringLiteral("temp1m;") << Slots{{2, "rp"}, {3, "7"}} << QStringLiteral("7;");
    // The values join to "RpM", which the rpm step still matches because case is ignored there
    // too.
    QTest::newRow("two values make a later tag")
        << QStringLiteral("temp1temp2") << Slots{{2, "R"}, {5, "pM"}, {3, "9"}} << QStringLiteral("9");
    // Slot 40 is empty, so removing ampere closes "gpssp" and "eed" into gpsspeed before that step
    // runs, and it becomes "125".
    QTest::newRow("empty value joins a later tag")
        << QStringLiteral("gpsspeampereed") << Slots{{17, "12"}, {25, "5"}} << QStringLiteral("125");
    // The template holds one rpm, but step 0 turns "temp1pm" into a second one. Positions found in
    // the raw template alone would miss it.
    QTest::newRow("value takes part of a later tag away")
        << QStringLiteral("temp1pm;rpm") << Slots{{2, "r"}, {3, "5"}} << QStringLiteral("5;5");
    // Step 0 gives "rprpm". The match starts at the third character, so the "rp" in front has to
    // survive.
    QTest::newRow("value next to a later tag stays")
        << QStringLiteral("temp1rpm") << Slots{{2, "rp"}, {3, "5"}} << QStringLiteral("rp5");
    QTest::newRow("long and non-ASCII values")
        << QStringLiteral("temp1;rpm;A1")
        << Slots{{2, QString(100, QChar(0x0416))}, {3, QString(40, 'r')}, {43, "a1"}}
        << QString(100, QChar(0x0416)) + QStringLiteral(";") + QString(40, 'r') + QStringLiteral(";a1");
    QTest::newRow("non-ASCII template")
        << QStringLiteral("Темп: temp1;") << Slots{{2, "25"}} << QStringLiteral("Темп: 25;");
}

void TestTemplateOutputWriter::fill()
{
    QFETCH(QString, templateText);
    QFETCH(Slots, values);
    QFETCH(QString, expected);

    const TemplateOutputWriter writer;
    QCOMPARE(writer.fill(templateText, recordWith(values)), expected);
}

// Templates and values built from pieces of tags, so that values meet,
// complete and break later tags in every way, against the steps done one by
// one with QString::replace, which finds every occurrence first.
void TestTemplateOutputWriter::fillMatchesStepByStepReplace()
{
    const QStringList pieces{"temp1", "TEMP2",        "temp",     "1",      "2",        "rpm",   "rp",
                             "m",     "A1",           "a",        "ampere", "gpsspeed", "gpssp", "eed",
                             "fuel",  "gpsa_ltitude", "altitude", ";",      "",         "x",     "rssitx",
                             "rssi",  "tx",           "\r\n"};
    // The run from 17 to 28, and 1 with 9, are the paired halves of the GPS values, so a tag can
    // also form across the join inside one value.
    const QList<int> valueSlots{2, 5, 16, 40, 17, 25, 19, 27, 18, 26, 20, 28, 3, 4, 43, 44, 1, 9, 41, 42};
    const auto &tags = TemplateOutputWriter::defaultTags();
    // Pairs slots with steps just as replacedStepByStep does, so a change in tag order has to be
    // made in both.
    const auto reference = [&](QString line, const TTelemetryRecord &r) {
        const QString values[] = {r.slot(2),           r.slot(5),        r.slot(16),        r.slot(40),
                                  r.GpsSpeedText(),    r.LatitudeText(), r.LongitudeText(), r.CourseText(),
                                  r.slot(3),           r.slot(4),        r.slot(43),        r.slot(44),
                                  r.GpsAltitudeText(), r.slot(41),       r.slot(42)};
        for (int step = 0; step < TemplateOutputWriter::TagCount; ++step)
            line.replace(tags[step], values[step], Qt::CaseInsensitive);
        return line;
    };

    // A fixed seed gives the same cases on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the upper 16 bits are used because the low bits of such
    // a generator repeat quickly. The bound must be above zero.
    quint32 seed = 12345;
    const auto next = [&](int bound) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(bound));
    };
    const TemplateOutputWriter writer;
    // Also filled into one string used again, while the text before is still held.
    QString reused;
    QString held;
    QString heldWas;
    for (int t = 0; t < 400; ++t) {
        QString templateText;
        // Counts down to zero inclusive, so a template has 1 to 12 pieces, while the values below
        // get 0 to 2 and may be empty.
        for (int i = next(12); i >= 0; --i)
            templateText += pieces[next(pieces.size())];
        // Several records per template, so a template's plan is used again.
        for (int n = 0; n < 25; ++n) {
            TTelemetryRecord record;
            for (const int slot : valueSlots) {
                QString value;
                for (int i = next(3); i > 0; --i)
                    value += pieces[next(pieces.size())];
                record.setSlot(slot, value);
            }
            const QString expected = reference(templateText, record);
            QVERIFY2(writer.fill(templateText, record) == expected,
                     qPrintable(templateText + " gave " + writer.fill(templateText, record) + ", not " +
                                expected));
            writer.fill(templateText, record, reused);
            QCOMPARE(reused, expected);
            QCOMPARE(held, heldWas);
            // Holding the text on even passes makes the next fill write into a string whose data
            // is shared with held, and the one after into an unshared string. Overwriting shared
            // data in place would change held, which the comparison with heldWas catches.
            if (n % 2 == 0) {
                held = reused;
                heldWas = expected;
            }
        }
    }
}

// Records carry most values forward, so a writer sees the same values again
// and again, and keeps what it found for them; values that change one at a
// time must still come out as the steps done one by one give them.
void TestTemplateOutputWriter::fillFollowsRecordsThatChangeLittle()
{
    // Separators no tag holds, so that most values are bounded by them, and
    // pieces of tags, so that values and their neighbours make tags.
    const QStringList pieces{"temp1", "TEMP2", "temp", "1", "2", "rpm",  "rp", "m", "A1",   "a",
                             "fuel",  "gpssp", "eed",  ";", ";", "\r\n", ",",  "x", "rssi", "tx"};
    const QStringList values{"",  "1", "2", "12",  "-3",  "temp", "rp", "m",
                             "p", "a", "A", "rpm", "mp1", "tx",   "5"};
    const QList<int> valueSlots{2, 5, 16, 40, 17, 25, 19, 27, 18, 26, 20, 28, 3, 4, 43, 44, 1, 9, 41, 42};
    quint32 seed = 777;
    const auto next = [&](int bound) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(bound));
    };
    const TemplateOutputWriter writer;
    QString line;
    for (int t = 0; t < 150; ++t) {
        QString templateText;
        for (int i = 2 + next(14); i > 0; --i)
            templateText += pieces[next(pieces.size())];
        // Declared outside the inner loop on purpose: each pass sets one slot and the rest carry
        // over, so most values repeat from one fill to the next.
        TTelemetryRecord record;
        for (int n = 0; n < 60; ++n) {
            record.setSlot(valueSlots[next(valueSlots.size())], values[next(values.size())]);
            writer.fill(templateText, record, line);
            const QString expected = replacedStepByStep(templateText, record);
            QVERIFY2(line == expected, qPrintable(templateText + " gave " + line + ", not " + expected));
        }
    }
}

// Two values that make a later tag only together, each seen before beside
// other neighbours, while a third value that holds a later tag itself cuts
// the checks short: the line must still lose the tag they make.
void TestTemplateOutputWriter::fillSeesValuesMeetAfterTurns_data()
{
    QTest::addColumn<QString>("templateText"); // temp1 and ampere make "rpm", altitude cuts short
    QTest::addColumn<QString>("first");        // temp1's value when they meet
    QTest::addColumn<QString>("second");       // ampere's
    QTest::newRow("side by side") << QStringLiteral("altitude;temp1amperem") << "r"
                                  << "p";
    QTest::newRow("a tag's letter between") << QStringLiteral("altitude;temp1pampere") << "r"
                                            << "m";
}

void TestTemplateOutputWriter::fillSeesValuesMeetAfterTurns()
{
    QFETCH(QString, templateText);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // temp1, ampere, altitude per record; the values meet in the last.
    const QList<QStringList> records{
        {first, "x", "0"}, {"q", second, "0"}, {first, "x", "rpm"}, {first, second, "0"}};
    const TemplateOutputWriter writer;
    TTelemetryRecord record;
    record.setSlot(3, QStringLiteral("7"));
    // For the first row the lines are "0;rxm", "0;qpm", "7;rxm" and "0;7". In the last record r
    // and p are side by side for the first time, so the rpm step must match although each value
    // was seen before without making a tag.
    for (const QStringList &values : records) {
        record.setSlot(2, values[0]);
        record.setSlot(40, values[1]);
        record.setSlot(16, values[2]);
        QCOMPARE(writer.fill(templateText, record), replacedStepByStep(templateText, record));
    }
    // Does not lean on the reference: "rp" would still be in the line if the rpm they complete had
    // been missed.
    QVERIFY(!writer.fill(templateText, record).contains(first + QStringLiteral("p")));
}

// A tag many times over, with its longest inline value: more text than a
// line usually has. A copied writer fills alike.
void TestTemplateOutputWriter::fillWithATagManyTimes()
{
    QString templateText;
    for (int i = 0; i < 300; ++i)
        templateText += i % 7 ? QStringLiteral("gpsspeed") : QStringLiteral(";gpsspeed;temp1");
    TTelemetryRecord record;
    record.setSlot(17, QStringLiteral("123456789012345"));
    record.setSlot(25, QStringLiteral("678901234567890"));
    record.setSlot(2, QStringLiteral("-7"));
    const QString expected = replacedStepByStep(templateText, record);
    // 300 speeds of 30 characters make 9000, and the 43 passes where i divides by 7 add ";;-7"
    // each, for 9172 in all. The check guards the test's own premise that the line is long.
    QVERIFY(expected.size() > 9000);

    TemplateOutputWriter writer;
    QCOMPARE(writer.fill(templateText, record), expected);
    // Copied after a fill, so the copy starts from a writer that has already been used.
    const TemplateOutputWriter copy(writer);
    QCOMPARE(copy.fill(templateText, record), expected);
    TemplateOutputWriter assigned;
    // Filling another template first gives the target a past of its own, which the assignment must
    // replace without a trace in the next fill.
    assigned.fill(QStringLiteral("rpm"), record);
    assigned = writer;
    QCOMPARE(assigned.fill(templateText, record), expected);
}

// The line is put together in fixed-size steps: values of every inline
// length, alone and as the two parts of one value, between template texts of
// every length, must come out whole and without a character of their
// neighbours' left behind.
void TestTemplateOutputWriter::fillCopiesTextsOfEveryLength()
{
    const TemplateOutputWriter writer;
    QString line;
    for (int literal = 0; literal <= 18; ++literal) {
        // With literal 0 the tags touch, so the values must join with nothing between them.
        const QString between = QString(literal, QLatin1Char(';'));
        const QString templateText = QStringLiteral("temp1") + between + QStringLiteral("gpsspeed") + between +
                                     QStringLiteral("rpm") + between;
        for (int whole = 0; whole <= TTelemetryRecord::InlineCapacity; ++whole) {
            for (int fraction = 0; fraction <= TTelemetryRecord::InlineCapacity; fraction += 3) {
                TTelemetryRecord record;
                // No tag contains 7, 5, 9 or 0, so these values cannot form new tags, and a stray
                // character shows where it came from. With one separator, whole 2 and fraction 3
                // the line is "77;55999;000;".
                record.setSlot(2, QString(whole, QLatin1Char('7')));
                record.setSlot(17, QString(whole, QLatin1Char('5')));
                record.setSlot(25, QString(fraction, QLatin1Char('9')));
                record.setSlot(3, QString(fraction, QLatin1Char('0')));
                const QString expected = replacedStepByStep(templateText, record);
                // The same string is filled again with longer and shorter lines, so a wrong length
                // or leftover from the previous fill shows up.
                writer.fill(templateText, record, line);
                QVERIFY2(line == expected, qPrintable(templateText + " gave " + line + ", not " + expected));
            }
        }
    }
}

void TestTemplateOutputWriter::writesUtf16LittleEndianWithNothingAdded_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ascii") << QStringList{"80;\r\n"} << utf16le("80;\r\n");
    QTest::newRow("texts follow each other") << QStringList{"1;", "2;"} << utf16le("1;2;");
    // U+0416 is stored low byte first.
    QTest::newRow("cyrillic") << QStringList{QStringLiteral("Ж")} << QByteArray("\x16\x04", 2);
    // U+1F600 is the pair D83D DE00, each unit written low byte first. The length is given because
    // the third byte is zero and would otherwise end the literal.
    QTest::newRow("surrogate pair") << QStringList{QStringLiteral("\U0001F600")}
                                    << QByteArray("\x3D\xD8\x00\xDE", 4);
    // Writing nothing must still count as success, since the test verifies the result of each
    // write.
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
    // Comparing the whole buffer also rules out a byte order mark, at the start or between texts.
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
    // The line has 37 characters including the carriage return and line feed, at two bytes each.
    QCOMPARE(buffer.data().size(), 74);
    QCOMPARE(buffer.data(), utf16le("80;95;120;0;25;27;13;102;3500;;;;;;\r\n"));
}

void TestTemplateOutputWriter::failedWriteReportsTheDevicesReason_data()
{
    // The text written is 6 characters, 12 bytes. A limit of 0 refuses the first byte, and 3 stops
    // halfway through the second character; both must make write return false.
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

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestTemplateOutputWriter)
#include "tst_TemplateOutputWriter.moc"
