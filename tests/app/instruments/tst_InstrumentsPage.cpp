// The instruments page fed a FlightState with encoded hub and link frames and
// a clock of the test's own: values with units and ages, "нет данных" before
// anything came, grey once stale, the lost-link banner with its time, the
// copy and home buttons, the settings and stored ones that do not read, and
// the page in the window: its place, its timer, and nothing cut off at the
// default size.

#include "app/alarms/AlarmBar.h"
#include "app/alarms/InstrumentAlarms.h"
#include "alarms/AlarmEngine.h"
#include "app/instruments/InstrumentsPage.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/SteadyLabel.h"
#include "app/shell/TfrmMain.h"
#include "app/widgets/CompactTextView.h"
#include "TemporarySettings.h"

#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>

using Reading = InstrumentsPage::Reading;

namespace {

constexpr qint64 StepMs = 10;

// Frames written "ID:value[@ms]" for the hub (ID in hex, value in decimal or
// one hemisphere letter) and "L:a1,a2,uplink,downlink[@ms]" for the link,
// each StepMs after the one before unless timed. Returns the time of the last.
template <typename Target> qint64 feed(Target &flight, const QString &frames, qint64 startMs = 1000)
{
    qint64 t = startMs - StepMs;
    for (const QString &token : frames.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList idRest = token.split(u':');
        const QStringList valueTime = idRest[1].split(u'@');
        t = valueTime.size() > 1 ? valueTime[1].toLongLong() : t + StepMs;
        const QString v = valueTime[0];
        if (idRest[0] == u'L') {
            const QStringList f = v.split(u',');
            flight.linkFrame({f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt(), t});
            continue;
        }
        const int value = v.front().isLetter() ? v.front().unicode() : v.toInt();
        flight.hubFrame({idRest[0].toInt(nullptr, 16), qint16(value), t});
    }
    return t;
}

// One GPS update as Betaflight sends it: latitude, N/S, longitude, E/W (ddmm.mmmm).
QString gpsUpdate(int latWhole, int latPart, char ns, int lonWhole, int lonPart, char ew)
{
    return QStringLiteral(" 13:%1 1B:%2 23:%3 12:%4 1A:%5 22:%6 ")
        .arg(latWhole)
        .arg(latPart)
        .arg(QChar(ns))
        .arg(lonWhole)
        .arg(lonPart)
        .arg(QChar(ew));
}

// 55°45.2' N, 37°37.5' E; the second fix is 0.1' (185.3 m) north of it, the third 0.1' east.
const QString HomeFix = gpsUpdate(5545, 2000, 'N', 3737, 5000, 'E');
const QString NorthFix = gpsUpdate(5545, 3000, 'N', 3737, 5000, 'E');
const QString EastFix = gpsUpdate(5545, 2000, 'N', 3737, 6000, 'E');
const QString NoFix = gpsUpdate(0, 0, 'N', 0, 0, 'E');

// A cell frame's word: index in the first byte's high half, 1/500 V in twelve bits.
QString cellFrame(int index, double volts)
{
    const int steps = int(std::lround(volts * 500));
    return QStringLiteral(" 06:%1").arg(qint16(quint16((index << 4 | steps >> 8) | (steps & 0xFF) << 8)));
}

// A page on a FlightState of its own, with the test's clocks: the core's
// monotonic ms, and a time of day running with it from 14:03:12 at 0 ms. Its
// settings are its own too, unless it is given those of an earlier start.
struct Fixture
{
    TemporarySettings own;
    FlightState flight;
    qint64 now = 0;
    InstrumentsPage page;

    explicit Fixture(AppSettings *stored = nullptr)
        : page(flight, [this] { return now; }, stored ? *stored : own.settings())
    {
        page.setWallClock([this] { return QDateTime(QDate(2024, 6, 14), QTime(14, 3, 12)).addMSecs(now); });
    }
    void showAt(qint64 ms)
    {
        now = ms;
        page.refresh();
    }
    const ReadingRow &row(Reading r) const { return page.reading(r); }
    QString text(Reading r) const { return row(r).valueText(); }
    QLabel *label(const char *name) const { return page.findChild<QLabel *>(QLatin1String(name)); }
    QPushButton *button(const char *name) const { return page.findChild<QPushButton *>(QLatin1String(name)); }
};

bool drawnGrey(const QWidget *label)
{
    return label->palette().color(QPalette::WindowText) == ReadingRow::staleColor();
}

QString shownText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *steady = qobject_cast<const SteadyLabel *>(w))
        return steady->text();
    if (const auto *box = qobject_cast<const QAbstractSpinBox *>(w))
        return box->text();
    return qobject_cast<const QAbstractButton *>(w)->text();
}

// Widgets the user reads and that a layout could squeeze below their text.
QStringList cutOff(QWidget *root, const QWidget *viewport)
{
    QStringList cut;
    const QRect visible = viewport->rect();
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                                 qobject_cast<SteadyLabel *>(w) || qobject_cast<QAbstractSpinBox *>(w)))
            continue;
        const auto *label = qobject_cast<QLabel *>(w);
        const bool fits = label && label->wordWrap() ? w->height() >= w->heightForWidth(w->width())
                                                     : w->width() >= w->sizeHint().width() &&
                                                           w->height() >= w->minimumSizeHint().height();
        const QRect onScreen(w->mapTo(viewport, QPoint(0, 0)), w->size());
        if (!fits || !visible.contains(onScreen))
            cut << QStringLiteral("%1 (%2 %3x%4, wants %5x%6)")
                       .arg(w->objectName(), shownText(w))
                       .arg(w->width())
                       .arg(w->height())
                       .arg(w->sizeHint().width())
                       .arg(w->sizeHint().height());
    }
    return cut;
}

