// The "Полёт" page: type that follows the tiles' size and is read from 2 m
// in a maximized window, stale and doubtful values shown as on "Приборы",
// the time left as the flight state reckons it, the two themes kept in the
// settings, a tile's click that opens its curves on "Графики", and the
// pack's capacity, one with the charge alarm's.

#include "SimulatedFlight.h"
#include "TemporarySettings.h"
#include "alarmwatch/AlarmMonitor.h"
#include "app/alarms/AlarmsPage.h"
#include "app/flightview/FlightTile.h"
#include "app/flightview/FlightViewPage.h"
#include "app/plots/PlotsPage.h"
#include "app/shell/TfrmMain.h"
#include "flight/FlightState.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

using Tile = FlightViewPage::Tile;
using Look = FlightTile::Look;

// Written out by hand: a tile added to the enum has to be added here too, or the readability test
// passes it by.
constexpr Tile AllTiles[] = {Tile::Battery, Tile::Height, Tile::Speed,      Tile::Home,
                             Tile::Signal,  Tile::Mode,   Tile::Satellites, Tile::FlightTime};

// How tall a digit stands in the tile's value type.
int digitHeight(const FlightTile &tile)
{
    // The tight rectangle covers only the inked digit, which is lower than the font's pixel size,
    // so the limit applies to what the eye really sees.
    return QFontMetrics(tile.valueFont()).tightBoundingRect(QStringLiteral("0")).height();
}

// Sends one altitude reading as a pair of hub frames with the same time: the metres under 0x10,
// then a zero under 0x21. The metres have to fit a qint16, so 9000 is fine while anything above
// 32767 would wrap.
void baro(FlightState &flight, int metres, qint64 ms)
{
    flight.hubFrame({0x10, qint16(metres), ms});
    flight.hubFrame({0x21, 0, ms});
}

} // namespace

class TestFlightViewPage : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_stored.clear(); }
    void typeFollowsTheTile_data();
    void typeFollowsTheTile();
    void readableInAMaximizedWindow_data();
    void readableInAMaximizedWindow();
    void staleAndDoubtfulShown();
    void timeLeftAsReckoned();
    void themeSwitchedAndKept();
    void clickOpensTheCurves();
    void signalMarksFollowTheAlarms();
    void capacityStepsPastWhatTheAlarmRefuses_data();
    void capacityStepsPastWhatTheAlarmRefuses();
    void capacityTypedBelowTheLeastNotTaken();
    void oneCapacityForTheAlarmAndTheTimeLeft();

private:
    TemporarySettings m_stored;
    // The clock of the pages built here: they get a lambda that returns it, so a test ages the
    // data by setting a number and never waits. init() does not reset it, so a test that depends
    // on the time must set it itself.
    qint64 m_now = 0;
};

void TestFlightViewPage::typeFollowsTheTile_data()
{
    QTest::addColumn<QSize>("small");
    QTest::addColumn<QSize>("large");
    QTest::addColumn<double>("growth"); // at least
    // Both sides double, so the type should nearly double; 1.8 instead of 2 leaves room for
    // rounding and for parts that do not scale.
    QTest::newRow("twice as large") << QSize(300, 150) << QSize(600, 300) << 1.8;
    // With the width unchanged the widest value soon fills the line, so much less growth is asked
    // for than the doubled height would suggest.
    QTest::newRow("taller only") << QSize(500, 120) << QSize(500, 240) << 1.3;
    // In a narrow, tall tile the width is what limits the type, so doubling the width alone must
    // bring nearly the whole gain.
    QTest::newRow("wider only") << QSize(200, 300) << QSize(400, 300) << 1.8;
}

