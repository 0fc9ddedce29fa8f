// What the instruments page shows during the simulator's flight must be the
// simulator's truth, to the page's rounding: the core decodes the simulated
// bytes stamped with the simulated clock, FlightState listens to it, and the
// page, on the same clock, is read at every group of frames the simulator
// reports. Through the cold start, a lost fix, the landing and the next pack.

#include "ReceiverSimulator.h"
#include "StreamSink.h"
#include "core/SilentView.h"

#include "app/instruments/InstrumentsPage.h"
#include "app/widgets/SteadyLabel.h"
#include "TemporarySettings.h"
#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"

#include <QLabel>
#include <QTest>

#include <cmath>
#include <map>
#include <optional>
#include <vector>

using Reading = InstrumentsPage::Reading;

namespace {

// 610 simulated seconds, in microseconds as runUntil takes them. The least group counts checked at
// the end rest on this length: more than 3000 "fast" groups in 610 s is about five a second, so a
// shorter flight needs smaller counts.
constexpr qint64 FlightUs = 610'000'000;

// One step of the recorded flight. Only the fields that belong to its kind are filled: bytes for
// Bytes, frame for Frame, link for Link, group and truth for Truth. One list of mixed kinds keeps
// the order in which the simulator reported them, which the replay below depends on.
struct Event
{
    enum Kind { Bytes, Frame, Link, Truth };
    Kind kind;
    qint64 timeMs;
    dtsim::SensorValue frame;
    dtsim::LinkValues link;
    std::string group;
    std::map<std::string, double> truth;
    QByteArray bytes;
};

// Records the flight instead of feeding the page at once, so that the test can look past a truth
// to the frames that follow it. It holds the simulator by reference to read its clock, so the
// simulator must outlive it.
struct Recorder : dtsim::StreamSink
{
    explicit Recorder(const dtsim::ReceiverSimulator &sim) : sim(sim) {}

    // Whole milliseconds, the fraction cut off: 1234567 µs gives 1234. Bytes, frames and truths
    // are stamped by the same rule, so they can be compared exactly.
    qint64 nowMs() const { return sim.timeUs() / 1000; }
    void write(const std::uint8_t *data, std::size_t size) override
    {
        // The QByteArray constructor copies the data, so the event stays valid after the
        // simulator's buffer is gone or used again.
        events.push_back({Event::Bytes,
                          nowMs(),
                          {},
                          {},
                          {},
                          {},
                          QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))});
    }
    void sensorFrameSent(const dtsim::SensorValue &v) override
    {
        events.push_back({Event::Frame, nowMs(), v, {}, {}, {}, {}});
    }
    void linkStatusSent(const dtsim::LinkValues &v) override
    {
        events.push_back({Event::Link, nowMs(), {}, v, {}, {}, {}});
    }
    void groupTruthSent(const dtsim::GroupTruth &t) override
    {
        // The initialiser goes by position: the group's name is the fifth field, and the truth,
        // left empty here, is filled by the loop below. A field added to Event in the middle would
        // shift the lists in all four callbacks.
        Event e{Event::Truth, nowMs(), {}, {}, t.group, {}, {}};
        for (const dtsim::TruthValue &v : t.values)
            e.truth[v.name] = v.value;
        events.push_back(std::move(e));
    }

    const dtsim::ReceiverSimulator &sim;
    std::vector<Event> events;
};

// The number a shown text starts with: "-12.5 м" is -12.5, "271°" is 271.
std::optional<double> shownNumber(const QString &text)
{
    const QString number = text.section(u' ', 0, 0).remove(u'°');
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The shorter way round the circle, from 0 to 180. 359.5 and 0.3 differ by 359.2, which gives 0.8.
// A shown 271 against a truth of -89 differs by 360, which fmod takes to 0, so the two may use
// different ranges.
double angleBetween(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360);
    return std::min(d, 360 - d);
}

// Collects mismatches so that one run reports the first few of them.
struct Checks
{
    explicit Checks(const InstrumentsPage &page) : page(page) {}

