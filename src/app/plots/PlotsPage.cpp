/*
 * Shows chosen series on stacked plots, with their values at the cursor and statistics of the
 * visible range, and saves the picture. Choices are kept as series ids; resolvedLayout() turns
 * them into store indices, and curves are rebuilt only when the result differs from the layout
 * drawn last. User actions and the timer both end in refresh(), which follows the data's end or
 * the replay position until the user moves the time axis. Controls changed from code are guarded
 * by m_updatingControls, so their signals are not taken for user input.
 */
#include "app/plots/PlotsPage.h"

#include "app/plots/PlotStack.h"
#include "app/plots/RangeCheckView.h"
#include "app/widgets/ShownPageTimer.h"
#include "base/Duration.h"
#include "series/RangeStatistics.h"
#include "series/SeriesIds.h"
#include "series/SeriesStore.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The index is the series' place in the store, so its curve, its chooser swatch and its curve on
// another plot share one colour. Colours repeat past the palette: index 12 looks like index 0.
QColor seriesColor(int index)
{
    static const QColor palette[] = {
        QColor(31, 119, 180),  QColor(214, 39, 40),  QColor(44, 160, 44),   QColor(255, 127, 14),
        QColor(148, 103, 189), QColor(140, 86, 75),  QColor(227, 119, 194), QColor(127, 127, 127),
        QColor(188, 189, 34),  QColor(23, 190, 207), QColor(0, 0, 128),     QColor(128, 64, 0),
    };
    return palette[index % int(std::size(palette))];
}

QString seriesTitle(const Series &s)
{
    return s.unit().isEmpty() ? s.label() : s.label() + QStringLiteral(", ") + s.unit();
}

// Two decimals at most, without trailing zeros: 12.50 gives "12.5" and 100.00 gives "100", as the
// chopping of zeros stops at the point. A small negative such as -0.001 rounds to "-0.00", shrinks
// to "-0" and is shown as "0".
QString number(double v)
{
    QString text = QString::number(v, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

// A time before the origin, reachable by dragging the axis left, reads as zero.
QString elapsed(qint64 ms)
{
    return Duration::text(std::max<qint64>(ms, 0));
}

// The default plots, top first: each shows those of its series that have samples.
const std::array<QStringList, 3> &defaultGroups()
{
    static const std::array<QStringList, 3> groups{
        QStringList{SeriesIds::UplinkRssi, SeriesIds::DownlinkRssi},
        QStringList{SeriesIds::BatteryVoltage, SeriesIds::LowestCell},
        QStringList{SeriesIds::Altitude, SeriesIds::GroundSpeed},
    };
    return groups;
}

const QStringList &statisticsHeaders()
{
    static const QStringList headers{QStringLiteral("Ряд"), QStringLiteral("мин"), QStringLiteral("макс"),
                                     QStringLiteral("среднее"), QStringLiteral("ед.")};
    return headers;
}

// A copy of the statistics as wide and tall as its text, for a picture that shows every row whole.
std::unique_ptr<QTableWidget> printableCopy(const QTableWidget &table)
{
    // Built without a parent, so the returned pointer is the sole owner and the caller must hold
    // it until the picture is painted.
    auto copy = std::make_unique<QTableWidget>(table.rowCount(), table.columnCount());
    copy->setHorizontalHeaderLabels(statisticsHeaders());
    copy->verticalHeader()->setVisible(false);
    copy->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    copy->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c)
            copy->setItem(r, c,
                          new QTableWidgetItem(table.item(r, c) ? table.item(r, c)->text() : QString()));
    }
    copy->resizeColumnsToContents();
    copy->resizeRowsToContents();
    const int frame = 2 * copy->frameWidth();
    copy->resize(copy->horizontalHeader()->length() + frame,
                 copy->horizontalHeader()->sizeHint().height() + copy->verticalHeader()->length() + frame);
    return copy;
}

// A span of 0 means all the data; followToEnd() tests for it.
struct LiveWindow
{
    const char *text;
    qint64 ms;
};