void TestFlightViewPage::typeFollowsTheTile()
{
    QFETCH(QSize, small);
    QFETCH(QSize, large);
    QFETCH(double, growth);
    FlightTile tile(QStringLiteral("Высота"), QStringLiteral("-888.8 м"), {});
    tile.resize(small);
    // The tile is never shown, and Qt holds back the resize event of a hidden widget, so the type
    // size has to be right without that event.
    const int before = tile.valuePixelSize();
    tile.resize(large);
    QVERIFY2(tile.valuePixelSize() >= before * growth,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(tile.valuePixelSize())));
    // The widest value still fits: the type is sized for it, not for what is shown now.
    tile.showLines({{QStringLiteral("-888.8 м"), Look::Doubtful}});
    const QFontMetrics metrics(tile.valueFont());
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("-888.8 м")) < large.width());
    // The flag follows from the look of the line just shown; nothing else marks the tile as
    // doubtful.
    QVERIFY(tile.isDoubtful());
}

// The screen's size less a title bar: every tile's digits at least 48 px tall.
void TestFlightViewPage::readableInAMaximizedWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1366x768") << QSize(1366, 740);
    QTest::newRow("1600x1000") << QSize(1600, 970);
}

void TestFlightViewPage::readableInAMaximizedWindow()
{
    QFETCH(QSize, size);
    FlightState flight;
    FlightViewPage page(
        flight, [this] { return m_now; }, m_stored.settings());
    page.resize(size);
    page.show();
    // The tiles get their final sizes from the layout when the page is shown, so measuring them
    // earlier would measure the wrong type.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    for (Tile t : AllTiles) {
        const FlightTile &tile = page.tile(t);
        QVERIFY2(digitHeight(tile) >= 48, qPrintable(QStringLiteral("%1: %2 px digits in %3x%4")
                                                         .arg(tile.caption())
                                                         .arg(digitHeight(tile))
                                                         .arg(tile.width())
                                                         .arg(tile.height())));
    }
}

