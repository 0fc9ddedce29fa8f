/*
 * Shows the logbook as a filtered table with totals, and turns the user's actions into signals or
 * database writes. Entries go from the database into the model, through the filter and into the
 * view; rows picked in the view must be mapped back through the filter before the model is asked
 * for them. The page borrows the database and works without one, showing an empty table. After a
 * scan, a change of hidden state or a new model name, reload reads everything again and rebuilds
 * the choices and totals; a note is updated in the model alone.
 */
#include "app/logbook/LogbookPage.h"

#include "app/logbook/LogbookFilter.h"
#include "app/logbook/LogbookModel.h"
#include "logbookdb/LogbookDatabase.h"
#include "logbookdb/LogbookText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

LogbookPage::LogbookPage(QWidget *parent)
    : QWidget(parent), m_model(new LogbookModel(this)), m_filter(new LogbookFilter(this)),
      m_view(new QTableView), m_shownTotals(new QLabel), m_totals(new QTableWidget)
{
    m_filter->setSourceModel(m_model);
    // The model calls this from within setData, before it changes its own entry.
    m_model->setEdited([this](const LogbookEntry &e, LogbookModel::Column column, const QString &text) {
        return store(e, column, text);
    });
    m_view->setObjectName(QStringLiteral("logbookFlights"));
    m_view->setModel(m_filter);
    m_view->setSortingEnabled(true);
    // Newest flights first until the user picks another column.
    m_view->sortByColumn(LogbookModel::Start, Qt::DescendingOrder);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setWordWrap(false);
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // A double-click on an editable cell is left to editing. In a read-only logbook no cell is
        // editable, so the model and note cells replay too.
        if (!(index.flags() & Qt::ItemIsEditable))
            replayCurrent();
    });

    m_totals->setObjectName(QStringLiteral("logbookTotals"));
    m_totals->setColumnCount(5);
    m_totals->setHorizontalHeaderLabels({QStringLiteral("Итоги"), QStringLiteral("Полётов"), QStringLiteral("Часов"),
                                         QStringLiteral("мА·ч"), QStringLiteral("Наибольшая высота")});
    m_totals->verticalHeader()->hide();
    m_totals->verticalHeader()->setDefaultSectionSize(m_view->verticalHeader()->defaultSectionSize());
    m_totals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_totals->horizontalHeader()->setStretchLastSection(true);
    m_shownTotals->setObjectName(QStringLiteral("logbookShownTotals"));

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(m_view);
    splitter->addWidget(m_totals);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    // The filters and buttons are created after the view has its model: createButtons connects to
    // the view's selection model, which setModel provides. Setting another model later would lose
    // that connection.
    layout->addWidget(createFilters());
    layout->addWidget(splitter, 1);
    layout->addWidget(m_shownTotals);
    layout->addWidget(createButtons());
    // These signals cover filter changes and reloads. Edits are not among them, since a name or a
    // note alters no sum unless it moves a row in or out of the filter.
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &LogbookPage::showTotals);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &LogbookPage::showTotals);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &LogbookPage::showTotals);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &LogbookPage::showTotals);
    // Fills in the line for the empty table, before any signal has come.
    showTotals();
}