constexpr LiveWindow LiveWindows[] = {
    {"1 мин", 60 * 1000}, {"5 мин", 5 * 60 * 1000}, {"15 мин", 15 * 60 * 1000}, {"всё", 0}};
// The settings take only the spans offered here.
static_assert(std::size(LiveWindows) == PlotWindows::Offered.size() &&
              std::all_of(std::begin(LiveWindows), std::end(LiveWindows),
                          [](const LiveWindow &w) { return PlotWindows::isOffered(w.ms); }));

// A picture of a plot, and of a widget under it when there is one.
bool paintPicture(const QString &path, QCustomPlot &plot, QWidget *under)
{
    const QSize plotSize = plot.size();
    const QSize underSize = under ? under->size() : QSize(0, 0);
    // The widget goes below the plot, so heights add up and the wider one sets the width: an
    // 800x400 plot over a 300x120 table gives 800x520.
    const QSize size(std::max(plotSize.width(), underSize.width()), plotSize.height() + underSize.height());
    // Both paint devices are declared before the painter, so on every return the painter is
    // destroyed first.
    QSvgGenerator svg;
    QImage image;
    QCPPainter painter;
    // The suffix alone picks the format. Any name that does not end in .svg is written as PNG,
    // whatever its own suffix.
    const bool vector = path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    if (vector) {
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(QStringLiteral("Графики"));
        // Fails when the file cannot be opened for writing.
        if (!painter.begin(&svg))
            return false;
        // Each setMode() call adds its flag to those already set, so both modes hold.
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
    } else {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        painter.begin(&image);
    }
    plot.toPainter(&painter, plotSize.width(), plotSize.height());
    if (under) {
        painter.translate(0, plotSize.height());
        under->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    }
    // Painting has to end before the image is saved; for an SVG this also completes the file.
    if (!painter.end())
        return false;
    return vector || image.save(path, "PNG");
}

} // namespace

PlotsPage::PlotsPage(const SeriesStore &store, QWidget *parent) : QWidget(parent), m_store(&store)
{
    buildUi();
    // Created after buildUi(), since refresh() uses nearly every widget built there.
    new ShownPageTimer(*this, RedrawIntervalMs, [this] { refresh(); });
    refresh();
}