// Takes one tile through its looks in turn: no data, fresh, stale, doubtful. Frames and the clock
// are set first and refresh() is called after them, so the tile is compared with the state at a
// known moment.
void TestFlightViewPage::staleAndDoubtfulShown()
{
    FlightState flight;
    FlightViewPage page(
        flight, [this] { return m_now; }, m_stored.settings());
    const FlightTile &height = page.tile(Tile::Height);
    page.refresh();
    QCOMPARE(height.line(0).look, Look::NoData);

    // The first reading serves as the zero level, so 100 m followed by 110 m shows as 10.0 m, not
    // 110.
    baro(flight, 100, 0);
    baro(flight, 110, 500);
    m_now = 1000;
    page.refresh();
    QCOMPARE(height.line(0).text, QStringLiteral("10.0 м"));
    QCOMPARE(height.line(0).look, Look::Fresh);
    // At 1000 the last frame is 500 ms old, and a fresh value carries no age text.
    QCOMPARE(height.age(), QString());
    const QColor fresh = height.lineColour(0);

    m_now = 20'000;
    page.refresh();
    QCOMPARE(height.line(0).look, Look::Stale);
    // The last frame came at 500, so the age is 19,500 ms; it is cut to whole seconds, which gives
    // 19 and not 20.
    QCOMPARE(height.age(), QStringLiteral("19 с назад"));
    QCOMPARE(height.lineColour(0), FlightTheme::day().stale);

    // 8.9 km in 20 s: no model climbs so.
    baro(flight, 9000, 21'000);
    // The clock moves to the time of the new frame, so the value has no age at all and its look
    // can come only from the doubt, not from staleness.
    m_now = 21'000;
    page.refresh();
    QCOMPARE(height.line(0).look, Look::Doubtful);
    QCOMPARE(height.lineColour(0), FlightTheme::day().doubtful);
    QVERIFY(height.lineColour(0) != fresh);
    QVERIFY(height.isDoubtful());
    QVERIFY(!height.toolTip().isEmpty());
}

void TestFlightViewPage::timeLeftAsReckoned()
{
    const SimulatedFlight sim = SimulatedFlight::withPack(1, 200'000, 1500);
    FlightState flight;
    // The same 1500 the simulated pack is made with, stored before the page is built, so that the
    // page starts with the capacity that fits the flight.
    m_stored.settings().setPackCapacity({1500, 20});
    FlightViewPage page(
        flight, [this] { return m_now; }, m_stored.settings());
    for (const SimulatedFlight::Frame &f : sim.frames) {
        flight.hubFrame({f.id, qint16(f.value), f.ms});
        // Leaves the clock at the last frame, so the first refresh sees data with no age.
        m_now = f.ms;
    }
    page.refresh();
    const FlightTile &battery = page.tile(Tile::Battery);
    const std::optional<TimeLeft> left = flight.timeLeft(m_now);
    // Guards the lines below: they dereference the optional, and the fresh look is expected of an
    // estimate that is trusted.
    QVERIFY(left && left->trusted());
    // The tile must repeat the flight state's own text; a second reckoning in the page could drift
    // away from it.
    QCOMPARE(battery.line(1).text, left->text());
    QVERIFY(battery.line(1).text.contains(QStringLiteral(" ± ")));
    QCOMPARE(battery.line(1).look, Look::Fresh);
    QVERIFY2(battery.detail().contains(QStringLiteral("мА·ч")), qPrintable(battery.detail()));

    // Ten seconds without a frame are enough to turn the estimate stale, with nothing changed but
    // the clock.
    m_now += 10'000;
    page.refresh();
    QCOMPARE(battery.line(1).look, Look::Stale);
}

void TestFlightViewPage::themeSwitchedAndKept()
{
    FlightState flight;
    {
        FlightViewPage page(
            flight, [this] { return m_now; }, m_stored.settings());
        QVERIFY(!page.isNight());
        page.resize(800, 500);
        const QPoint inside(20, 20);
        FlightTile &tile = page.tile(Tile::Speed);
        // grab() paints the tile into a pixmap without a window on the screen, so the colour is
        // taken from real painting and not from a property.
        QCOMPARE(tile.grab().toImage().pixelColor(inside), FlightTheme::day().tile);
        auto *button = page.findChild<QPushButton *>(QStringLiteral("themeButton"));
        QVERIFY(button);
        button->click();
        QVERIFY(page.isNight());
        // The same reference is used after the click: the theme has to repaint the existing tiles,
        // since replacing them would leave the reference dangling.
        QCOMPARE(tile.grab().toImage().pixelColor(inside), FlightTheme::night().tile);
    }
    AppSettings again(m_stored.fileName());
    FlightViewPage next(
        flight, [this] { return m_now; }, again);
    // The day theme is the default, so night can only have come out of the stored settings.
    QVERIFY(next.isNight());
}

void TestFlightViewPage::clickOpensTheCurves()
{
    // The whole main window is needed, because the click has to reach two things outside the page:
    // the tab control and the plots page.
    TfrmMain window(m_stored.settings());
    auto *page = window.findChild<FlightViewPage *>();
    auto *plots = window.findChild<PlotsPage *>();
    auto *pages = window.findChild<QTabWidget *>(QStringLiteral("pgPages"));
    QVERIFY(page && plots && pages);
    // With a real size and an exposed window the tiles have their places, so the simulated clicks
    // land inside them.
    page->resize(900, 600);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));

    // A tile without a curve leaves the pages as they are.
    QTest::mouseClick(&page->tile(Tile::Mode), Qt::LeftButton);
    QCOMPARE(pages->currentIndex(), 0);

    const FlightTile &height = page->tile(Tile::Height);
    QTest::mouseClick(&page->tile(Tile::Height), Qt::LeftButton);
    QCOMPARE(pages->currentWidget(), plots);
    // The tile's series go to the first plot in the tile's own order; the list is then spelt out,
    // so that two equally wrong lists cannot agree.
    QCOMPARE(plots->plotSeries(0), height.plotIds());
    QCOMPARE(height.plotIds(), (QStringList{"flight.altitude", "flight.verticalSpeed"}));
}

