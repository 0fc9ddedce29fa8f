/*
 * Exercises the plots page on its own, outside the main window: which curves it draws by default,
 * which time range it shows, what its table, cursor label and saved pictures contain, and where
 * axes and legends lie. A test fills a SeriesStore, as a rule through Flight, whose values follow
 * from the second of the sample, and then puts a ShownPage on it. The page goes on reading that
 * store, so samples appended later show up at the next refresh or timer beat. The store therefore
 * has to outlive the page, which is why each test declares it first.
 */
#include "app/plots/PlotStack.h"
#include "app/plots/PlotsPage.h"
#include "app/widgets/ShownPageTimer.h"
#include "series/SeriesIds.h"
#include "series/SeriesStore.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Not zero, so that absolute times and times counted from the first sample cannot be mixed up
// unnoticed: at(13) is 1,013,000 ms, yet the cursor label has to read 0:00:13.
constexpr qint64 StartMs = 1'000'000;

qint64 at(int second)
{
    // Widened before the multiplication, so the product is computed in 64 bits.
    return StartMs + qint64(second) * 1000;
}

// Twenty minutes at one sample a second: RSSI 90 - s % 10, battery 12, 11.5, 11, 10.5 over and over.
struct Flight
{
    SeriesStore store;
    int uplink;

    // Without the battery both voltage series are still registered but stay empty, which lets a
    // test tell a series that merely exists from one that has samples. Times run from at(0) to
    // at(seconds - 1), so the default flight ends at at(1199).
    explicit Flight(bool withBattery = true, int seconds = 1200)
    {
        uplink = store.addSeries({SeriesIds::UplinkRssi, QStringLiteral("RSSI модели"), QString()});
        const int downlink =
            store.addSeries({SeriesIds::DownlinkRssi, QStringLiteral("RSSI телеметрии"), QString()});
        const int battery =
            store.addSeries({SeriesIds::BatteryVoltage, QStringLiteral("Батарея"), QStringLiteral("В")});
        const int cell =
            store.addSeries({SeriesIds::LowestCell, QStringLiteral("Мин. банка"), QStringLiteral("В")});
        const int altitude =
            store.addSeries({SeriesIds::Altitude, QStringLiteral("Высота"), QStringLiteral("м")});
        const int speed =
            store.addSeries({SeriesIds::GroundSpeed, QStringLiteral("Скорость"), QStringLiteral("км/ч")});
        for (int s = 0; s < seconds; ++s) {
            // Falls from 90 to 81 and jumps back every ten seconds, so any ten samples in a row
            // average 85.5.
            store.append(uplink, at(s), float(90 - s % 10));
            store.append(downlink, at(s), 80);
            if (withBattery) {
                store.append(battery, at(s), 12.0f - 0.5f * float(s % 4));
                store.append(cell, at(s), 4.0f);
            }
            store.append(altitude, at(s), float(s % 100));
            store.append(speed, at(s), 30);
        }
    }

    // Lengthens the uplink series only; the others end where the constructor left them. With one
    // sample a second from second 0, the series' size is also the next second to write, so
    // repeated calls leave neither a hole nor a duplicate, and a length already reached adds
    // nothing.
    void extendTo(int seconds)
    {
        for (int s = int(store.series(uplink).size()); s < seconds; ++s)
            store.append(uplink, at(s), 90);
    }
};

// A page on screen with its first drawing done. The member order matters: `plots` is looked up
// inside `page`, so `page` has to be constructed before it.
struct ShownPage
{
    PlotsPage page;
    PlotStack *plots;

    explicit ShownPage(const SeriesStore &store) : page(store), plots(page.findChild<PlotStack *>())
    {
        page.resize(1000, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Draws now instead of at the timer's next beat, so a test can check the page straight
        // after construction.
        page.refresh();
    }

    // In the pixel coordinates of the plot widget, which is what the mouse and wheel events sent
    // to it expect.
    QPoint plotCentre() const
    {
        const QRect r = plots->axisRect(0)->rect();
        return r.center();
    }
};

using Range = std::pair<qint64, qint64>;

// Joins the cells after the label, in the order lowest, highest, mean, unit, so one comparison
// covers the whole row. A series without a unit ends in a bare bar, as in "81|90|85.5|".
QString row(const QTableWidget *table, const QString &label)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 0)->text() == label) {
            QStringList cells;
            for (int c = 1; c < table->columnCount(); ++c)
                cells.append(table->item(r, c)->text());
            return cells.join(u'|');
        }
    }
    // No real row reads like this, so a missing label fails the comparison with a readable text.
    return QStringLiteral("no row");
}

