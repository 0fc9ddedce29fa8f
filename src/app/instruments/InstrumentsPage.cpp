/*
 * Shows live figures from a FlightState as captioned rows in three columns, and feeds the chosen
 * cell count, chemistry, ratios and RPM multiplier back into it. The constructor builds the
 * widgets, loads the stored settings, wires the boxes and hands refresh() to a timer. refresh()
 * takes one clock reading, decides whether the link is gone, and lets the show methods rewrite the
 * banner, rows, cells and summary. The RowSpecs and QuantityReadings tables say how a row is
 * captioned and which quantity it shows. A changed box updates the flight state, the stored
 * settings and the page together.
 */
#include "app/instruments/InstrumentsPage.h"

#include "app/widgets/ShownPageTimer.h"
#include "app/widgets/FontScaler.h"
#include "app/widgets/SteadyLabel.h"
#include "base/Duration.h"
#include "settings/AppSettings.h"
#include "flight/DoubtText.h"
#include "flight/QuantityCatalog.h"

#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

using Reading = InstrumentsPage::Reading;
using Measure = FlightState::Measure;

namespace {

// specOf() dereferences its search result unchecked, so a Reading placed in a group needs an entry
// in RowSpecs. A null caption in turn needs a line in QuantityReadings, through which captionOf()
// reaches the catalog.
struct RowSpec
{
    Reading reading;
    const char *name;
    // A quantity's row is captioned by the catalog.
    const char *caption;
    // The widest text the value column must hold without moving.
    const char *widest;
};

// clang-format off
const RowSpec RowSpecs[] = {
    {Reading::BatteryVoltage, "BatteryVoltage", nullptr, "00.00 В"},
    {Reading::Current, "Current", nullptr, "000.0 А"},
    {Reading::Charge, "Charge", "Израсходовано", "0000 мА·ч"},
    {Reading::LowestCell, "LowestCell", nullptr, "0.00 В"},
    {Reading::CellSum, "CellSum", nullptr, "00.00 В"},
    {Reading::CellCount, "CellCount", "Банок", "00"},
    {Reading::Latitude, "Latitude", nullptr, "-00.000000°"},
    {Reading::Longitude, "Longitude", nullptr, "-000.000000°"},
    {Reading::DistanceToHome, "DistanceToHome", nullptr, "00000 м"},
    {Reading::BearingFromHome, "BearingFromHome", nullptr, "000°"},
    {Reading::AltitudeAboveHome, "AltitudeAboveHome", nullptr, "-000.0 м"},
    {Reading::RelativeAltitude, "RelativeAltitude", nullptr, "-000.0 м"},
    {Reading::BaroAltitude, "BaroAltitude", nullptr, "-0000.0 м"},
    {Reading::VerticalSpeed, "VerticalSpeed", nullptr, "-00.0 м/с"},
    {Reading::GpsAltitude, "GpsAltitude", nullptr, "0000.0 м"},
    {Reading::GroundSpeed, "GroundSpeed", nullptr, "000.0 км/ч"},
    {Reading::Course, "Course", nullptr, "000°"},
    {Reading::UplinkRssi, "UplinkRssi", nullptr, "000"},
    {Reading::DownlinkRssi, "DownlinkRssi", nullptr, "000"},
    {Reading::A1Volts, "A1Volts", "A1", "00.00 В"},
    {Reading::A1Raw, "A1Raw", nullptr, "000"},
    {Reading::A2Volts, "A2Volts", "A2", "00.00 В"},
    {Reading::A2Raw, "A2Raw", nullptr, "000"},
    {Reading::LinkRate, "LinkRate", "Кадров в секунду", "00"},
    {Reading::Temperature1, "Temperature1", nullptr, "-000 °C"},
    {Reading::Temperature2, "Temperature2", nullptr, "-000 °C"},
    {Reading::Rpm, "Rpm", nullptr, "00000 об/мин"},
    {Reading::Fuel, "Fuel", nullptr, "100 %"},
    {Reading::AccelX, "AccelX", nullptr, "-00.00 g"},
    {Reading::AccelY, "AccelY", nullptr, "-00.00 g"},
    {Reading::AccelZ, "AccelZ", nullptr, "-00.00 g"},
};
// clang-format on

// The rows that show a quantity as it is, as the catalog words and rounds it.
struct QuantityReading
{
    // The rows missing from this table (Charge, CellCount, A1Volts, A2Volts, LinkRate) are written
    // by showBattery(), showCells() and showLink() instead. The names need not match: A1Raw shows
    // Measure::A1.
    Reading reading;
    Measure measure;
};

// clang-format off
const QuantityReading QuantityReadings[] = {
    {Reading::BatteryVoltage, Measure::BatteryVoltage},
    {Reading::Current, Measure::Current},
    {Reading::LowestCell, Measure::LowestCell},
    {Reading::CellSum, Measure::CellSum},
    {Reading::Latitude, Measure::Latitude},
    {Reading::Longitude, Measure::Longitude},
    {Reading::DistanceToHome, Measure::DistanceToHome},
    {Reading::BearingFromHome, Measure::BearingFromHome},
    {Reading::AltitudeAboveHome, Measure::AltitudeAboveHome},
    {Reading::RelativeAltitude, Measure::RelativeAltitude},
    {Reading::BaroAltitude, Measure::BaroAltitude},
    {Reading::VerticalSpeed, Measure::VerticalSpeed},
    {Reading::GpsAltitude, Measure::GpsAltitude},
    {Reading::GroundSpeed, Measure::GroundSpeed},
    {Reading::Course, Measure::Course},
    {Reading::UplinkRssi, Measure::UplinkRssi},
    {Reading::DownlinkRssi, Measure::DownlinkRssi},
    {Reading::A1Raw, Measure::A1},
    {Reading::A2Raw, Measure::A2},
    {Reading::Temperature1, Measure::Temperature1},
    {Reading::Temperature2, Measure::Temperature2},
    {Reading::Rpm, Measure::Rpm},
    {Reading::Fuel, Measure::Fuel},
    {Reading::AccelX, Measure::AccelX},
    {Reading::AccelY, Measure::AccelY},
    {Reading::AccelZ, Measure::AccelZ},
};
// clang-format on

const QColor LinkLostColor(0xC0, 0x00, 0x00);
const QColor LinkOkColor(0x00, 0x60, 0x00);

// Fixed decimals, and never "-0.0": a sign on a zero reads as a real value.
QString fixed(double value, int decimals)
{
    // Tests the value as it will be shown: -0.04 with one decimal becomes -0.4, rounds to zero and
    // prints "0.0", while -0.06 becomes -0.6, rounds to -1 and prints "-0.1".
    if (std::round(value * std::pow(10.0, decimals)) == 0)
        value = 0;
    return QString::number(value, 'f', decimals);
}

// The unit is appended as given, so callers put the space into it: 12.34 with one decimal and " м"
// gives "12.3 м".
QString number(double value, int decimals, const char *unit)
{
    return fixed(value, decimals) + QString::fromUtf8(unit);
}

// Whole degrees in [0, 360): 359.6° rounds to 0°, not to 360°.
QString degrees(double value)
{
    const long whole = std::lround(value) % 360;
    return QString::number(whole) + u'°';
}

// Only the size and weight: the family follows the window's.
QFont sizedFont(int pixelSize, bool bold)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A degree sign sits on its number; other units stand apart.
QString valueText(const QuantityCatalog::Entry &e, double value)
{
    // The angle flag decides, not the unit: a flagged entry is shown in whole degrees and its
    // decimals are ignored, while an unflagged one with the unit "°" keeps its decimals.
    if (e.angle)
        return degrees(value);
    // The whole unit is compared, so "°C" still gets its space and only a bare "°" goes without.
    // An empty unit gets no gap either, which avoids a trailing space.
    const char *gap = !*e.unit || std::strcmp(e.unit, "°") == 0 ? "" : " ";
    return fixed(value, e.decimals) + QLatin1String(gap) + QString::fromUtf8(e.unit);
}

QString captionOf(const RowSpec &spec)
{
    if (spec.caption)
        return QString::fromUtf8(spec.caption);
    const auto *q = std::find_if(std::begin(QuantityReadings), std::end(QuantityReadings),
                                 [&spec](const QuantityReading &q) { return q.reading == spec.reading; });
    return QString::fromUtf8(QuantityCatalog::entry(q->measure).caption);
}

const RowSpec &specOf(Reading r)
{
    return *std::find_if(std::begin(RowSpecs), std::end(RowSpecs),
                         [r](const RowSpec &s) { return s.reading == r; });
}

QDoubleSpinBox *settingBox(const char *name, const NumberKey &key, int decimals)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(name));
    // Decimals go first because QDoubleSpinBox rounds its range and value to the decimals in
    // force, two by default: a value of 1.234 set before this line would be kept as 1.23.
    box->setDecimals(decimals);
    box->setRange(key.minimum, key.maximum);
    box->setValue(key.fallback);
    return box;
}