void TestFlightViewPage::signalMarksFollowTheAlarms()
{
    TfrmMain window(m_stored.settings());
    auto *page = window.findChild<FlightViewPage *>();
    auto *alarms = window.findChild<AlarmsPage *>();
    QVERIFY(page && alarms);
    page->refresh();
    // Both marks come from the default alarm settings, before anything is typed.
    QCOMPARE(page->tile(Tile::Signal).detail(), QStringLiteral("тревога 45, критично 42"));
    auto *low = alarms->findChild<QLineEdit *>(QStringLiteral("alarmThreshold_signalLow"));
    QVERIFY(low);
    low->setText(QStringLiteral("50"));
    emit low->editingFinished();
    page->refresh();
    // The new threshold reaches the tile without a restart, and the critical mark stays as it was.
    QCOMPARE(page->tile(Tile::Signal).detail(), QStringLiteral("тревога 50, критично 42"));
}

// The capacity is the charge alarm's, which takes 0 (not known) or 50 mAh
// and more: the arrows never leave a value between, which the next start
// would not read.
void TestFlightViewPage::capacityStepsPastWhatTheAlarmRefuses_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("to");
    // A step is 100, and 2200 - 100 = 2100 lies in the allowed range, so nothing is adjusted.
    QTest::newRow("a whole step") << 2200 << -1 << 2100;
    // 120 - 100 = 20 falls between 0 and 50, so the step stops at 50 and does not jump straight to
    // "not known".
    QTest::newRow("down to the least") << 120 << -1 << 50;
    // At 50 another step down cannot stop at 50 again, or 0 could never be reached with the
    // arrows.
    QTest::newRow("down from the least to not known") << 50 << -1 << 0;
    // 900 - 1000 is below zero and ends at 0, not at 50.
    QTest::newRow("a page down to not known") << 900 << -10 << 0;
    // A full step up from 0 lands on 100, past the least value.
    QTest::newRow("up from not known") << 0 << 1 << 100;
}

void TestFlightViewPage::capacityStepsPastWhatTheAlarmRefuses()
{
    QFETCH(int, from);
    QFETCH(int, steps);
    QFETCH(int, to);
    FlightState flight;
    FlightViewPage page(
        flight, [this] { return m_now; }, m_stored.settings());
    auto *capacity = page.findChild<QSpinBox *>(QStringLiteral("packCapacity"));
    QVERIFY(capacity);
    capacity->setValue(from);
    // Qt sends the arrows, the wheel and the page keys through stepBy(), so calling it covers them
    // all; ten steps are one page.
    capacity->stepBy(steps);
    QCOMPARE(capacity->value(), to);
    AppSettings nextStart(m_stored.fileName());
    // The spy is attached before the first read, because a problem is reported while a value is
    // being read.
    QSignalSpy problems(&nextStart, &AppSettings::problemFound);
    QStringList unread;
    QCOMPARE(nextStart.alarms(&unread).capacityMah, double(to));
    // The alarm and the time left read the capacity through different calls, and both must give
    // the same number.
    QCOMPARE(nextStart.packCapacity().capacityMah, double(to));
    QVERIFY(unread.isEmpty());
    QCOMPARE(problems.count(), 0);
}

void TestFlightViewPage::capacityTypedBelowTheLeastNotTaken()
{
    FlightState flight;
    FlightViewPage page(
        flight, [this] { return m_now; }, m_stored.settings());
    auto *capacity = page.findChild<QSpinBox *>(QStringLiteral("packCapacity"));
    QVERIFY(capacity);
    capacity->selectAll();
    // The keys arrive one by one, so neither "3" nor "30" may be taken on the way; Return then
    // puts the last good value back.
    QTest::keyClicks(capacity, QStringLiteral("30"));
    QTest::keyClick(capacity, Qt::Key_Return);
    QCOMPARE(capacity->value(), 2200);
    QVERIFY(!m_stored.contains(QStringLiteral("alarms/capacityMah")));
    capacity->selectAll();
    // "300" passes through the same "3" and "30", so a value that is still too small must be
    // allowed while typing and judged only when finished.
    QTest::keyClicks(capacity, QStringLiteral("300"));
    QTest::keyClick(capacity, Qt::Key_Return);
    QCOMPARE(capacity->value(), 300);
    QCOMPARE(m_stored.settings().alarms().capacityMah, 300.0);
}