    // Never stops the test: a failed check is noted and the flight goes on. Code after a check
    // must therefore hold up even when that check failed.
    void expect(bool ok, qint64 timeMs, const QString &what)
    {
        // Passed checks count too. The total is compared with a minimum at the end, so a flight in
        // which the checks were skipped cannot pass.
        ++count;
        if (!ok && failures.size() < 10)
            failures << QStringLiteral("at %1 ms: %2").arg(timeMs).arg(what);
    }
    // A fresh reading, within `tolerance` of the truth (or of it modulo 360°).
    void near(Reading r, double truth, double tolerance, qint64 timeMs, const char *what, bool angle = false)
    {
        const ReadingRow &row = page.reading(r);
        const std::optional<double> shown = shownNumber(row.valueText());
        // A text without a number counts as infinitely wrong, so it fails whatever the tolerance.
        const double error = !shown  ? INFINITY
                             : angle ? angleBetween(*shown, truth)
                                     : std::abs(*shown - truth);
        // The right number is not enough: the row must also be fresh and zero seconds old, so a
        // value left over from an earlier group fails even where the truth has hardly moved. The
        // truth is printed to seven decimals because latitude is held to 2.6e-6.
        expect(error <= tolerance && !row.isStale() && row.ageText() == QStringLiteral("0 с назад"), timeMs,
               QStringLiteral("%1 shown \"%2\" (%3), truth %4")
                   .arg(what, row.valueText(), row.ageText())
                   .arg(truth, 0, 'f', 7));
    }
    // Compares the whole text, unit included, and asks only that the row is not stale. Its age is
    // not checked, since a link value may have come some time before the group being read.
    void exact(Reading r, const QString &text, qint64 timeMs)
    {
        const QString shown = page.reading(r).valueText();
        expect(shown == text && !page.reading(r).isStale(), timeMs,
               QStringLiteral("shown \"%1\", sent \"%2\"").arg(shown, text));
    }

    const InstrumentsPage &page;
    qint64 count = 0;
    QStringList failures;
};

} // namespace

class TestInstrumentsPageSimulated : public QObject
{
    Q_OBJECT

private slots:
    // The page reads its settings: this run's own, so the defaults apply.
    void initTestCase() { QVERIFY(m_stored.isValid()); }
    void pageShowsTheTruth_data();
    void pageShowsTheTruth();

private:
    // A member, so that it outlives the page made in each data row, which is given its settings.
    TemporarySettings m_stored;
};

void TestInstrumentsPageSimulated::pageShowsTheTruth_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::newRow("seed 1") << quint64(1);
    QTest::newRow("seed 42") << quint64(42);
}