QWidget *LogbookPage::createFilters()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_season = new QComboBox;
    m_season->setObjectName(QStringLiteral("logbookSeason"));
    m_modelChoice = new QComboBox;
    m_modelChoice->setObjectName(QStringLiteral("logbookModel"));
    m_modelChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_words = new QLineEdit;
    m_words->setObjectName(QStringLiteral("logbookWords"));
    m_words->setPlaceholderText(QStringLiteral("Поиск: модель, заметка, тревога"));
    m_words->setClearButtonEnabled(true);
    m_hidden = new QCheckBox(QStringLiteral("Скрытые"));
    m_hidden->setObjectName(QStringLiteral("logbookHiddenShown"));
    m_scan = new QPushButton(QStringLiteral("Найти новые полёты"));
    m_scan->setObjectName(QStringLiteral("logbookScan"));
    m_import = new QPushButton(QStringLiteral("Импорт журнала пульта…"));
    m_import->setObjectName(QStringLiteral("logbookImport"));
    m_import->setToolTip(QStringLiteral("Журнал EdgeTX или OpenTX копируется к журналу полётов и остаётся, "
                                        "даже если карту пульта очистят"));
    layout->addWidget(new QLabel(QStringLiteral("Сезон:")));
    layout->addWidget(m_season);
    layout->addWidget(new QLabel(QStringLiteral("Модель:")));
    layout->addWidget(m_modelChoice);
    layout->addWidget(m_words, 1);
    layout->addWidget(m_hidden);
    layout->addWidget(m_scan);
    layout->addWidget(m_import);
    // This signal comes only from the user's choice, not from fillChoices refilling the list, so a
    // half-filled list never reaches the filter. For the same reason reload has to pass the choice
    // on itself.
    connect(m_season, &QComboBox::activated, this,
            [this] { m_filter->setSeason(m_season->currentData().toInt()); });
    connect(m_modelChoice, &QComboBox::activated, this,
            [this] { m_filter->setModel(m_modelChoice->currentData().toString()); });
    connect(m_words, &QLineEdit::textChanged, m_filter, &LogbookFilter::setWords);
    // Only the filter is told; the database is not read again, so hidden flights have to be in the
    // model already.
    connect(m_hidden, &QCheckBox::toggled, m_filter, &LogbookFilter::setHiddenShown);
    connect(m_scan, &QPushButton::clicked, this, &LogbookPage::scanRequested);
    connect(m_import, &QPushButton::clicked, this, &LogbookPage::importRequested);
    return row;
}

QWidget *LogbookPage::createButtons()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("logbookProgress"));
    m_progress->setMaximumWidth(200);
    m_progress->hide();
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("logbookStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_bad = new QLabel;
    m_bad->setObjectName(QStringLiteral("logbookBadCaptures"));
    m_bad->hide();
    m_replay = new QPushButton(QStringLiteral("Воспроизвести"));
    m_replay->setObjectName(QStringLiteral("logbookReplay"));
    m_hide = new QPushButton(QStringLiteral("Скрыть"));
    m_hide->setObjectName(QStringLiteral("logbookHide"));
    m_hide->setToolTip(QStringLiteral("Полёт уходит из списка и итогов; захват остаётся на месте"));
    m_report = new QPushButton(QStringLiteral("Отчёт…"));
    m_report->setObjectName(QStringLiteral("logbookReport"));
    // Stays hidden until setReportMaker provides something to call.
    m_report->hide();
    layout->addWidget(m_progress);
    layout->addWidget(m_status, 1);
    layout->addWidget(m_bad);
    layout->addWidget(m_replay);
    layout->addWidget(m_hide);
    layout->addWidget(m_report);
    connect(m_replay, &QPushButton::clicked, this, &LogbookPage::replayCurrent);
    connect(m_hide, &QPushButton::clicked, this, &LogbookPage::toggleHidden);
    connect(m_report, &QPushButton::clicked, this, [this] {
        // Needs both a current row and a maker; with either absent the click does nothing.
        if (const LogbookEntry *e = currentEntry(); e && m_reportMaker)
            m_reportMaker(*e);
    });
    // The button's text follows the current flight, because the same button hides a flight and
    // brings it back.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const LogbookEntry *e = currentEntry();
        m_hide->setText(e && e->hidden ? QStringLiteral("Вернуть") : QStringLiteral("Скрыть"));
    });
    return row;
}

void LogbookPage::showLogbook(LogbookDatabase *database)
{
    m_database = database;
    reload();
}