void PlotsPage::buildUi()
{
    m_plots = new PlotStack(*m_store, this);
    m_plots->setObjectName(QStringLiteral("plotStack"));
    m_plots->setMinimumSize(300, 200);
    connect(m_plots, &PlotStack::rangeChangedByUser, this, &PlotsPage::leaveFollowLive);
    connect(m_plots, &PlotStack::cursorMoved, this, &PlotsPage::showCursorValues);

    m_cursorLabel = new QLabel(this);
    m_cursorLabel->setObjectName(QStringLiteral("lblPlotCursor"));
    m_cursorLabel->setWordWrap(true);
    m_cursorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *plotSide = new QWidget(this);
    auto *plotLayout = new QVBoxLayout(plotSide);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    plotLayout->addWidget(m_plots, 1);
    plotLayout->addWidget(m_cursorLabel);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(plotSide);
    splitter->addWidget(buildSidePanel());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({800, 360});

    m_rangeView = new RangeCheckView(this);
    m_rangeView->setObjectName(QStringLiteral("rangeCheckView"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabPlots"));
    m_tabs->addTab(splitter, QStringLiteral("По времени"));
    m_tabs->addTab(m_rangeView, QStringLiteral("Проверка дальности"));
    // Connected after the tabs are added: the first addTab() changes the current tab, and
    // refresh() would then run before the toolbar exists.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_tabs->currentWidget() == m_rangeView)
            m_rangeView->refresh();
        else
            refresh();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildToolbar());
    layout->addWidget(m_tabs, 1);
}

QWidget *PlotsPage::buildToolbar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);

    m_plotCountBox = new QSpinBox(bar);
    m_plotCountBox->setObjectName(QStringLiteral("spnPlotCount"));
    // Set before the connection, because raising the minimum to 1 changes the box's initial 0 and
    // would otherwise count as the user's choice of one plot.
    m_plotCountBox->setRange(1, MaxPlots);
    connect(m_plotCountBox, &QSpinBox::valueChanged, this, &PlotsPage::plotCountChanged);

    m_windowBox = new QComboBox(bar);
    m_windowBox->setObjectName(QStringLiteral("cmbLiveWindow"));
    for (const LiveWindow &w : LiveWindows)
        m_windowBox->addItem(QString::fromUtf8(w.text), w.ms);
    m_windowBox->setCurrentIndex(m_windowBox->findData(m_windowMs));
    // activated comes only from the user, not from setCurrentIndex(), so saving here does not
    // write back a window that was applied from the settings.
    connect(m_windowBox, &QComboBox::activated, this, [this](int index) {
        setLiveWindowMs(m_windowBox->itemData(index).toLongLong());
        saveSettings();
    });

    m_followButton = new QPushButton(QStringLiteral("Следить"), bar);
    m_followButton->setObjectName(QStringLiteral("btnFollowLive"));
    m_followButton->setCheckable(true);
    m_followButton->setChecked(true);
    m_followButton->setToolTip(QStringLiteral("Показывать последние данные по мере прихода"));
    // A click on the checked button would uncheck it; followLive() checks it again, so following
    // ends only through leaveFollowLive().
    connect(m_followButton, &QPushButton::clicked, this, &PlotsPage::followLive);

    auto *save = new QPushButton(QStringLiteral("Сохранить график…"), bar);
    save->setObjectName(QStringLiteral("btnSavePlots"));
    connect(save, &QPushButton::clicked, this, &PlotsPage::askAndSavePicture);

    layout->addWidget(new QLabel(QStringLiteral("Графиков:"), bar));
    layout->addWidget(m_plotCountBox);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("Показывать последние:"), bar));
    layout->addWidget(m_windowBox);
    layout->addWidget(m_followButton);
    layout->addStretch(1);
    layout->addWidget(save);
    return bar;
}

QWidget *PlotsPage::buildSidePanel()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    // Column 0 holds the series title and column p the check box for plot p, counted from 1;
    // chooserChanged() subtracts that one again.
    m_chooser = new QTreeWidget(panel);
    m_chooser->setObjectName(QStringLiteral("treePlotSeries"));
    m_chooser->setRootIsDecorated(false);
    QStringList headers{QStringLiteral("Ряд")};
    for (int p = 1; p <= MaxPlots; ++p)
        headers.append(QString::number(p));
    m_chooser->setHeaderLabels(headers);
    m_chooser->header()->setStretchLastSection(false);
    m_chooser->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int p = 1; p <= MaxPlots; ++p)
        m_chooser->header()->setSectionResizeMode(p, QHeaderView::ResizeToContents);
    connect(m_chooser, &QTreeWidget::itemChanged, this, &PlotsPage::chooserChanged);

    m_statistics = new QTableWidget(0, 5, panel);
    m_statistics->setObjectName(QStringLiteral("tblPlotStatistics"));
    m_statistics->setHorizontalHeaderLabels(statisticsHeaders());
    m_statistics->setWordWrap(false);
    m_statistics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_statistics->verticalHeader()->setVisible(false);
    // fitStatisticsHeight() multiplies this row size by the row count, so the rows must keep it.
    m_statistics->verticalHeader()->setDefaultSectionSize(m_statistics->fontMetrics().height() + 6);
    m_statistics->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c)
        m_statistics->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);

    layout->addWidget(new QLabel(QStringLiteral("Ряды на графиках:"), panel));
    layout->addWidget(m_chooser, 1);
    layout->addWidget(new QLabel(QStringLiteral("На видимом участке:"), panel));
    layout->addWidget(m_statistics, 0);
    fitStatisticsHeight();
    return panel;
}

