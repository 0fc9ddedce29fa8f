/*
 * Feeds scripted and pseudo-random sensor frames into a store that gathers values into records,
 * and checks which frames start a record, what the new one inherits and how past ones read back.
 * Frames enter through StoreSensorValue together with the link texts for slots 41 to 44. A frame
 * starts a record when its ID is a trigger and its slot in the current record is already filled.
 * Other tests work on a single TTelemetryRecord: its 100-character limit, its joined two-part
 * texts and the equality of rewritten slots.
 */
#include "decode/LinkStatus.h"
#include "records/TTelemetryRecord.h"
#include "records/TelemetryRecordStore.h"

#include <QTest>

#include <algorithm>
#include <vector>

class TestTelemetryRecordStore : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void carryForward();
    void linkTextsPerRecord();
    void cutTo100();
    void pastRecordsKeepTheirValues();
    void withoutHistoryTheStartedRecordsAreTheSame();
    void twoPartTexts_data();
    void twoPartTexts();
    void rewrittenSlotEqualsAFreshOne_data();
    void rewrittenSlotEqualsAFreshOne();
};

namespace {

// "02=25 24=-3": sensor frames, data ID in hex, value in decimal.
void store(TelemetryRecordStore &s, const QString &frames, const LinkTexts &link = {})
{
    // "02=25 24=-3" becomes StoreSensorValue(2, 25) and then StoreSensorValue(36, -3), both with
    // the same link texts. Each frame must hold a '=', as parts[1] is read without a check.
    for (const QString &frame : frames.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = frame.split(QLatin1Char('='));
        s.StoreSensorValue(parts[0].toInt(nullptr, 16), parts[1].toInt(), link);
    }
}

// Slots, in decimal, whose text a new record takes over from the one before. carryForward()
// expects the others to start empty, apart from 41 to 44, which it skips.
const QList<int> Carried{1,  9,  2,  3,  4,  5,  6,  16, 17, 28, 18, 26, 34,
                         19, 27, 35, 20, 25, 21, 22, 23, 24, 36, 37, 38, 40};

} // namespace

void TestTelemetryRecordStore::records_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("recordCount");
    QTest::addColumn<QList<qint64>>("started");
    QTest::addColumn<QStringList>("cells"); // "record:slot=text"

    QTest::newRow("first frame makes record 0")
        << "02=25" << 1 << QList<qint64>{}
        << QStringList{"0:2=25", "0:41=rssi tx", "0:42=rssi rx", "0:43=A1", "0:44=A2", "0:3="};
    QTest::newRow("trigger with empty slot")
        << "24=1 02=25 10=3" << 1 << QList<qint64>{} << QStringList{"0:36=1", "0:2=25", "0:16=3"};
    // The second 02 finds slot 2 filled and starts record 1, which takes over the 7 in slot 4;
    // record 0 keeps its 25.
    QTest::newRow("trigger with filled slot")
        << "02=25 04=7 02=30" << 2 << QList<qint64>{1} << QStringList{"0:2=25", "0:4=7", "1:2=30", "1:4=7"};
    // A stored 0 counts as filled, so the next 03 starts a record.
    QTest::newRow("value 0 fills the slot")
        << "03=0 03=7" << 2 << QList<qint64>{1} << QStringList{"0:3=0", "1:3=7"};
    QTest::newRow("non-trigger IDs never start")
        << "04=1 04=2 01=3 01=4 27=1 27=2 23=1 23=2 06=1 06=2 00=1 00=2" << 1 << QList<qint64>{}
        << QStringList{"0:4=2", "0:1=4", "0:39=2", "0:0=2"};
    QTest::newRow("GPS-only hub stays on record 0")
        << "01=5 11=3 12=7 13=8 01=6 11=4 14=9 01=7" << 1 << QList<qint64>{}
        << QStringList{"0:1=7", "0:17=4", "0:18=7", "0:19=8", "0:20=9"};
    // Each ID comes twice: the first fills an empty slot, the second starts a record. Seven pairs
    // give records 1 to 7 after record 0.
    QTest::newRow("each trigger ID starts")
        << "24=1 24=2 25=1 25=2 26=1 26=2 02=1 02=2 05=1 05=2 10=1 10=2 03=1 03=2" << 8
        << QList<qint64>{1, 2, 3, 4, 5, 6, 7} << QStringList{"7:3=2", "6:3=1"};
    // Carried values count as filled too. 24=4 starts record 1, which inherits slots 37 and 38, so
    // 25=5 starts record 2 and 26=6 starts record 3.
    QTest::newRow("starts in a row") << "24=1 25=2 26=3 24=4 25=5 26=6" << 4 << QList<qint64>{1, 2, 3}
                                     << QStringList{"1:36=4", "1:37=2", "2:37=5",
                                                    "2:38=3", "3:36=4", "3:38=6"};
    QTest::newRow("link IDs overwritten by link texts")
        << "29=7 2A=8 2B=9 2C=10" << 1 << QList<qint64>{}
        << QStringList{"0:41=rssi tx", "0:42=rssi rx", "0:43=A1", "0:44=A2"};
    QTest::newRow("decimal texts") << "10=-5 22=69 23=78 15=4660" << 1 << QList<qint64>{}
                                   << QStringList{"0:16=-5", "0:34=69", "0:35=78", "0:21=4660"};
    QTest::newRow("slot 33 not carried")
        << "21=4 02=1 02=2" << 2 << QList<qint64>{1} << QStringList{"0:33=4", "1:33="};
}