// Typed on either page, the capacity is on both at once, the charge alarm
// judges by it, and the time left reckons with it.
void TestFlightViewPage::oneCapacityForTheAlarmAndTheTimeLeft()
{
    TfrmMain window(m_stored.settings());
    auto *page = window.findChild<FlightViewPage *>();
    auto *alarms = window.findChild<AlarmsPage *>();
    auto *monitor = window.findChild<AlarmMonitor *>();
    QVERIFY(page && alarms && monitor);
    auto *spin = page->findChild<QSpinBox *>(QStringLiteral("packCapacity"));
    auto *field = alarms->findChild<QLineEdit *>(QStringLiteral("alarmCapacity"));
    QVERIFY(spin && field);
    // The frames go into the window's own flight state, so the estimate below is reckoned by the
    // object the window wires the capacity into.
    FlightState &flight = window.session().flight();
    for (const SimulatedFlight::Frame &f : SimulatedFlight::withPack(1, 120'000, 1500).frames) {
        flight.hubFrame({f.id, qint16(f.value), f.ms});
        m_now = f.ms;
    }
    // Enough charge has to be used for the capacities to give clearly different percentages: with
    // 100 mAh gone, 1500 leaves 93.3 % and 3000 leaves 96.7 %.
    QVERIFY(flight.consumedMah() > 100);

    struct Typed
    {
        bool onFlightPage;
        int mah;
    };
    // The pages take turns, so each is once the source and once the receiver. The 0 stands before
    // another capacity to show that the estimate goes over to the voltage and comes back to the
    // charge.
    for (const Typed &t :
         {Typed{true, 1500}, Typed{false, 3000}, Typed{true, 4000}, Typed{false, 0}, Typed{false, 2600}}) {
        const QString where =
            QStringLiteral("%1 mAh on %2").arg(t.mah).arg(t.onFlightPage ? "Полёт" : "Тревоги");
        if (t.onFlightPage) {
            spin->setValue(t.mah);
        } else {
            field->setText(QString::number(t.mah));
            emit field->editingFinished();
        }
        // The alarms page must not refuse a value that came from the other page either.
        QVERIFY2(alarms->refusal().isEmpty(), qPrintable(where));
        QCOMPARE(spin->value(), t.mah);
        QCOMPARE(field->text(), QString::number(t.mah));
        QCOMPARE(monitor->engine().settings().capacityMah, double(t.mah));
        const std::optional<TimeLeft> left = flight.timeLeft(m_now);
        QVERIFY2(left, qPrintable(where));
        // With no capacity there is nothing to take a percentage of, so the estimate rests on the
        // voltage; the branch also keeps the division below away from zero.
        if (t.mah == 0) {
            QCOMPARE(left->basis, TimeLeft::Basis::Voltage);
        } else {
            QCOMPARE(left->basis, TimeLeft::Basis::Charge);
            // What is left is the unused share of the typed capacity: 150 mAh used out of 1500
            // would be 90 %.
            QVERIFY2(std::abs(left->percentLeft - 100 * (1 - flight.consumedMah() / t.mah)) < 0.01,
                     qPrintable(where + QStringLiteral(": %1 %").arg(left->percentLeft)));
        }
        // Opened anew in each round, so every value, the 0 included, is shown to be stored at once
        // and not when the window closes.
        AppSettings nextStart(m_stored.fileName());
        QCOMPARE(nextStart.alarms().capacityMah, double(t.mah));
        QCOMPARE(nextStart.packCapacity().capacityMah, double(t.mah));
    }
}

QTEST_MAIN(TestFlightViewPage)
#include "tst_FlightViewPage.moc"