// Switches to other data and starts following again. The store and the report are kept as
// pointers, so they must stay alive while the page shows them. The chosen ids are untouched and
// are looked up in the new store by the next refresh().
void PlotsPage::setSource(const SeriesStore &store, const RangeCheckReport *rangeCheck, bool wholeRecording)
{
    m_store = &store;
    m_rangeCheck = rangeCheck;
    m_wholeRecording = wholeRecording;
    m_replayMs.reset();
    m_rangeView->setReport(rangeCheck);
    {
        const QSignalBlocker block(m_chooser);
        m_chooser->clear();
    }
    // The chooser was just emptied; counting from zero makes takeNewSeries() fill it from the new
    // store.
    m_chooserRows = 0;
    m_plots->setStore(store);
    // A resolved layout has at least one plot and so never equals an empty one, which makes
    // refresh() build the curves anew.
    m_drawnLayout.clear();
    m_following = true;
    m_followButton->setChecked(true);
    refresh();
}

void PlotsPage::setReplayPosition(std::optional<qint64> timeMs)
{
    // Remembered because the cursor moves at once, but the visible window follows the position
    // only at the next refresh().
    m_replayMs = timeMs;
    m_plots->showCursorAtTime(timeMs);
}

void PlotsPage::useSettings(AppSettings *settings)
{
    // What was read is not written back.
    m_settings = nullptr;
    if (!settings)
        return;
    // The window and the layout are applied while m_settings is null, so the saveSettings()
    // reached through setChoices() does nothing.
    const PlotSettings stored = settings->plots();
    if (stored.liveWindowMs != m_windowMs)
        setLiveWindowMs(stored.liveWindowMs);
    if (stored.layout) {
        setChoices(stored.layout->series, stored.layout->count, true);
        refresh();
    }
    m_settings = settings;
}

void PlotsPage::saveSettings() const
{
    if (!m_settings)
        return;
    PlotSettings kept;
    kept.liveWindowMs = m_windowMs;
    // A default layout is not stored, so at the next start the defaults are again picked from the
    // series that have samples.
    if (m_userLayout)
        kept.layout = PlotSettings::Layout{m_plotCount, m_choices};
    m_settings->setPlots(kept);
}

// One pass from the store to the screen: pick up new series, settle the layout, rebuild if it
// changed, move the window, and redraw only if something differs from the last pass. It is cheap
// to call when nothing has changed.
void PlotsPage::refresh()
{
    if (m_tabs->currentWidget() == m_rangeView) {
        m_rangeView->tick();
        return;
    }
    takeNewSeries();
    if (!m_userLayout)
        applyDefaults();
    // Indices, not ids, are compared, so a chosen series that turns up in the store later changes
    // the layout and gets its curve.
    const Layout layout = resolvedLayout();
    const bool rebuilt = layout != m_drawnLayout;
    if (rebuilt) {
        PlotStack::Layout curves(layout.size());
        for (std::size_t p = 0; p < layout.size(); ++p) {
            for (int index : layout[p])
                curves[p].push_back({index, seriesColor(index)});
        }
        m_plots->setCurves(curves);
        m_drawnLayout = layout;
    }
    // Curve keys are seconds after the origin, so it is set before redraw() fills the graphs. The
    // visible times stay the same when it moves.
    if (const std::optional<qint64> first = m_store->firstTimeMs())
        m_plots->setOriginMs(*first);
    if (m_following)
        followToEnd();
    // Read after followToEnd(), so a moved window counts as a change even when the store's
    // revision is the same.
    const std::pair<qint64, qint64> range = m_plots->visibleRange();
    if (!rebuilt && m_store->revision() == m_drawnRevision && range == m_drawnRange)
        return;
    // Margins are needed only when the user may drag; while following, the curves are cut to the
    // visible range.
    m_plots->redraw(!m_following);
    // The cursor's pixel is worked out again because the range may have moved under it, and after
    // redraw(), because rebuilt plots have no width before their layout.
    if (m_replayMs)
        m_plots->showCursorAtTime(m_replayMs);
    updateStatistics(range.first, range.second);
    m_drawnRevision = m_store->revision();
    m_drawnRange = range;
}

