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

constexpr qint64 StartMs = 1'000'000;

qint64 at(int second)
{
    return StartMs + qint64(second) * 1000;
}

// Twenty minutes at one sample a second: RSSI 90 - s % 10, battery 12, 11.5, 11, 10.5 over and over.
struct Flight
{
    SeriesStore store;
    int uplink;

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

    void extendTo(int seconds)
    {
        for (int s = int(store.series(uplink).size()); s < seconds; ++s)
            store.append(uplink, at(s), 90);
    }
};

struct ShownPage
{
    PlotsPage page;
    PlotStack *plots;

    explicit ShownPage(const SeriesStore &store) : page(store), plots(page.findChild<PlotStack *>())
    {
        page.resize(1000, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.refresh();
    }

    QPoint plotCentre() const
    {
        const QRect r = plots->axisRect(0)->rect();
        return r.center();
    }
};

using Range = std::pair<qint64, qint64>;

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
    return QStringLiteral("no row");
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
};

void TestPlotsPage::defaultPlotsHoldTheSeriesThatHaveSamples_data()
{
    QTest::addColumn<bool>("withBattery");
    QTest::addColumn<QList<QStringList>>("plots");
    QTest::newRow("battery") << true
                             << QList<QStringList>{{SeriesIds::UplinkRssi, SeriesIds::DownlinkRssi},
                                                   {SeriesIds::BatteryVoltage, SeriesIds::LowestCell},
                                                   {SeriesIds::Altitude, SeriesIds::GroundSpeed}};
    QTest::newRow("no battery") << false
                                << QList<QStringList>{{SeriesIds::UplinkRssi, SeriesIds::DownlinkRssi},
                                                      {SeriesIds::Altitude, SeriesIds::GroundSpeed}};
}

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
    QCOMPARE(page.visibleRange(), Range(at(1199) + 1 - 5 * 60000, at(1199) + 1));

    const QPoint centre = shown.plotCentre();
    if (wheel) {
        QWheelEvent event(centre, shown.plots->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(shown.plots, &event);
    } else {
        QTest::mousePress(shown.plots, Qt::LeftButton, Qt::NoModifier, centre);
        QMouseEvent move(QEvent::MouseMove, centre + QPoint(150, 0),
                         shown.plots->mapToGlobal(centre + QPoint(150, 0)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(shown.plots, &move);
        QTest::mouseRelease(shown.plots, Qt::LeftButton, Qt::NoModifier, centre + QPoint(150, 0));
    }
    QVERIFY(!page.isFollowingLive());
    const Range moved = page.visibleRange();
    QVERIFY(moved != Range(at(1199) + 1 - 5 * 60000, at(1199) + 1));
    const QPushButton *button = page.findChild<QPushButton *>(QStringLiteral("btnFollowLive"));
    QVERIFY(!button->isChecked());

    // New samples no longer move the view.
    flight.extendTo(1300);
    page.refresh();
    QCOMPARE(page.visibleRange(), moved);

    QTest::mouseClick(const_cast<QPushButton *>(button), Qt::LeftButton);
    QVERIFY(page.isFollowingLive());
    QVERIFY(button->isChecked());
    QCOMPARE(page.visibleRange(), Range(at(1299) + 1 - 5 * 60000, at(1299) + 1));
    flight.extendTo(1400);
    page.refresh();
    QCOMPARE(page.visibleRange().second, at(1399) + 1);
}

void TestPlotsPage::statisticsTableShowsTheVisibleRange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("uplink");
    QTest::addColumn<QString>("battery");
    QTest::newRow("100 s") << 100 << 200 << "81|90|85.5|"
                           << "10.5|12|11.25|В";
    QTest::newRow("2 s") << 100 << 102 << "89|90|89.5|"
                         << "11.5|12|11.75|В";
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
    QCOMPARE(table->rowCount(), 6);

    shown.page.showRange(at(from), at(to));
    QCOMPARE(row(table, QStringLiteral("RSSI модели")), uplink);
    QCOMPARE(row(table, QStringLiteral("Батарея")), battery);
    QCOMPARE(row(table, QStringLiteral("Скорость")),
             from < 1200 ? QStringLiteral("30|30|30|км/ч") : QStringLiteral("—|—|—|км/ч"));
}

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
    QCOMPARE(breaks.size(), 1);
    QVERIFY2(keys[breaks[0] - 1] < 100, qPrintable(QString::number(keys[breaks[0] - 1])));
    QVERIFY2(keys[breaks[0] + 1] > 199.5, qPrintable(QString::number(keys[breaks[0] + 1])));
}

void TestPlotsPage::cursorShowsValuesUnderTheMouse()
{
    Flight flight;
    ShownPage shown(flight.store);
    shown.page.showRange(at(0), at(20));
    QCPAxis *time = shown.plots->axisRect(0)->axis(QCPAxis::atBottom);
    // Half a second after the sample of second 13.
    const QPoint point(int(std::lround(time->coordToPixel(13.5))), shown.plotCentre().y());
    QTest::mouseMove(shown.plots, point);
    const QLabel *label = shown.page.findChild<QLabel *>(QStringLiteral("lblPlotCursor"));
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
        QVERIFY(image.height() > shown.plots->height());
        int curvePixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                curvePixels += image.pixelColor(x, y) == curve;
        }
        QVERIFY2(curvePixels > 200, qPrintable(QString::number(curvePixels)));
    } else {
        QSvgRenderer svg(path);
        QVERIFY(svg.isValid());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(curve.name().toLatin1()));
    }
    if (name.endsWith(QStringLiteral(".svg"))) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("could not open output device")));
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    }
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
    const qint64 shownEnd = shown.page.visibleRange().second;

    shown.page.hide();
    QVERIFY(!timer->isActive());
    flight.extendTo(120);
    QTest::qWait(3 * PlotsPage::RedrawIntervalMs);
    QCOMPARE(shown.page.visibleRange().second, shownEnd);

    shown.page.show();
    QVERIFY(timer->isActive());
    QVERIFY(shown.page.visibleRange().second > shownEnd); // at once, not a beat later
    flight.extendTo(180);
    QTRY_VERIFY(shown.page.visibleRange().second >= at(179));
}

QTEST_MAIN(TestPlotsPage)
#include "tst_PlotsPage.moc"
