/*
 * Turns the flight state into words, looks and figures for the tiles, and carries the pilot's
 * settings back. On each tick refresh() reads the clock once and hands that time to the show
 * methods, so looks and ages within one redraw agree. They read quantities, rate them with
 * lookOf() and pass finished lines to their tile. Edits in the control strip go through
 * applyCapacity() to the flight state and the settings, and the theme button goes through
 * setNight(). Construction order matters: layout and controls, then tiles, then theme and
 * capacity, which use them.
 */
#include "app/flightview/FlightViewPage.h"

#include "app/flightview/CapacitySpinBox.h"
#include "app/widgets/ShownPageTimer.h"
#include "flight/DoubtText.h"
#include "flight/FlightState.h"
#include "flight/QuantityCatalog.h"
#include "series/SeriesIds.h"
#include "settings/AppSettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Measure = FlightState::Measure;
using Look = FlightTile::Look;
using Line = FlightTile::Line;

// The raw strengths a receiver reports reach about this in the best link.
constexpr double FullSignal = 130;
// Slower climbs and sinks than this get no arrow.
constexpr double LevelFlightMs = 0.2;

QString key(Measure m)
{
    return QString::fromLatin1(QuantityCatalog::entry(m).key);
}

// An empty unit leaves no trailing space, and a null one is not allowed, since its first character
// is read. For example, 12.34 with one decimal and "м" gives "12.3 м".
QString number(double value, int decimals, const char *unit)
{
    const QString digits = QString::number(value, 'f', decimals);
    return *unit ? digits + u' ' + QString::fromUtf8(unit) : digits;
}

QString shown(Measure m, double value)
{
    const QuantityCatalog::Entry &e = QuantityCatalog::entry(m);
    return number(value, e.decimals, e.unit);
}

// Whole units, rounded down: 59 999 ms is "59 с назад", 60 000 ms "1 мин назад" and 7 199 000 ms
// still "1 ч назад". A time slightly ahead of the clock counts as zero.
QString ageText(qint64 ageMs)
{
    const qint64 s = std::max<qint64>(ageMs, 0) / 1000;
    if (s < 60)
        return QStringLiteral("%1 с назад").arg(s);
    if (s < 3600)
        return QStringLiteral("%1 мин назад").arg(s / 60);
    return QStringLiteral("%1 ч назад").arg(s / 3600);
}

// Relies on the order in which Look declares its values, from Fresh up to NoData; reordering them
// changes the result. Doubtful outranks Stale here, whereas lookOf() tests for staleness first.
Look worse(Look a, Look b)
{
    return int(a) > int(b) ? a : b;
}

} // namespace

FlightViewPage::FlightViewPage(FlightState &flight, Clock now, AppSettings &stored, QWidget *parent)
    : QWidget(parent), m_flight(flight), m_now(std::move(now)), m_stored(stored)
{
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The grid has to be the first item, because addTile() looks it up at index 0.
    layout->addLayout(grid, 1);
    layout->addWidget(buildControls());
    setLayout(layout);

    const QStringList battery{key(Measure::BatteryVoltage), key(Measure::LowestCell)};
    // Spans rows 0 and 1 of its column, so the mode tile below it starts at row 2.
    addTile(Tile::Battery, new FlightTile(QStringLiteral("Батарея"), QStringLiteral("88 ± 8 мин"), battery),
            0, 0, 2);
    addTile(Tile::Height,
            new FlightTile(QStringLiteral("Высота"), QStringLiteral("888.8 м"),
                           {key(Measure::RelativeAltitude), key(Measure::VerticalSpeed)}),
            0, 1);
    addTile(
        Tile::Speed,
        new FlightTile(QStringLiteral("Скорость"), QStringLiteral("188.8 км/ч"), {key(Measure::GroundSpeed)}),
        0, 2);
    addTile(
        Tile::Home,
        new FlightTile(QStringLiteral("До дома"), QStringLiteral("8888 м"), {key(Measure::DistanceToHome)}),
        1, 1);
    addTile(Tile::Signal,
            new FlightTile(QStringLiteral("Сигнал: модель / пульт"), QStringLiteral("188 / 188"),
                           {SeriesIds::UplinkRssi, SeriesIds::DownlinkRssi}),
            1, 2);
    addTile(Tile::Mode, new FlightTile(QStringLiteral("Режим"), QStringLiteral("Возврат"), {}), 2, 0);
    addTile(Tile::Satellites, new FlightTile(QStringLiteral("Спутники"), QStringLiteral("88"), {}), 2, 1);
    addTile(Tile::FlightTime,
            new FlightTile(QStringLiteral("Время полёта"), QStringLiteral("88:88"),
                           {key(Measure::RelativeAltitude)}),
            2, 2);
    tile(Tile::Mode).setFitsLongerText(true);
    // Holds the same parts in the same order as the detail that showBattery() joins: charge used,
    // percent left, lowest cell. A part added there needs room here too.
    tile(Tile::Battery).setWidestDetail(QStringLiteral("8888 мА·ч · 100 % · банка 8.88"));
    for (int r = 0; r < 3; ++r)
        grid->setRowStretch(r, 1);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);

    // Needs all the tiles in place, since applyTheme() goes through the whole array without null
    // checks.
    setNight(m_stored.flightView().night);
    // The boxes were filled before their signals were connected, so this call is what first gives
    // the flight state its capacity and reserve.
    applyCapacity();
    new ShownPageTimer(*this, RedrawIntervalMs, [this] { refresh(); });
    refresh();
}