// Appends rows for the series added since the last call. Row n always stands for series n of the
// store, which chooserChanged() and showChoicesInChooser() rely on, so the rows must not be sorted
// or moved.
void PlotsPage::takeNewSeries()
{
    if (m_chooserRows == m_store->count())
        return;
    // The earlier value is put back at the end instead of false, so a call made while the controls
    // are already being updated does not lift the guard too soon.
    const bool updating = std::exchange(m_updatingControls, true);
    for (; m_chooserRows < m_store->count(); ++m_chooserRows) {
        auto *item = new QTreeWidgetItem(m_chooser);
        const Series &s = m_store->series(m_chooserRows);
        item->setText(0, seriesTitle(s));
        item->setToolTip(0, seriesTitle(s));
        QPixmap swatch(12, 12);
        swatch.fill(seriesColor(m_chooserRows));
        item->setIcon(0, QIcon(swatch));
        for (int p = 0; p < MaxPlots; ++p)
            item->setCheckState(p + 1, Qt::Unchecked);
    }
    m_updatingControls = updating;
    // New rows start unchecked, though their ids may already be chosen, for example from stored
    // settings.
    showChoicesInChooser();
}

// Builds the layout from the default groups until the user makes one. It runs on every refresh, so
// plots appear as their first samples arrive.
void PlotsPage::applyDefaults()
{
    std::array<QStringList, MaxPlots> choices;
    int count = 0;
    for (const QStringList &group : defaultGroups()) {
        for (const QString &id : group) {
            const int index = m_store->indexOf(id);
            if (index >= 0 && !m_store->series(index).isEmpty())
                choices[std::size_t(count)].append(id);
        }
        // A group without samples takes no plot: with battery and altitude data but no signal
        // strength, those two groups become plots 0 and 1 and the count is 2.
        if (!choices[std::size_t(count)].isEmpty())
            ++count;
    }
    // Skipped when nothing changed, to leave the controls alone on an ordinary refresh. With no
    // samples at all, one empty plot remains.
    if (choices != m_choices || std::max(count, 1) != m_plotCount)
        setChoices(choices, std::max(count, 1), false);
}

// The one place where choices and plot count change. It does not redraw; callers other than
// refresh() itself call refresh() afterwards.
void PlotsPage::setChoices(const std::array<QStringList, MaxPlots> &choices, int count, bool byUser)
{
    m_choices = choices;
    m_plotCount = std::clamp(count, 1, MaxPlots);
    // Stays set once the user has chosen, so a later call with byUser false cannot bring the
    // defaults back.
    m_userLayout = m_userLayout || byUser;
    showChoicesInChooser();
    if (byUser)
        saveSettings();
}

PlotsPage::Layout PlotsPage::resolvedLayout() const
{
    Layout layout(static_cast<std::size_t>(m_plotCount));
    for (int p = 0; p < m_plotCount; ++p) {
        for (const QString &id : m_choices[std::size_t(p)]) {
            const int index = m_store->indexOf(id);
            // Ids the store lacks are passed over here but stay in m_choices, ready for a source
            // that has them.
            if (index >= 0)
                layout[std::size_t(p)].push_back(index);
        }
    }
    return layout;
}