// The lowest and highest sample of a series in [t0, t1).
std::pair<float, float> hull(const Series &s, qint64 t0, qint64 t1)
{
    // Inverted infinities let the first sample set both ends. A range without samples returns them
    // unchanged, with the lowest above the highest.
    std::pair<float, float> h{INFINITY, -INFINITY};
    for (qint64 i = s.lowerBound(t0); i < s.size() && s.timeAt(i) < t1; ++i)
        h = {std::min(h.first, s.valueAt(i)), std::max(h.second, s.valueAt(i))};
    return h;
}

} // namespace

class TestPlotsPage : public QObject
{
    Q_OBJECT

private slots:
    void defaultPlotsHoldTheSeriesThatHaveSamples_data();
    void defaultPlotsHoldTheSeriesThatHaveSamples();
    void followLiveLeavesOnZoomOrDragAndComesBackOnTheButton_data();
    void followLiveLeavesOnZoomOrDragAndComesBackOnTheButton();
    void statisticsTableShowsTheVisibleRange_data();
    void statisticsTableShowsTheVisibleRange();
    void gapsAreDrawnAsBreaks();
    void cursorShowsValuesUnderTheMouse();
    void savePictureWritesAPicture_data();
    void savePictureWritesAPicture();
    void hiddenPageSleepsAndCatchesUpWhenShown();
    void valueAxisPerScale_data();
    void valueAxisPerScale();
    void legendsLieOutsideThePlotArea_data();
    void legendsLieOutsideThePlotArea();
    void replayWindowEndsAtThePosition_data();
    void replayWindowEndsAtThePosition();
};

void TestPlotsPage::defaultPlotsHoldTheSeriesThatHaveSamples_data()
{
    QTest::addColumn<bool>("withBattery");
    QTest::addColumn<QList<QStringList>>("plots");
    QTest::newRow("battery") << true
                             << QList<QStringList>{{SeriesIds::UplinkRssi, SeriesIds::DownlinkRssi},
                                                   {SeriesIds::BatteryVoltage, SeriesIds::LowestCell},
                                                   {SeriesIds::Altitude, SeriesIds::GroundSpeed}};
    // The battery series are registered here too but have no samples, so their plot is left out
    // and height and speed move up to second place.
    QTest::newRow("no battery") << false
                                << QList<QStringList>{{SeriesIds::UplinkRssi, SeriesIds::DownlinkRssi},
                                                      {SeriesIds::Altitude, SeriesIds::GroundSpeed}};
}

// Checks the count on the page and on the widget that draws, then the curves of each plot in
// order.
void TestPlotsPage::defaultPlotsHoldTheSeriesThatHaveSamples()
{
    QFETCH(bool, withBattery);
    QFETCH(QList<QStringList>, plots);
    Flight flight(withBattery);
    ShownPage shown(flight.store);
    QCOMPARE(shown.page.plotCount(), int(plots.size()));
    QCOMPARE(shown.plots->plotCount(), int(plots.size()));
    for (int p = 0; p < plots.size(); ++p)
        QCOMPARE(shown.page.plotSeries(p), plots[p]);
}

void TestPlotsPage::followLiveLeavesOnZoomOrDragAndComesBackOnTheButton_data()
{
    QTest::addColumn<bool>("wheel");
    QTest::newRow("wheel zoom") << true;
    QTest::newRow("drag") << false;
}