void TestTelemetryRecordStore::records()
{
    QFETCH(QString, frames);
    QFETCH(int, recordCount);
    QFETCH(QList<qint64>, started);
    QFETCH(QStringList, cells);

    TelemetryRecordStore s;
    QVERIFY(s.isEmpty());
    store(s, frames);
    QCOMPARE(s.recordCount(), qint64(recordCount));
    QCOMPARE(s.currentRecordIndex(), qint64(recordCount - 1));
    QCOMPARE(QList<qint64>(s.startedRecords().begin(), s.startedRecords().end()), started);
    for (const QString &check : cells) {
        // "0:16=-5" has its marks at 1 and 4: record 0, slot 16 from the two characters between,
        // and "-5" as the expected text. Nothing after the '=' means the slot must be empty.
        const int colon = check.indexOf(QLatin1Char(':'));
        const int eq = check.indexOf(QLatin1Char('='));
        const qint64 index = check.left(colon).toLongLong();
        const int slot = check.mid(colon + 1, eq - colon - 1).toInt();
        QVERIFY2(s.record(index).slot(slot) == check.mid(eq + 1),
                 qPrintable(check + " but is " + s.record(index).slot(slot)));
    }
}

void TestTelemetryRecordStore::carryForward()
{
    TelemetryRecordStore s;
    // Each ID comes once, so the triggers among them find their slots still empty and all 50
    // values land in record 0. The text 1000 + id tells which slot a value came from.
    for (int id = 0; id < 0x32; ++id)
        s.StoreSensorValue(id, 1000 + id, {});
    QCOMPARE(s.recordCount(), 1);
    QVERIFY(s.StoreSensorValue(0x02, 7, {}));

    const TTelemetryRecord &next = s.currentRecord();
    for (int slot = 0; slot < 0x32; ++slot) {
        if (slot >= 41 && slot <= 44)
            continue;
        // Slot 2 holds the value that started the record, a carried slot such as 9 reads 1009, and
        // slot 33 must be empty instead of 1033.
        const QString expected = slot == 2                ? QStringLiteral("7")
                                 : Carried.contains(slot) ? QString::number(1000 + slot)
                                                          : QString();
        QVERIFY2(next.slot(slot) == expected,
                 qPrintable(QStringLiteral("slot %1: %2").arg(slot).arg(next.slot(slot))));
    }
    QCOMPARE(s.record(0).slot(2), QStringLiteral("1002"));
}

void TestTelemetryRecordStore::linkTextsPerRecord()
{
    TelemetryRecordStore s;
    store(s, "02=1", {"10", "11", "12", "13"});
    store(s, "02=2", {"20", "21", "22", "23"});
    // A non-trigger frame refreshes the link texts of the current record too.
    store(s, "04=3", {"30", "31", "32", "33"});

    QCOMPARE(s.record(0).slot(41), QStringLiteral("10"));
    QCOMPARE(s.record(0).slot(44), QStringLiteral("13"));
    const TTelemetryRecord &r = s.currentRecord();
    QCOMPARE((QStringList{r.slot(41), r.slot(42), r.slot(43), r.slot(44)}),
             (QStringList{"30", "31", "32", "33"}));
}

void TestTelemetryRecordStore::cutTo100()
{
    TTelemetryRecord r;
    r.setSlot(5, QString(150, QLatin1Char('x')));
    QCOMPARE(r.slot(5), QString(100, QLatin1Char('x')));
    r.setSlot(6, QString(100, QLatin1Char('y')));
    QCOMPARE(r.slot(6).size(), 100);

    // A long link text, cut in the current record and still cut once the record is past.
    QString longText;
    // Ten pieces of 9 characters and five of 10 make 140, so the cut at 100 falls right after
    // "10abcdefgh". The numbers make the pieces differ, so keeping the wrong part would show.
    for (int i = 0; i < 15; ++i)
        longText += QStringLiteral("%1abcdefgh").arg(i);
    TelemetryRecordStore s;
    store(s, "02=1", {longText, "", "", ""});
    QCOMPARE(s.currentRecord().slot(41), longText.left(100));
    store(s, "02=2");
    QCOMPARE(s.record(0).slot(41), longText.left(100));
}