QGridLayout *readingGrid(QWidget *parent)
{
    auto *grid = new QGridLayout(parent);
    grid->setContentsMargins(4, 2, 4, 4);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(0);
    // The first column takes up the spare width, so the other columns stay together at the right
    // edge.
    grid->setColumnStretch(0, 1);
    return grid;
}

} // namespace

InstrumentsPage::InstrumentsPage(FlightState &flight, Clock now, AppSettings &stored, QWidget *parent)
    : QWidget(parent), m_flight(flight), m_now(std::move(now)), m_stored(stored),
      m_wallClock([] { return QDateTime::currentDateTime(); })
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("instrumentsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Too small a window scrolls rather than cutting numbers off.
    scroll->setWidget(buildContent());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Loading comes before wiring. With the boxes already connected, the first setValue() would
    // run applySettings() and store the other boxes' fallback values over the saved ones. Both
    // steps need the boxes that buildContent() has made.
    loadSettings();
    wireSettings();
    new ShownPageTimer(*this, RedrawIntervalMs, [this] { refresh(); });
    // Fills the rows before the constructor returns instead of leaving that to the timer.
    refresh();
}

QWidget *InstrumentsPage::buildContent()
{
    auto *content = new QWidget;
    // resizeEvent() finds this widget by its object name and dereferences the result, so the two
    // strings must stay the same.
    content->setObjectName(QStringLiteral("instrumentsContent"));

    m_banner = new QLabel(content);
    m_banner->setObjectName(QStringLiteral("linkBanner"));
    m_banner->setFont(sizedFont(20, true));

    auto *left = new QVBoxLayout;
    left->addWidget(buildBattery());
    left->addWidget(buildGroup(QStringLiteral("Связь"), "groupLink",
                               {Reading::UplinkRssi, Reading::DownlinkRssi, Reading::A1Volts, Reading::A1Raw,
                                Reading::A2Volts, Reading::A2Raw, Reading::LinkRate}));
    left->addStretch(1);

    auto *middle = new QVBoxLayout;
    middle->addWidget(buildPosition());
    middle->addWidget(buildGroup(QStringLiteral("Датчики"), "groupSensors",
                                 {Reading::Temperature1, Reading::Temperature2, Reading::Rpm, Reading::Fuel,
                                  Reading::AccelX, Reading::AccelY, Reading::AccelZ}));
    // Kept in a variable because buildActions() needs the group for the button that shows and
    // hides it.
    QGroupBox *settings = buildSettings();
    middle->addWidget(settings);
    middle->addStretch(1);

    auto *right = new QVBoxLayout;
    right->addWidget(buildGroup(QStringLiteral("Высота и скорость"), "groupAltitudeSpeed",
                                {Reading::RelativeAltitude, Reading::BaroAltitude, Reading::VerticalSpeed,
                                 Reading::GpsAltitude, Reading::GroundSpeed, Reading::Course}));
    right->addWidget(buildSummary());
    right->addStretch(1);
    // Each column ends with a stretch at this point. addPanel() relies on that, so anything
    // appended to a column later has to go in front of its stretch.
    m_columns = {left, middle, right};

    auto *columns = new QHBoxLayout;
    columns->setSpacing(6);
    for (QVBoxLayout *column : m_columns) {
        column->setSpacing(4);
        columns->addLayout(column, 1);
    }

    // The buttons share the banner's line: the columns keep their height for values.
    auto *top = new QHBoxLayout;
    top->addWidget(m_banner, 1);
    top->addLayout(buildActions(*settings));

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addLayout(columns, 1);
    return content;
}