void TestPlotsPage::followLiveLeavesOnZoomOrDragAndComesBackOnTheButton()
{
    QFETCH(bool, wheel);
    Flight flight;
    ShownPage shown(flight.store);
    PlotsPage &page = shown.page;
    QVERIFY(page.isFollowingLive());
    // The range is half open, so its end lies 1 ms past the newest sample to include it. With the
    // last sample at 2,199,000 ms, the five minutes run from 1,899,001 to 2,199,001.
    QCOMPARE(page.visibleRange(), Range(at(1199) + 1 - 5 * 60000, at(1199) + 1));

    const QPoint centre = shown.plotCentre();
    if (wheel) {
        // An angle delta of 120 is one notch of an ordinary wheel.
        QWheelEvent event(centre, shown.plots->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(shown.plots, &event);
    } else {
        QTest::mousePress(shown.plots, Qt::LeftButton, Qt::NoModifier, centre);
        // Built by hand so that the move carries the pressed left button in its state, as a real
        // drag does; the button argument itself stays NoButton, because a move neither presses nor
        // releases one.
        QMouseEvent move(QEvent::MouseMove, centre + QPoint(150, 0),
                         shown.plots->mapToGlobal(centre + QPoint(150, 0)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(shown.plots, &move);
        QTest::mouseRelease(shown.plots, Qt::LeftButton, Qt::NoModifier, centre + QPoint(150, 0));
    }
    QVERIFY(!page.isFollowingLive());
    // Kept as the reference for what follows: the view must stay exactly here while new samples
    // arrive. The next check makes sure the gesture changed the range at all.
    const Range moved = page.visibleRange();
    QVERIFY(moved != Range(at(1199) + 1 - 5 * 60000, at(1199) + 1));
    const QPushButton *button = page.findChild<QPushButton *>(QStringLiteral("btnFollowLive"));
    QVERIFY(!button->isChecked());

    // New samples no longer move the view.
    flight.extendTo(1300);
    page.refresh();
    QCOMPARE(page.visibleRange(), moved);

    // The click has to bring the view to the newest sample by itself; no refresh comes between it
    // and the checks.
    QTest::mouseClick(const_cast<QPushButton *>(button), Qt::LeftButton);
    QVERIFY(page.isFollowingLive());
    QVERIFY(button->isChecked());
    QCOMPARE(page.visibleRange(), Range(at(1299) + 1 - 5 * 60000, at(1299) + 1));
    flight.extendTo(1400);
    page.refresh();
    // Following goes on after the click: a hundred more seconds move the end to 2,399,001.
    QCOMPARE(page.visibleRange().second, at(1399) + 1);
}

void TestPlotsPage::statisticsTableShowsTheVisibleRange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("uplink");
    QTest::addColumn<QString>("battery");
    // The end is not included: seconds 100 to 199 hold ten whole runs of 90 down to 81, mean 85.5,
    // and twenty-five runs of the four voltages, mean 11.25.
    QTest::newRow("100 s") << 100 << 200 << "81|90|85.5|"
                           << "10.5|12|11.25|В";
    // Only seconds 100 and 101 count, with 90 and 89, and 12 and 11.5 V. If second 102 slipped in,
    // the lowest RSSI would be 88.
    QTest::newRow("2 s") << 100 << 102 << "89|90|89.5|"
                         << "11.5|12|11.75|В";
    // The flight ends at second 1199, so no sample is left; dashes take the place of the numbers
    // while the unit stays.
    QTest::newRow("after the data") << 2000 << 2100 << "—|—|—|"
                                    << "—|—|—|В";
}

void TestPlotsPage::statisticsTableShowsTheVisibleRange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, uplink);
    QFETCH(QString, battery);
    Flight flight;
    ShownPage shown(flight.store);
    const auto *table = shown.page.findChild<QTableWidget *>(QStringLiteral("tblPlotStatistics"));
    // Three default plots of two curves each, one row per curve.
    QCOMPARE(table->rowCount(), 6);

    shown.page.showRange(at(from), at(to));
    QCOMPARE(row(table, QStringLiteral("RSSI модели")), uplink);
    QCOMPARE(row(table, QStringLiteral("Батарея")), battery);
    // Speed is a constant 30, so lowest, highest and mean agree. 1200 is the length of the default
    // flight, past which the dashes appear.
    QCOMPARE(row(table, QStringLiteral("Скорость")),
             from < 1200 ? QStringLiteral("30|30|30|км/ч") : QStringLiteral("—|—|—|км/ч"));
}

// Two stretches of a hundred samples with a hundred seconds of silence between them must give two
// separate lines. QCustomPlot interrupts a graph's line at a NaN value, so the test looks for
// exactly one such point and for its neighbours on either side of the silence.
void TestPlotsPage::gapsAreDrawnAsBreaks()
{
    SeriesStore store;
    const int altitude =
        store.addSeries({SeriesIds::Altitude, QStringLiteral("Высота"), QStringLiteral("м")});
    for (int s = 0; s < 100; ++s)
        store.append(altitude, at(s), float(s));
    for (int s = 200; s < 300; ++s)
        store.append(altitude, at(s), float(s));
    ShownPage shown(store);
    QCOMPARE(shown.page.plotSeries(0), QStringList{SeriesIds::Altitude});
    shown.page.showRange(at(0), at(300));

    // Keys are seconds after the first sample; a column is under half a second wide.
    QList<double> keys;
    QList<int> breaks;
    for (const QCPGraphData &d : *shown.plots->curveGraph(0, 0)->data()) {
        if (std::isnan(d.value))
            breaks.append(int(keys.size()));
        keys.append(d.key);
    }
    QVERIFY(keys.size() > 200);
    // Has to hold before the index is used below.
    QCOMPARE(breaks.size(), 1);
    // The last point before the break still belongs to the first stretch, which ends at second 99,
    // and the next one belongs to the second, which starts at 200 less the width of a column.
    QVERIFY2(keys[breaks[0] - 1] < 100, qPrintable(QString::number(keys[breaks[0] - 1])));
    QVERIFY2(keys[breaks[0] + 1] > 199.5, qPrintable(QString::number(keys[breaks[0] + 1])));
}

