/*
 * Joins recordings to the main window: opening one, the bar that controls its replay, retiming raw
 * bytes and exporting. Opening and retiming only ask the session to start a replay; the window
 * changes when the session signals that a replay started or ended, and both signals lead to
 * showReplay(). So a replay started or closed elsewhere updates the window in the same way. The
 * replay belongs to the session and is asked for anew in each method, where null means that none
 * is playing.
 */
#include "app/replay/ReplayFeature.h"

#include "app/frame/ConnectionDisplay.h"
#include "app/frame/MainWindowUi.h"
#include "app/frame/WindowFrame.h"
#include "app/replay/ExportRunner.h"
#include "app/replay/RawTimingDialog.h"
#include "app/replay/ReplayBar.h"
#include "app/widgets/OpenFileChooser.h"
#include "app/widgets/SaveFileChooser.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

ReplayFeature::ReplayFeature(WindowFrame &frame, QObject *parent) : QObject(parent), m_frame(frame)
{
    auto *open = new QPushButton(QStringLiteral("Открыть запись…"), &frame.window());
    open->setObjectName(QStringLiteral("openRecordingButton"));
    open->setFlat(true);
    connect(open, &QPushButton::clicked, this, &ReplayFeature::openRecording);
    frame.addStatusWidget(open);
    createBar();
    createExportAction();

    TelemetrySession &session = frame.session();
    connect(&session, &TelemetrySession::replayStarted, this, [this] { showReplay(true); });
    connect(&session, &TelemetrySession::replayEnded, this, [this] { showReplay(false); });
}