// Registers the tile under its enum value, which tile() later dereferences unchecked, so each
// value before Count needs one call. The object name carries the same number: Battery is "tile0".
void FlightViewPage::addTile(Tile t, FlightTile *tile, int row, int column, int rowSpan)
{
    // The casts are unchecked and hold only while the page's layout is a vertical box with the
    // grid as its first item.
    auto *grid = static_cast<QGridLayout *>(static_cast<QVBoxLayout *>(layout())->itemAt(0)->layout());
    tile->setParent(this);
    tile->setObjectName(QStringLiteral("tile%1").arg(int(t)));
    grid->addWidget(tile, row, column, rowSpan, 1);
    connect(tile, &FlightTile::plotRequested, this, &FlightViewPage::plotRequested);
    m_tiles[std::size_t(t)] = tile;
}

QWidget *FlightViewPage::buildControls()
{
    auto *strip = new QWidget(this);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    const PackCapacitySettings pack = m_stored.packCapacity();
    row->addWidget(new QLabel(QStringLiteral("Ёмкость батареи, мА·ч:"), strip));
    m_capacity = new CapacitySpinBox(strip);
    m_capacity->setObjectName(QStringLiteral("packCapacity"));
    m_capacity->setSingleStep(100);
    // Qt shows this text in place of the number when the box stands at its minimum.
    m_capacity->setSpecialValueText(QStringLiteral("не знаю"));
    m_capacity->setToolTip(
        QStringLiteral("Та же ёмкость, что у тревоги по заряду на странице «Тревоги». Без ёмкости "
                       "или без датчика тока время считается по напряжению банок"));
    m_capacity->setValue(int(pack.capacityMah));
    row->addWidget(m_capacity);
    row->addWidget(new QLabel(QStringLiteral("Резерв на посадку, %:"), strip));
    m_reserve = new QSpinBox(strip);
    m_reserve->setObjectName(QStringLiteral("packReserve"));
    m_reserve->setRange(int(PackCapacitySettings::ReservePercent.minimum),
                        int(PackCapacitySettings::ReservePercent.maximum));
    m_reserve->setValue(int(pack.reservePercent));
    row->addWidget(m_reserve);
    row->addStretch(1);
    m_themeButton = new QPushButton(strip);
    m_themeButton->setObjectName(QStringLiteral("themeButton"));
    row->addWidget(m_themeButton);
    // Connected only after both boxes exist and hold their stored values: applyCapacity() reads
    // both, so a signal from the first setValue() would have found m_reserve still null.
    connect(m_capacity, &QSpinBox::valueChanged, this, &FlightViewPage::applyCapacity);
    // Set on "Тревоги" too.
    connect(&m_stored, &AppSettings::packCapacityChanged, m_capacity,
            [this](double mah) { m_capacity->setValue(int(mah)); });
    connect(m_reserve, &QSpinBox::valueChanged, this, &FlightViewPage::applyCapacity);
    connect(m_themeButton, &QPushButton::clicked, this, [this] { setNight(!m_night); });
    return strip;
}