// Six cells, a far southern-western position 13 km from home, negative
// altitudes and speeds, all 59 minutes old: the longest texts the page writes.
void feedLongestTexts(TfrmMain &window)
{
    QString frames = "L:255,255,110,110 39:2525 28:1205 02:-40 05:120 03:1500 04:100 24:-12340 25:-12340 "
                     "26:-12340 10:-1234 21:-50 10:-1357 21:-80 30:-1234" +
                     gpsUpdate(3352, 1234, 'S', 15112, 3456, 'W') + "01:-123 09:-40 07:0" +
                     gpsUpdate(3345, 1234, 'S', 15112, 3456, 'W') +
                     "01:1234 09:50 11:126 19:60 14:359 1C:40 07:0";
    for (int round = 0; round < 2; ++round) {
        for (int cell = 0; cell < 6; ++cell)
            frames += cellFrame(cell, 3.33 + cell * 0.01);
    }
    frames += cellFrame(0, 3.33);
    feed(window.session().flight(), frames, window.core().now() - 59 * 60'000 - 999);
}

// Two of ArduPilot's 200 ms groups: Temp2, Temp1, fuel, voltage; the
// recognizer names the sender by them.
void feedArduPilotGroups(TfrmMain &window)
{
    feed(window.session().flight(), "05:103 02:11 04:100 39:2525 05:103 02:11 04:100 39:2525",
         window.core().now() - 59 * 60'000);
}

} // namespace

class TestInstrumentsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyRowKeepsItsCaption();
    void readingsShowValuesAndUnits_data();
    void readingsShowValuesAndUnits();
    void cellsShowEachCell();
    void noDataBeforeTheFirstFix();
    void staleValuesAreGreyWithTheirAge_data();
    void staleValuesAreGreyWithTheirAge();
    void lostLinkIsNamedWithItsTime();
    void doubtfulValuesAreMarkedWithTheirReason_data();
    void doubtfulValuesAreMarkedWithTheirReason();
    void wrappedCellsAreDoubtfulAndThePackCounts();
    void everyValueGreysOnceTheLinkIsGone();
    void packSettingIsAppliedAndKept();
    void copyButtonsFillTheClipboard();
    void homeButtonMovesHome();
    void homeInFlightAsksAndCanBeUndone_data();
    void homeInFlightAsksAndCanBeUndone();
    void alarmedValueReadsAsOnTheBar_data();
    void alarmedValueReadsAsOnTheBar();
    void settingsAreAppliedAndKept();
    void unreadSettingFallsBackWithALogLine_data();
    void unreadSettingFallsBackWithALogLine();
    void pageInTheWindow();
    void nothingCutOffAtTheDefaultSize_data();
    void nothingCutOffAtTheDefaultSize();
    void typeGrowsWithTheWindow_data();
    void typeGrowsWithTheWindow();

private:
    // The window's; the pages alone have their fixture's.
    TemporarySettings m_stored;
};

void TestInstrumentsPage::initTestCase()
{
    // Settings of this run's own, not the pilot's nor another test's.
    QVERIFY(m_stored.isValid());
    QVERIFY2(m_stored.settings().fileName() == m_stored.fileName(), qPrintable(m_stored.settings().fileName()));
}

// The captions come from the quantities' catalog, each on its own row.
void TestInstrumentsPage::everyRowKeepsItsCaption()
{
    const std::pair<const char *, const char *> rows[] = {
        {"BatteryVoltage", "Напряжение"},
        {"Current", "Ток"},
        {"Charge", "Израсходовано"},
        {"LowestCell", "Мин. банка"},
        {"CellSum", "Сумма банок"},
        {"CellCount", "Банок"},
        {"Latitude", "Широта"},
        {"Longitude", "Долгота"},
        {"DistanceToHome", "До дома"},
        {"BearingFromHome", "Азимут"},
        {"AltitudeAboveHome", "Выше дома"},
        {"RelativeAltitude", "Высота"},
        {"BaroAltitude", "Абс. высота"},
        {"VerticalSpeed", "Вариометр"},
        {"GpsAltitude", "Высота GPS"},
        {"GroundSpeed", "Скорость"},
        {"Course", "Курс"},
        {"UplinkRssi", "Сигнал передатчика\nна модели"},
        {"DownlinkRssi", "Сигнал телеметрии\nна пульте"},
        {"A1Volts", "A1"},
        {"A1Raw", "A1, отсчёт"},
        {"A2Volts", "A2"},
        {"A2Raw", "A2, отсчёт"},
        {"LinkRate", "Кадров в секунду"},
        {"Temperature1", "Темп. 1"},
        {"Temperature2", "Темп. 2"},
        {"Rpm", "Обороты"},
        {"Fuel", "Топливо"},
        {"AccelX", "Ускорение X"},
        {"AccelY", "Ускорение Y"},
        {"AccelZ", "Ускорение Z"},
    };
    static_assert(std::size(rows) == std::size_t(Reading::Count));
    Fixture f;
    for (const auto &[name, caption] : rows) {
        const QLabel *label = f.label(qPrintable(QLatin1String("caption") + QLatin1String(name)));
        QVERIFY2(label, name);
        QCOMPARE(label->text(), QString::fromUtf8(caption));
    }
}

void TestInstrumentsPage::readingsShowValuesAndUnits_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<QString>("shown");

    const auto row = [](const char *name, const QString &frames, Reading r, const char *shown) {
        QTest::newRow(name) << frames << r << QString::fromUtf8(shown);
    };
    row("FAS pack voltage", "3A:8 3B:4", Reading::BatteryVoltage, "16.04 В");
    row("0x39 voltage in hundredths", "39:3682", Reading::BatteryVoltage, "16.82 В");
    row("current", "28:93", Reading::Current, "9.3 А");
    row("charge: 36 A for 1 s", "28:360@1000 28:360@2000", Reading::Charge, "10 мА·ч");
    row("altitude above the start", "10:100 21:0 10:112 21:50", Reading::RelativeAltitude, "12.5 м");
    row("barometric altitude", "10:100 21:0 10:112 21:50", Reading::BaroAltitude, "112.5 м");
    row("a sign on zero is dropped", "10:100 21:50 10:100 21:48", Reading::RelativeAltitude, "0.0 м");
    row("vertical speed", "30:-152", Reading::VerticalSpeed, "-1.5 м/с");
    row("GPS altitude", HomeFix + "01:151 09:27 07:0", Reading::GpsAltitude, "151.3 м");
    row("ground speed in km/h", HomeFix + "11:39 19:50 07:0", Reading::GroundSpeed, "73.2 км/ч");
    row("course", HomeFix + "14:271 1C:25 07:0", Reading::Course, "271°");
    row("course just under 360°", HomeFix + "14:359 1C:70 07:0", Reading::Course, "0°");
    row("latitude", HomeFix, Reading::Latitude, "55.753333°");
    row("longitude", HomeFix, Reading::Longitude, "37.625000°");
    const QString sydney = gpsUpdate(3352, 1234, 'S', 15112, 3456, 'W');
    row("southern latitude", sydney, Reading::Latitude, "-33.868723°");
    row("western longitude", sydney, Reading::Longitude, "-151.205760°");
    row("distance to home", HomeFix + NorthFix, Reading::DistanceToHome, "185 м");
    row("bearing north from home", HomeFix + NorthFix, Reading::BearingFromHome, "0°");
    row("bearing east from home", HomeFix + EastFix, Reading::BearingFromHome, "90°");
    row("altitude above home", HomeFix + "01:100 09:0 01:112 09:50 07:0", Reading::AltitudeAboveHome,
        "12.5 м");
    row("temperature 1", "02:-12", Reading::Temperature1, "-12 °C");
    row("temperature 2", "05:85", Reading::Temperature2, "85 °C");
    row("RPM from revolutions a second", "03:400", Reading::Rpm, "24000 об/мин");
    row("fuel", "04:87", Reading::Fuel, "87 %");
    row("acceleration X", "24:-1500", Reading::AccelX, "-1.50 g");
    row("acceleration Y", "25:80", Reading::AccelY, "0.08 g");
    row("acceleration Z", "26:1000", Reading::AccelZ, "1.00 g");
    row("uplink signal", "L:140,70,98,102", Reading::UplinkRssi, "98");
    row("downlink signal", "L:140,70,98,102", Reading::DownlinkRssi, "102");
    row("A1 volts", "L:140,70,98,102", Reading::A1Volts, "1.81 В");
    row("A1 raw", "L:140,70,98,102", Reading::A1Raw, "140");
    row("A2 volts", "L:140,70,98,102", Reading::A2Volts, "0.91 В");
    row("A2 raw", "L:140,70,98,102", Reading::A2Raw, "70");
    row("link frames a second", "L:1,1,1,1 L:1,1,1,1 L:1,1,1,1", Reading::LinkRate, "3");
}

