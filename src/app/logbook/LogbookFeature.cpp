/*
 * Ties the logbook's window to its database, the background scanner, replay and reports. The page
 * only emits requests or calls the report maker; the work is done here, and results return to the
 * page as messages or a reload. Every path that needs the database goes through openLogbook, which
 * creates it on the first call, so the member stays null until the logbook is wanted. Scans start
 * on the first show, at start-up when a logbook file exists, after a connection ends, on request
 * and after an import, and all of them go through scan.
 */
#include "app/logbook/LogbookFeature.h"

#include "app/frame/WindowFrame.h"
#include "app/logbook/LogbookPage.h"
#include "app/logbook/LogbookScanner.h"
#include "app/widgets/OpenFileChooser.h"
#include "app/widgets/SaveFileChooser.h"
#include "capture/CaptureReader.h"
#include "logbookdb/LogbookDatabase.h"
#include "logbookdb/RadioLogImport.h"
#include "radiolog/RecordingFile.h"
#include "report/FlightReport.h"
#include "report/FlightReportContent.h"
#include "report/ReportRange.h"
#include "flight/FlightState.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"
#include "settings/AppSettings.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

namespace {

const QString ButtonText = QStringLiteral("Журнал полётов…");

// Opens the logbook the first time its page is shown.
class FirstShow : public QObject
{
public:
    FirstShow(QWidget &page, std::function<void()> shown) : QObject(&page), m_shown(std::move(shown))
    {
        page.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Removed before the callback runs, so a further show event, even one caused by the
            // callback, cannot start it twice.
            watched->removeEventFilter(this);
            m_shown();
            // Deferred because this object's own eventFilter is still running.
            deleteLater();
        }
        // The event is only watched, so the page still receives it.
        return false;
    }

private:
    std::function<void()> m_shown;
};

} // namespace