QHBoxLayout *InstrumentsPage::buildActions(QWidget &settingsGroup)
{
    m_homeButton = new QPushButton(QStringLiteral("Дом здесь"));
    m_homeButton->setObjectName(QStringLiteral("homeHereButton"));
    m_homeButton->setToolTip(QStringLiteral("Считать домом последнее известное положение модели"));
    connect(m_homeButton, &QPushButton::clicked, this, &InstrumentsPage::moveHomeHere);
    m_undoHomeButton = new QPushButton(QStringLiteral("Вернуть дом"));
    m_undoHomeButton->setObjectName(QStringLiteral("undoHomeButton"));
    m_undoHomeButton->setToolTip(QStringLiteral("Вернуть дом, который был до нажатия «Дом здесь»"));
    // An explicit hide() keeps the button hidden when its parent is shown; it appears once
    // moveHomeHere() has a mark to go back to.
    m_undoHomeButton->hide();
    connect(m_undoHomeButton, &QPushButton::clicked, this, &InstrumentsPage::putHomeBack);
    m_copyPositionButton = new QPushButton(QStringLiteral("Копировать координаты"));
    m_copyPositionButton->setObjectName(QStringLiteral("copyPositionButton"));
    connect(m_copyPositionButton, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_flight.positionText()); });
    auto *settings = new QPushButton(QStringLiteral("Пересчёт"));
    settings->setObjectName(QStringLiteral("settingsButton"));
    settings->setCheckable(true);
    settings->setToolTip(QStringLiteral("Коэффициенты A1 и A2 и множитель оборотов"));
    // The button starts unchecked and buildSettings() leaves the group hidden, so the two agree
    // from the start without a first signal.
    connect(settings, &QPushButton::toggled, &settingsGroup, &QWidget::setVisible);
    m_copySummaryButton = new QPushButton(QStringLiteral("Копировать сводку"));
    m_copySummaryButton->setObjectName(QStringLiteral("copySummaryButton"));
    connect(m_copySummaryButton, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_flight.summaryText()); });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton *button : {m_homeButton, m_undoHomeButton, m_copyPositionButton, m_copySummaryButton, settings})
        buttons->addWidget(button);
    return buttons;
}