// Runs for an edit in either box and always sends the pair, as the flight state and the settings
// take capacity and reserve together.
void FlightViewPage::applyCapacity()
{
    const PackCapacitySettings pack{double(m_capacity->value()), double(m_reserve->value())};
    m_flight.setPackCapacity(pack.capacityMah, pack.reservePercent);
    // The settings are written only if a number differs. This keeps a whole-number capacity that
    // arrived through packCapacityChanged from being sent back; the spin box also stays silent
    // when set to the value it already has.
    const PackCapacitySettings stored = m_stored.packCapacity();
    if (stored.capacityMah != pack.capacityMah || stored.reservePercent != pack.reservePercent)
        m_stored.setPackCapacity(pack);
}

// The theme is applied even if the setting already matches, because the constructor passes in the
// stored value and the tiles still need their colours.
void FlightViewPage::setNight(bool night)
{
    m_night = night;
    if (m_stored.flightView().night != night)
        m_stored.setFlightView({night});
    applyTheme();
}

void FlightViewPage::applyTheme()
{
    const FlightTheme theme = m_night ? FlightTheme::night() : FlightTheme::day();
    QPalette p = palette();
    p.setColor(QPalette::Window, theme.background);
    p.setColor(QPalette::WindowText, theme.text);
    setPalette(p);
    setAutoFillBackground(true);
    for (FlightTile *tile : m_tiles)
        tile->setTheme(theme);
    // The button names the theme a click switches to, not the present one.
    m_themeButton->setText(m_night ? QStringLiteral("Дневная тема") : QStringLiteral("Ночная тема"));
}

// Does not redraw; the new marks and the numbers in the signal tile's detail appear with the next
// refresh().
void FlightViewPage::setSignalMarks(double low, double critical)
{
    m_signalLow = low;
    m_signalCritical = critical;
}

void FlightViewPage::refresh()
{
    const qint64 now = m_now();
    showBattery(now);
    showHeight(now);
    showSpeed(now);
    showHome(now);
    showSignal(now);
    showMode(now);
    showSatellites(now);
    showFlightTime(now);
}

// The order decides when several apply: a value both stale and doubtful is shown as stale.
// doubtOf() does not look at age, so the doubt's text is still passed to the tile.
Look FlightViewPage::lookOf(const Quantity &q, qint64 now) const
{
    if (!q.hasValue())
        return Look::NoData;
    if (q.isStale(now))
        return Look::Stale;
    return q.isDoubtful() ? Look::Doubtful : Look::Fresh;
}

// The text may come from a quantity without a value; the NoData look is what tells the tile not to
// present it as a reading.
Line FlightViewPage::lineOf(const Quantity &q, qint64 now, const QString &text) const
{
    return {text, lookOf(q, now)};
}

// Empty unless the value is stale. With now at 75 000 and a stale value from 10 000, the age is 65
// s, which reads "1 мин назад".
QString FlightViewPage::ageOf(const Quantity &q, qint64 now) const
{
    return q.hasValue() && q.isStale(now) ? ageText(now - q.timeMs()) : QString();
}

// The measure travels as an int because the header only forward-declares FlightState and so cannot
// name its nested enum.
QString FlightViewPage::doubtOf(const Quantity &q, int measure) const
{
    return q.isDoubtful() ? DoubtText::of(Measure(measure), q.doubt()) : QString();
}