LogbookFeature::LogbookFeature(WindowFrame &frame, QObject *parent)
    : QObject(parent), m_frame(frame), m_scanner(std::make_unique<LogbookScanner>())
{
    createPage();
    connect(m_page, &LogbookPage::replayRequested, this, &LogbookFeature::replay);
    connect(m_page, &LogbookPage::scanRequested, this, &LogbookFeature::scan);
    connect(m_page, &LogbookPage::importRequested, this, &LogbookFeature::importRadioLog);
    connect(m_scanner.get(), &LogbookScanner::progress, m_page, &LogbookPage::showScanProgress);
    // The scan at start shows itself on the button while the page is closed.
    connect(m_scanner.get(), &LogbookScanner::progress, this, [this](int done, int total) {
        m_button->setText(QStringLiteral("Журнал полётов… %1 из %2").arg(done).arg(total));
    });
    connect(m_scanner.get(), &LogbookScanner::finished, this, [this](const LogbookScan::Outcome &o) {
        QString summary = QStringLiteral("Новых захватов: %1, полётов: %2").arg(o.newCaptures).arg(o.flights);
        if (!o.bad.isEmpty())
            summary += QStringLiteral("; пропущены: ") + o.bad.join(QStringLiteral("; "));
        // An error replaces the whole summary, counts and skipped captures included.
        if (!o.error.isEmpty())
            summary = o.error;
        m_page->showScanFinished(summary);
        m_button->setText(ButtonText);
    });
    m_page->setReportMaker([this](const LogbookEntry &entry) { writeReport(entry); });
    new FirstShow(*m_page, [this] {
        // Read before openLogbook, which creates the database. If the start-up scan has already
        // opened it, showing the page must not begin a second scan.
        const bool begun = m_database != nullptr;
        if (openLogbook() && !begun)
            scan();
    });
    // A logbook begun before: scanned at start, and after each connection.
    if (QFileInfo::exists(LogbookDatabase::defaultPath()))
        QTimer::singleShot(0, this, [this] {
            if (openLogbook())
                scan();
        });
    connect(&frame.session(), &TelemetrySession::readerFinished, this, [this] {
        // Without this test the scan would open the logbook by itself, and a pilot who never asked
        // for one would get it after the first connection.
        if (m_database)
            scan();
    });
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
LogbookFeature::~LogbookFeature() = default;

// A window of its own, as the alarms' page: the page control has no room
// left for another tab beside the sender's choice.
void LogbookFeature::createPage()
{
    QMainWindow &window = m_frame.window();
    m_page = new LogbookPage(&window);
    m_page->setObjectName(QStringLiteral("pgLogbook"));
    // With this flag the page is a separate window although the main window remains its parent and
    // owner.
    m_page->setWindowFlag(Qt::Window);
    m_page->setWindowTitle(QStringLiteral("Журнал полётов"));
    m_page->resize(1100, 640);
    auto *open = new QPushButton(ButtonText, &window);
    open->setObjectName(QStringLiteral("logbookButton"));
    open->setFlat(true);
    m_button = open;
    connect(open, &QPushButton::clicked, m_page, [page = m_page] {
        page->show();
        page->raise();
        page->activateWindow();
    });
    m_frame.addStatusWidget(open);
    connect(&m_frame, &WindowFrame::closing, m_page, &QWidget::close);
}

bool LogbookFeature::openLogbook()
{
    // Opening is tried once. After a failure the object stays, so later calls only report its
    // state and do not repeat the error message.
    if (m_database)
        return m_database->isOpen();
    m_database = std::make_unique<LogbookDatabase>();
    if (!m_database->open(LogbookDatabase::defaultPath())) {
        m_page->showMessage(m_database->errorText());
        m_frame.addLogLine(m_database->errorText());
        return false;
    }
    if (!m_database->setAsideText().isEmpty()) {
        m_frame.showWarning(m_database->setAsideText());
        m_frame.addLogLine(m_database->setAsideText());
    }
    m_page->showLogbook(m_database.get());
    // Read-only still counts as opened: the flights are shown, and each caller that writes must
    // test isWritable itself.
    if (!m_database->isWritable())
        m_page->showMessage(QStringLiteral("Журнал ведёт другое окно программы: здесь он только для чтения"));
    return true;
}

void LogbookFeature::scan()
{
    if (!openLogbook())
        return;
    // The other window writes: here the page only reads what it has found.
    if (!m_database->isWritable()) {
        m_page->reload();
        return;
    }
    const QString folder = m_frame.session().captureFolder();
    // The folder now in use joins those already known to the database, and the scan below covers
    // the whole list. The path is made absolute so that it does not depend on the working
    // directory.
    if (!folder.isEmpty())
        m_database->addFolder(QDir(folder).absolutePath());
    TelemetrySession &session = m_frame.session();
    // The connection's capture is still growing: it is scanned once the connection ends.
    const QStringList live = session.isPortOpen() ? QStringList{session.captureFileName()} : QStringList();
    m_scanner->scan(m_database->path(), true, m_database->folders(), m_frame.settings().alarms(), live);
}

void LogbookFeature::replay(const QString &path, qint64 startMs)
{
    QString error;
    TelemetrySession &session = m_frame.session();
    // The request comes from the logbook's own window, so the main window is brought forward to
    // show the replay or its error.
    m_frame.window().raise();
    m_frame.window().activateWindow();
    if (!session.startReplay(path, &error)) {
        m_frame.showError(error);
        m_frame.addLogLine(error);
        return;
    }
    // Seeking has to wait until the replay has started, as the source is asked for only then.
    if (ReplaySource *source = session.replay())
        source->seek(startMs);
}

// The flight's part of the capture it began in.
void LogbookFeature::writeReport(const LogbookEntry &entry)
{
    const QString folder = QFileInfo(entry.sourcePath).absolutePath();
    const std::optional<QString> chosen = m_frame.saveChooser().chooseExportFile(
        m_page, QStringLiteral("Отчёт о полёте"), folder, QStringLiteral("PDF (*.pdf)"));
    if (!chosen)
        return;
    ReportRange range;
    range.fromMs = entry.flight.startMs;
    // The end is set only for a flight in one piece. With more pieces the range keeps its default
    // end, and the report is not cut at endMs.
    if (entry.flight.pieces == 1)
        range.toMs = entry.flight.endMs;
    QString error;
    std::unique_ptr<CaptureReader> reader = RecordingFile::open(entry.sourcePath);
    // The reader is checked before it is moved into gather, and must not be used after that. An
    // invalid reader yields no content and leaves the error empty, which the next test turns into
    // a "не читается" message with the path.
    const std::optional<FlightReportContent> content =
        reader->isValid() ? FlightReportContent::gather(std::move(reader), entry.sourcePath, range,
                                                        m_frame.settings().alarms(), &error,
                                                        m_frame.session().flight().sender().choice())
                          : std::nullopt;
    if (error.isEmpty() && !content)
        error = entry.sourcePath + QStringLiteral(": не читается");
    // The report is built only if there is content, so one branch handles a failure to gather and
    // a failure to write.
    if (!content || !FlightReport(*content).write(*chosen, &error)) {
        m_frame.showError(error);
        m_frame.addLogLine(error);
        return;
    }
    m_page->showMessage(QStringLiteral("Отчёт записан: ") + *chosen);
}

// Copied first: the radio's card is wiped for the next season.
void LogbookFeature::importRadioLog()
{
    if (!openLogbook())
        return;
    if (!m_database->isWritable()) {
        m_page->showMessage(QStringLiteral("Журнал ведёт другое окно программы: журнал пульта добавляется там"));
        return;
    }
    const std::optional<QString> chosen =
        m_frame.openChooser().chooseOpenFile(m_page, QStringLiteral("Импорт журнала пульта"), QString(),
                                             QStringLiteral("Журналы пульта (*.csv);;Все файлы (*)"));
    if (!chosen)
        return;
    QString error;
    const QString folder = RadioLogImport::folderBeside(m_database->path());
    // An empty result means that the copy failed; the folder is then not added and no scan starts.
    if (RadioLogImport::copyIn(*chosen, folder, &error).isEmpty()) {
        m_frame.showError(error);
        m_frame.addLogLine(error);
        return;
    }
    // The copy needs no import path of its own: once its folder is on the list, the ordinary scan
    // finds it.
    m_database->addFolder(folder);
    scan();
}
