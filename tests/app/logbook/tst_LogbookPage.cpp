// The "Журнал полётов" page over a logbook scanned from simulated captures:
// sorting by value, the filters, the totals, a note and a model's name kept
// in the logbook, hiding, and a replay from the flight's start; in the
// window, the page begun from the status bar and a flight replayed, and a
// radio's log imported from elsewhere, replayed and reported like a capture.

#include "FlightModel.h"
#include "SimulatedFlight.h"
#include "SimulatedRadioLog.h"
#include "TemporarySettings.h"
#include "app/logbook/LogbookFilter.h"
#include "app/logbook/LogbookModel.h"
#include "app/logbook/LogbookPage.h"
#include "app/shell/TfrmMain.h"
#include "app/widgets/OpenFileChooser.h"
#include "app/widgets/SaveFileChooser.h"
#include "logbookdb/LogbookDatabase.h"
#include "logbookdb/LogbookScan.h"
#include "session/ReplaySource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for the save dialog and answers at once with a fixed path, so that a click on the
// report button runs through without a user.
class GivenSaveFile : public SaveFileChooser
{
public:
    explicit GivenSaveFile(const QString &path) : m_path(path) {}
    std::optional<QString> chooseSaveFile(QWidget *, const QString &, const QString &) override { return m_path; }

private:
    QString m_path;
};

// The same for opening: the import button gets this path as though the pilot had picked it. A
// window can be given a new one between two imports.
class GivenOpenFile : public OpenFileChooser
{
public:
    explicit GivenOpenFile(const QString &path) : m_path(path) {}
    std::optional<QString> chooseOpenFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return m_path;
    }

private:
    QString m_path;
};

// The checks in here end only this helper when they fail, not the slot that called it. The test's
// data folder goes first, with everything in it.
void leaveHomeAsFound(const QString &data)
{
    QVERIFY(QDir(data).removeRecursively());
    QDir home(qEnvironmentVariable("HOME"));
    // rmdir removes a directory only when it is empty, so folders that hold anything else stay.
    // The inner one goes first, or the outer one would never be empty.
    home.rmdir(".local/share");
    home.rmdir(".local");
}

constexpr qint64 June2024 = 1718366320000; // 2024-06-14T11:58:40Z
constexpr qint64 May2025 = 1747216720000;  // 2025-05-14T09:58:40Z

// The length of one simulated cycle in milliseconds. One cycle makes one flight, so a run of two
// cycles gives a capture with two.
qint64 cycleMs()
{
    return qint64(dtsim::FlightModel::cycleSeconds() * 1000);
}

// Two flights in 2024 by FrSky's sensors, one in 2025 by iNav.
void fillFolder(const QString &folder)
{
    // The first argument differs from capture to capture, and the two cycles put both flights of
    // 2024 into one file. That lets the replay tests ask for a flight that does not begin at the
    // file's start.
    const SimulatedFlight frsky = SimulatedFlight::run(11, 2 * cycleMs());
    QCOMPARE(frsky.writeCapture(folder + "/telemetry_2024-06-14_11-58-40.dtlog", June2024), QString());
    dtsim::SenderSetup inav;
    inav.sender = dtsim::Sender::Inav;
    const SimulatedFlight controller = SimulatedFlight::of(12, cycleMs(), inav);
    QCOMPARE(controller.writeCapture(folder + "/telemetry_2025-05-14_09-58-40.dtlog", May2025), QString());
    // Named like a capture but holding something else: the scan must report it as unread and still
    // take in the others. It is closed, and so written out, when the function returns.
    QFile bad(folder + "/telemetry_2025-05-14_12-00-00.dtlog");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a capture");
}

// The texts of one column from top to bottom as the given model orders them. Given the filter,
// that is the order and choice on screen.
QStringList column(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

} // namespace

class TestLogbookPage : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the slots in this order and they share one database and one capture folder. A
    // slot that changes the database puts it back, and the last slot counts on the capture that
    // inTheWindow adds.
    void initTestCase();
    void sortedAndFiltered();
    void pilotsAdditionsKept();
    void hiddenFlights();
    void replayFromTheStart();
    void inTheWindow();
    void importedRadioLog();

private:
    // Declared before the database, so it is destroyed after it: the database is closed before its
    // folder is removed.
    QTemporaryDir m_dir;
    QString m_captures;
    std::unique_ptr<LogbookDatabase> m_db;
};

void TestLogbookPage::initTestCase()
{
    m_captures = m_dir.filePath("captures");
    QVERIFY(QDir().mkpath(m_captures));
    fillFolder(m_captures);
    m_db = std::make_unique<LogbookDatabase>();
    QVERIFY(m_db->open(m_dir.filePath("logbook.sqlite")));
    // Two flights from the first capture and one from the second; the unreadable file adds none.
    QCOMPARE(LogbookScan(*m_db, AlarmSettings()).scan({m_captures}).flights, 3);
}