void InstrumentsPage::moveHomeHere()
{
    // The question is asked only in flight and only if setConfirm() has supplied a way to ask;
    // without one, home moves at once. A refusal returns before anything has changed.
    if (m_confirm && m_flight.inFlight(m_now()) &&
        !m_confirm(QStringLiteral("Модель в полёте. Считать домом место, где она сейчас? Расстояние и "
                                  "азимут до дома будут считаться от него; «Вернуть дом» отменит.")))
        return;
    // The mark has to be taken before setHomeToCurrent() replaces the home. There is one level of
    // undo: pressing the button twice overwrites the first mark, so undo then returns to the home
    // set by the first press.
    m_homeBeforeMove = m_flight.homeMark();
    m_flight.setHomeToCurrent();
    m_undoHomeButton->show();
    refresh();
}

void InstrumentsPage::putHomeBack()
{
    if (m_homeBeforeMove)
        m_flight.restoreHome(*m_homeBeforeMove);
    // The mark is used up here, so a second call restores nothing. Hiding the button goes with it:
    // the button is visible only while a mark is held.
    m_homeBeforeMove.reset();
    m_undoHomeButton->hide();
    refresh();
}

void InstrumentsPage::addPanel(QWidget *panel)
{
    // Before the stretch of the column whose groups are shortest.
    QVBoxLayout *column = *std::min_element(m_columns.begin(), m_columns.end(), [](auto *a, auto *b) {
        // On equal heights min_element returns the first, so the leftmost of the equal columns
        // gets the panel.
        return a->sizeHint().height() < b->sizeHint().height();
    });
    // The last item is the stretch. A column of two groups and the stretch has a count of 3, so
    // the panel goes in at index 2, below the groups and above the stretch.
    column->insertWidget(column->count() - 1, panel);
}

double InstrumentsPage::fontFactor() const
{
    // Until the page has first grown to a larger step there is no scaler, and the factor counts as
    // 1.
    return m_fontScaler ? m_fontScaler->factor() : 1.0;
}

void InstrumentsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // In steps, so a window dragged wider does not relay the page out at every pixel.
    const double fits = std::min(double(width()) / DefaultSize.width(), double(height()) / DefaultSize.height());
    // The smaller ratio of width and height is cut down to quarter steps and held between 1 and 3:
    // 1.6 gives floor(6.4) / 4 = 1.5, while 0.8 gives 0.75 and is raised to 1. A page below its
    // default size is therefore not shrunk but left to scroll.
    const double factor = std::clamp(std::floor(fits * 4) / 4, 1.0, 3.0);
    // Quarter steps are exact in binary, so comparing the doubles with == is reliable here.
    if (factor == fontFactor())
        return;
    // Created on the first real change of size, so a page that stays at factor 1 does without one.
    if (!m_fontScaler)
        m_fontScaler = std::make_unique<FontScaler>(*findChild<QWidget *>(QStringLiteral("instrumentsContent")));
    m_fontScaler->setFactor(factor);
    // The loop calls through each slot of m_rows without a null check. A new Reading with a slot
    // there must therefore also be listed in one of the groups, since buildGroup() is what fills
    // the slots.
    for (const std::unique_ptr<ReadingRow> &reading : m_rows)
        reading->setFontFactor(factor);
}

QGroupBox *InstrumentsPage::buildGroup(const QString &title, const char *name,
                                       std::initializer_list<Reading> readings, QGridLayout **gridOut)
{
    auto *group = new QGroupBox(title);
    group->setObjectName(QLatin1String(name));
    QGridLayout *grid = readingGrid(group);
    int gridRow = 0;
    for (Reading r : readings) {
        const RowSpec &spec = specOf(r);
        // Rows appear in the order of the list but are stored by enum value, so the layout can be
        // rearranged without touching the show methods. Listing a Reading in two groups would
        // replace the first group's row object.
        m_rows[std::size_t(r)] =
            std::make_unique<ReadingRow>(*grid, gridRow++, captionOf(spec),
                                         QLatin1String(spec.name), QString::fromUtf8(spec.widest));
    }
    // Lets buildBattery() append its own rows below the readings; other callers leave the pointer
    // null.
    if (gridOut)
        *gridOut = grid;
    return group;
}