void TestInstrumentsPage::readingsShowValuesAndUnits()
{
    QFETCH(QString, frames);
    QFETCH(Reading, reading);
    QFETCH(QString, shown);

    Fixture f;
    f.showAt(feed(f.flight, frames) + 400);
    QCOMPARE(f.text(reading), shown);
    QCOMPARE(f.row(reading).ageText(), QStringLiteral("0 с назад"));
    QVERIFY(!f.row(reading).isStale());
    QVERIFY(!drawnGrey(f.row(reading).valueLabel()));
    // Large type for numbers, beside the page's own.
    QVERIFY(f.row(reading).valueLabel()->font().bold());
    QVERIFY(f.row(reading).valueLabel()->fontInfo().pixelSize() >= f.page.fontInfo().pixelSize() * 4 / 3);
}

void TestInstrumentsPage::cellsShowEachCell()
{
    Fixture f;
    QLabel *cells = f.label("cellVoltages");
    const qint64 last = feed(f.flight, cellFrame(0, 4.10) + cellFrame(1, 4.05) + cellFrame(2, 3.98) +
                                           cellFrame(3, 4.12) + cellFrame(0, 4.10));
    f.showAt(last + 400);
    QCOMPARE(f.text(Reading::CellCount), QStringLiteral("4"));
    QCOMPARE(f.text(Reading::LowestCell), QStringLiteral("3.98 В"));
    QCOMPARE(f.text(Reading::CellSum), QStringLiteral("16.25 В"));
    QCOMPARE(cells->text(), QStringLiteral("4.10  4.05  3.98  4.12 В"));
    QVERIFY(!drawnGrey(cells));

    // Cell 1 came last at last - 30 ms: the cells grey when it goes stale.
    f.showAt(last - 30 + 3001);
    QVERIFY(drawnGrey(cells));
    QCOMPARE(cells->text(), QStringLiteral("4.10  4.05  3.98  4.12 В"));
}

void TestInstrumentsPage::noDataBeforeTheFirstFix()
{
    Fixture f;
    f.showAt(5000);
    for (int r = 0; r < int(Reading::Count); ++r) {
        QCOMPARE(f.text(Reading(r)), QStringLiteral("нет данных"));
        QVERIFY(f.row(Reading(r)).ageText().isEmpty());
        QVERIFY(!drawnGrey(f.row(Reading(r)).valueLabel()));
    }
    QVERIFY(!f.button("copyPositionButton")->isEnabled());
    QVERIFY(!f.button("homeHereButton")->isEnabled());

    // A receiver without a fix sends zeros: never a position at 0°.
    qint64 t = feed(f.flight, NoFix + "01:100 09:0 11:10 19:0 07:0", 6000);
    f.showAt(t + 100);
    for (Reading r : {Reading::Latitude, Reading::Longitude, Reading::DistanceToHome, Reading::GpsAltitude,
                      Reading::GroundSpeed})
        QCOMPARE(f.text(r), QStringLiteral("нет данных"));
    QVERIFY(!f.button("copyPositionButton")->isEnabled());

    const qint64 fixMs = feed(f.flight, HomeFix, 7000);
    f.showAt(fixMs + 100);
    QCOMPARE(f.text(Reading::Latitude), QStringLiteral("55.753333°"));
    QVERIFY(f.button("copyPositionButton")->isEnabled());

    // The fix is lost: the last position stays, ageing, grey once stale.
    t = feed(f.flight, NoFix, 8000);
    f.showAt(fixMs + 2999);
    QCOMPARE(f.text(Reading::Latitude), QStringLiteral("55.753333°"));
    QCOMPARE(f.row(Reading::Latitude).ageText(), QStringLiteral("2 с назад"));
    QVERIFY(!f.row(Reading::Latitude).isStale());
    f.showAt(fixMs + 3001);
    QCOMPARE(f.text(Reading::Longitude), QStringLiteral("37.625000°"));
    QVERIFY(drawnGrey(f.row(Reading::Latitude).valueLabel()));
    QVERIFY(drawnGrey(f.row(Reading::Longitude).valueLabel()));
    QCOMPARE(f.row(Reading::Latitude).ageText(), QStringLiteral("3 с назад"));
}

void TestInstrumentsPage::staleValuesAreGreyWithTheirAge_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<qint64>("staleAfterMs");

    // Stale after max(3 s, 3 × the usual period).
    QTest::newRow("vertical speed every 200 ms") << "30:100" << 200 << Reading::VerticalSpeed << qint64(3000);
    QTest::newRow("temperature every 2 s") << "02:20" << 2000 << Reading::Temperature1 << qint64(6000);
    QTest::newRow("uplink every 36 ms") << "L:1,1,90,90" << 36 << Reading::UplinkRssi << qint64(3000);
    QTest::newRow("A1 volts every 36 ms") << "L:100,1,90,90" << 36 << Reading::A1Volts << qint64(3000);
}

