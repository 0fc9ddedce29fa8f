// The program's settings read back from a file: every stored value that
// does not read gives its default and one line naming it, good ones are
// taken as they are, and a file kept by earlier versions reads whole.

#include "TemporarySettings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// One value of one group, as the program reads it.
QVariant readField(AppSettings &settings, const QString &field)
{
    // The name picks one getter, and only that one is called, so a problem storedValueRead counts
    // comes from the group under test and from no other. The names are the table's own short ones,
    // not the keys of the file: "capacityMah" reads the same field whether the row stored it under
    // battery or under alarms.
    if (field == u"a1Ratio")
        return settings.instruments().a1Ratio;
    if (field == u"a2Ratio")
        return settings.instruments().a2Ratio;
    if (field == u"rpmMultiplier")
        return settings.instruments().rpmMultiplier;
    if (field == u"cellCount")
        return settings.battery().cellCount;
    if (field == u"chemistry")
        return settings.battery().chemistry;
    if (field == u"capacityMah")
        return settings.packCapacity().capacityMah;
    if (field == u"reservePercent")
        return settings.packCapacity().reservePercent;
    if (field == u"night")
        return settings.flightView().night;
    if (field == u"liveWindowMs")
        return settings.plots().liveWindowMs;
    if (field == u"count") {
        // One call to plots(), kept in a local, serves both the check for a layout and the count.
        // The group is then read once a row, which matters because storedValueRead wants exactly
        // one problem for a bad value.
        const PlotSettings plots = settings.plots();
        // The layout is optional. Without one the result is an invalid QVariant, which equals no
        // count in the table, so such a row fails in the comparison instead of dereferencing an
        // empty optional.
        return plots.layout ? QVariant(plots.layout->count) : QVariant();
    }
    if (field == u"capture")
        return settings.captureEnabled();
    if (field == u"sender")
        return QString::fromLatin1(SenderNames::key(settings.sender()));
    // Enums go out as int, so the table can state them as the plain numbers the file stores.
    if (field == u"mapSource")
        return int(settings.map().source);
    if (field == u"mapTemplate")
        return settings.map().urlTemplate;
    if (field == u"mapMore")
        return settings.map().moreTemplates;
    if (field == u"mapZoom")
        return settings.map().zoom;
    if (field == u"mapColouring")
        return int(settings.map().colouring);
    if (field == u"mapFollow")
        return settings.map().follow;
    if (field == u"mapPilotGps")
        return settings.map().pilotGps;
    // A field name matched by no branch gives an invalid QVariant. Every row expects a valid
    // value, so a misspelt name in the table fails its row.
    return {};
}

// The log line expected for a value that did not read. The wording must match the program's to the
// letter, since the tests compare the whole line and not a part of it.
QString problemLine(const QString &key, const QString &stored, const QString &fallback)
{
    // The three texts go in through one arg() call, which fills all the places in a single pass.
    // Chained calls would search the text already put in, and a stored value holding something
    // like %2 would be replaced in its turn.
    return QStringLiteral("настройка %1 не прочиталась («%2»), взято значение по умолчанию %3")
        .arg(key, stored, fallback);
}

} // namespace

// Every test makes its own settings file and the class has no fields, so no test depends on what
// another left or on the order they run in. A slot ending in _data fills the table for the slot of
// the same name without the ending; renaming one without the other cuts the rows off from their
// test.
class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    void storedValueRead_data();
    void storedValueRead();
    void problemShowsTheStoredValueEscaped();
    void nothingStoredIsEveryDefault();
    void senderWrittenAndReadBack();
    void writtenAndReadBack();
    void templateLabelsFollowTheirTemplates();
    void pilotGpsThatDoesNotReadIsNone();
    void fileOfEarlierVersionsReads();
    void alarmsNameTheirKeysToTheCaller();
    void oneCapacityForBoth_data();
    void oneCapacityForBoth();
    void capacitySetThroughEither();
};

