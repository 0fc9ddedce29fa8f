#pragma once

#include "logbookdb/LogbookEntry.h"

#include <QWidget>

#include <functional>

class LogbookDatabase;
class LogbookFilter;
class LogbookModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;

// The "Журнал полётов" page: the flights, filtered and sorted, the totals
// of those shown and of each model and season, a note and a model's name
// edited in place, hiding, and a replay from a flight's start.
class LogbookPage : public QWidget
{
    Q_OBJECT
public:
    explicit LogbookPage(QWidget *parent = nullptr);

    // Reads the flights and totals of `database`, which outlives the page.
    void showLogbook(LogbookDatabase *database);
    void reload();
    // A scan in the background: how far it is; a finished one's summary.
    void showScanProgress(int done, int total);
    void showScanFinished(const QString &summary);
    void showMessage(const QString &text);
    // "Отчёт…" is shown once something makes the report of a flight.
    void setReportMaker(std::function<void(const LogbookEntry &)> maker);

    LogbookModel &model() const { return *m_model; }
    LogbookFilter &filter() const { return *m_filter; }
    QTableView &view() const { return *m_view; }
    // The flight of the current row, or null.
    const LogbookEntry *currentEntry() const;

signals:
    void replayRequested(const QString &path, qint64 startMs);
    void scanRequested();
    void importRequested();

private:
    QWidget *createFilters();
    QWidget *createButtons();
    void fillChoices();
    void fitColumns();
    void showTotals();
    void showBadCaptures();
    void replayCurrent();
    void toggleHidden();
    bool store(const LogbookEntry &entry, int column, const QString &text);

    LogbookDatabase *m_database = nullptr;
    LogbookModel *m_model;
    LogbookFilter *m_filter;
    QTableView *m_view;
    QComboBox *m_season = nullptr;
    QComboBox *m_modelChoice = nullptr;
    QLineEdit *m_words = nullptr;
    QCheckBox *m_hidden = nullptr;
    QLabel *m_shownTotals;
    QLabel *m_bad = nullptr;
    QTableWidget *m_totals;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_scan = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_replay = nullptr;
    QPushButton *m_hide = nullptr;
    QPushButton *m_report = nullptr;
    std::function<void(const LogbookEntry &)> m_reportMaker;
};