void TestTelemetryRecordStore::pastRecordsKeepTheirValues()
{
    // A day of records is kept compactly; each one must come back exactly as it
    // was when the next one started.
    const QList<int> ids{0x24, 0x25, 0x26, 0x01, 0x09, 0x10, 0x11, 0x19, 0x21, 0x28, 0x02, 0x31, 0x00};
    TelemetryRecordStore s;
    std::vector<TTelemetryRecord> expected;
    quint32 seed = 7;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int id = ids[int((seed >> 16) % quint32(ids.size()))];
        // The fixed seed repeats the same run each time. Values cover the signed 16-bit range,
        // -32768 to 32767.
        const int value = int((seed >> 8) % 65536u) - 32768;
        LinkTexts link;
        link.rssiTx = QString::number(i % 256);
        // Every third frame carries 100 to 106 Cyrillic characters, at or over the slot limit, so
        // the text keeps switching between short ASCII and long non-ASCII.
        link.a1 = i % 3 ? QStringLiteral("A1") : QString(100 + i % 7, QChar(0x0416)); // non-ASCII, long
        if (s.StoreSensorValue(id, value, link))
            QCOMPARE(s.currentRecordIndex(), qint64(expected.size()));
        // A new index appends a copy of the current record, otherwise the last copy is replaced.
        // The copy left for each past record is thus its state just before the next one started.
        if (qint64(expected.size()) == s.currentRecordIndex())
            expected.push_back(s.currentRecord());
        else
            expected.back() = s.currentRecord();
    }
    QVERIFY(expected.size() > 100);
    for (qint64 i = 0; i < qint64(expected.size()); ++i)
        QVERIFY2(s.record(i) == expected[size_t(i)], qPrintable(QStringLiteral("record %1").arg(i)));
}

// A store that forgets gives the records being presented (the started ones
// and the one before the current) as the store that keeps them all, and
// counts alike; several may start between two clears.
void TestTelemetryRecordStore::withoutHistoryTheStartedRecordsAreTheSame()
{
    const QList<int> ids{0x24, 0x25, 0x26, 0x01, 0x09, 0x10, 0x11, 0x19, 0x21, 0x28, 0x02, 0x31, 0x00};
    TelemetryRecordStore kept;
    TelemetryRecordStore forgetting;
    forgetting.setHistoryKept(false);
    quint32 seed = 11;
    int presented = 0;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int id = ids[int((seed >> 16) % quint32(ids.size()))];
        const int value = int((seed >> 8) % 65536u) - 32768;
        LinkTexts link;
        link.a1 = i % 3 ? QStringLiteral("A1") : QString(100 + i % 7, QChar(0x0416));
        QCOMPARE(forgetting.StoreSensorValue(id, value, link), kept.StoreSensorValue(id, value, link));
        QCOMPARE(forgetting.recordCount(), kept.recordCount());
        // About one frame in five goes on to the comparison, so started records pile up in
        // between. The forgetting store must still return each of them until they are cleared.
        if (seed % 5 != 0)
            continue;
        QCOMPARE(forgetting.startedRecords(), kept.startedRecords());
        for (const qint64 index : kept.startedRecords()) {
            QVERIFY2(forgetting.record(index) == kept.record(index),
                     qPrintable(QStringLiteral("record %1").arg(index)));
            ++presented;
        }
        // The record before the current one is asked for even when it is not in the started list.
        if (kept.recordCount() > 1)
            QVERIFY(forgetting.record(kept.currentRecordIndex() - 1) ==
                    kept.record(kept.currentRecordIndex() - 1));
        kept.clearStartedRecords();
        forgetting.clearStartedRecords();
    }
    // With no records started, the loop above would compare nothing and still pass.
    QVERIFY(presented > 200);
}

void TestTelemetryRecordStore::twoPartTexts_data()
{
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<QString>("text");

    // The parts are joined without a separator: 7 and 25 give 725, -3 and 5 give -35.
    QTest::newRow("7 and 25") << "7"
                              << "25"
                              << "725";
    QTest::newRow("fraction empty") << "43"
                                    << ""
                                    << "43";
    QTest::newRow("both empty") << ""
                                << ""
                                << "";
    QTest::newRow("negative whole") << "-3"
                                    << "5"
                                    << "-35";
    // Each part fills its slot to the limit of 100, and the joined text must not be cut to that
    // limit.
    QTest::newRow("200 characters") << QString(100, QLatin1Char('1')) << QString(100, QLatin1Char('2'))
                                    << QString(100, QLatin1Char('1')) + QString(100, QLatin1Char('2'));
}