// Shows two lines, voltage and time left, with the charge figures as detail and one gauge per
// cell.
void FlightViewPage::showBattery(qint64 now)
{
    const Quantity &pack = m_flight.quantity(Measure::BatteryVoltage);
    const Quantity &lowest = m_flight.quantity(Measure::LowestCell);
    // Without a pack voltage the cells' sum stands for it.
    const Quantity &volts = pack.hasValue() ? pack : m_flight.quantity(Measure::CellSum);
    Line left;
    QStringList detail;
    if (const std::optional<TimeLeft> t = m_flight.timeLeft(now)) {
        // Stale wins over doubtful, as in lookOf().
        left = {t->text(), t->stale ? Look::Stale : t->doubtful ? Look::Doubtful : Look::Fresh};
        detail << QStringLiteral("%1 %").arg(std::lround(t->percentLeft));
    } else {
        // Without an estimate the line keeps a grey dash rather than the missing-data words.
        left = {QStringLiteral("— мин"), Look::Stale};
    }
    // Charge used is shown only once a current reading exists. It goes in front of the percentage,
    // and parts that are absent leave no stray separator because the list is joined at the end.
    if (m_flight.quantity(Measure::Current).hasValue())
        detail.prepend(QStringLiteral("%1 мА·ч").arg(std::lround(m_flight.consumedMah())));
    if (lowest.hasValue())
        detail << QStringLiteral("банка ") + shown(Measure::LowestCell, lowest.value());
    FlightTile &tile = this->tile(Tile::Battery);
    // There is room for one reason: the voltage's own doubt comes first, the lowest cell's only if
    // the voltage has none.
    const QString doubt = volts.isDoubtful() ? doubtOf(volts, int(Measure::BatteryVoltage))
                                             : doubtOf(lowest, int(Measure::LowestCell));
    tile.showLines({lineOf(volts, now, shown(Measure::BatteryVoltage, volts.value())), left},
                   detail.join(QStringLiteral(" · ")), ageOf(volts, now), doubt);

    const CellVoltages &cells = m_flight.cells();
    const BatteryPack::Chemistry chemistry = m_flight.cellReading().pack().chemistry;
    std::vector<double> gauges;
    // With no separate cell readings, every gauge stands at the lowest cell's voltage: four cells
    // with a lowest of 3.7 give four gauges of 3.7. Without a lowest cell there are no gauges.
    if (m_flight.cellReading().isDerived() || cells.count() == 0) {
        gauges.assign(std::size_t(lowest.hasValue() ? m_flight.cellCount() : 0), lowest.value());
    } else {
        for (int i = 0; i < cells.count(); ++i)
            gauges.push_back(cells.cell(i).value());
    }
    tile.showCells(gauges, BatteryPack::emptyCellVolts(chemistry), BatteryPack::fullCellVolts(chemistry));
}

void FlightViewPage::showHeight(qint64 now)
{
    // Barometric above the start, or GPS above home without a barometer.
    const Quantity &baro = m_flight.quantity(Measure::RelativeAltitude);
    // The choice rests on having a value, not on its age: a barometric height that goes stale
    // stays, greyed, instead of jumping to the GPS height with its different zero.
    const Measure m = baro.hasValue() ? Measure::RelativeAltitude : Measure::AltitudeAboveHome;
    const Quantity &height = m_flight.quantity(m);
    const Quantity &vario = m_flight.quantity(Measure::VerticalSpeed);
    FlightTile &tile = this->tile(Tile::Height);
    QString detail;
    std::optional<double> arrow;
    if (vario.hasValue()) {
        // Number formatting writes a minus but no plus, so climbs get theirs here.
        detail = QStringLiteral("вариометр ") + (vario.value() > 0 ? QStringLiteral("+") : QString()) +
                 shown(Measure::VerticalSpeed, vario.value());
        // The arrow needs a fresh, undoubted reading, though the detail keeps the number
        // regardless. A climb of exactly 0.2 gives 0 degrees, a sink of 0.3 gives 180, and 0.1
        // gives no arrow.
        if (!vario.isStale(now) && !vario.isDoubtful() && std::abs(vario.value()) >= LevelFlightMs)
            arrow = vario.value() > 0 ? 0.0 : 180.0;
    }
    tile.showLines({lineOf(height, now, shown(m, height.value()))}, detail, ageOf(height, now),
                   doubtOf(height, int(m)));
    tile.showArrow(arrow);
}

void FlightViewPage::showSpeed(qint64 now)
{
    const Quantity &speed = m_flight.quantity(Measure::GroundSpeed);
    const Quantity &course = m_flight.quantity(Measure::Course);
    // A stale course is left out, since the age on the tile is the speed's. The remainder follows
    // the rounding because 359.6 rounds to 360, which must read 0.
    const QString detail = course.hasValue() && !course.isStale(now)
                               ? QStringLiteral("курс %1°").arg(std::lround(course.value()) % 360)
                               : QString();
    tile(Tile::Speed)
        .showLines({lineOf(speed, now, shown(Measure::GroundSpeed, speed.value()))}, detail,
                   ageOf(speed, now), doubtOf(speed, int(Measure::GroundSpeed)));
}