void TestInstrumentsPageSimulated::pageShowsTheTruth()
{
    QFETCH(quint64, seed);
    dtsim::ReceiverSimulator sim(seed);
    Recorder recorder(sim);
    // The whole flight is simulated before the page exists. The loop below then replays the
    // recorded events, each at its own time.
    sim.runUntil(FlightUs, recorder);

    // The order of these declarations matters: locals are destroyed in reverse, so the page goes
    // before the flight state it reads, and the core before its view and its subscriber.
    FlightState flight;
    SilentView view;
    // The core's own clock gives a constant -1 here; the simulated times reach it as the second
    // argument of decodeChunk.
    TelemetryCore core(view, [] { return qint64(-1); });
    core.addSubscriber(&flight);
    qint64 now = 0;
    // The clock captures `now` by reference, so setting that variable moves the page's time. The
    // wall clock below is the same variable counted from 12:00:00, which makes the time in the
    // banner predictable at the end.
    InstrumentsPage page(flight, [&now] { return now; }, m_stored.settings());
    page.setWallClock([&now] { return QDateTime(QDate(2024, 6, 14), QTime(12, 0)).addMSecs(now); });
    const QLabel *banner = page.findChild<QLabel *>(QStringLiteral("linkBanner"));
    const QLabel *cellsLabel = page.findChild<QLabel *>(QStringLiteral("cellVoltages"));

    Checks check(page);
    std::map<int, int> sent; // the latest value sent per hub data ID
    std::optional<dtsim::LinkValues> link;
    // Starting points, each taken from the first group that gives one and then kept. The relative
    // altitude, the distance and bearing from home and the altitude above home are all measured
    // from these.
    std::optional<double> firstAlt, homeNorth, homeEast, homeGpsAlt;
    std::optional<qint64> lastFixMs;
    // Kept between battery groups, because one group's truth may name only some of the cells.
    std::array<double, 4> lastCell{};
    std::map<std::string, int> groups;
    bool previousFix = false;

    const std::vector<Event> &events = recorder.events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event &e = events[i];
        const qint64 t = e.timeMs;
        if (e.kind == Event::Bytes) {
            // Bytes come before the truth they carry, so by the time a truth is reached its values
            // are already decoded.
            core.decodeChunk(e.bytes, t);
            continue;
        }
        if (e.kind == Event::Frame) {
            sent[e.frame.id] = e.frame.value;
            continue;
        }
        if (e.kind == Event::Link) {
            link = e.link;
            continue;
        }

        // The chunk decoded last may hold the next group's first frames too,
        // reported after this truth: the page shows them already.
        for (std::size_t j = i + 1; j < events.size() && events[j].kind != Event::Bytes; ++j) {
            if (events[j].kind == Event::Frame)
                sent[events[j].frame.id] = events[j].frame.value;
        }
        // The clock is set before the refresh, since ages, staleness and the banner are worked out
        // from it.
        now = t;
        page.refresh();
        const std::map<std::string, double> &v = e.truth;
        ++groups[e.group];
        check.expect(banner->text() == QStringLiteral("Связь есть"), t, banner->text());
        // Before the first link frame there is nothing to compare the link's rows with.
        if (link) {
            check.exact(Reading::UplinkRssi, QString::number(link->rssiTx), t);
            check.exact(Reading::DownlinkRssi, QString::number(link->rssiRx), t);
            check.exact(Reading::A1Raw, QString::number(link->a1), t);
            check.exact(Reading::A2Raw, QString::number(link->a2), t);
            // The raw byte spans 0 to 255 for 0 to 3.3 V: 200 is 2.588 V, and shown as 2.59 it is
            // 0.002 off, within the half hundredth allowed.
            check.near(Reading::A1Volts, link->a1 * 3.3 / 255, 0.005, t, "A1 volts");
            check.near(Reading::A2Volts, link->a2 * 3.3 / 255, 0.005, t, "A2 volts");
        }
        // The rate is not checked during the first two seconds, when there are few frames to count
        // it from.
        if (t > 2000) {
            const std::optional<double> rate = shownNumber(page.reading(Reading::LinkRate).valueText());
            check.expect(rate && *rate >= 26 && *rate <= 29, t, QStringLiteral("link frames a second"));
        }

        if (e.group == "fast") {
            // value_or keeps the first altitude: on the first group it stores that group's own,
            // later it stores back what it holds.
            firstAlt = firstAlt.value_or(v.at("alt"));
            // Shown to 0.1, sent to 0.01.
            check.near(Reading::RelativeAltitude, v.at("alt") - *firstAlt, 0.0701, t, "altitude");
            // 0.05 for rounding to a tenth, 0.01 for the hundredth sent and 0.0001 to spare. The
            // relative altitude above is the difference of two sent values, so it is allowed
            // another 0.01.
            check.near(Reading::BaroAltitude, v.at("alt"), 0.0601, t, "barometric altitude");
            check.near(Reading::VerticalSpeed, v.at("vario"), 0.0551, t, "vertical speed");
            check.near(Reading::Current, v.at("current"), 0.0501, t, "current");
            // The allowance grows with the charge, 0.2 % on top of a fixed 1.5: at 1000 it is 3.5.
            check.near(Reading::Charge, v.at("charge"), 1.5 + v.at("charge") * 0.002, t, "charge");
            // Temperatures and accelerations are read as signed 16-bit numbers, so a stored 65526
            // means -10, while the revolutions are read as unsigned. at() throws if the ID has not
            // been sent yet, so each ID used here must come before the first group that checks it.
            check.exact(Reading::Temperature1, QStringLiteral("%1 °C").arg(qint16(sent.at(0x02))), t);
            check.exact(Reading::Temperature2, QStringLiteral("%1 °C").arg(qint16(sent.at(0x05))), t);
            check.exact(Reading::Rpm, QStringLiteral("%1 об/мин").arg(quint16(sent.at(0x03)) * 60), t);
            // Sent in thousandths: 1234 is 1.234, and shown as 1.23 it is 0.004 off.
            check.near(Reading::AccelX, qint16(sent.at(0x24)) / 1000.0, 0.0051, t, "acceleration X");
            check.near(Reading::AccelY, qint16(sent.at(0x25)) / 1000.0, 0.0051, t, "acceleration Y");
            check.near(Reading::AccelZ, qint16(sent.at(0x26)) / 1000.0, 0.0051, t, "acceleration Z");
        } else if (e.group == "battery") {
            for (int i = 0; i < 4; ++i) {
                const auto cell = v.find("cell" + std::to_string(i));
                if (cell != v.end())
                    lastCell[std::size_t(i)] = cell->second;
            }
            check.near(Reading::BatteryVoltage, v.at("pack"), 0.101, t, "pack voltage");
            check.exact(Reading::Fuel, QStringLiteral("%1 %").arg(sent.at(0x04)), t);
            // From the fifth battery group on. lastCell starts as zeros, and a cell not yet
            // reported would make the expected lowest cell 0 V and the sum too small.
            if (groups["battery"] > 4) {
                check.exact(Reading::CellCount, QStringLiteral("4"), t);
                // The last two characters are cut off first, so that splitting at the spaces
                // leaves just the cells' numbers.
                const QStringList cells = cellsLabel->text().chopped(2).split(u' ', Qt::SkipEmptyParts);
                check.expect(cells.size() == 4, t, cellsLabel->text());
                // Bounded by the list's size as well, because the check on the count above does
                // not stop the test when it fails.
                for (int i = 0; i < 4 && i < cells.size(); ++i)
                    check.expect(std::abs(cells[i].toDouble() - lastCell[std::size_t(i)]) <= 0.0061, t,
                                 QStringLiteral("cell %1 shown %2").arg(i).arg(cells[i]));
                const double lowest = *std::min_element(lastCell.begin(), lastCell.end());
                check.near(Reading::LowestCell, lowest, 0.0061, t, "lowest cell");
                // Four cells add up their errors, hence 0.0091 for the sum against 0.0061 for one
                // cell.
                check.near(Reading::CellSum, lastCell[0] + lastCell[1] + lastCell[2] + lastCell[3], 0.0091, t,
                           "cell sum");
            }
        } else if (e.group == "gps") {
            const bool fix = v.at("fix") != 0;
            const ReadingRow &latitude = page.reading(Reading::Latitude);
            if (fix) {
                // Remembered for the groups without a fix, where the age of the row is counted
                // from this time.
                lastFixMs = t;
                // 2.6e-6 of a degree of latitude is about 0.3 m on the ground.
                check.near(Reading::Latitude, v.at("lat"), 2.6e-6, t, "latitude");
                check.near(Reading::Longitude, v.at("lon"), 2.6e-6, t, "longitude");
                // Home is the position in the first group with a fix, so the first distance
                // expected is 0.
                homeNorth = homeNorth.value_or(v.at("north"));
                homeEast = homeEast.value_or(v.at("east"));
                const double north = v.at("north") - *homeNorth;
                const double east = v.at("east") - *homeEast;
                const double distance = std::hypot(north, east);
                // The allowance widens with the distance: at 500 m it is 0.8 + 1.5 = 2.3 m.
                check.near(Reading::DistanceToHome, distance, 0.8 + distance * 0.003, t, "distance to home");
                // Near home a small error in position swings the bearing: 0.3 m sideways at 30 m
                // is already about 0.6° of the 0.8° allowed. atan2 takes east first, which gives
                // degrees clockwise from north; due west comes out as -90, and the angle
                // comparison matches that with 270.
                if (distance > 30)
                    check.near(Reading::BearingFromHome, std::atan2(east, north) * 180 / M_PI, 0.8, t,
                               "bearing from home", true);
            } else if (!lastFixMs) {
                check.expect(latitude.valueText() == QStringLiteral("нет данных") &&
                                 page.reading(Reading::Longitude).valueText() == QStringLiteral("нет данных"),
                             t, QStringLiteral("a position before the first fix: ") + latitude.valueText());
            } else {
                // The last fix stays, with its age, grey once stale.
                const qint64 age = t - *lastFixMs;
                // The limit itself is still fresh: at 3000 ms the row is not grey, at 3001 ms it
                // is.
                check.expect(
                    latitude.ageText() == ReadingRow::ageText(age) && latitude.isStale() == (age > 3000), t,
                    QStringLiteral("lost fix shown as %1, %2").arg(latitude.valueText(), latitude.ageText()));
            }
            // GPS altitude, speed and course come before the position: they
            // count when the update before had a fix.
            if (fix && previousFix) {
                // Taken at the second fix in a row, so the altitude's starting point may come one
                // group later than home's north and east.
                homeGpsAlt = homeGpsAlt.value_or(v.at("gps_alt"));
                check.near(Reading::GpsAltitude, v.at("gps_alt"), 0.0601, t, "GPS altitude");
                check.near(Reading::AltitudeAboveHome, v.at("gps_alt") - *homeGpsAlt, 0.0701, t,
                           "altitude above home");
                check.near(Reading::GroundSpeed, v.at("speed"), 0.0691, t, "ground speed");
                check.near(Reading::Course, v.at("course"), 0.5101, t, "course", true);
            }
            // Updated after its use above, so that it still tells of the group before. A first fix
            // after a loss is therefore not checked for altitude, speed and course.
            previousFix = fix;
        }
    }
    QVERIFY2(check.failures.isEmpty(), qPrintable(check.failures.join(u'\n')));
    // Proof that every kind of group really came; without these counts an empty flight would pass.
    QVERIFY2(groups["fast"] > 3000 && groups["gps"] > 600 && groups["battery"] > 600,
             qPrintable(QString::number(groups["fast"])));
    QVERIFY2(check.count > 70000, qPrintable(QString::number(check.count)));
    // The summary box at the end of the flight, as the summary's text has it.
    const QStringList lines = flight.summaryText().split(u'\n', Qt::SkipEmptyParts);
    for (int row : {0, 1, 2, 3, 6, 7}) {
        const QString shown =
            page.findChild<SteadyLabel *>(QStringLiteral("summaryValue%1").arg(row))->text();
        // The colon before and the line break after make it a match of the whole value: "12" does
        // not pass for a line ending in ": 125". The last line has no break after it once joined,
        // so it is tried separately.
        QVERIFY2(lines.join(u'\n').contains(QStringLiteral(": ") + shown + u'\n') ||
                     lines.last().endsWith(QStringLiteral(": ") + shown),
                 qPrintable(shown));
    }

    // The receiver falls silent: the page says when.
    const qint64 lastLinkMs = flight.quantity(FlightState::Measure::UplinkRssi).timeMs();
    // One millisecond past a second and a half since the last link frame, when the banner must
    // already report the loss.
    now = lastLinkMs + 1501;
    page.refresh();
    // The banner names the moment of the last link frame, not the moment the loss was noticed. A
    // last frame at 609990 ms reads 12:10:09, the fraction cut off.
    QCOMPARE(banner->text(), QStringLiteral("Связь потеряна в ") +
                                 QTime(12, 0).addMSecs(int(lastLinkMs)).toString(QStringLiteral("HH:mm:ss")));
}

QTEST_MAIN(TestInstrumentsPageSimulated)
#include "tst_InstrumentsPageSimulated.moc"