void LogbookPage::reload()
{
    // No database counts as not writable, which also turns off editing and hiding.
    const bool writable = m_database && m_database->isWritable();
    m_model->setEditable(writable);
    m_hide->setEnabled(writable);
    // In a read-only logbook the request leads to a plain reload, not to a search, and the button
    // says so.
    m_scan->setText(writable ? QStringLiteral("Найти новые полёты") : QStringLiteral("Обновить"));
    // The entries come first: the choices and column widths below are worked out from the model's
    // rows.
    m_model->setEntries(m_database ? m_database->flights(true) : std::vector<LogbookEntry>());
    fillChoices();
    fitColumns();
    // Refilling the lists may have dropped the old choice and fallen back to "все", so the filter
    // is set from what the lists now hold.
    m_filter->setSeason(m_season->currentData().toInt());
    m_filter->setModel(m_modelChoice->currentData().toString());
    // Removes the old rows but keeps the headers; addRows then appends, models first and seasons
    // after them.
    m_totals->setRowCount(0);
    if (!m_database)
        return;
    const auto addRows = [this](const std::vector<LogbookTotals> &totals, const QString &prefix) {
        for (const LogbookTotals &t : totals) {
            const int row = m_totals->rowCount();
            m_totals->insertRow(row);
            // Milliseconds become hours with one decimal: 5 400 000 / 3.6e6 gives 1.5.
            const QStringList cells{prefix + t.key, QString::number(t.flights),
                                    QString::number(double(t.durationMs) / 3.6e6, 'f', 1),
                                    QString::number(t.mAh, 'f', 0),
                                    QString::number(t.maxHeightM, 'f', 0) + QStringLiteral(" м")};
            for (int c = 0; c < cells.size(); ++c)
                m_totals->setItem(row, c, new QTableWidgetItem(cells[c]));
        }
    };
    showBadCaptures();
    addRows(m_database->totalsByModel(), QString());
    addRows(m_database->totalsBySeason(), QStringLiteral("Сезон "));
    m_totals->resizeColumnToContents(0);
}

// Wide enough for the header and the first rows: measuring every row of a
// long logbook would cost more than the page may take to open.
void LogbookPage::fitColumns()
{
    constexpr int SampledRows = 50;
    const QFontMetrics metrics = m_view->fontMetrics();
    const int margin = metrics.averageCharWidth() * 2;
    // Stops before the note, the last column, which stretches over the space left.
    for (int column = 0; column < LogbookModel::Note; ++column) {
        // The header gets twice the margin of a cell. With a margin of 14 pixels, a header 40 wide
        // asks for 68 and a cell text 60 wide for 74, so the column becomes 74.
        int width = m_view->horizontalHeader()->fontMetrics().horizontalAdvance(
                        m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
                    margin * 2;
        // The rows are taken in the model's order, not in the order shown, so a wider text further
        // down may be cut short in the view.
        for (int row = 0; row < std::min(SampledRows, m_model->rowCount()); ++row)
            width = std::max(width, metrics.horizontalAdvance(m_model->index(row, column).data().toString()) + margin);
        m_view->setColumnWidth(column, width);
    }
}

// The seasons and models there are, keeping the choice made.
void LogbookPage::fillChoices()
{
    // Read before the lists are cleared below, which would lose the choice.
    const int season = m_season->currentData().toInt();
    const QString model = m_modelChoice->currentData().toString();
    QList<int> seasons;
    QStringList models;
    // Goes through the model, not the filter: otherwise picking one season would leave only that
    // season to choose from.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const int year = m_model->index(row, 0).data(LogbookModel::SeasonRole).toInt();
        if (!seasons.contains(year))
            seasons.append(year);
        const QString name = m_model->entry(row).model;
        if (!models.contains(name))
            models.append(name);
    }
    // The latest season comes first, right after "все".
    std::sort(seasons.begin(), seasons.end(), std::greater<>());
    models.sort(Qt::CaseInsensitive);
    m_season->clear();
    m_season->addItem(QStringLiteral("все"), 0);
    for (int year : seasons)
        m_season->addItem(QString::number(year), year);
    // findData gives -1 for a choice that no longer exists, for example a model just renamed; the
    // maximum turns that into entry 0, "все".
    m_season->setCurrentIndex(std::max(0, m_season->findData(season)));
    m_modelChoice->clear();
    m_modelChoice->addItem(QStringLiteral("все"), QString());
    for (const QString &name : models)
        m_modelChoice->addItem(name, name);
    m_modelChoice->setCurrentIndex(std::max(0, m_modelChoice->findData(model)));
}