void FlightViewPage::showHome(qint64 now)
{
    const Quantity &distance = m_flight.quantity(Measure::DistanceToHome);
    const Quantity &bearing = m_flight.quantity(Measure::BearingFromHome);
    FlightTile &tile = this->tile(Tile::Home);
    std::optional<double> toHome;
    QString detail;
    if (bearing.hasValue()) {
        // The bearing runs from home to the model, so the way back is its opposite: 270 becomes
        // 450, then 90.
        toHome = std::fmod(bearing.value() + 180, 360);
        detail = QStringLiteral("на дом %1° от севера").arg(std::lround(*toHome) % 360);
    }
    tile.showLines({lineOf(distance, now, shown(Measure::DistanceToHome, distance.value()))}, detail,
                   ageOf(distance, now), doubtOf(distance, int(Measure::DistanceToHome)));
    // A stale bearing loses its arrow while its detail text stays.
    tile.showArrow(bearing.isStale(now) ? std::nullopt : toHome);
}

void FlightViewPage::showSignal(qint64 now)
{
    const Quantity &up = m_flight.quantity(Measure::UplinkRssi);
    const Quantity &down = m_flight.quantity(Measure::DownlinkRssi);
    // Lost once it was there: before the first frame nothing is lost yet.
    const bool lost = up.hasValue() && m_flight.linkLost(now);
    // Both strengths share one line and so one look: if either is missing, the whole line counts
    // as missing, though the other still gets its bar.
    Line line{QStringLiteral("%1 / %2").arg(std::lround(up.value())).arg(std::lround(down.value())),
              worse(lookOf(up, now), lookOf(down, now))};
    // Only a fresh line is downgraded; a doubtful or missing one keeps its look.
    if (lost && line.look == Look::Fresh)
        line.look = Look::Stale;
    const QString detail = lost ? QStringLiteral("связь потеряна")
                                : QStringLiteral("тревога %1, критично %2")
                                      .arg(std::lround(m_signalLow))
                                      .arg(std::lround(m_signalCritical));
    FlightTile &tile = this->tile(Tile::Signal);
    tile.showLines({line}, detail, ageOf(up, now));
    TileFigures::Bars bars;
    bars.full = FullSignal;
    bars.marks = {m_signalLow, m_signalCritical};
    // Model first, then transmitter, as in the caption. An absent strength still takes its place
    // as an empty value, so the second bar never moves into the first one's position; a lost link
    // empties both.
    for (const Quantity *q : {&up, &down})
        bars.values.push_back(q->hasValue() && !lost ? std::optional<double>(q->value()) : std::nullopt);
    tile.showBars(bars);
}

void FlightViewPage::showMode(qint64 now)
{
    const Quantity &mode = m_flight.quantity(Measure::FlightMode);
    const Quantity &armed = m_flight.quantity(Measure::Armed);
    QString detail;
    if (armed.hasValue())
        detail = armed.value() != 0 ? QStringLiteral("взведён") : QStringLiteral("не взведён");
    // The words come from the sender's conventions, while the look and age come from the mode
    // quantity.
    tile(Tile::Mode)
        .showLines({lineOf(mode, now, m_flight.sender().flightModeText())}, detail, ageOf(mode, now));
}

void FlightViewPage::showSatellites(qint64 now)
{
    const Quantity &sats = m_flight.quantity(Measure::Satellites);
    const Quantity &fix = m_flight.quantity(Measure::GpsFixType);
    const QString detail = fix.hasValue() ? SenderConventions::fixTypeText(int(fix.value())) : QString();
    tile(Tile::Satellites)
        .showLines({lineOf(sats, now, QString::number(std::lround(sats.value())))}, detail, ageOf(sats, now));
}

// Until a flight time exists the line stays at its default, empty with the NoData look.
void FlightViewPage::showFlightTime(qint64 now)
{
    const FlightSummary summary = m_flight.summary();
    Line line;
    if (summary.flightTimeMs) {
        const qint64 s = *summary.flightTimeMs / 1000;
        // Minutes are not split into hours: 3 725 000 ms reads "62:05", and from 100 minutes on
        // the field widens. A lost link greys the time.
        line = {
            QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0')),
            m_flight.linkLost(now) ? Look::Stale : Look::Fresh};
    }
    tile(Tile::FlightTime).showLines({line}, QStringLiteral("с начала движения"));
}