QGroupBox *InstrumentsPage::buildBattery()
{
    QGridLayout *grid = nullptr;
    QGroupBox *group = buildGroup(QStringLiteral("Батарея"), "groupBattery",
                                  {Reading::BatteryVoltage, Reading::Current, Reading::Charge,
                                   Reading::LowestCell, Reading::CellSum, Reading::CellCount},
                                  &grid);
    // Each cell, under the count; greyed as a whole when any of them is stale.
    m_cells = new QLabel(group);
    m_cells->setObjectName(QStringLiteral("cellVoltages"));
    m_cells->setTextFormat(Qt::PlainText);
    m_cells->setWordWrap(true);
    m_cells->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_cells->setFont(sizedFont(14, true));
    // rowCount() is the first row after those in use, so the cells land below the readings and
    // span all three columns. The pack row further down uses the same call and lands below the
    // cells.
    grid->addWidget(m_cells, grid->rowCount(), 0, 1, 3);

    m_cellCount = new QComboBox(group);
    m_cellCount->setObjectName(QStringLiteral("cellCount"));
    // The index in this box is the cell count itself, with 0 standing for automatic: "4" sits at
    // index 4. loadSettings() and applyBattery() use it without conversion, so no item may be put
    // in between.
    m_cellCount->addItem(QStringLiteral("Авто"));
    for (int n = 1; n <= BatteryPack::MaxCells; ++n)
        m_cellCount->addItem(QString::number(n));
    m_cellCount->setToolTip(QStringLiteral("Авто: по напряжению батареи в начале связи. Банки считаются "
                                           "из напряжения батареи, когда датчик банок с ним не сходится"));
    m_chemistry = new QComboBox(group);
    m_chemistry->setObjectName(QStringLiteral("chemistry"));
    // The index is cast straight to BatteryPack::Chemistry and also stored in the settings, so the
    // items must keep the order of that enum.
    m_chemistry->addItems({QStringLiteral("LiPo"), QStringLiteral("LiHV"), QStringLiteral("Li-ion")});
    auto *pack = new QHBoxLayout;
    pack->setContentsMargins(0, 2, 0, 0);
    pack->addWidget(new QLabel(QStringLiteral("Банок в батарее"), group), 1);
    pack->addWidget(m_cellCount);
    pack->addWidget(m_chemistry);
    grid->addLayout(pack, grid->rowCount(), 0, 1, 3);
    return group;
}

QGroupBox *InstrumentsPage::buildPosition()
{
    return buildGroup(QStringLiteral("Положение"), "groupPosition",
                      {Reading::Latitude, Reading::Longitude, Reading::DistanceToHome, Reading::BearingFromHome,
                       Reading::AltitudeAboveHome});
}

QGroupBox *InstrumentsPage::buildSummary()
{
    auto *group = new QGroupBox(QStringLiteral("Итоги полёта"));
    group->setObjectName(QStringLiteral("groupSummary"));
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(4, 2, 4, 4);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(1);
    grid->setColumnStretch(0, 1);
    // The order here must match the texts in showSummary(), which fills the values by row number,
    // and both lists need SummaryRows entries.
    const char *const captions[] = {"Время полёта",
                                    "Наибольшая высота",
                                    "Наибольшее удаление",
                                    "Наибольшая скорость",
                                    "Наименьший сигнал на модели",
                                    "Наименьший сигнал на пульте",
                                    "Наименьшая банка",
                                    "Израсходовано"};
    QFont bold;
    bold.setBold(true);
    for (int i = 0; i < SummaryRows; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), group), i, 0);
        auto *value = new SteadyLabel(group);
        value->setObjectName(QStringLiteral("summaryValue%1").arg(i));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFont(bold);
        grid->addWidget(value, i, 1);
        m_summaryValues[std::size_t(i)] = value;
    }
    return group;
}