// Each row stores one value under one key, reads one field and says what must come out. To add a
// setting, give readField a branch for its field and add rows here for the ends of its range and
// for text that is close to good but not taken.
void TestAppSettings::storedValueRead_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<QString>("fallback"); // empty: the value is good, no line

    // The fallback is given twice, as the value read and as the text the log shows, because the
    // two differ in form: 60.0 is told as "60". The key, field and fallback text pass through
    // Latin-1 and must stay ASCII; the stored value is a QVariant made from UTF-8, so it may be
    // Cyrillic.
    const auto bad = [](const char *name, const char *key, const QVariant &stored, const char *field,
                        const QVariant &fallback, const char *fallbackText) {
        QTest::newRow(name) << QString::fromLatin1(key) << stored << QString::fromLatin1(field) << fallback
                            << QString::fromLatin1(fallbackText);
    };
    // Leaves the fallback text empty, which storedValueRead takes as the order to expect no
    // problem at all.
    const auto good = [](const char *name, const char *key, const QVariant &stored, const char *field,
                         const QVariant &read) {
        QTest::newRow(name) << QString::fromLatin1(key) << stored << QString::fromLatin1(field) << read
                            << QString();
    };
    const char *a1 = "instruments/a1Ratio";
    // Qt's conversion to double accepts "nan" and "inf" as numbers, so a successful conversion
    // alone does not make a value good. A nan also answers false to both "below the least" and
    // "above the most", and so slips past a range check written that way.
    bad("A1 nan", a1, "nan", "a1Ratio", 1.0, "1");
    bad("A1 inf", a1, "inf", "a1Ratio", 1.0, "1");
    bad("A1 -inf", a1, "-inf", "a1Ratio", 1.0, "1");
    bad("A1 not a number", a1, "abc", "a1Ratio", 1.0, "1");
    bad("A1 empty", a1, "", "a1Ratio", 1.0, "1");
    // With the good rows below, these fix the range with both ends included: 0.001 and 100 are
    // taken, 0 and 100.5 give 1.0.
    bad("A1 below the range", a1, "0", "a1Ratio", 1.0, "1");
    bad("A1 above the range", a1, "100.5", "a1Ratio", 1.0, "1");
    bad("A1 a list", a1, QStringList{"1", "2"}, "a1Ratio", 1.0, "1");
    // A decimal comma is not read as a point: "2,5" gives the default 1.0, not 2.5, and not 2
    // either.
    bad("A1 decimal comma", a1, "2,5", "a1Ratio", 1.0, "1");
    good("A1 good", a1, "2.5", "a1Ratio", 2.5);
    good("A1 lowest", a1, "0.001", "a1Ratio", 0.001);
    good("A1 highest", a1, "100", "a1Ratio", 100.0);
    bad("A2 nan", "instruments/a2Ratio", "nan", "a2Ratio", 1.0, "1");
    good("A2 good", "instruments/a2Ratio", "0.333", "a2Ratio", 0.333);
    const char *rpm = "instruments/rpmMultiplier";
    bad("RPM not a number", rpm, "abc", "rpmMultiplier", 60.0, "60");
    // The ranges belong to the keys: 0.001 is the lowest good A1 ratio, yet too low for the RPM
    // multiplier.
    bad("RPM below the range", rpm, "0.001", "rpmMultiplier", 60.0, "60");
    bad("RPM above the range", rpm, "1e9", "rpmMultiplier", 60.0, "60");
    bad("RPM empty", rpm, "", "rpmMultiplier", 60.0, "60");
    good("RPM good", rpm, "30", "rpmMultiplier", 30.0);
    const char *cells = "battery/cellCount";
    // The cell count is a whole number from 0 to 12. Its default is 0, the same as a stored
    // "auto", so a bad value and a good 0 read alike and only the line in the log tells them
    // apart.
    bad("cells above 12", cells, "13", "cellCount", 0, "0");
    bad("cells negative", cells, "-1", "cellCount", 0, "0");
    bad("cells fractional", cells, "3.5", "cellCount", 0, "0");
    bad("cells in words", cells, "4S", "cellCount", 0, "0");
    good("cells auto", cells, "0", "cellCount", 0);
    good("cells 12", cells, "12", "cellCount", 12);
    // The chemistry is stored as a number: 2 is taken, 3 is past the known ones, and a name is
    // refused even when it is a chemistry's own.
    bad("chemistry unknown", "battery/chemistry", "3", "chemistry", 0, "0");
    bad("chemistry by name", "battery/chemistry", "LiHV", "chemistry", 0, "0");
    good("chemistry Li-ion", "battery/chemistry", "2", "chemistry", 2);
    const char *capacity = "battery/capacityMah";
    bad("capacity negative", capacity, "-100", "capacityMah", 2200.0, "2200");
    bad("capacity in words", capacity, "2200 мА·ч", "capacityMah", 2200.0, "2200");
    // Zero is a good value here meaning "not known", and must not turn into the default 2200.
    good("capacity not known", capacity, "0", "capacityMah", 0.0);
    good("capacity 1300", capacity, "1300", "capacityMah", 1300.0);
    // Being positive is not enough: 30 is refused while 0 and 1300 are taken, so the good values
    // are 0 and then those from a least capacity upwards, with a gap between.
    bad("capacity below the alarm's least", capacity, "30", "capacityMah", 2200.0, "2200");
    // The same field read from the alarms' key, with nothing under the battery's.
    // oneCapacityForBoth covers which key wins when both are there.
    good("capacity the alarms keep", "alarms/capacityMah", "1300", "capacityMah", 1300.0);
    good("capacity the alarms keep, not known", "alarms/capacityMah", "0", "capacityMah", 0.0);
    // The alarms page names its own key in its journal, not in the log too.
    good("capacity the alarms keep, unread", "alarms/capacityMah", "nan", "capacityMah", 2200.0);
    const char *reserve = "battery/reservePercent";
    bad("reserve above 60", reserve, "61", "reservePercent", 20.0, "20");
    good("reserve 30", reserve, "30", "reservePercent", 30.0);
    // QVariant::toBool would make "yes" true without a word. The setting has to refuse it and name
    // it instead.
    bad("night not a flag", "flightView/night", "yes", "night", false, "false");
    good("night", "flightView/night", "true", "night", true);
    const char *window = "plots/liveWindowMs";
    const qint64 fiveMinutes = 5 * 60'000;
    // 120000 is a well-formed positive number, but the window must be one of those offered. The
    // rows take 60000, 900000 and 0, the last meaning the whole session; anything else falls back
    // to 5 * 60000 = 300000 ms.
    bad("window not offered", window, "120000", "liveWindowMs", fiveMinutes, "300000");
    bad("window negative", window, "-1", "liveWindowMs", fiveMinutes, "300000");
    bad("window fractional", window, "60000.5", "liveWindowMs", fiveMinutes, "300000");
    bad("window in words", window, "5 мин", "liveWindowMs", fiveMinutes, "300000");
    bad("window empty", window, "", "liveWindowMs", fiveMinutes, "300000");
    good("window 1 min", window, "60000", "liveWindowMs", qint64(60'000));
    good("window 15 min", window, "900000", "liveWindowMs", qint64(900'000));
    good("window whole session", window, "0", "liveWindowMs", qint64(0));
    // A count that does not read keeps the chosen plots, one of them.
    bad("count zero", "plots/count", "0", "count", 1, "1");
    // Four plots are the most, so 5 is refused. A bad count still gives a layout, of one plot;
    // with nothing stored there is no layout at all, as nothingStoredIsEveryDefault checks.
    bad("count above the plots", "plots/count", "5", "count", 1, "1");
    bad("count fractional", "plots/count", "2.5", "count", 1, "1");
    bad("count nan", "plots/count", "nan", "count", 1, "1");
    good("count 4", "plots/count", "4", "count", 4);
    bad("capture not a flag", "capture/enabled", "maybe", "capture", true, "true");
    // QVariant::toBool would read "0" as false and switch the capture off. It must count as unread
    // and leave the capture on, the default.
    bad("capture a digit", "capture/enabled", "0", "capture", true, "true");
    bad("capture empty", "capture/enabled", "", "capture", true, "true");
    good("capture off", "capture/enabled", "false", "capture", false);
    const char *sender = "telemetry/sender";
    bad("sender unknown", sender, "px4", "sender", "auto", "auto");
    // The sender's key is matched with its case, so "INAV" is unknown and gives auto.
    bad("sender in capitals", sender, "INAV", "sender", "auto", "auto");
    bad("sender empty", sender, "", "sender", "auto", "auto");
    good("sender Betaflight", sender, "betaflight", "sender", "betaflight");
    good("sender FrSky sensors", sender, "frsky", "sender", "frsky");
    bad("map source unknown", "map/source", "3", "mapSource", 0, "0");
    good("map source MBTiles", "map/source", "1", "mapSource", 1);
    // Used both as the value expected and as the text in the log line, since a template is told as
    // it is.
    const char *osm = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
    // A template needs its places for zoom, column and row, and an http or https address. The next
    // row has all three places and fails on the scheme alone.
    bad("template without y", "map/urlTemplate", "https://t.example/{z}/{x}.png", "mapTemplate", osm, osm);
    bad("template not http", "map/urlTemplate", "file:///{z}/{x}/{y}.png", "mapTemplate", osm, osm);
    good("template good", "map/urlTemplate", "http://127.0.0.1:8080/{z}/{x}/{y}.png", "mapTemplate",
         "http://127.0.0.1:8080/{z}/{x}/{y}.png");
    // A list is judged entry by entry: the good template stays and "junk" goes, still with one
    // problem for the whole key. The log therefore names as the fallback what was kept, not an
    // empty list.
    bad("more templates, one bad", "map/moreTemplates", QStringList{"https://a.example/{z}/{x}/{y}.png", "junk"},
        "mapMore", QStringList{"https://a.example/{z}/{x}/{y}.png"}, "https://a.example/{z}/{x}/{y}.png");
    // 19 is the closest zoom taken, so 20 is just past the end; 0 is too low. Both give 16.
    bad("zoom above the tiles", "map/zoom", "20", "mapZoom", 16, "16");
    bad("zoom zero", "map/zoom", "0", "mapZoom", 16, "16");
    good("zoom 19", "map/zoom", "19", "mapZoom", 19);
    bad("colouring unknown", "map/colouring", "2", "mapColouring", 0, "0");
    good("colouring by signal", "map/colouring", "1", "mapColouring", 1);
    bad("follow not a flag", "map/follow", "yes", "mapFollow", true, "true");
    // The forms that are taken: a socket address, a serial device behind "serial:" and a named
    // source behind "source:". The forms that are refused have a test of their own,
    // pilotGpsThatDoesNotReadIsNone.
    good("pilot GPS on gpsd's socket", "map/pilotGps", "socket://localhost:2947", "mapPilotGps",
         "socket://localhost:2947");
    good("pilot GPS on a serial port", "map/pilotGps", "serial:/dev/ttyACM0", "mapPilotGps", "serial:/dev/ttyACM0");
    good("pilot GPS from another source", "map/pilotGps", "source:geoclue2", "mapPilotGps", "source:geoclue2");
}

// Runs once for each row of the table: store the raw value, open the settings over that file, read
// the one field, then check the value, the problem told and the file itself.
void TestAppSettings::storedValueRead()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, field);
    QFETCH(QVariant, read);
    QFETCH(QString, fallback);

    TemporarySettings file;
    file.store(key, stored);
    AppSettings settings(file.fileName());
    // The spy has to be in place before the first read, because a problem is reported while the
    // getter runs and a spy does not hear signals sent before it was made.
    QSignalSpy problems(&settings, &AppSettings::problemFound);
    QCOMPARE(readField(settings, field), read);
    // A good value must be silent as well as right. This catches a value that is equal to the
    // default but was refused on the way, such as 0 cells.
    if (fallback.isEmpty()) {
        QCOMPARE(problems.count(), 0);
    } else {
        QCOMPARE(problems.count(), 1);
        // QVariant::toString gives an empty string for a list of several entries, so a list is
        // joined here the way the log shows it: the entries "1" and "2" become "1, 2".
        const QString text = stored.typeId() == QMetaType::QStringList
                                 ? stored.toStringList().join(QStringLiteral(", "))
                                 : stored.toString();
        QCOMPARE(problems.at(0).at(0).toString(), problemLine(key, text, fallback));
    }
    // Reading never rewrites: the file keeps what it had.
    QCOMPARE(file.stored(key), stored);
}

// The stored value comes from outside: its control characters reach the log
// as the command line shows them.
void TestAppSettings::problemShowsTheStoredValueEscaped()
{
    const QString key = QStringLiteral("instruments/a1Ratio");
    TemporarySettings file;
    file.store(key, QStringLiteral("2\n\x1b[31m"));
    AppSettings settings(file.fileName());
    QSignalSpy problems(&settings, &AppSettings::problemFound);
    QCOMPARE(settings.instruments().a1Ratio, 1.0);
    QCOMPARE(problems.count(), 1);
    // The doubled backslashes make the expected text hold a visible backslash and n where the
    // stored value had a real line break, so the message stays on one line and the escape sequence
    // does not reach a terminal.
    QCOMPARE(problems.at(0).at(0).toString(), problemLine(key, QStringLiteral("2\\n\\x1b[31m"), QStringLiteral("1")));
}

// The sender is kept in the file as its key text and not as the enum's number, so the order of the
// enum can change without changing what stored files mean.
void TestAppSettings::senderWrittenAndReadBack()
{
    TemporarySettings file;
    QVERIFY(file.settings().sender() == Sender::Auto);
    file.settings().setSender(Sender::ArduPilot);
    QCOMPARE(file.stored(QStringLiteral("telemetry/sender")), QVariant(QStringLiteral("ardupilot")));
    // A second settings object over the same file stands for the next start of the program.
    AppSettings next(file.fileName());
    QVERIFY(next.sender() == Sender::ArduPilot);
}

// Besides the values, this fixes that a missing key is no problem: only a value that is there and
// does not read gets a line.
void TestAppSettings::nothingStoredIsEveryDefault()
{
    TemporarySettings file;
    AppSettings &settings = file.settings();
    QSignalSpy problems(&settings, &AppSettings::problemFound);
    const InstrumentSettings instruments = settings.instruments();
    QCOMPARE(instruments.a1Ratio, 1.0);
    QCOMPARE(instruments.a2Ratio, 1.0);
    QCOMPARE(instruments.rpmMultiplier, 60.0);
    const PlotSettings plots = settings.plots();
    QCOMPARE(plots.liveWindowMs, 5 * 60'000);
    // No layout is how the caller learns that the plots were never chosen, which a layout of one
    // plot could not tell it.
    QVERIFY(!plots.layout);
    QVERIFY(settings.captureEnabled());
    QCOMPARE(settings.battery().cellCount, 0);
    QCOMPARE(settings.battery().chemistry, 0);
    const MapSettings map = settings.map();
    QCOMPARE(map.source, MapSettings::Source::Online);
    QCOMPARE(map.urlTemplate, QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"));
    QCOMPARE(map.zoom, 16);
    QVERIFY(map.follow);
    QCOMPARE(map.pilotGps, QString()); // no GPS of the pilot's unless one is named
    QStringList unread;
    QCOMPARE(settings.alarms(&unread).capacityMah, AlarmSettings().capacityMah);
    QVERIFY(unread.isEmpty());
    QCOMPARE(problems.count(), 0);
    // Reading must not create the file, so a start that changes nothing leaves no trace on the
    // disk.
    QVERIFY(!QFile::exists(file.fileName()));
}

// Written by one start, read whole by the next, in the format the pages
// always wrote.
void TestAppSettings::writtenAndReadBack()
{
    TemporarySettings file;
    {
        // The block ends a reference, not the settings object, which lives on in `file`. The text
        // checked below must therefore be on the disk already, without help from a destructor.
        AppSettings &first = file.settings();
        first.setInstruments({2.5, 0.333, 30});
        PlotSettings plots;
        plots.liveWindowMs = 15 * 60'000;
        // Two of the plots are given and the others are left empty. The read-back looks at the
        // fourth as well, which must come as an empty list.
        plots.layout = PlotSettings::Layout{2, {QStringList{"link.uplinkRssi"}, QStringList{"link.a1", "link.a2"}}};
        first.setPlots(plots);
        first.setCaptureEnabled(false);
        first.setBattery({6, 1});
        AlarmSettings alarms;
        alarms.capacityMah = 5000;
        first.setAlarms(alarms);
        MapSettings map;
        map.source = MapSettings::Source::MbTiles;
        map.urlTemplate = QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png");
        map.moreTemplates = {QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png")};
        // A path outside ASCII, which has to survive the file's encoding.
        map.mbtilesFile = QStringLiteral("/data/поле.mbtiles");
        map.colouring = MapSettings::Colouring::Signal;
        map.zoom = 14;
        map.follow = false;
        map.rings = false;
        map.pilotGps = QStringLiteral("serial:/dev/ttyUSB0");
        first.setMap(map);
    }
    // What the file holds at once, before any event loop runs.
    QFile raw(file.fileName());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The raw text is read past any settings object, so what counts is the bytes in the file and
    // not values still held in memory.
    const QString text = QString::fromUtf8(raw.readAll());
    // Each text is a run of whole lines, so the group, the order of the keys and the form of the
    // numbers are all fixed: 30 and not 30.0. The battery's run leaves no place for a capacity
    // between its header and cellCount; that is stored once, with the alarms.
    for (const char *line : {"[instruments]\na1Ratio=2.5\na2Ratio=0.333\nrpmMultiplier=30\n",
                             "[capture]\nenabled=false\n", "capacityMah=5000\n",
                             "[battery]\ncellCount=6\nchemistry=1\n",
                             "count=2\nliveWindowMs=900000\nplot1=link.uplinkRssi\nplot2=link.a1, link.a2\n"})
        QVERIFY2(text.contains(QLatin1String(line)), qPrintable(text));

    AppSettings next(file.fileName());
    QSignalSpy problems(&next, &AppSettings::problemFound);
    const InstrumentSettings instruments = next.instruments();
    QCOMPARE(instruments.a1Ratio, 2.5);
    QCOMPARE(instruments.a2Ratio, 0.333);
    QCOMPARE(instruments.rpmMultiplier, 30.0);
    const PlotSettings plots = next.plots();
    QCOMPARE(plots.liveWindowMs, 15 * 60'000);
    QVERIFY(plots.layout);
    QCOMPARE(plots.layout->count, 2);
    QCOMPARE(plots.layout->series[1], (QStringList{"link.a1", "link.a2"}));
    QCOMPARE(plots.layout->series[3], QStringList());
    QVERIFY(!next.captureEnabled());
    QCOMPARE(next.battery().cellCount, 6);
    QCOMPARE(next.battery().chemistry, 1);
    QCOMPARE(next.alarms().capacityMah, 5000.0);
    const MapSettings map = next.map();
    QCOMPARE(map.source, MapSettings::Source::MbTiles);
    QCOMPARE(map.urlTemplate, QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png"));
    QCOMPARE(map.moreTemplates, QStringList{QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png")});
    QCOMPARE(map.mbtilesFile, QStringLiteral("/data/поле.mbtiles"));
    QCOMPARE(map.colouring, MapSettings::Colouring::Signal);
    QCOMPARE(map.zoom, 14);
    QVERIFY(!map.follow);
    QVERIFY(!map.rings);
    QCOMPARE(map.pilotGps, QStringLiteral("serial:/dev/ttyUSB0"));
    QCOMPARE(problems.count(), 0);
}

// A template's name and credit are kept with it, commas and all, and go
// when the template goes.
void TestAppSettings::templateLabelsFollowTheirTemplates()
{
    TemporarySettings file;
    const QString field = QStringLiteral("https://field.example/{z}/{x}/{y}.png");
    const QString topo = QStringLiteral("https://topo.example/{z}/{x}/{y}.png");
    MapSettings map;
    map.moreTemplates = {field, topo};
    // The commas are there on purpose: a comma also separates the entries of a list in the
    // settings file, so a label stored carelessly would come back in pieces.
    map.labels.insert(field, {QStringLiteral("Поле, спутник"), QStringLiteral("© Example, 2027")});
    // A name without a credit must come back with the credit empty and in its own place.
    map.labels.insert(topo, {QStringLiteral("Топо"), QString()});
    file.settings().setMap(map);
    AppSettings next(file.fileName());
    QSignalSpy problems(&next, &AppSettings::problemFound);
    MapSettings read = next.map();
    QCOMPARE(read.labels, map.labels);
    QCOMPARE(problems.count(), 0);

    // Only the list of templates is cut; `read` still carries the label of the one removed.
    // Dropping that label is left to setMap, so a caller need not tidy the labels itself.
    read.moreTemplates = {topo};
    next.setMap(read);
    const MapSettings after = AppSettings(file.fileName()).map();
    QCOMPARE(after.labels.keys(), QStringList{topo});
    QCOMPARE(after.labels.value(topo).name, QStringLiteral("Топо"));

    // A map with no further templates must take the whole key out of the file, not leave it there
    // empty, hence the search of the raw text.
    MapSettings none;
    file.settings().setMap(none);
    QFile raw(file.fileName());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.readAll().contains("templateLabels"));
}

// The table above cannot say "none" for a fallback: the pilot GPS's is empty.
void TestAppSettings::pilotGpsThatDoesNotReadIsNone()
{
    // A prefix with no name after it, a device path without its "serial:", and a bare word. Each
    // is close to a form that is taken, and each must give no GPS rather than a guess.
    for (const char *stored : {"source:", "/dev/ttyUSB0", "gpsd"}) {
        TemporarySettings file;
        file.store(QStringLiteral("map/pilotGps"), QString::fromLatin1(stored));
        AppSettings settings(file.fileName());
        QSignalSpy problems(&settings, &AppSettings::problemFound);
        QCOMPARE(settings.map().pilotGps, QString());
        QCOMPARE(problems.count(), 1);
        QCOMPARE(problems.at(0).at(0).toString(),
                 problemLine(QStringLiteral("map/pilotGps"), QString::fromLatin1(stored), QString()));
    }
}

// A file as the pages kept it before there was one owner, keys and formats
// unchanged.
void TestAppSettings::fileOfEarlierVersionsReads()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dtelemetry.conf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The doubled backslash puts a single one in the file, where it separates the parts of a
    // nested key. The third plot is counted but holds @Invalid(), so it must read as an empty plot
    // and give no problem.
    file.write("[alarms]\n"
               "callout\\enabled=true\n"
               "cellLow\\threshold=3.6\n"
               "muted=true\n"
               "\n"
               "[capture]\n"
               "enabled=false\n"
               "\n"
               "[instruments]\n"
               "a1Ratio=4.2\n"
               "a2Ratio=1\n"
               "rpmMultiplier=15\n"
               "\n"
               "[plots]\n"
               "count=3\n"
               "liveWindowMs=0\n"
               "plot1=flight.altitude\n"
               "plot2=hub.0x10, link.a1\n"
               "plot3=@Invalid()\n"
               "plot4=@Invalid()\n");
    // The file is closed before the settings open it; until then the text may still sit in the
    // QFile's buffer.
    file.close();

    AppSettings settings(path);
    QSignalSpy problems(&settings, &AppSettings::problemFound);
    QStringList unread;
    const AlarmSettings alarms = settings.alarms(&unread);
    QVERIFY(unread.isEmpty());
    QVERIFY(alarms.calloutEnabled);
    QVERIFY(alarms.muted);
    QCOMPARE(alarms.rule(AlarmId::CellLow).threshold, 3.6);
    QVERIFY(!settings.captureEnabled());
    QCOMPARE(settings.instruments().a1Ratio, 4.2);
    QCOMPARE(settings.instruments().rpmMultiplier, 15.0);
    const PlotSettings plots = settings.plots();
    QCOMPARE(plots.liveWindowMs, 0);
    QVERIFY(plots.layout);
    QCOMPARE(plots.layout->count, 3);
    QCOMPARE(plots.layout->series[0], QStringList{"flight.altitude"});
    QCOMPARE(plots.layout->series[1], (QStringList{"hub.0x10", "link.a1"}));
    QCOMPARE(plots.layout->series[2], QStringList());
    QCOMPARE(problems.count(), 0);
}

// The alarms page names the alarms' unread keys in its journal, in a line of
// its own; they do not come as problemFound too.
void TestAppSettings::alarmsNameTheirKeysToTheCaller()
{
    TemporarySettings file;
    file.store(QStringLiteral("alarms/capacityMah"), QStringLiteral("nan"));
    file.store(QStringLiteral("alarms/muted"), QStringLiteral("maybe"));
    // The spy watches the same object that is read on the lines below, since settings() hands out
    // a reference to it.
    QSignalSpy problems(&file.settings(), &AppSettings::problemFound);
    QStringList unread;
    const AlarmSettings alarms = file.settings().alarms(&unread);
    QCOMPARE(alarms.capacityMah, AlarmSettings().capacityMah);
    QVERIFY(!alarms.muted);
    // Sorted because the order in which the keys are named is not promised; only the set of them
    // is.
    unread.sort();
    QCOMPARE(unread, (QStringList{"alarms/capacityMah", "alarms/muted"}));
    QCOMPARE(problems.count(), 0);
}

// The charge alarm and the time left read one capacity, whichever key the
// file has it under: the alarms' own, or the time left's former one.
void TestAppSettings::oneCapacityForBoth_data()
{
    // An invalid QVariant stands for a missing key, because 0 cannot: it is a good capacity
    // meaning "not known", and one row stores it.
    QTest::addColumn<QVariant>("alarms"); // invalid: not in the file
    QTest::addColumn<QVariant>("former");
    QTest::addColumn<double>("read");
    QTest::newRow("neither") << QVariant() << QVariant() << 2200.0;
    QTest::newRow("the alarms'") << QVariant(3000) << QVariant() << 3000.0;
    QTest::newRow("the former only") << QVariant() << QVariant(1500) << 1500.0;
    QTest::newRow("the former only, not known") << QVariant() << QVariant(0) << 0.0;
    QTest::newRow("both: the alarms' is kept") << QVariant(3000) << QVariant(1500) << 3000.0;
    // The alarms' key wins by being there, not by being readable. With "x" in it the result is the
    // default 2200, and the 1500 under the former key is not brought back.
    QTest::newRow("the alarms' unread, the former ignored") << QVariant("x") << QVariant(1500) << 2200.0;
}

void TestAppSettings::oneCapacityForBoth()
{
    QFETCH(QVariant, alarms);
    QFETCH(QVariant, former);
    QFETCH(double, read);
    TemporarySettings file;
    if (alarms.isValid())
        file.store(QStringLiteral("alarms/capacityMah"), alarms);
    if (former.isValid())
        file.store(QStringLiteral("battery/capacityMah"), former);
    // Both getters are asked on one object and must agree, so neither may depend on the other
    // having been called first with another result.
    QCOMPARE(file.settings().alarms().capacityMah, read);
    QCOMPARE(file.settings().packCapacity().capacityMah, read);
}

// Set through either, the capacity is stored once, under the alarms' key,
// the former key goes, and a change is told once.
void TestAppSettings::capacitySetThroughEither()
{
    TemporarySettings file;
    file.store(QStringLiteral("battery/capacityMah"), 1500);
    AppSettings &settings = file.settings();
    QSignalSpy changed(&settings, &AppSettings::packCapacityChanged);

    // The first value is the capacity in mAh, the second the reserve in percent. The capacity was
    // 1500 through the former key, so 1800 is a change and is told.
    settings.setPackCapacity({1800, 25});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toDouble(), 1800.0);
    QCOMPARE(file.stored(QStringLiteral("alarms/capacityMah")).toDouble(), 1800.0);
    QVERIFY(!file.contains(QStringLiteral("battery/capacityMah")));
    QCOMPARE(settings.alarms().capacityMah, 1800.0);
    QCOMPARE(settings.packCapacity().reservePercent, 25.0);

    // The copy carries the capacity of 1800 just set. Starting from a new AlarmSettings would
    // bring the default back and count as a change.
    AlarmSettings alarms = settings.alarms();
    alarms.muted = true;
    settings.setAlarms(alarms);
    // Only the reserve differs, 30 after 25. The signal is about the capacity, so it stays silent.
    settings.setPackCapacity({1800, 30});
    QCOMPARE(changed.count(), 1); // nothing new either time

    // Going to "not known" is a change like any other, told as 0 and stored as 0, so that a fresh
    // start does not read the default 2200.
    alarms.capacityMah = 0;
    settings.setAlarms(alarms);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toDouble(), 0.0);
    QCOMPARE(AppSettings(file.fileName()).packCapacity().capacityMah, 0.0);

    // The former key, left by a build that kept it, goes with the alarms' write too.
    file.store(QStringLiteral("battery/capacityMah"), 1500);
    // The capacity is still 0, so this write has nothing to announce, yet it must clear the former
    // key all the same. Removing that key only on a change would leave the 1500 in the file.
    settings.setAlarms(alarms);
    QVERIFY(!file.contains(QStringLiteral("battery/capacityMah")));
    QCOMPARE(settings.packCapacity().capacityMah, 0.0);
}

// The class with Q_OBJECT is declared in this .cpp and not in a header, so its moc output has to
// be included here, after the class.
QTEST_MAIN(TestAppSettings)
#include "tst_AppSettings.moc"