void PlotsPage::showChoicesInChooser()
{
    const bool updating = std::exchange(m_updatingControls, true);
    // Emits valueChanged when the number differs; plotCountChanged() ignores it because the flag
    // is set.
    m_plotCountBox->setValue(m_plotCount);
    for (int p = 0; p < MaxPlots; ++p)
        m_chooser->setColumnHidden(p + 1, p >= m_plotCount);
    for (int row = 0; row < m_chooserRows; ++row) {
        const QString &id = m_store->series(row).id();
        for (int p = 0; p < MaxPlots; ++p) {
            const bool on = m_choices[std::size_t(p)].contains(id);
            QTreeWidgetItem *item = m_chooser->topLevelItem(row);
            if (item->checkState(p + 1) != (on ? Qt::Checked : Qt::Unchecked))
                item->setCheckState(p + 1, on ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_updatingControls = updating;
}

void PlotsPage::chooserChanged(QTreeWidgetItem *item, int column)
{
    // Column 0 has no check box, and changes made from code arrive here as well.
    if (m_updatingControls || column < 1)
        return;
    const QString &id = m_store->series(m_chooser->indexOfTopLevelItem(item)).id();
    // Works on a copy, so m_choices changes only through setChoices().
    auto choices = m_choices;
    QStringList &plot = choices[std::size_t(column - 1)];
    if (item->checkState(column) == Qt::Checked && !plot.contains(id))
        plot.append(id);
    else if (item->checkState(column) != Qt::Checked)
        plot.removeAll(id);
    setChoices(choices, m_plotCount, true);
    refresh();
}

void PlotsPage::plotCountChanged(int count)
{
    if (m_updatingControls)
        return;
    setPlotCount(count);
}

void PlotsPage::setPlotCount(int count)
{
    // Choices of plots beyond the new count are kept: going from 3 plots to 2 and back to 3 shows
    // the third one's series again.
    setChoices(m_choices, count, true);
    refresh();
}

void PlotsPage::setPlotSeries(int plot, const QStringList &ids)
{
    auto choices = m_choices;
    choices[std::size_t(std::clamp(plot, 0, MaxPlots - 1))] = ids;
    setChoices(choices, m_plotCount, true);
    refresh();
}

// The plot must be from 0 to MaxPlots - 1. The result can be shorter than the stored choice, as
// ids missing from the current store are left out.
QStringList PlotsPage::plotSeries(int plot) const
{
    QStringList ids;
    for (const QString &id : m_choices[std::size_t(plot)]) {
        if (m_store->indexOf(id) >= 0)
            ids.append(id);
    }
    return ids;
}

void PlotsPage::followLive()
{
    m_following = true;
    m_followButton->setChecked(true);
    refresh();
}

// Does not redraw: the next refresh() sees the changed range. setChecked() does not emit clicked,
// so followLive() is not called back.
void PlotsPage::leaveFollowLive()
{
    m_following = false;
    m_followButton->setChecked(false);
}

void PlotsPage::setLiveWindowMs(qint64 ms)
{
    m_windowMs = std::max<qint64>(ms, 0);
    // A span that the box does not offer still takes effect; the box then keeps its earlier entry.
    const int index = m_windowBox->findData(m_windowMs);
    if (index >= 0)
        m_windowBox->setCurrentIndex(index);
    followLive();
}

// A session shorter than the window fills the width instead of starting at a
// blank. A recording is all there from the start: its window ends at the
// replay's position, and a span as long as the recording shows it whole.
void PlotsPage::followToEnd()
{
    const std::optional<qint64> last = m_store->lastTimeMs();
    if (!last)
        return;
    const qint64 first = m_store->firstTimeMs().value_or(*last);
    // The visible range excludes its end, so one more millisecond keeps the last sample inside.
    const qint64 end = *last + 1;
    if (m_windowMs <= 0 || (m_wholeRecording && end - first <= m_windowMs)) {
        m_plots->setVisibleRange(first, end);
        return;
    }
    // For a recording from 0 to 600000 and a window of 60000, position 30000 is clamped to an end
    // of 60000 and shows [0, 60000), while position 90000 shows [30001, 90001). The clamp's bounds
    // are in order because a recording no longer than the window returned above.
    const qint64 t1 = m_wholeRecording ? std::clamp(m_replayMs.value_or(first) + 1, first + m_windowMs, end) : end;
    m_plots->setVisibleRange(std::max(t1 - m_windowMs, first), t1);
}

void PlotsPage::showRange(qint64 t0, qint64 t1)
{
    // Following has to stop first, or followToEnd() inside refresh() would replace the requested
    // range.
    leaveFollowLive();
    m_plots->setVisibleRange(t0, t1);
    refresh();
}

std::pair<qint64, qint64> PlotsPage::visibleRange() const
{
    return m_plots->visibleRange();
}

// Series in the order they first appear from the top plot down, each once even if several plots
// show it. Taken from the layout last drawn, so the statistics and cursor values match the curves
// on screen.
std::vector<int> PlotsPage::shownSeries() const
{
    std::vector<int> shown;
    for (const std::vector<int> &plot : m_drawnLayout) {
        for (int index : plot) {
            if (std::find(shown.begin(), shown.end(), index) == shown.end())
                shown.push_back(index);
        }
    }
    return shown;
}

void PlotsPage::updateStatistics(qint64 t0, qint64 t1)
{
    const std::vector<int> shown = shownSeries();
    if (m_statistics->rowCount() != int(shown.size())) {
        m_statistics->setRowCount(int(shown.size()));
        fitStatisticsHeight();
    }
    for (int row = 0; row < int(shown.size()); ++row) {
        const Series &s = m_store->series(shown[std::size_t(row)]);
        // A count of zero means no samples in the range, and the cells below get a dash instead of
        // numbers.
        const RangeStatistics stats = RangeStatistics::of(s, t0, t1);
        const QString none = QStringLiteral("—");
        const QStringList cells{s.label(), stats.count ? number(stats.min) : none,
                                stats.count ? number(stats.max) : none,
                                stats.count ? number(stats.mean) : none, s.unit()};
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem *item = m_statistics->item(row, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_statistics->setItem(row, c, item);
            }
            // An unchanged table is not repainted.
            if (item->text() != cells[c])
                item->setText(cells[c]);
        }
    }
}

// Every row in view: the chooser, which scrolls anyway, gives up the room.
// Past StatisticsRowsKept rows the table may scroll too, so that a long list
// of curves cannot push the window taller.
void PlotsPage::fitStatisticsHeight()
{
    const int rows = m_statistics->rowCount();
    const int rowHeight = m_statistics->verticalHeader()->defaultSectionSize();
    const int frame = 2 * m_statistics->frameWidth();
    const int header = m_statistics->horizontalHeader()->sizeHint().height();
    const int whole = header + frame + rows * rowHeight;
    // Up to StatisticsRowsKept rows the minimum equals this maximum and fixes the height; beyond
    // that the layout may squeeze the table. With a header of 24, a frame of 2 and rows of 20,
    // three rows give 86 pixels.
    m_statistics->setMaximumHeight(whole);
    m_statistics->setMinimumHeight(header + frame + std::min(rows, StatisticsRowsKept) * rowHeight);
}

void PlotsPage::showCursorValues(std::optional<qint64> timeMs)
{
    if (!timeMs) {
        m_cursorLabel->clear();
        return;
    }
    QStringList parts;
    for (int index : shownSeries()) {
        const Series &s = m_store->series(index);
        const std::optional<float> v = s.valueAtTime(*timeMs);
        // A series without a value at this time shows a dash and drops its unit.
        parts.append(s.label() + QStringLiteral(": ") + (v ? number(*v) : QStringLiteral("—")) +
                     (s.unit().isEmpty() || !v ? QString() : u' ' + s.unit()));
    }
    m_cursorLabel->setText(elapsed(*timeMs - m_plots->originMs()) + QStringLiteral(" — ") +
                           parts.join(QStringLiteral("; ")));
}

bool PlotsPage::savePicture(const QString &path)
{
    if (m_tabs->currentWidget() == m_rangeView) {
        // Brought up to date first, so the picture does not show the state of the last timer tick.
        m_rangeView->refresh();
        return paintPicture(path, *m_rangeView->plot(), nullptr);
    }
    // Redraws the plots and refills the statistics if needed, and so must come before the table is
    // copied.
    refresh();
    const std::unique_ptr<QTableWidget> statistics = printableCopy(*m_statistics);
    return paintPicture(path, *m_plots, statistics.get());
}

void PlotsPage::askAndSavePicture()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить график"), QString(),
                                     QStringLiteral("Картинка PNG (*.png);;Рисунок SVG (*.svg)"));
    // An empty path means the dialog was cancelled, which is no error.
    if (!path.isEmpty() && !savePicture(path))
        QMessageBox::warning(this, QStringLiteral("Графики"),
                             QStringLiteral("Не удалось записать %1").arg(path));
}
