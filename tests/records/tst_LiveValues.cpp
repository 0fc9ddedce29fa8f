/*
 * Checks which display texts a telemetry record yields, one optional text per edit, where no text
 * means that the edit keeps what it shows. The table tests pass single records to the static
 * UpdateLiveValues(). The last two tests keep one LiveValues object over a run of records and
 * compare its update() with the static call, so that texts it hands out again are proved against
 * the current record.
 */
#include "records/LiveValues.h"
#include "records/TTelemetryRecord.h"

#include <QTest>

class TestLiveValues : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void editNames();
    void updateKeepsUpWithChangingRecords();
    void updateSeesEachPartChangeAlone();
};

void TestLiveValues::texts_data()
{
    QTest::addColumn<QString>("cells");     // "17=12 25=5"; "*" fills every slot n with "sn"
    QTest::addColumn<QStringList>("texts"); // per edit in update order; "-" leaves the edit unchanged

    const QStringList unchanged(LiveValues::EditCount, QStringLiteral("-"));
    auto with = [&](LiveValues::Edit edit, const QString &text) {
        QStringList t = unchanged;
        t[edit] = text;
        return t;
    };

    QTest::newRow("empty record") << "" << unchanged;
    QTest::newRow("every source") << "*" << QStringList{"s1s9",   "s2",     "s5",     "s3",     "s4", "s16",
                                                        "s17s25", "s18s26", "s19s27", "s20s28", "s40"};
    QTest::newRow("speed whole part alone") << "17=12" << with(LiveValues::Speed, "12");
    // A fraction alone gives no text; the whole part decides whether the edit changes.
    QTest::newRow("fraction without whole part") << "9=5 25=1 26=2 27=3 28=4" << unchanged;
    // Slot 9 is the fraction for slot 1, so it must not end up behind the altitude from slot 16.
    QTest::newRow("altitude without fraction") << "16=120 9=5" << with(LiveValues::Altitude, "120");
    QTest::newRow("latitude") << "19=43 27=" << with(LiveValues::Latitude, "43");
    QTest::newRow("ampere") << "28=15 40=7" << with(LiveValues::Ampere, "7");
}

void TestLiveValues::texts()
{
    QFETCH(QString, cells);
    QFETCH(QStringList, texts);

    TTelemetryRecord record;
    if (cells == QLatin1String("*")) {
        for (int n = 0; n < TTelemetryRecord::SlotCount; ++n)
            record.setSlot(n, QStringLiteral("s%1").arg(n));
    } else {
        // Empty parts are skipped between cells, so an empty string leaves the record empty. They
        // are kept within a cell, so "27=" yields an empty text for slot 27.
        for (const QString &s : cells.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList parts = s.split(QLatin1Char('='));
            record.setSlot(parts[0].toInt(), parts[1]);
        }
    }

    QStringList seen;
    // An edit with no text shows as "-", which keeps it apart from one that is given an empty
    // text.
    for (const std::optional<QString> &t : LiveValues::UpdateLiveValues(record))
        seen << t.value_or(QStringLiteral("-"));
    QCOMPARE(seen, texts);
}

void TestLiveValues::editNames()
{
    QStringList names;
    for (int e = 0; e < LiveValues::EditCount; ++e)
        names << QString::fromLatin1(LiveValues::editName(LiveValues::Edit(e)));
    QCOMPARE(names, (QStringList{"eGpsAltitude", "eTemp1", "eTemp2", "eRPM", "eFuel", "eAltitude", "eSpeed",
                                 "eLongtitude", "eLatitude", "eCourse", "eAmpere"}));
}

void TestLiveValues::updateKeepsUpWithChangingRecords()
{
    // One LiveValues over a run of records: a text it hands out again must
    // still be the record's text, whichever part of it changed.
    const QStringList steps{
        "2=12 17=4 25=5 1=100",    "2=12 17=4 25=5 1=100", "2=123 17=45 25= 1=10 9=0",
        "2=12 17=4 25=5 1=100 9=", "2= 17= 25=5",          "2=-1 40=7 17=" + QString(100, QChar(0x0416)),
        "2=-1 40=7 17=4"};
    // In the third step the speed goes from "4" + "5" to "45" + "" and the GPS altitude from "100"
    // + "" to "10" + "0": the parts change while the joined text stays the same. The record keeps
    // its slots from step to step, so a step lists just what it sets.
    LiveValues live;
    TTelemetryRecord record;
    for (const QString &step : steps) {
        for (const QString &cell : step.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype eq = cell.indexOf(QLatin1Char('='));
            record.setSlot(cell.left(eq).toInt(), cell.mid(eq + 1));
        }
        QCOMPARE(live.update(record), LiveValues::UpdateLiveValues(record));
    }
}

void TestLiveValues::updateSeesEachPartChangeAlone()
{
    // Only one part of a two-part value changes at a time, in new records and
    // in one record changed in place; wide texts change to other wide texts.
    const QString wide = QString(20, QChar(0x0416));
    // The speed runs through "45", "46" and "4" before the wide texts. Later "1=" takes the GPS
    // altitude away while its fraction stays, and "1=2" brings back "23".
    const QStringList steps{"17=4 25=5",        "25=6",       "25=",  "25=" + wide,
                            "25=" + wide + "x", "17=" + wide, "17=9", "17=9 25=6",
                            "9=1 1=2",          "9=3",        "1=",   "1=2"};
    for (const bool inPlace : {false, true}) {
        LiveValues live;
        TTelemetryRecord kept;
        for (const QString &step : steps) {
            TTelemetryRecord fresh = kept;
            // In place, the same object is changed and passed again; otherwise every step passes a
            // new copy, so update() cannot go by the record's address.
            TTelemetryRecord &record = inPlace ? kept : fresh;
            for (const QString &cell : step.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const qsizetype eq = cell.indexOf(QLatin1Char('='));
                record.setSlot(cell.left(eq).toInt(), cell.mid(eq + 1));
            }
            QCOMPARE(live.update(record), LiveValues::UpdateLiveValues(record));
            // Carries the step over to the next copy. In place this assigns the record to itself.
            kept = record;
        }
    }
}

QTEST_GUILESS_MAIN(TestLiveValues)
#include "tst_LiveValues.moc"