QGroupBox *InstrumentsPage::buildSettings()
{
    auto *group = new QGroupBox(QStringLiteral("Пересчёт"));
    group->setObjectName(QStringLiteral("groupSettings"));
    m_a1Ratio = settingBox("a1Ratio", InstrumentSettings::A1Ratio, 3);
    m_a2Ratio = settingBox("a2Ratio", InstrumentSettings::A2Ratio, 3);
    m_rpmMultiplier = settingBox("rpmMultiplier", InstrumentSettings::RpmMultiplier, 2);
    const QString ratioHelp =
        QStringLiteral("Напряжение = отсчёт × 3,3 В / 255 × коэффициент (делитель на входе приёмника)");
    m_a1Ratio->setToolTip(ratioHelp);
    m_a2Ratio->setToolTip(ratioHelp);
    m_rpmMultiplier->setToolTip(QStringLiteral("Обороты в минуту = значение датчика × множитель: 60 для "
                                               "датчика, считающего обороты в секунду; 60 / число меток "
                                               "на оборот иначе"));

    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(4, 2, 4, 4);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(QStringLiteral("Коэффициент A1"), group), 0, 0);
    grid->addWidget(m_a1Ratio, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Коэффициент A2"), group), 1, 0);
    grid->addWidget(m_a2Ratio, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Множитель оборотов"), group), 2, 0);
    grid->addWidget(m_rpmMultiplier, 2, 1);
    // The three boxes alike, as wide as the widest needs.
    int width = 0;
    for (QDoubleSpinBox *box : {m_a1Ratio, m_a2Ratio, m_rpmMultiplier})
        width = qMax(width, box->sizeHint().width());
    for (QDoubleSpinBox *box : {m_a1Ratio, m_a2Ratio, m_rpmMultiplier})
        box->setFixedWidth(width);
    grid->setColumnStretch(0, 1);
    // Set once for a model, not read in flight: shown on request, so the
    // columns keep their room for values.
    group->hide();
    return group;
}

void InstrumentsPage::loadSettings()
{
    const InstrumentSettings settings = m_stored.instruments();
    m_a1Ratio->setValue(settings.a1Ratio);
    m_a2Ratio->setValue(settings.a2Ratio);
    m_rpmMultiplier->setValue(settings.rpmMultiplier);
    // The values are read back from the boxes, not taken from the settings, so the flight state
    // gets what is displayed after rounding and range limits: a stored ratio of 1.23456 would show
    // and apply as 1.235.
    m_flight.setA1Ratio(m_a1Ratio->value());
    m_flight.setA2Ratio(m_a2Ratio->value());
    m_flight.setRpmMultiplier(m_rpmMultiplier->value());
    const BatterySettings battery = m_stored.battery();
    m_cellCount->setCurrentIndex(battery.cellCount);
    m_chemistry->setCurrentIndex(battery.chemistry);
    // A braced pair, so the count and the chemistry reach the flight state in one call;
    // applyBattery() does the same for later changes.
    m_flight.setBatteryPack({battery.cellCount, BatteryPack::Chemistry(battery.chemistry)});
}

// A spin box losing focus as the page goes may still report its value; by then
// the page is only a QWidget, so the settings are let go first.
InstrumentsPage::~InstrumentsPage()
{
    // These two lists have to cover the boxes connected in wireSettings(); a box added there must
    // be added here too.
    for (QDoubleSpinBox *box : {m_a1Ratio, m_a2Ratio, m_rpmMultiplier})
        disconnect(box, nullptr, this, nullptr);
    for (QComboBox *box : {m_cellCount, m_chemistry})
        disconnect(box, nullptr, this, nullptr);
}

// A changed setting applies to the frames from now on, and is kept.
void InstrumentsPage::wireSettings()
{
    // With the default keyboard tracking of QDoubleSpinBox this signal also comes while a number
    // is being typed, so applySettings() runs for the intermediate values as well.
    for (QDoubleSpinBox *box : {m_a1Ratio, m_a2Ratio, m_rpmMultiplier})
        connect(box, &QDoubleSpinBox::valueChanged, this, &InstrumentsPage::applySettings);
    for (QComboBox *box : {m_cellCount, m_chemistry})
        connect(box, &QComboBox::currentIndexChanged, this, &InstrumentsPage::applyBattery);
}

void InstrumentsPage::applyBattery()
{
    // Both boxes are read whichever of them changed, because the pack and the stored settings are
    // each replaced as a whole.
    const BatterySettings battery{m_cellCount->currentIndex(), m_chemistry->currentIndex()};
    m_flight.setBatteryPack({battery.cellCount, BatteryPack::Chemistry(battery.chemistry)});
    m_stored.setBattery(battery);
    refresh();
}

void InstrumentsPage::applySettings()
{
    m_flight.setA1Ratio(m_a1Ratio->value());
    m_flight.setA2Ratio(m_a2Ratio->value());
    m_flight.setRpmMultiplier(m_rpmMultiplier->value());
    // The values are matched by position, so they must stand in the order a1Ratio, a2Ratio,
    // rpmMultiplier. All three are written even when one box has changed.
    m_stored.setInstruments({m_a1Ratio->value(), m_a2Ratio->value(), m_rpmMultiplier->value()});
    refresh();
}

void InstrumentsPage::refresh()
{
    // One reading of the clock serves the whole pass, so ages and staleness on all rows are judged
    // at the same moment.
    const qint64 now = m_now();
    // Gone once the link's own values are stale: all the others are as old as them.
    const Quantity &link = m_flight.quantity(Measure::UplinkRssi);
    // Has to be set before the show methods run, because showQuantity() and showCells() mark their
    // values stale by it. It stays false as long as no uplink value has arrived at all.
    m_linkGone = link.hasValue() && link.isStale(now);
    showBanner(now);
    showQuantities(now);
    showBattery(now);
    showPosition();
    showLink(now);
    showSummary();
}

// The numbers of summaryText(), rounded alike, a row each.
void InstrumentsPage::showSummary()
{
    const FlightSummary s = m_flight.summary();
    // Tests whether a value is present, not whether it is zero: a greatest distance of 0 is shown
    // as "0 м", and only an empty optional gives the no-data text.
    const auto orNoData = [](const auto &v, const auto &format) {
        return v ? format(*v) : QStringLiteral("нет данных");
    };
    const auto metres = [](int decimals) {
        return [decimals](double v) { return number(v, decimals, " м"); };
    };
    // Same order as the captions in buildSummary(). The charge is not optional and is printed as a
    // number even when nothing has been measured.
    const QString texts[SummaryRows] = {
        orNoData(s.flightTimeMs, [](qint64 ms) { return Duration::text(ms); }),
        orNoData(s.maxAltitudeM, metres(1)),
        orNoData(s.maxDistanceM, metres(0)),
        orNoData(s.maxSpeedKmh, [](double v) { return number(v, 1, " км/ч"); }),
        orNoData(s.lowestUplinkRssi, [](int v) { return QString::number(v); }),
        orNoData(s.lowestDownlinkRssi, [](int v) { return QString::number(v); }),
        orNoData(s.lowestCellV, [](double v) { return number(v, 2, " В"); }),
        number(s.chargeMah, 0, " мА·ч"),
    };
    for (int i = 0; i < SummaryRows; ++i)
        m_summaryValues[std::size_t(i)]->setText(texts[i]);
}

void InstrumentsPage::showQuantity(Reading r, const Quantity &q, const QString &text, qint64 now,
                                   const QString &doubt)
{
    // The missing value is caught here, so callers may pass a text made from a placeholder, as
    // showLink() does with value_or(0); it does not reach the row. The quantity given decides
    // presence, age and staleness, and need not be the one the text was made from.
    if (!q.hasValue())
        row(r).showNoData();
    else
        row(r).showValue(text, now - q.timeMs(), m_linkGone || q.isStale(now), doubt);
}

void InstrumentsPage::showQuantities(qint64 now)
{
    for (const QuantityReading &r : QuantityReadings) {
        const Quantity &q = m_flight.quantity(r.measure);
        // Both halves of a position come in one update and share its age.
        const Quantity &age = r.measure == Measure::Longitude ? m_flight.latitude() : q;
        // The text and the doubt come from the row's own quantity; only presence, age and
        // staleness are taken from the substitute.
        showQuantity(r.reading, age, quantityText(r.reading, r.measure, q.value()), now,
                     DoubtText::of(r.measure, q.doubt()));
    }
}

QString InstrumentsPage::quantityText(Reading r, Measure measure, double value) const
{
    // An empty function counts as no alarm, and the catalog's wording is used. Only the rows in
    // QuantityReadings pass through here: a format set for Charge or LinkRate has no effect, as
    // those rows build their own text.
    if (const ValueFormat &alarm = m_alarmFormats[std::size_t(r)])
        return alarm(value);
    return valueText(QuantityCatalog::entry(measure), value);
}

void InstrumentsPage::setAlarmFormat(Reading r, ValueFormat format)
{
    // Takes effect at the next refresh(). Passing an empty format brings back the catalog's
    // wording.
    m_alarmFormats[std::size_t(r)] = std::move(format);
}

void InstrumentsPage::showBattery(qint64 now)
{
    const Quantity &current = m_flight.quantity(Measure::Current);
    // The charge is integrated from the current and is as fresh as it.
    showQuantity(Reading::Charge, current, number(m_flight.consumedMah(), 0, " мА·ч"), now);
    showCells(now);
}

// Each cell as its frames give it; the count is the one the cells shown are
// counted by, the pack voltage's divisor when it is the better source.
void InstrumentsPage::showCells(qint64 now)
{
    const CellVoltages &cells = m_flight.cells();
    const Quantity *newest = nullptr;
    bool anyStale = m_linkGone;
    QString doubt;
    QStringList volts;
    for (int i = 0; i < cells.count(); ++i) {
        const Quantity &cell = cells.cell(i);
        // The count row takes its age from the most recent cell, while the list of voltages goes
        // stale as soon as one cell does. One old cell among fresh ones thus greys the list but
        // not the count.
        if (!newest || cell.timeMs() > newest->timeMs())
            newest = &cell;
        anyStale = anyStale || cell.isStale(now);
        if (cell.isDoubtful() && doubt.isEmpty())
            doubt = DoubtText::of(Measure::LowestCell, Doubt::CellRange);
        volts << fixed(cell.value(), 2);
    }
    // Derived cells take their age from the LowestCell quantity instead of the newest cell. A
    // doubt already found in a single cell is kept, so the tooltip gives that reason first.
    if (m_flight.cellReading().isDerived()) {
        newest = &m_flight.quantity(Measure::LowestCell);
        if (doubt.isEmpty())
            doubt = DoubtText::of(Measure::LowestCell, Doubt::CellSum);
    }
    // Reached with neither measured nor derived cells, so there is no quantity to take an age
    // from.
    if (!newest) {
        row(Reading::CellCount).showNoData();
        m_cells->clear();
        return;
    }
    showQuantity(Reading::CellCount, *newest, QString::number(m_flight.cellCount()), now);
    // Two cells of 3.7 and 3.65 V read "3.70  3.65 В": the unit is written once, after the last
    // cell.
    const QString text = volts.join(QStringLiteral("  ")) + QStringLiteral(" В");
    m_cells->setText(doubt.isEmpty() ? text : ReadingRow::doubtfulText(text));
    if (m_cells->toolTip() != doubt)
        m_cells->setToolTip(doubt);
    // m_cellsDoubtful holds the opposite of doubt.isEmpty(), so equality here means that the doubt
    // has changed. The palette is replaced only on such a change; stale wins over doubtful, and
    // with neither the default palette returns.
    if (anyStale != m_cellsStale || doubt.isEmpty() == m_cellsDoubtful) {
        m_cellsStale = anyStale;
        m_cellsDoubtful = !doubt.isEmpty();
        QPalette palette;
        if (anyStale)
            palette.setColor(QPalette::WindowText, ReadingRow::staleColor());
        else if (m_cellsDoubtful)
            palette.setColor(QPalette::WindowText, ReadingRow::doubtfulColor());
        m_cells->setPalette(palette);
    }
}

void InstrumentsPage::showPosition()
{
    // Without a position there is nothing to set as home or to copy, so both buttons depend on it.
    const bool hasPosition = m_flight.position().has_value();
    m_homeButton->setEnabled(hasPosition);
    // A new connection starts without a home: nothing to put back.
    if (m_homeBeforeMove && !m_flight.home()) {
        m_homeBeforeMove.reset();
        m_undoHomeButton->hide();
    }
    m_copyPositionButton->setEnabled(hasPosition);
}

void InstrumentsPage::showLink(qint64 now)
{
    // Volts come with the raw value, and are as fresh as it.
    showQuantity(Reading::A1Volts, m_flight.quantity(Measure::A1),
                 number(m_flight.a1Volts().value_or(0), 2, " В"), now);
    showQuantity(Reading::A2Volts, m_flight.quantity(Measure::A2),
                 number(m_flight.a2Volts().value_or(0), 2, " В"), now);
    // The rate is counted from the link frames, as fresh as the last of them.
    showQuantity(Reading::LinkRate, m_flight.quantity(Measure::UplinkRssi),
                 QString::number(m_flight.linkFramesPerSecond(now)), now);
}

void InstrumentsPage::showBanner(qint64 now)
{
    const Quantity &link = m_flight.quantity(Measure::UplinkRssi);
    const bool lost = m_flight.linkLost(now);
    // Three outcomes: connected, lost without any frame having been seen, and lost after a known
    // last frame. Only the third can name a time.
    if (!lost || !link.hasValue()) {
        m_banner->setText(lost ? QStringLiteral("Связи нет") : QStringLiteral("Связь есть"));
        // Forgets the noted loss, so the next one writes its own time over this text.
        m_lostLinkMs = -1;
    } else if (m_lostLinkMs != link.timeMs()) {
        // The time of day of the last frame: asked of the clock once a loss.
        m_lostLinkMs = link.timeMs();
        // The offset is negative and moves the wall clock back to the last frame: 2500 ms after
        // it, at 12:00:10, the banner says 12:00:07. Keying this on the frame's time instead of a
        // flag gives a new loss a new time even if no refresh saw the link return in between.
        m_banner->setText(QStringLiteral("Связь потеряна в ") +
                          m_wallClock().addMSecs(link.timeMs() - now).toString(QStringLiteral("HH:mm:ss")));
    }
    // Compared with the last state shown, so the palette is set on a change and not at each
    // refresh.
    if (int(lost) != m_bannerState) {
        m_bannerState = int(lost);
        QPalette palette;
        palette.setColor(QPalette::WindowText, lost ? LinkLostColor : LinkOkColor);
        m_banner->setPalette(palette);
    }
}