void TestTelemetryRecordStore::twoPartTexts()
{
    QFETCH(QString, whole);
    QFETCH(QString, fraction);
    QFETCH(QString, text);

    struct Pair
    {
        int whole, fraction;
        QString (TTelemetryRecord::*text)() const;
    };
    const Pair pairs[] = {{1, 9, &TTelemetryRecord::GpsAltitudeText},
                          {17, 25, &TTelemetryRecord::GpsSpeedText},
                          {18, 26, &TTelemetryRecord::LongitudeText},
                          {19, 27, &TTelemetryRecord::LatitudeText},
                          {20, 28, &TTelemetryRecord::CourseText}};
    for (const Pair &p : pairs) {
        // Every other slot holds a marker, so a wrong slot shows.
        TTelemetryRecord r;
        for (int n = 0; n < TTelemetryRecord::SlotCount; ++n)
            r.setSlot(n, QStringLiteral("<%1>").arg(n));
        r.setSlot(p.whole, whole);
        r.setSlot(p.fraction, fraction);
        QCOMPARE((r.*p.text)(), text);
    }
}

// A slot written over, or emptied, holds exactly what a slot written once
// with the last text holds: records compare, freeze and thaw by that.
void TestTelemetryRecordStore::rewrittenSlotEqualsAFreshOne_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    const QString wide = QString(20, QLatin1Char('w'));
    QTest::newRow("shorter over longer") << "123456789012345"
                                         << "7";
    QTest::newRow("longer over shorter") << "7"
                                         << "-32768";
    QTest::newRow("inline over wide") << wide << "8";
    QTest::newRow("wide over inline") << "8" << wide;
    QTest::newRow("non-ASCII over wide") << wide << QStringLiteral("ж");
    QTest::newRow("emptied inline") << "12" << QString();
    QTest::newRow("emptied wide") << QStringLiteral("жж") << QString();
    QTest::newRow("same again") << "12"
                                << "12";
}

void TestTelemetryRecordStore::rewrittenSlotEqualsAFreshOne()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    // True for an empty text as well, so the emptying rows go through both setters.
    const bool lastIsAscii =
        std::all_of(last.begin(), last.end(), [](QChar c) { return c.unicode() < 0x80; });
    for (const int n : {0, 5, 41, TTelemetryRecord::SlotCount - 1}) {
        for (const bool asAscii : {false, true}) {
            if (asAscii && !lastIsAscii)
                continue;
            TTelemetryRecord rewritten;
            // Both records begin with the same text. What tells them apart is the first text
            // written in between and, on the second pass, the setter used for the last one.
            rewritten.setSlot(n, QStringLiteral("other"));
            rewritten.setSlot(n, first);
            // The view points into a temporary that is gone after the statement, so the record has
            // to keep its own copy of the characters.
            if (asAscii)
                rewritten.setAsciiSlot(n, QLatin1StringView(last.toLatin1()));
            else
                rewritten.setSlot(n, last);
            TTelemetryRecord fresh;
            fresh.setSlot(n, QStringLiteral("other"));
            fresh.setSlot(n, last);
            QVERIFY2(rewritten == fresh, qPrintable(QString::number(n)));
            QVERIFY(rewritten.sameSlot(n, fresh));
            QCOMPARE(rewritten.slot(n), last);
            QCOMPARE(rewritten.filledSlots(), fresh.filledSlots());

            // Clearing the only slot written must give a record equal to an untouched one, with no
            // bit left in the mask of filled slots.
            TTelemetryRecord emptied = rewritten;
            emptied.clearSlot(n);
            QVERIFY(emptied == TTelemetryRecord());
            QCOMPARE(emptied.filledSlots(), TTelemetryRecord::SlotMask{});
        }
    }

    // Through the store: a record holding the first text, then one holding the last.
    TelemetryRecordStore s;
    // Each 02 after the first starts a record, so the four calls below make records 0 to 3. The a1
    // text is read back from slot 43.
    LinkTexts link;
    link.a1 = first;
    s.StoreSensorValue(0x02, 1, link);
    link.a1 = last;
    s.StoreSensorValue(0x02, 2, link);
    // Two more, so that record 1 comes back from its frozen form.
    s.StoreSensorValue(0x02, 3, link);
    s.StoreSensorValue(0x02, 4, link);
    QCOMPARE(s.record(0).slot(43), first);
    QCOMPARE(s.record(1).slot(43), last);
    QCOMPARE(s.record(1).slot(2), QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(TestTelemetryRecordStore)
#include "tst_TelemetryRecordStore.moc"