void TestPlotsPage::cursorShowsValuesUnderTheMouse()
{
    Flight flight;
    ShownPage shown(flight.store);
    shown.page.showRange(at(0), at(20));
    // Its coordinates are seconds after the first sample, not milliseconds of the store.
    QCPAxis *time = shown.plots->axisRect(0)->axis(QCPAxis::atBottom);
    // Half a second after the sample of second 13.
    const QPoint point(int(std::lround(time->coordToPixel(13.5))), shown.plotCentre().y());
    QTest::mouseMove(shown.plots, point);
    const QLabel *label = shown.page.findChild<QLabel *>(QStringLiteral("lblPlotCursor"));
    // Half a second of margin on both sides keeps the rounding to a whole pixel from reaching
    // another sample. The label gives the time and values of second 13: 90 - 3 = 87 for the RSSI,
    // and 12 - 0.5 = 11.5 V, since 13 % 4 is 1.
    QVERIFY2(label->text().startsWith(QStringLiteral("0:00:13 — ")), qPrintable(label->text()));
    QVERIFY2(label->text().contains(QStringLiteral("RSSI модели: 87;")), qPrintable(label->text()));
    QVERIFY2(label->text().contains(QStringLiteral("Батарея: 11.5 В;")), qPrintable(label->text()));
}

void TestPlotsPage::savePictureWritesAPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << "plots.png";
    QTest::newRow("svg") << "plots.svg";
}

void TestPlotsPage::savePictureWritesAPicture()
{
    QFETCH(QString, name);
    Flight flight;
    ShownPage shown(flight.store);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(shown.page.savePicture(path));
    // The uplink curve's colour: the curves are in the picture, not only the frame.
    const QColor curve(31, 119, 180);

    if (name.endsWith(QStringLiteral(".png"))) {
        QImage image;
        QVERIFY(image.load(path, "PNG"));
        QCOMPARE(image.width(), shown.plots->width());
        // The picture is as wide as the plot widget but taller, so it holds more than the widget's
        // own area.
        QVERIFY(image.height() > shown.plots->height());
        int curvePixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Only exact matches count; pixels blended by antialiasing at a curve's edge do not,
            // so the threshold below is about solid parts of the line.
            for (int x = 0; x < image.width(); ++x)
                curvePixels += image.pixelColor(x, y) == curve;
        }
        QVERIFY2(curvePixels > 200, qPrintable(QString::number(curvePixels)));
    } else {
        QSvgRenderer svg(path);
        QVERIFY(svg.isValid());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An SVG keeps the colour as text, here "#1f77b4", so the file can be searched without
        // rendering it.
        QVERIFY(file.readAll().contains(curve.name().toLatin1()));
    }
    if (name.endsWith(QStringLiteral(".svg"))) {
        // Announced before the call that triggers them. Qt Test also fails when an announced
        // message never comes, so this is limited to SVG, whose generator warns about a file it
        // cannot open.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("could not open output device")));
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    }
    // The folder does not exist, so saving must report failure through its result.
    QVERIFY(!shown.page.savePicture(dir.filePath(QStringLiteral("missing/folder/") + name)));
}