void TestLogbookPage::sortedAndFiltered()
{
    LogbookPage page;
    page.showLogbook(m_db.get());
    // A reference to the live filter, so the row counts below follow each change made through the
    // page's controls.
    const LogbookFilter &shown = page.filter();
    QCOMPARE(shown.rowCount(), 3);
    auto *bad = page.findChild<QLabel *>("logbookBadCaptures");
    QCOMPARE(bad->text(), QStringLiteral("Не прочитаны захваты: 1"));
    QVERIFY(bad->toolTip().contains("telemetry_2025-05-14_12-00-00.dtlog"));
    // Newest first.
    QVERIFY(column(shown, LogbookModel::Start)[0].startsWith("2025-05-14"));

    // By value, not by text: "—" and "1000 м" would sort otherwise.
    page.view().sortByColumn(LogbookModel::Charge, Qt::AscendingOrder);
    QStringList charges = column(shown, LogbookModel::Charge);
    // Neighbours are compared as numbers, and equal charges are allowed.
    for (int row = 1; row < charges.size(); ++row)
        QVERIFY(charges[row - 1].toDouble() <= charges[row].toDouble());

    auto *season = page.findChild<QComboBox *>("logbookSeason");
    QCOMPARE(season->count(), 3); // all, 2025, 2024
    season->setCurrentIndex(season->findData(2024));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself. The same goes for each change of the two boxes below.
    emit season->activated(season->currentIndex());
    QCOMPARE(shown.rowCount(), 2);
    QCOMPARE(column(shown, LogbookModel::Model), QStringList({"датчики FrSky 4S", "датчики FrSky 4S"}));
    season->setCurrentIndex(0);
    emit season->activated(0);

    auto *model = page.findChild<QComboBox *>("logbookModel");
    model->setCurrentIndex(model->findData(QStringLiteral("iNav 4S")));
    emit model->activated(model->currentIndex());
    QCOMPARE(shown.rowCount(), 1);
    auto *totals = page.findChild<QLabel *>("logbookShownTotals");
    // The seconds are left open: the simulated flight decides them, and only the nine minutes are
    // fixed here.
    QVERIFY2(totals->text().startsWith("Показано полётов: 1, в воздухе 0:09:"), qPrintable(totals->text()));
    model->setCurrentIndex(0);
    emit model->activated(0);

    auto *words = page.findChild<QLineEdit *>("logbookWords");
    // Lower case on purpose: the words must find "iNav 4S" whatever the case.
    words->setText("inav");
    QCOMPARE(shown.rowCount(), 1);
    words->clear();
    QCOMPARE(shown.rowCount(), 3);

    // Per model and per season: two models, two seasons.
    auto *table = page.findChild<QTableWidget *>("logbookTotals");
    // Two rows for the models and then two for the seasons. Row 3 is 2025, so the seasons stand
    // with the older one first.
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("iNav 4S"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("1"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("датчики FrSky 4S"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(3, 0)->text(), QStringLiteral("Сезон 2025"));
}

void TestLogbookPage::pilotsAdditionsKept()
{
    LogbookPage page;
    page.showLogbook(m_db.get());
    LogbookFilter &shown = page.filter();
    // Newest first, so row 2 is the oldest flight. Neither a note nor a name changes the start, so
    // the rows stay where they are during the edits.
    page.view().sortByColumn(LogbookModel::Start, Qt::DescendingOrder);
    QVERIFY(shown.setData(shown.index(2, LogbookModel::Note), "порывы ветра"));
    // A row on screen is not a row of the model behind it: mapToSource undoes the sorting and
    // filtering before the entry is looked up.
    const qint64 oldest = page.model().entry(shown.mapToSource(shown.index(2, 0)).row()).id;
    QCOMPARE(m_db->flight(oldest)->note, QStringLiteral("порывы ветра"));

    QVERIFY(shown.setData(shown.index(2, LogbookModel::Model), "Скайуокер"));
    // The name belongs to the model, not to the one flight: naming row 2 also changes row 1, the
    // other flight with the same sensors.
    QCOMPARE(column(shown, LogbookModel::Model), QStringList({"iNav 4S", "Скайуокер", "Скайуокер"}));
    // Polled because the totals need not have changed by the time setData returns.
    QTRY_COMPARE(page.findChild<QTableWidget *>("logbookTotals")->item(1, 0)->text(), QStringLiteral("Скайуокер"));

    // Read back at the next start.
    LogbookPage again;
    // A second page on the same database has nothing from the first one, so what it shows must
    // have been stored.
    again.showLogbook(m_db.get());
    QVERIFY(column(again.filter(), LogbookModel::Note).contains("порывы ветра"));
    // The database is shared with the slots that follow, so both the name and the note are undone
    // here.
    QVERIFY(m_db->setModelName("датчики FrSky 4S", QString()));
    QVERIFY(m_db->setNote(oldest, QString()));
}

void TestLogbookPage::hiddenFlights()
{
    LogbookPage page;
    page.showLogbook(m_db.get());
    page.view().selectRow(0);
    // A copy, because hiding the flight takes its row out of the view and the entry is still
    // needed afterwards.
    const LogbookEntry hidden = *page.currentEntry();
    page.findChild<QPushButton *>("logbookHide")->click();
    QCOMPARE(page.filter().rowCount(), 2);
    QVERIFY(m_db->flight(hidden.id)->hidden);
    // Hiding marks the flight in the logbook and leaves the capture on disk.
    QVERIFY(QFile::exists(hidden.sourcePath));
    QCOMPARE(page.findChild<QTableWidget *>("logbookTotals")->rowCount(), 2); // FrSky's only, 2024 only

    page.findChild<QCheckBox *>("logbookHiddenShown")->setChecked(true);
    QCOMPARE(page.filter().rowCount(), 3);
    // Shown again for the slots that follow, which count on all three flights.
    QVERIFY(m_db->setHidden(hidden.id, false));
}

void TestLogbookPage::replayFromTheStart()
{
    LogbookPage page;
    page.showLogbook(m_db.get());
    // Oldest first puts the two flights of the 2024 capture in rows 0 and 1, so row 1 is the
    // second of them.
    page.view().sortByColumn(LogbookModel::Start, Qt::AscendingOrder);
    QSignalSpy replay(&page, &LogbookPage::replayRequested);
    page.view().selectRow(1);
    // The signal is emitted directly in place of mouse events. The request must carry the
    // capture's path and the flight's start within it in milliseconds.
    emit page.view().doubleClicked(page.filter().index(1, LogbookModel::Start));
    QCOMPARE(replay.size(), 1);
    QVERIFY(replay[0][0].toString().endsWith("telemetry_2024-06-14_11-58-40.dtlog"));
    // The second flight of that capture: take-off at 620 s.
    QVERIFY(std::abs(replay[0][1].toLongLong() - 620000) < 3000);
    // The note's cell edits instead.
    emit page.view().doubleClicked(page.filter().index(1, LogbookModel::Note));
    QCOMPARE(replay.size(), 1);
}

void TestLogbookPage::inTheWindow()
{
    // The window keeps its own logbook here, apart from m_db. The check makes the test fail rather
    // than run over a logbook that already exists, because the folder is deleted at the end.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/dtelemetry";
    QVERIFY(!QFile::exists(data + "/logbook.sqlite"));
    {
        TemporarySettings settings;
        const QString report = m_dir.filePath("report.pdf");
        TfrmMain window(settings.settings(), std::make_unique<GivenSaveFile>(report));
        window.session().setCaptureFolder(m_captures);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Nothing begun until the pilot opens it.
        QVERIFY(!QFile::exists(data + "/logbook.sqlite"));
        auto *page = window.findChild<LogbookPage *>("pgLogbook");
        QVERIFY(page && !page->isVisible());
        // This click both opens the page and begins the scan, whose flights then turn up a little
        // later; hence the polling.
        window.findChild<QPushButton *>("logbookButton")->click();
        QVERIFY(page->isVisible());
        QVERIFY(page->isWindow());
        QTRY_COMPARE(page->filter().rowCount(), 3);
        // Only the start of the text is compared: the unreadable capture is named after the colon.
        QVERIFY(page->findChild<QLabel *>("logbookStatus")->text().startsWith("Новых захватов: 3, полётов: 3; пропущены: "));

        page->view().sortByColumn(LogbookModel::Start, Qt::AscendingOrder);
        page->view().selectRow(1);
        emit page->view().doubleClicked(page->filter().index(1, 0));
        ReplaySource *replay = window.session().replay();
        QVERIFY(replay);
        QVERIFY(replay->path().endsWith("telemetry_2024-06-14_11-58-40.dtlog"));
        // The replay seeks to the flight's start; the seek has to be finished before its position
        // means anything.
        replay->finishSeek();
        QVERIFY2(std::abs(replay->positionMs() - 620000) < 3000, qPrintable(QString::number(replay->positionMs())));
        window.session().endReplay();

        // The report of the flight chosen.
        auto *reportButton = page->findChild<QPushButton *>("logbookReport");
        QVERIFY(reportButton->isVisible());
        reportButton->click();
        QCOMPARE(page->findChild<QLabel *>("logbookStatus")->text(), "Отчёт записан: " + report);
        QFile pdf(report);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // These five bytes begin every PDF, enough to show that a report was written and not an
        // empty file.
        QVERIFY(pdf.read(5) == "%PDF-");

        // A connection's capture, scanned once the connection has ended.
        const SimulatedFlight next = SimulatedFlight::run(13, cycleMs());
        QCOMPARE(next.writeCapture(m_captures + "/telemetry_2025-05-15_10-00-00.dtlog", May2025 + 86400000),
                 QString());
        // Emitted by hand, since no port was opened; this signal is what makes the window scan the
        // folder again.
        emit window.session().readerFinished();
        QTRY_COMPARE(page->filter().rowCount(), 4);
        window.close();
    }
    // The test's home left as it was found.
    QVERIFY(QDir(data).removeRecursively());
    QDir home(qEnvironmentVariable("HOME"));
    home.rmdir(".local/share");
    home.rmdir(".local");
}

void TestLogbookPage::importedRadioLog()
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/dtelemetry";
    // Stricter than in the slot before: the whole folder must be missing, which also shows that
    // the earlier slot cleaned up.
    QVERIFY(!QFile::exists(data));
    const QString card = m_dir.filePath("card");
    QVERIFY(QDir().mkpath(card));
    const QDateTime morning(QDate(2024, 5, 1), QTime(10, 0));
    // Two sessions half an hour apart in one file, which must become two flights.
    const QList<SimulatedRadioLog::Session> sessions{{morning, 10, 90, 30}, {morning.addSecs(1800), 20, 60, 20}};
    QCOMPARE(SimulatedRadioLog::write(card + "/Quad-2024-05-01.csv", sessions), QString());
    {
        TemporarySettings settings;
        const QString report = m_dir.filePath("radio-report.pdf");
        TfrmMain window(settings.settings(), std::make_unique<GivenSaveFile>(report));
        window.setOpenFileChooser(std::make_unique<GivenOpenFile>(card + "/Quad-2024-05-01.csv"));
        window.session().setCaptureFolder(m_captures);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QPushButton *>("logbookButton")->click();
        auto *page = window.findChild<LogbookPage *>("pgLogbook");
        // Four, not three: the capture folder still holds the one written in inTheWindow, so this
        // slot depends on that one having run.
        QTRY_COMPARE(page->filter().rowCount(), 4);

        page->findChild<QPushButton *>("logbookImport")->click();
        // The four flights of the captures and the two sessions of the radio's log.
        QTRY_COMPARE(page->filter().rowCount(), 6);
        QCOMPARE(page->findChild<QLabel *>("logbookStatus")->text(), QStringLiteral("Новых захватов: 1, полётов: 2"));
        // The card wiped: the flights read from the copy.
        QVERIFY(QDir(card).removeRecursively());
        const QString copy = data + "/radio-logs/Quad-2024-05-01.csv";
        QVERIFY(QFile::exists(copy));

        page->view().sortByColumn(LogbookModel::Start, Qt::AscendingOrder);
        // The log is from May 2024, before every capture, so with the oldest first its two
        // sessions take rows 0 and 1.
        page->view().selectRow(1);
        const LogbookEntry second = *page->currentEntry();
        QCOMPARE(second.sourcePath, copy);
        // The logbook's start may differ from the simulated take-off by up to two seconds.
        QVERIFY(std::abs(second.flight.startUtcMs - sessions[1].takeOffMs()) <= 2000);
        emit page->view().doubleClicked(page->filter().index(1, LogbookModel::Start));
        ReplaySource *replay = window.session().replay();
        QVERIFY(replay);
        QCOMPARE(replay->path(), copy);
        replay->finishSeek();
        // Measured against the start the logbook stored for this flight, as an offset into the
        // file, and not against a wall-clock time.
        QVERIFY2(std::abs(replay->positionMs() - second.flight.startMs) < 1000,
                 qPrintable(QString::number(replay->positionMs())));
        window.session().endReplay();

        page->findChild<QPushButton *>("logbookReport")->click();
        QCOMPARE(page->findChild<QLabel *>("logbookStatus")->text(), "Отчёт записан: " + report);
        QFile pdf(report);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");

        // Imported again: nothing twice.
        window.setOpenFileChooser(std::make_unique<GivenOpenFile>(copy));
        page->findChild<QPushButton *>("logbookImport")->click();
        // The status still speaks of the report at first, so waiting for this text also waits for
        // the import to end. Only then is the unchanged count of 6 worth checking.
        QTRY_COMPARE(page->findChild<QLabel *>("logbookStatus")->text(),
                     QStringLiteral("Новых захватов: 0, полётов: 0"));
        QCOMPARE(page->filter().rowCount(), 6);
        window.close();
    }
    // Called after the block has closed the window, so neither the logbook nor the copied log is
    // still in use.
    leaveHomeAsFound(data);
}

QTEST_MAIN(TestLogbookPage)
#include "tst_LogbookPage.moc"