// Skipped, with their reasons in the tooltip.
void LogbookPage::showBadCaptures()
{
    QStringList reasons;
    for (const LogbookDatabase::Capture &c : m_database->badCaptures()) {
        if (!c.readable)
            reasons << c.problem;
    }
    // With nothing to report the label is hidden, so its count of 0 is not seen.
    m_bad->setVisible(!reasons.isEmpty());
    m_bad->setText(QStringLiteral("Не прочитаны захваты: %1").arg(reasons.size()));
    m_bad->setToolTip(reasons.join(u'\n'));
}

void LogbookPage::showTotals()
{
    qint64 ms = 0;
    double mAh = 0;
    const int rows = m_filter->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Row numbers in the filter differ from those in the model once rows are sorted or left
        // out, so each is mapped back before the entry is read.
        const LogbookEntry &e = m_model->entry(m_filter->mapToSource(m_filter->index(row, 0)).row());
        ms += e.flight.durationMs();
        mAh += e.flight.mAh;
    }
    m_shownTotals->setText(QStringLiteral("Показано полётов: %1, в воздухе %2, израсходовано %3 мА·ч")
                               .arg(rows)
                               .arg(LogbookText::duration(ms))
                               .arg(QString::number(mAh, 'f', 0)));
}

// Gives a pointer into the model's own list, or null when no row is current. It holds only until
// the next reload, which replaces that list, so callers must not keep it.
const LogbookEntry *LogbookPage::currentEntry() const
{
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid())
        return nullptr;
    return &m_model->entry(m_filter->mapToSource(index).row());
}

void LogbookPage::replayCurrent()
{
    // The start is a position within the capture, which the receiver seeks to, not the time of
    // day.
    if (const LogbookEntry *e = currentEntry())
        emit replayRequested(e->sourcePath, e->flight.startMs);
}

void LogbookPage::toggleHidden()
{
    const LogbookEntry *e = currentEntry();
    if (!e || !m_database)
        return;
    // The table changes only after the database has accepted the write; on failure the flight
    // stays as it was and the reason is shown.
    if (!m_database->setHidden(e->id, !e->hidden)) {
        showMessage(QStringLiteral("Не записано в журнал: ") + m_database->errorText());
        return;
    }
    // Reads the totals again too, as they come from the database. The entry pointer is no longer
    // valid after this.
    reload();
}

bool LogbookPage::store(const LogbookEntry &entry, int column, const QString &text)
{
    if (!m_database)
        return false;
    // A note is stored for one flight, a name for the suggestion that flights may share. Only
    // these two columns are editable, so anything but a note is a name.
    const bool stored = column == LogbookModel::Note ? m_database->setNote(entry.id, text)
                                                     : m_database->setModelName(entry.flight.suggestedModel(), text);
    if (!stored)
        showMessage(QStringLiteral("Не записано в журнал: ") + m_database->errorText());
    else if (column == LogbookModel::Model)
        QMetaObject::invokeMethod(this, &LogbookPage::reload, Qt::QueuedConnection);
    return stored;
}

void LogbookPage::showScanProgress(int done, int total)
{
    // A range from 0 to 0 would make Qt show an endless busy bar, so with no captures the range
    // becomes 0 to 1.
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(done);
    m_progress->show();
    m_status->setText(QStringLiteral("Поиск полётов в захватах: %1 из %2").arg(done).arg(total));
}

void LogbookPage::showScanFinished(const QString &summary)
{
    m_progress->hide();
    m_status->setText(summary);
    // Leaves the status text alone, so the summary stays readable beside the new flights.
    reload();
}

void LogbookPage::showMessage(const QString &text)
{
    m_status->setText(text);
}

void LogbookPage::setReportMaker(std::function<void(const LogbookEntry &)> maker)
{
    m_reportMaker = std::move(maker);
    // An empty function converts to false, so passing one hides the button again.
    m_report->setVisible(bool(m_reportMaker));
}