void TestInstrumentsPage::staleValuesAreGreyWithTheirAge()
{
    QFETCH(QString, frame);
    QFETCH(int, periodMs);
    QFETCH(Reading, reading);
    QFETCH(qint64, staleAfterMs);

    Fixture f;
    QString frames;
    for (int i = 0; i < 10; ++i)
        frames += QStringLiteral("%1@%2 ").arg(frame).arg(1000 + i * periodMs);
    const qint64 last = feed(f.flight, frames);
    f.showAt(last + 400);
    const QString value = f.text(reading);
    QVERIFY(value != QStringLiteral("нет данных"));

    f.showAt(last + staleAfterMs);
    QVERIFY(!f.row(reading).isStale());
    QVERIFY(!drawnGrey(f.row(reading).valueLabel()));
    QCOMPARE(f.row(reading).ageText(), QStringLiteral("%1 с назад").arg(staleAfterMs / 1000));

    f.showAt(last + staleAfterMs + 1);
    QVERIFY(f.row(reading).isStale());
    QVERIFY(drawnGrey(f.row(reading).valueLabel()));
    QVERIFY(drawnGrey(f.row(reading).ageLabel()));
    QCOMPARE(f.text(reading), value);

    f.showAt(last + 125'000);
    QCOMPARE(f.row(reading).ageText(), QStringLiteral("2 мин назад"));
    f.showAt(last + 2 * 3600'000 + 5);
    QCOMPARE(f.row(reading).ageText(), QStringLiteral("2 ч назад"));

    // A new value is drawn as fresh again.
    const qint64 again = feed(f.flight, frame, last + 2 * 3600'000 + 10);
    f.showAt(again + 10);
    QVERIFY(!drawnGrey(f.row(reading).valueLabel()));
    QCOMPARE(f.row(reading).ageText(), QStringLiteral("0 с назад"));
}

void TestInstrumentsPage::lostLinkIsNamedWithItsTime()
{
    Fixture f;
    QLabel *banner = f.label("linkBanner");
    const auto isRed = [banner] {
        const QColor c = banner->palette().color(QPalette::WindowText);
        return c.red() >= 150 && c.green() < 60 && c.blue() < 60;
    };
    f.showAt(500);
    QCOMPARE(banner->text(), QStringLiteral("Связи нет"));
    QVERIFY(isRed());

    // Link frames every 36 ms up to 10 000 ms, that is 14:03:22, and a fix just before.
    QString frames;
    for (qint64 t = 10000 - 36 * 200; t <= 10000; t += 36)
        frames += QStringLiteral("L:100,50,90,95@%1 ").arg(t);
    feed(f.flight, frames);
    feed(f.flight, HomeFix, 9400);
    f.showAt(11500);
    QCOMPARE(banner->text(), QStringLiteral("Связь есть"));
    QVERIFY(!isRed());

    f.showAt(11501);
    QCOMPARE(banner->text(), QStringLiteral("Связь потеряна в 14:03:22"));
    QVERIFY(isRed());
    QVERIFY(banner->font().bold());
    QVERIFY(banner->fontInfo().pixelSize() >= f.page.fontInfo().pixelSize() * 3 / 2);
    // The last position stays on screen with its age.
    QCOMPARE(f.text(Reading::Latitude), QStringLiteral("55.753333°"));
    QCOMPARE(f.row(Reading::Latitude).ageText(), QStringLiteral("2 с назад"));

    f.showAt(10000 + 10 * 60'000);
    QCOMPARE(banner->text(), QStringLiteral("Связь потеряна в 14:03:22"));
    QCOMPARE(f.text(Reading::Longitude), QStringLiteral("37.625000°"));
    QCOMPARE(f.row(Reading::Longitude).ageText(), QStringLiteral("10 мин назад"));
    QVERIFY(drawnGrey(f.row(Reading::Longitude).valueLabel()));
    QVERIFY(drawnGrey(f.row(Reading::UplinkRssi).valueLabel()));

    feed(f.flight, QStringLiteral("L:100,50,90,95"), 10000 + 10 * 60'000);
    f.showAt(10000 + 10 * 60'000 + 36);
    QCOMPARE(banner->text(), QStringLiteral("Связь есть"));
}

void TestInstrumentsPage::doubtfulValuesAreMarkedWithTheirReason_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason"); // empty: plausible

    QTest::newRow("rpm of a stuffed frame") << "03:24314" << Reading::Rpm << QStringLiteral("1458840 об/мин")
                                            << QStringLiteral("вне пределов 0…200000 об/мин");
    QTest::newRow("rpm 6000") << "03:100" << Reading::Rpm << QStringLiteral("6000 об/мин") << QString();
    QTest::newRow("satellites read as degrees") << "05:1912" << Reading::Temperature2 << QStringLiteral("1912 °C")
                                                << QStringLiteral("вне пределов -40…200 °C");
    QTest::newRow("a baro spike") << "10:100 21:0 10:5000 21:0" << Reading::BaroAltitude
                                  << QStringLiteral("5000.0 м") << QStringLiteral("скачок, какого модель не делает");
}

// The number as it came, in a colour of its own, a "?" beside it and the reason on hover.
void TestInstrumentsPage::doubtfulValuesAreMarkedWithTheirReason()
{
    QFETCH(QString, frames);
    QFETCH(Reading, reading);
    QFETCH(QString, value);
    QFETCH(QString, reason);

    Fixture f;
    f.page.show();
    f.showAt(feed(f.flight, frames) + 100);
    const ReadingRow &row = f.row(reading);
    QCOMPARE(f.text(reading), value);
    QCOMPARE(row.isDoubtful(), !reason.isEmpty());
    QCOMPARE(row.doubtMark()->isVisible(), !reason.isEmpty());
    QCOMPARE(row.valueLabel()->toolTip(), reason);
    const QColor colour = row.valueLabel()->palette().color(QPalette::WindowText);
    QCOMPARE(colour == ReadingRow::doubtfulColor(), !reason.isEmpty());
    if (!reason.isEmpty()) {
        QCOMPARE(row.doubtMark()->toolTip(), reason);
        // Stale, it is grey like any other.
        f.showAt(f.now + 10'000);
        QVERIFY(drawnGrey(row.valueLabel()));
        QVERIFY(row.doubtMark()->isVisible());
    }
}

// Betaflight's 0x06 at ten times the scale, wrapped to 1.04 V a cell on a 15.6 V pack.
void TestInstrumentsPage::wrappedCellsAreDoubtfulAndThePackCounts()
{
    Fixture f;
    QLabel *cells = f.label("cellVoltages");
    const qint64 last = feed(f.flight, "39:156" + cellFrame(0, 1.04) + cellFrame(1, 1.04) + cellFrame(2, 1.04) +
                                           cellFrame(3, 1.04) + cellFrame(0, 1.04));
    f.showAt(last + 100);
    QCOMPARE(cells->text(), QStringLiteral("1.04  1.04  1.04  1.04 В ?"));
    QCOMPARE(cells->palette().color(QPalette::WindowText), ReadingRow::doubtfulColor());
    QCOMPARE(cells->toolTip(), QStringLiteral("банка вне пределов 2…4.5 В"));
    QCOMPARE(f.text(Reading::LowestCell), QStringLiteral("3.90 В"));
    QVERIFY(!f.row(Reading::LowestCell).isDoubtful());
    QCOMPARE(f.text(Reading::CellSum), QStringLiteral("15.60 В"));
    QCOMPARE(f.text(Reading::CellCount), QStringLiteral("4"));
}

// A value slower than the link (temperature every 2 s, stale after 6 s), the
// cells and their count grey with the link, not seconds after it.
void TestInstrumentsPage::everyValueGreysOnceTheLinkIsGone()
{
    Fixture f;
    QLabel *cells = f.label("cellVoltages");
    QString frames;
    for (int i = 0; i <= 100; ++i)
        frames += QStringLiteral("L:100,50,90,95@%1 ").arg(1000 + i * 36);
    for (int i = 0; i < 3; ++i)
        frames += QStringLiteral("02:40@%1 ").arg(1000 + i * 2000);
    frames += cellFrame(0, 3.9) + "@6500" + cellFrame(1, 3.9) + cellFrame(0, 3.9) + " 39:78";
    feed(f.flight, frames);
    const qint64 lastLink = 1000 + 100 * 36;
    f.showAt(lastLink + 3000);
    for (Reading r : {Reading::Temperature1, Reading::CellCount, Reading::BatteryVoltage, Reading::UplinkRssi})
        QVERIFY2(!drawnGrey(f.row(r).valueLabel()), qPrintable(QString::number(int(r))));
    QVERIFY(!drawnGrey(cells));

    f.showAt(lastLink + 3001);
    for (Reading r : {Reading::Temperature1, Reading::CellCount, Reading::LowestCell, Reading::BatteryVoltage,
                      Reading::UplinkRssi}) {
        QVERIFY2(drawnGrey(f.row(r).valueLabel()), qPrintable(QString::number(int(r))));
        QVERIFY(drawnGrey(f.row(r).ageLabel()));
    }
    QVERIFY(drawnGrey(cells));
    QCOMPARE(f.text(Reading::Temperature1), QStringLiteral("40 °C"));

    // The link back, the values fresh again.
    feed(f.flight, QStringLiteral("L:100,50,90,95 02:41"), lastLink + 3100);
    f.showAt(lastLink + 3200);
    QVERIFY(!drawnGrey(f.row(Reading::Temperature1).valueLabel()));
}

void TestInstrumentsPage::packSettingIsAppliedAndKept()
{
    TemporarySettings stored;
    {
        Fixture f(&stored.settings());
        auto *count = f.page.findChild<QComboBox *>(QStringLiteral("cellCount"));
        auto *chemistry = f.page.findChild<QComboBox *>(QStringLiteral("chemistry"));
        QCOMPARE(count->currentText(), QStringLiteral("Авто"));
        QCOMPARE(chemistry->currentText(), QStringLiteral("LiPo"));
        count->setCurrentIndex(6);
        chemistry->setCurrentIndex(1);
        QCOMPARE(f.flight.cellReading().pack(), (BatteryPack{6, BatteryPack::Chemistry::LiHV}));
    }
    QCOMPARE(stored.stored(QStringLiteral("battery/cellCount")).toInt(), 6);
    QCOMPARE(stored.stored(QStringLiteral("battery/chemistry")).toInt(), 1);

    AppSettings nextStart(stored.fileName());
    Fixture next(&nextStart);
    QCOMPARE(next.page.findChild<QComboBox *>(QStringLiteral("cellCount"))->currentText(), QStringLiteral("6"));
    QCOMPARE(next.flight.cellReading().pack(), (BatteryPack{6, BatteryPack::Chemistry::LiHV}));
    // Six cells on a pack whose cell sensor is wrong: the pack over six.
    next.showAt(feed(next.flight, "39:240" + cellFrame(0, 1.0) + cellFrame(1, 1.0) + cellFrame(0, 1.0)) + 100);
    QCOMPARE(next.text(Reading::LowestCell), QStringLiteral("4.00 В"));
    QCOMPARE(next.text(Reading::CellCount), QStringLiteral("6"));
}

void TestInstrumentsPage::copyButtonsFillTheClipboard()
{
    Fixture f;
    // Climbing 30 m from 1 s, still 31 m up at 65 s; 185 m from home; four cells; 36 A for a second.
    const qint64 t =
        feed(f.flight, "L:100,50,90,95 10:100 21:0 10:130 21:0 30:250" + HomeFix + NorthFix +
                           cellFrame(0, 3.90) + cellFrame(1, 3.85) + cellFrame(2, 3.95) + cellFrame(3, 3.92) +
                           cellFrame(0, 3.90) + " 28:360 28:360@2100 10:131@65000 21:0 L:100,50,80,95");
    f.showAt(t + 100);
    QGuiApplication::clipboard()->clear();

    f.button("copyPositionButton")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("55.755000, 37.625000"));
    QCOMPARE(QGuiApplication::clipboard()->text(), f.flight.positionText());

    f.button("copySummaryButton")->click();
    const QString summary = QGuiApplication::clipboard()->text();
    QCOMPARE(summary, f.flight.summaryText());
    const QStringList lines = summary.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QStringLiteral("Время полёта: 0:01:03"));
    QCOMPARE(lines[1], QStringLiteral("Наибольшая высота: 31.0 м"));
    QCOMPARE(lines[2], QStringLiteral("Наибольшее удаление: 185 м"));
    QCOMPARE(lines[4], QStringLiteral("Наименьший сигнал: на модели 80, на пульте 95"));
    QCOMPARE(lines[5], QStringLiteral("Наименьшее напряжение банки: 3.85 В"));

    // The box shows the numbers the button copies.
    const auto shown = [&f](int row) {
        return f.page.findChild<SteadyLabel *>(QStringLiteral("summaryValue%1").arg(row))->text();
    };
    QCOMPARE(lines[0], QStringLiteral("Время полёта: ") + shown(0));
    QCOMPARE(lines[1], QStringLiteral("Наибольшая высота: ") + shown(1));
    QCOMPARE(lines[2], QStringLiteral("Наибольшее удаление: ") + shown(2));
    QCOMPARE(lines[3], QStringLiteral("Наибольшая скорость: ") + shown(3));
    QCOMPARE(lines[4], QStringLiteral("Наименьший сигнал: на модели ") + shown(4) +
                           QStringLiteral(", на пульте ") + shown(5));
    QCOMPARE(lines[5], QStringLiteral("Наименьшее напряжение банки: ") + shown(6));
    QCOMPARE(lines[6], QStringLiteral("Израсходовано: ") + shown(7));
}

void TestInstrumentsPage::homeButtonMovesHome()
{
    Fixture f;
    const qint64 t = feed(f.flight, HomeFix + "01:100 09:0 07:0" + NorthFix + "01:112 09:50 07:0");
    f.showAt(t + 100);
    QCOMPARE(f.text(Reading::DistanceToHome), QStringLiteral("185 м"));
    QCOMPARE(f.text(Reading::AltitudeAboveHome), QStringLiteral("12.5 м"));

    f.button("homeHereButton")->click();
    QCOMPARE(f.flight.home()->latitude(), f.flight.position()->latitude());
    QCOMPARE(f.flight.home()->longitude(), f.flight.position()->longitude());
    QCOMPARE(f.text(Reading::DistanceToHome), QStringLiteral("0 м"));
    QCOMPARE(f.text(Reading::AltitudeAboveHome), QStringLiteral("0.0 м"));

    // Flying back to the first fix is now 185 m from home, south.
    const qint64 back = feed(f.flight, HomeFix + "01:100 09:0 07:0", t + 1000);
    f.showAt(back + 100);
    QCOMPARE(f.text(Reading::DistanceToHome), QStringLiteral("185 м"));
    QCOMPARE(f.text(Reading::BearingFromHome), QStringLiteral("180°"));
    QCOMPARE(f.text(Reading::AltitudeAboveHome), QStringLiteral("-12.5 м"));
}

void TestInstrumentsPage::alarmedValueReadsAsOnTheBar_data()
{
    QTest::addColumn<QString>("first"); // once, before the frames repeat
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("reading");
    QTest::addColumn<QString>("before"); // as the page rounds it, no alarm on
    QTest::addColumn<QString>("inAlarm");
    // 3.498 V rounds to 3.50 but is under 3.5 V: the bar says 3.49.
    QTest::newRow("cell just under 3.5 V") << QString() << cellFrame(0, 3.6) + cellFrame(1, 3.498) + cellFrame(0, 3.6)
                                           << int(Reading::LowestCell) << "3.50 В"
                                           << "Банка низкая: 3.49 В";
    // The first height is the start's, 0 m.
    QTest::newRow("height over 120 m") << QStringLiteral(" 10:0 21:0") << QStringLiteral(" 10:120 21:40")
                                       << int(Reading::RelativeAltitude) << "120.4 м" << "Высота: 121 м";
}

// While an alarm is on its reading is written as on the bar; once it clears,
// the page's own rounding again.
void TestInstrumentsPage::alarmedValueReadsAsOnTheBar()
{
    QFETCH(QString, first);
    QFETCH(QString, frames);
    QFETCH(int, reading);
    QFETCH(QString, before);
    QFETCH(QString, inAlarm);
    Fixture f;
    AlarmEngine engine(f.flight);
    engine.setSettings(AlarmSettings());
    const auto both = [&](const QString &script, qint64 startMs) {
        const qint64 last = feed(f.flight, script, startMs);
        feed(engine, script, startMs);
        return last;
    };
    qint64 t = both(QStringLiteral("L:100,100,110,110") + first + frames, 1000);
    f.showAt(t);
    QCOMPARE(f.text(Reading(reading)), before);
    // Held past every debounce, the link alive all along.
    for (qint64 ms = t + 500; ms <= t + 3000; ms += 500) {
        both(QStringLiteral("L:100,100,110,110@%1").arg(ms) + frames, ms);
        engine.tick(ms + 50);
    }
    t += 3050;
    engine.tick(t);
    InstrumentAlarms::show(f.page, engine);
    f.showAt(t);
    const AlarmBar::Shown shown = AlarmBar::describe(engine);
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(shown.front().second, inAlarm);
    QCOMPARE(f.text(Reading(reading)), inAlarm.section(QStringLiteral(": "), 1));

    AlarmEngine quiet(f.flight);
    InstrumentAlarms::show(f.page, quiet);
    f.showAt(t);
    QCOMPARE(f.text(Reading(reading)), before);
}

void TestInstrumentsPage::homeInFlightAsksAndCanBeUndone_data()
{
    QTest::addColumn<bool>("flying");
    QTest::addColumn<bool>("answer");
    QTest::newRow("in flight, moved") << true << true;
    QTest::newRow("in flight, kept") << true << false;
    QTest::newRow("on the ground: not asked") << false << false;
}

// A click in mid-flight would move home for the rest of it: the page asks
// first, and "Вернуть дом" puts the old one back.
void TestInstrumentsPage::homeInFlightAsksAndCanBeUndone()
{
    QFETCH(bool, flying);
    QFETCH(bool, answer);
    Fixture f;
    QStringList asked;
    f.page.setConfirm([&](const QString &question) {
        asked << question;
        return answer;
    });
    const QString link = QStringLiteral("L:100,100,110,110 ");
    const QString frames = flying ? link + "10:0 21:0 " + HomeFix + "01:100 09:0 07:0" + NorthFix + "01:112 09:50 07:0 10:20 21:0 " + link
                                  : link + HomeFix + "01:100 09:0 07:0 " + link;
    f.showAt(feed(f.flight, frames) + 100);
    const QString distance = flying ? QStringLiteral("185 м") : QStringLiteral("0 м");
    QCOMPARE(f.text(Reading::DistanceToHome), distance);
    const GeoPoint firstHome = *f.flight.home();
    QPushButton *undo = f.button("undoHomeButton");
    QVERIFY(undo && undo->isHidden());

    f.button("homeHereButton")->click();
    QCOMPARE(asked.size(), flying ? 1 : 0);
    if (flying)
        QVERIFY(asked.front().contains(QStringLiteral("в полёте")));
    const bool moved = !flying || answer;
    QCOMPARE(undo->isHidden(), !moved);
    if (!moved) {
        QCOMPARE(f.text(Reading::DistanceToHome), distance);
        QCOMPARE(f.flight.home()->latitude(), firstHome.latitude());
        return;
    }
    QCOMPARE(f.text(Reading::DistanceToHome), QStringLiteral("0 м"));
    QCOMPARE(f.text(Reading::AltitudeAboveHome), QStringLiteral("0.0 м"));

    undo->click();
    QVERIFY(undo->isHidden());
    QCOMPARE(f.flight.home()->latitude(), firstHome.latitude());
    QCOMPARE(f.flight.home()->longitude(), firstHome.longitude());
    QCOMPARE(f.text(Reading::DistanceToHome), distance);
    QCOMPARE(f.text(Reading::AltitudeAboveHome), flying ? QStringLiteral("12.5 м") : QStringLiteral("0.0 м"));
}

void TestInstrumentsPage::settingsAreAppliedAndKept()
{
    TemporarySettings stored;
    {
        Fixture f(&stored.settings());
        auto *a1Ratio = f.page.findChild<QDoubleSpinBox *>(QStringLiteral("a1Ratio"));
        auto *rpmMultiplier = f.page.findChild<QDoubleSpinBox *>(QStringLiteral("rpmMultiplier"));
        QCOMPARE(a1Ratio->value(), 1.0);
        QCOMPARE(f.page.findChild<QDoubleSpinBox *>(QStringLiteral("a2Ratio"))->value(), 1.0);
        QCOMPARE(rpmMultiplier->value(), 60.0);

        a1Ratio->setValue(2.0);
        rpmMultiplier->setValue(30);
        f.showAt(feed(f.flight, "L:140,70,98,102 03:400") + 100);
        QCOMPARE(f.text(Reading::A1Volts), QStringLiteral("3.62 В"));
        QCOMPARE(f.text(Reading::A2Volts), QStringLiteral("0.91 В"));
        QCOMPARE(f.text(Reading::Rpm), QStringLiteral("12000 об/мин"));
    }
    QCOMPARE(stored.stored(QStringLiteral("instruments/a1Ratio")).toDouble(), 2.0);
    QCOMPARE(stored.stored(QStringLiteral("instruments/rpmMultiplier")).toDouble(), 30.0);

    // The next start reads them back and gives them to its flight state.
    AppSettings nextStart(stored.fileName());
    Fixture next(&nextStart);
    QCOMPARE(next.page.findChild<QDoubleSpinBox *>(QStringLiteral("a1Ratio"))->value(), 2.0);
    next.showAt(feed(next.flight, "L:140,70,98,102 03:400") + 100);
    QCOMPARE(next.text(Reading::A1Volts), QStringLiteral("3.62 В"));
    QCOMPARE(next.text(Reading::Rpm), QStringLiteral("12000 об/мин"));
}

// A stored value that does not read: the window's log names it, and the page
// converts with the default instead (a ratio of "nan" once showed A1 a
// hundred times too high, and "abc" made the RPM multiplier 0.01).
void TestInstrumentsPage::unreadSettingFallsBackWithALogLine_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("fallback");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<QString>("shown");

    QTest::newRow("A1 ratio nan") << "instruments/a1Ratio"
                                  << "nan"
                                  << "a1Ratio" << 1.0 << "L:140,70,98,102" << Reading::A1Volts << "1.81 В";
    QTest::newRow("A2 ratio out of range") << "instruments/a2Ratio"
                                           << "1000"
                                           << "a2Ratio" << 1.0 << "L:140,70,98,102" << Reading::A2Volts
                                           << "0.91 В";
    QTest::newRow("RPM multiplier not a number") << "instruments/rpmMultiplier"
                                                 << "abc"
                                                 << "rpmMultiplier" << 60.0 << "03:400" << Reading::Rpm
                                                 << "24000 об/мин";
}

void TestInstrumentsPage::unreadSettingFallsBackWithALogLine()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, box);
    QFETCH(double, fallback);
    QFETCH(QString, frames);
    QFETCH(Reading, reading);
    QFETCH(QString, shown);

    TemporarySettings settings;
    settings.store(key, stored);
    TfrmMain window(settings.settings());
    window.flushViews();
    const QString log = window.findChild<CompactTextView *>(QStringLiteral("mLOG"))->toPlainText();
    const QString line = QStringLiteral("настройка %1 не прочиталась («%2»), взято значение по умолчанию %3")
                             .arg(key, stored, QString::number(fallback));
    QCOMPARE(log.count(line), 1);
    QCOMPARE(log.count(QStringLiteral("настройка ")), 1);

    auto *page = window.findChild<InstrumentsPage *>();
    QCOMPARE(page->findChild<QDoubleSpinBox *>(box)->value(), fallback);
    feed(window.session().flight(), frames, window.core().now());
    page->refresh();
    QCOMPARE(page->reading(reading).valueText(), shown);
    // Read, not rewritten: the pilot's file keeps what it had until a value is changed.
    QCOMPARE(settings.stored(key).toString(), stored);
}

void TestInstrumentsPage::pageInTheWindow()
{
    TfrmMain window(m_stored.settings());
    auto *pages = window.findChild<QTabWidget *>(QStringLiteral("pgPages"));
    auto *page = window.findChild<InstrumentsPage *>();
    QVERIFY(page);
    QCOMPARE(pages->indexOf(page), 2);
    QCOMPARE(pages->tabText(2), QStringLiteral("Приборы"));
    QCOMPARE(page->objectName(), QStringLiteral("pgInstruments"));
    QStringList others;
    for (int i = 0; i < pages->count(); ++i) {
        // The plots and map pages come after this one; the original pages keep their order.
        if (i != 2 && pages->widget(i)->objectName() != QLatin1String("pgPlots") &&
            pages->widget(i)->objectName() != QLatin1String("pgMap"))
            others << pages->widget(i)->objectName();
    }
    QCOMPARE(others, (QStringList{"pgPagesSettings", "pgPagesTelemetry", "pgDataStream", "pgLOG",
                                  "tshTelemetryTable", "tshTemplate", "tshAbout"}));
    QCOMPARE(pages->currentIndex(), 0);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *timer = page->findChild<QTimer *>();
    QVERIFY(timer->interval() >= 100); // at most ten redraws a second
    QVERIFY(!timer->isActive());       // nothing to redraw while another page is shown

    pages->setCurrentWidget(page);
    QVERIFY(timer->isActive());
    // Bytes the session decodes reach the page through its timer alone.
    const QByteArray linkFrame("\x7E\x7E\xFE\x8C\x5A\x62\x66\x00\x00\x00\x00\x7E", 12);
    window.session().decodeChunk(linkFrame);
    QCOMPARE(page->reading(Reading::UplinkRssi).valueText(), QStringLiteral("нет данных"));
    QTRY_COMPARE(page->reading(Reading::UplinkRssi).valueText(), QStringLiteral("98"));
    QCOMPARE(page->reading(Reading::DownlinkRssi).valueText(), QStringLiteral("102"));
    QCOMPARE(page->reading(Reading::UplinkRssi).ageText(), QStringLiteral("0 с назад"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("linkBanner"))->text(), QStringLiteral("Связь есть"));

    pages->setCurrentIndex(1);
    QVERIFY(!timer->isActive());
}

// The line's panel in the right column writes its widest texts only once bytes
// come: its ages of the last byte and frame. A link frame decoded that long ago
// (none, now, or two minutes before the check).
// A flight controller adds its own panel; ArduPilot's evidence is the longest.
void TestInstrumentsPage::nothingCutOffAtTheDefaultSize_data()
{
    QTest::addColumn<qint64>("bytesAgoMs");
    QTest::addColumn<bool>("controller");
    QTest::newRow("no bytes") << qint64(-1) << false;
    QTest::newRow("bytes now") << qint64(0) << false;
    QTest::newRow("bytes two minutes ago") << qint64(123'456) << false;
    QTest::newRow("controller, bytes now") << qint64(0) << true;
    QTest::newRow("controller, bytes two minutes ago") << qint64(123'456) << true;
}

// Long values everywhere, hours old, at the window's default size; run again
// under QT_SCALE_FACTOR=1.5 by CTest.
void TestInstrumentsPage::nothingCutOffAtTheDefaultSize()
{
    QFETCH(qint64, bytesAgoMs);
    QFETCH(bool, controller);
    TfrmMain window(m_stored.settings());
    auto *pages = window.findChild<QTabWidget *>(QStringLiteral("pgPages"));
    const QRect pagesBefore = pages->geometry();
    auto *page = window.findChild<InstrumentsPage *>();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize windowBefore = window.size();
    pages->setCurrentWidget(page);

    feedLongestTexts(window);
    if (controller)
        feedArduPilotGroups(window);
    if (bytesAgoMs >= 0) {
        const QByteArray linkFrame("\x7E\xFE\xFF\xFF\x6E\x6E\x00\x00\x00\x00\x7E", 11);
        window.session().decodeStampedChunk(linkFrame, window.core().now() - bytesAgoMs);
    }
    page->refresh();
    // ArduPilot's own reading of the frames has no cells, and satellites in Temp2.
    if (!controller) {
        QCOMPARE(page->reading(Reading::CellCount).valueText(), QStringLiteral("6"));
        QCOMPARE(page->reading(Reading::Temperature2).ageText(), QStringLiteral("59 мин назад"));
    }
    QCOMPARE(page->reading(Reading::Longitude).valueText(), QStringLiteral("-151.205760°"));
    QCOMPARE(page->reading(Reading::Latitude).ageText(), QStringLiteral("59 мин назад"));
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("linkBanner"))
                ->text()
                .startsWith(bytesAgoMs == 0 ? QStringLiteral("Связь есть")
                                            : QStringLiteral("Связь потеряна в ")));
    if (bytesAgoMs >= 0) {
        // As the panel's own timer redraws it: "0.0 с назад", or "123.5 с назад" and on.
        auto *since = window.findChild<SteadyLabel *>(QStringLiteral("sinceFrame"));
        QTRY_VERIFY(since->text().endsWith(QStringLiteral(" с назад")));
        QCOMPARE(since->text().size(),
                 (bytesAgoMs > 0 ? QStringLiteral("123.5 с назад") : QStringLiteral("0.0 с назад")).size());
    }
    auto *panel = page->findChild<QGroupBox *>(QStringLiteral("groupController"));
    QCOMPARE(panel->isVisible(), controller);
    const QString evidence = QStringLiteral("ArduPilot: группа Темп. 2, Темп. 1, топливо, напряжение");
    if (controller)
        QTRY_COMPARE(window.session().flight().sender().evidenceText(), evidence);
    QTest::qWait(50); // the layouts settle

    auto *scroll = page->findChild<QScrollArea *>();
    const QStringList cut = cutOff(page, scroll->viewport());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    // The window keeps its size and the page control its place; the lost
    // link's alarm bar takes its room from the pages, which still fit.
    const auto *bar = window.findChild<AlarmBar *>();
    const int barHeight = bar->isVisible() ? bar->height() : 0;
    QCOMPARE(bar->isVisible(), bytesAgoMs > 0);
    QCOMPARE(window.size(), windowBefore);
    QCOMPARE(window.centralWidget()->size(), QSize(835, 465 - barHeight));
    QCOMPARE(pages->geometry(), pagesBefore.adjusted(0, 0, 0, -barHeight));
    // The sender named in the title, the evidence read whole in its tooltip.
    if (controller) {
        QCOMPARE(panel->title(), QStringLiteral("Контроллер: ArduPilot"));
        QCOMPARE(panel->toolTip(), evidence);
        // Its values, two pairs a row, each whole.
        for (const ElidedLabel *value : panel->findChildren<ElidedLabel *>())
            QCOMPARE(value->shownText(), value->text());
    }
}

void TestInstrumentsPage::typeGrowsWithTheWindow_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<int>("valuePixels"); // 16 at the default size
    QTest::newRow("default") << QSize() << 16;
    QTest::newRow("1366x740") << QSize(1366, 740) << 24;
    QTest::newRow("1600x975") << QSize(1600, 975) << 28;
    QTest::newRow("2400x1400") << QSize(2400, 1400) << 44;
}