// A hidden page must not wake the window ten times a second on a live link.
void TestPlotsPage::hiddenPageSleepsAndCatchesUpWhenShown()
{
    Flight flight(true, 60);
    ShownPage shown(flight.store);
    const ShownPageTimer *timer = shown.page.findChild<ShownPageTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    // The end for a flight of 60 seconds, 1 ms past second 59.
    const qint64 shownEnd = shown.page.visibleRange().second;

    shown.page.hide();
    QVERIFY(!timer->isActive());
    flight.extendTo(120);
    // Three beats are enough for a timer left running to have moved the range.
    QTest::qWait(3 * PlotsPage::RedrawIntervalMs);
    QCOMPARE(shown.page.visibleRange().second, shownEnd);

    shown.page.show();
    QVERIFY(timer->isActive());
    QVERIFY(shown.page.visibleRange().second > shownEnd); // at once, not a beat later
    flight.extendTo(180);
    // No refresh is called here, so only the restarted timer can bring in the last sixty samples.
    QTRY_VERIFY(shown.page.visibleRange().second >= at(179));
}

void TestPlotsPage::valueAxisPerScale_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QList<int>>("scales"); // curves with the same number share an axis
    QTest::newRow("both RSSI") << QStringList{SeriesIds::UplinkRssi, SeriesIds::DownlinkRssi}
                               << QList<int>{0, 0};
    // Both are in volts and still get an axis each: a shared unit alone does not make a shared
    // scale.
    QTest::newRow("pack and cell") << QStringList{SeriesIds::BatteryVoltage, SeriesIds::LowestCell}
                                   << QList<int>{0, 1};
    QTest::newRow("height and speed") << QStringList{SeriesIds::Altitude, SeriesIds::GroundSpeed}
                                      << QList<int>{0, 1};
    // The fifth curve goes back to the first one's axis, so sharing must not depend on curves
    // being neighbours.
    QTest::newRow("four scales") << QStringList{SeriesIds::UplinkRssi, SeriesIds::BatteryVoltage,
                                                SeriesIds::LowestCell, SeriesIds::GroundSpeed,
                                                SeriesIds::DownlinkRssi}
                                 << QList<int>{0, 1, 2, 3, 0};
}

// Each scale has an axis fitted to its own curves: a cell's 4 V is not a flat
// line at the bottom of the pack's 10.5..12 V.
void TestPlotsPage::valueAxisPerScale()
{
    QFETCH(QStringList, ids);
    QFETCH(QList<int>, scales);
    Flight flight;
    ShownPage shown(flight.store);
    shown.page.setPlotCount(1);
    // The order of the ids is the order of the curves, so index i means the same curve in `ids`,
    // `scales`, `hulls` and curveGraph.
    shown.page.setPlotSeries(0, ids);
    const Range range(at(100), at(200));
    shown.page.showRange(range.first, range.second);

    std::vector<std::pair<float, float>> hulls;
    for (const QString &id : ids)
        hulls.push_back(hull(flight.store.series(flight.store.indexOf(id)), range.first, range.second));
    for (int i = 0; i < ids.size(); ++i) {
        const QCPAxis *axis = shown.plots->curveGraph(0, i)->valueAxis();
        QVERIFY(axis->visible());
        QVERIFY2(axis->range().contains(hulls[std::size_t(i)].first) &&
                     axis->range().contains(hulls[std::size_t(i)].second),
                 qPrintable(ids[i]));
        for (int j = 0; j < ids.size(); ++j) {
            const QCPAxis *other = shown.plots->curveGraph(0, j)->valueAxis();
            // Compares the axis objects themselves: curves share one exactly when their scale
            // numbers agree.
            QCOMPARE(axis == other, scales[i] == scales[j]);
            const auto [lo, hi] = hulls[std::size_t(j)];
            const auto [ownLo, ownHi] = hulls[std::size_t(i)];
            // Another scale's values beyond this one's own stay off this axis.
            if (axis != other && (hi < ownLo || lo > ownHi))
                QVERIFY2(!axis->range().contains(lo) && !axis->range().contains(hi),
                         qPrintable(ids[i] + QStringLiteral(" shows ") + ids[j]));
        }
    }
}

void TestPlotsPage::legendsLieOutsideThePlotArea_data()
{
    QTest::addColumn<int>("plots");
    QTest::addColumn<QSize>("size");
    QTest::newRow("defaults, large") << 3 << QSize(1000, 700);
    QTest::newRow("four, small") << 4 << QSize(835, 440);
}