void ReplayFeature::createBar()
{
    QMainWindow &window = m_frame.window();
    // The window is the parent only until addWidget below, which puts the bar inside the tool bar.
    m_bar = new ReplayBar(&window);
    connect(m_bar, &ReplayBar::closeRequested, this, [this] { m_frame.session().endReplay(); });
    connect(m_bar, &ReplayBar::paceRequested, this, &ReplayFeature::chooseRawTiming);
    m_toolBar = new QToolBar(QStringLiteral("Воспроизведение"), &window);
    m_toolBar->setObjectName(QStringLiteral("replayToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    // Takes the tool bar out of the main window's own context menu, where the user could otherwise
    // show or hide it against the state of the replay.
    m_toolBar->toggleViewAction()->setVisible(false);
    m_toolBar->addWidget(m_bar);
    window.addToolBar(Qt::BottomToolBarArea, m_toolBar);
    m_toolBar->hide();
}

void ReplayFeature::createExportAction()
{
    QTableView *table = m_frame.ui().sgTelemetryData;
    auto *exportAction = new QAction(QStringLiteral("Экспорт…"), table);
    exportAction->setObjectName(QStringLiteral("exportAction"));
    connect(exportAction, &QAction::triggered, this, &ReplayFeature::exportRecording);
    table->addAction(exportAction);
    // With this policy the table builds its context menu from the actions added to it, so no menu
    // code is needed.
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Brings the window in line with the session. With `on` there must be a replay, as its path is
// read below; when off the pointer is not used, and the bar is detached.
void ReplayFeature::showReplay(bool on)
{
    ReplaySource *replay = m_frame.session().replay();
    m_bar->attach(on ? replay : nullptr);
    m_frame.changeBars([this, on] { m_toolBar->setVisible(on); });
    if (on) {
        // Choosing the port that was open before must still start it again.
        QComboBox *ports = m_frame.ui().cmbComPort;
        // Clearing the box is not a choice of port, so its signals must not reach whoever listens
        // for one.
        const QSignalBlocker block(ports);
        ports->setCurrentIndex(-1);
        ports->setEditText(QString());
    }
    ConnectionDisplay &display = m_frame.connection();
    display.sourceChanged();
    display.showState(on ? QStringLiteral("Воспроизведение записи: ") + replay->path()
                         : QStringLiteral("Состояние подключения: воспроизведение закрыто"));
    display.refreshRecording();
}

void ReplayFeature::openRecording()
{
    TelemetrySession &session = m_frame.session();
    // The chooser starts in the capture folder, or in the program's folder when none is set.
    const QString folder =
        session.captureFolder().isEmpty() ? WindowFrame::programFolder() : session.captureFolder();
    const auto chosen = m_frame.openChooser().chooseOpenFile(
        &m_frame.window(), QStringLiteral("Открыть запись телеметрии"), folder,
        QStringLiteral("Записи телеметрии (*.dtlog *.bin);;Журналы пульта EdgeTX и OpenTX (*.csv);;Все файлы (*)"));
    if (!chosen)
        return;
    QString error;
    // On success nothing more is done here: the replayStarted signal brings up the bar. A failure
    // is both shown and logged.
    if (!session.startReplay(*chosen, &error)) {
        m_frame.showError(error);
        m_frame.addLogLine(error);
    }
}

void ReplayFeature::chooseRawTiming()
{
    const ReplaySource *replay = m_frame.session().replay();
    if (!replay)
        return;
    auto *dialog = new RawTimingDialog(replay->reader().rawTiming(), &m_frame.window());
    // The dialog is shown with open(), which returns at once, so it must delete itself. That
    // deletion waits for the event loop, and the accepted handler can still read the fields.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Copied, because the handler runs after this method has returned, when the replay it was read
    // from may have ended. Starting the replay again needs only the path and the new timing.
    const QString path = replay->path();
    connect(dialog, &QDialog::accepted, this, [this, dialog, path] {
        const std::optional<RawTiming> timing = dialog->timing();
        QString error;
        // Played again from the start: every stamp moves with the pace.
        if (timing && !m_frame.session().startReplay(path, &error, *timing)) {
            m_frame.showError(error);
            m_frame.addLogLine(error);
        }
    });
    dialog->open();
}

void ReplayFeature::exportRecording()
{
    TelemetrySession &session = m_frame.session();
    const ReplaySource *replay = session.replay();
    // A replay comes before the capture: while one plays its own file is exported, otherwise the
    // capture file the session names. With neither the name is empty, and the user is told how to
    // get a recording.
    const QString source = replay ? replay->path() : session.captureFileName();
    if (source.isEmpty()) {
        m_frame.showError(QStringLiteral("Экспортировать нечего: экспорт делается из записи. Откройте запись "
                                         "или подключитесь с включённым «Сохранять захват (.dtlog)»."));
        return;
    }
    // The spreadsheet kinds of csv, as --csv-dialect names them.
    const QString excelRu = QStringLiteral("CSV для Excel и LibreOffice, русские настройки (*.csv)");
    const QString excel = QStringLiteral("CSV для Excel и LibreOffice, английские настройки (*.csv)");
    QString filter;
    const auto chosen = m_frame.saveChooser().chooseExportFile(
        &m_frame.window(), QStringLiteral("Экспорт записи"), WindowFrame::programFolder(),
        QStringList{QStringLiteral("CSV (*.csv)"), excelRu, excel, QStringLiteral("GPX (*.gpx)"),
                    QStringLiteral("KML (*.kml)")}
            .join(QStringLiteral(";;")),
        &filter);
    if (!chosen)
        return;
    // The three csv kinds share one suffix, so the file name cannot tell them apart and the chosen
    // filter does. It is compared by its whole text, so the chooser must be given these same
    // strings. Any other filter, GPX and KML among them, gives Plain.
    const CsvDialect dialect(filter == excelRu ? CsvDialect::ExcelRu
                             : filter == excel ? CsvDialect::Excel
                                               : CsvDialect::Plain);
    // A replayed .bin exports at the pace it plays.
    const QString error = ExportRunner::run(&m_frame.window(), source, *chosen, session.templateText(),
                                            replay ? replay->reader().rawTiming() : RawTiming{},
                                            session.flight().sender().choice(), dialect);
    if (!error.isEmpty()) {
        m_frame.showError(error);
        return;
    }
    m_frame.addLogLine(QStringLiteral("экспорт записи ") + source + QStringLiteral(" сохранён в ") + *chosen);
}

void ReplayFeature::useOutputFile(const QString &fileName)
{
    // Without a replay the name is ignored here.
    if (ReplaySource *replay = m_frame.session().replay()) {
        replay->setOutputFileName(fileName);
        m_frame.connection().refreshRecording();
    }
}