// Larger than the default window, the values and their captions grow with
// it, in steps, and still fit without scrolling.
void TestInstrumentsPage::typeGrowsWithTheWindow()
{
    QFETCH(QSize, windowSize);
    QFETCH(int, valuePixels);
    TfrmMain window(m_stored.settings());
    if (windowSize.isValid())
        window.resize(windowSize);
    auto *pages = window.findChild<QTabWidget *>(QStringLiteral("pgPages"));
    auto *page = window.findChild<InstrumentsPage *>();
    pages->setCurrentWidget(page);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    feedLongestTexts(window);
    page->refresh();
    QTest::qWait(50); // the layouts settle

    QCOMPARE(page->reading(Reading::BatteryVoltage).valueLabel()->font().pixelSize(), valuePixels);
    const double factor = valuePixels / 16.0;
    QCOMPARE(page->fontFactor(), factor);
    // Captions and the banner alike, not the values alone.
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("linkBanner"))->font().pixelSize(), qRound(20 * factor));
    QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("homeHereButton"))->font().pixelSize(),
             qRound(window.font().pixelSize() * factor));
    auto *scroll = page->findChild<QScrollArea *>();
    const QStringList cut = cutOff(page, scroll->viewport());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(!scroll->verticalScrollBar()->isVisible());

    // Back to the default size, back to the default type.
    window.resize(835, window.height() - page->height() + InstrumentsPage::DefaultSize.height());
    QTRY_COMPARE(page->fontFactor(), 1.0);
    QCOMPARE(page->reading(Reading::BatteryVoltage).valueLabel()->font().pixelSize(), 16);
}

QTEST_MAIN(TestInstrumentsPage)
#include "tst_InstrumentsPage.moc"