void TestPlotsPage::legendsLieOutsideThePlotArea()
{
    QFETCH(int, plots);
    QFETCH(QSize, size);
    Flight flight;
    ShownPage shown(flight.store);
    if (plots == 4) {
        shown.page.setPlotCount(4);
        // Five curves make the fourth plot's legend the longest, in the smaller of the two sizes.
        shown.page.setPlotSeries(3, {SeriesIds::GroundSpeed, SeriesIds::UplinkRssi, SeriesIds::LowestCell,
                                     SeriesIds::Altitude, SeriesIds::BatteryVoltage});
    }
    shown.page.resize(size);
    // Lets the resize reach the layout before the refresh draws with it.
    QCoreApplication::processEvents();
    shown.page.refresh();
    QCOMPARE(shown.plots->plotCount(), plots);
    for (int p = 0; p < plots; ++p) {
        const QCPLegend *legend = shown.plots->plotLegend(p);
        QVERIFY(legend);
        int items = 0;
        // A legend is a grid whose cells may be empty, and an empty one counts in itemCount but
        // gives a null item.
        for (int i = 0; i < legend->itemCount(); ++i)
            items += legend->item(i) != nullptr;
        QCOMPARE(items, shown.page.plotSeries(p).size());
        // Whole, and inside the widget.
        QVERIFY2(legend->outerRect().height() >= legend->minimumOuterSizeHint().height(),
                 qPrintable(QStringLiteral("legend %1: %2 px of %3")
                                .arg(p)
                                .arg(legend->outerRect().height())
                                .arg(legend->minimumOuterSizeHint().height())));
        QVERIFY(shown.plots->rect().contains(legend->outerRect()));
        // Each legend is held against every plot, its own included, as it could also run into the
        // one above or below.
        for (int other = 0; other < plots; ++other)
            QVERIFY2(!legend->outerRect().intersects(shown.plots->axisRect(other)->rect()),
                     qPrintable(QStringLiteral("legend %1 over plot %2").arg(p).arg(other)));
    }
}

void TestPlotsPage::replayWindowEndsAtThePosition_data()
{
    QTest::addColumn<int>("seconds");  // of the recording
    QTest::addColumn<qint64>("window"); // ms, 0 for all
    QTest::addColumn<int>("position");  // s
    QTest::addColumn<Range>("shown");
    QTest::newRow("1 min at 10 min") << 1200 << qint64(60'000) << 600 << Range(at(600) + 1 - 60'000, at(600) + 1);
    QTest::newRow("5 min at 10 min") << 1200 << qint64(300'000) << 600
                                     << Range(at(600) + 1 - 300'000, at(600) + 1);
    // The first minute fills the width while the position crosses it.
    QTest::newRow("1 min at 10 s") << 1200 << qint64(60'000) << 10 << Range(at(0), at(0) + 60'000);
    QTest::newRow("1 min at the end") << 1200 << qint64(60'000) << 1199 << Range(at(1199) + 1 - 60'000, at(1199) + 1);
    QTest::newRow("all") << 1200 << qint64(0) << 600 << Range(at(0), at(1199) + 1);
    // A window longer than the recording shrinks to the recording, wherever the position is.
    QTest::newRow("5 min of a 1 min recording") << 60 << qint64(300'000) << 30 << Range(at(0), at(59) + 1);
}

// Here `shown` is the expected range and `page` the ShownPage. The position is set in the store's
// own milliseconds, and the window hangs on it, not on the newest sample as in the tests of a live
// link.
void TestPlotsPage::replayWindowEndsAtThePosition()
{
    QFETCH(int, seconds);
    QFETCH(qint64, window);
    QFETCH(int, position);
    QFETCH(Range, shown);
    Flight flight(true, seconds);
    ShownPage page(flight.store);
    page.page.setSource(flight.store, nullptr, true);
    page.page.setLiveWindowMs(window);
    page.page.setReplayPosition(at(position));
    page.page.refresh();
    QCOMPARE(page.page.visibleRange(), shown);

    // Playing on moves the window with it.
    const int later = std::min(position + 100, seconds - 1);
    page.page.setReplayPosition(at(later));
    page.page.refresh();
    // Only once the position is past the window's width does the end move with it; up to then the
    // first minute stands still.
    if (window == 60'000 && later > 60)
        QCOMPARE(page.page.visibleRange().second, at(later) + 1);
    QVERIFY(page.page.isFollowingLive());

    // A range of the user's own stays while the replay plays on.
    page.page.showRange(at(0), at(30));
    // The furthest jump possible, to the last sample, must leave the chosen thirty seconds alone.
    page.page.setReplayPosition(at(seconds - 1));
    page.page.refresh();
    QCOMPARE(page.page.visibleRange(), Range(at(0), at(30)));
}

QTEST_MAIN(TestPlotsPage)
#include "tst_PlotsPage.moc"
