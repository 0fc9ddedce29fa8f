/*
 * Builds the main window and connects its controls to the telemetry session. The constructor makes
 * the presenter, the session that reports to it, the display and the frame, and then the features,
 * which reach the rest through the frame. After that, control changes go to the session, the
 * current core's decoder or a feature, and most handlers just forward. The core can be replaced
 * while the window lives, so code here asks core() anew at each use, and coreReplaced repeats the
 * setup that belonged to the old one.
 */
#include "app/shell/TfrmMain.h"

#include "app/alarms/AlarmsFeature.h"
#include "app/alarms/AlarmsPage.h"
#include "app/capture/CaptureChoice.h"
#include "app/frame/ClientScrollArea.h"
#include "app/flightview/FlightViewFeature.h"
#include "app/flightview/FlightViewPage.h"
#include "app/frame/ConnectionDisplay.h"
#include "app/frame/MainWindowUi.h"
#include "app/frame/TelemetryPresenter.h"
#include "app/frame/WindowFrame.h"
#include "app/instruments/InstrumentsFeature.h"
#include "app/logbook/LogbookFeature.h"
#include "app/map/MapFeature.h"
#include "app/plots/PlotsFeature.h"
#include "app/plots/PlotsPage.h"
#include "app/ports/PortChoice.h"
#include "app/replay/ReplayFeature.h"
#include "app/sender/SenderFeature.h"
#include "app/widgets/CompactTextView.h"
#include "app/widgets/OpenFileChooser.h"
#include "app/widgets/QMessageBoxErrorBox.h"
#include "app/widgets/SaveFileChooser.h"
#include "app/widgets/TableCornerCaption.h"
#include "app/widgets/TableFollower.h"
#include "core/DefaultTemplate.h"
#include "output/TableExporter.h"
#include "output/TemplateEditor.h"
#include "settings/AppSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

// A null chooser or error box is replaced by the ordinary Qt dialog, so the members are set from
// here on. The order of the body matters: each object is handed references to ones made before it.
TfrmMain::TfrmMain(AppSettings &settings, std::unique_ptr<SaveFileChooser> chooser,
                   std::unique_ptr<ErrorBox> errors, QWidget *parent)
    : QMainWindow(parent), m_settings(settings),
      m_chooser(chooser ? std::move(chooser) : std::make_unique<QFileDialogSaveFileChooser>()),
      m_opener(std::make_unique<QFileDialogOpenFileChooser>()),
      m_errors(errors ? std::move(errors) : std::make_unique<QMessageBoxErrorBox>())
{
    // Comes first because everything below takes its widgets from ui.
    ui.setupUi(this);
    new ClientScrollArea(*this, MainWindowUi::ClientSize, *ui.pgPages,
                         {ui.pgPagesSettings, ui.pgPagesTelemetry, ui.pgDataStream, ui.pgLOG, ui.tshTelemetryTable,
                          ui.tshTemplate, ui.tshAbout});
    // The table is passed as a function, not a reference: the session that owns the core does not
    // exist yet, and its core may be replaced later.
    m_presenter = std::make_unique<TelemetryPresenter>(ui, [this]() -> TelemetryTableModel & { return core().table(); });
    connect(m_presenter.get(), &TelemetryPresenter::linkStatusShown, this, &TfrmMain::linkStatusShown);
    m_session = std::make_unique<TelemetrySession>(*m_presenter);
    // One wake of the window per repaint.
    m_session->setHandOverInterval(TelemetryPresenter::HandOverIntervalMs);
    // Before the pages read theirs.
    connect(&m_settings, &AppSettings::problemFound, this, &TfrmMain::AddLogLine);

    // Needs the session, whose core supplies the model.
    attachTable();
    // Columns wide enough for the whole time of day in the header row.
    QHeaderView *columns = ui.sgTelemetryData->horizontalHeader();
    // Only ever widens: the style's default stays if it already exceeds the width of the time text
    // plus 16 pixels.
    columns->setDefaultSectionSize(
        qMax(columns->defaultSectionSize(),
             columns->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00:000")) + 16));
    new TableCornerCaption(*ui.sgTelemetryData, this);
    new TableFollower(*ui.sgTelemetryData);

    // The status bar comes on top of the designed client area, so the window grows by its height.
    const QSize client = size();
    m_display = std::make_unique<ConnectionDisplay>(*this, ui, *m_session, *m_presenter);
    m_frame = std::make_unique<WindowFrame>(WindowFrame::Parts{*this, ui, *m_session, *m_presenter, *m_display,
                                                               *m_errors, *m_chooser, *m_opener, m_settings});
    connect(m_display.get(), &ConnectionDisplay::recordingFailed, m_frame.get(), &WindowFrame::showWarning);

    // Made before the alarms and the sender, which both take its page.
    m_instruments = std::make_unique<InstrumentsFeature>(*m_frame);
    m_plots = std::make_unique<PlotsFeature>(*m_frame);
    m_map = std::make_unique<MapFeature>(*m_frame);
    m_replay = std::make_unique<ReplayFeature>(*m_frame);
    m_capture = std::make_unique<CaptureChoice>(*m_frame);
    m_alarms = std::make_unique<AlarmsFeature>(*m_frame, m_instruments->page());
    m_ports = std::make_unique<PortChoice>(*m_frame);
    m_sender = std::make_unique<SenderFeature>(*m_frame, m_instruments->page());
    m_logbook = std::make_unique<LogbookFeature>(*m_frame);
    m_flightView = std::make_unique<FlightViewFeature>(*m_frame);
    connect(&m_flightView->page(), &FlightViewPage::plotRequested, this, &TfrmMain::showPlot);
    // The flight view page is the context object, so the connection ends with it and the captured
    // pointer is not used after its death.
    connect(&m_alarms->page(), &AlarmsPage::settingsChanged, &m_flightView->page(),
            [page = &m_flightView->page()](const AlarmSettings &s) {
                page->setSignalMarks(s.rule(AlarmId::SignalLow).threshold, s.rule(AlarmId::SignalCritical).threshold);
            });

    statusBar()->setSizeGripEnabled(true);
    // Uses the size taken before the status bar was added: a client height of 600 and a bar of 22
    // make 622.
    resize(client.width(), client.height() + statusBar()->sizeHint().height());
    // Runs before wireControls, so filling in the fields here sets off none of the handlers
    // connected there.
    FormCreate();
    wireControls();
    refreshPortList();
}

// Defined here, where the feature types are complete; the header only declares them, and
// unique_ptr needs the full type to delete.
TfrmMain::~TfrmMain() = default;

void TfrmMain::setOpenFileChooser(std::unique_ptr<OpenFileChooser> opener)
{
    // The assignment destroys the previous chooser, which the frame was given, so the frame must
    // get the new one right after.
    m_opener = std::move(opener);
    m_frame->setOpenChooser(*m_opener);
}

void TfrmMain::FormCreate()
{
    ui.eTelemetryFile->setText(WindowFrame::defaultOutputFile());
    // Passed on by hand because the field's textChanged is not connected yet when the constructor
    // calls this.
    m_session->setOutputFileName(ui.eTelemetryFile->text());
    for (int row = 0; row < TelemetryTableModel::CaptionCount; ++row)
        core().table().setCaption(row, TelemetryTableModel::defaultCaption(row));
}

void TfrmMain::attachTable()
{
    // setModel gives the view a new selection model but does not delete the old one, so it is
    // fetched before the change and deleted after. On the first call it may be null, which delete
    // accepts.
    QItemSelectionModel *previous = ui.sgTelemetryData->selectionModel();
    ui.sgTelemetryData->setModel(&core().table());
    delete previous;
    // Belongs to the core's table, so each new table has to be told again.
    core().table().setDeferredPublishing(true);
    ui.sgTelemetryData->setRowHidden(0, true);
    ui.sgTelemetryData->setColumnHidden(0, true);
}

// The table view moves to the new core's model before the old one goes; the
// new core gets what the window had set on the old.
void TfrmMain::coreReplaced()
{
    attachTable();
    for (int row = 0; row < TelemetryTableModel::CaptionCount; ++row)
        core().table().setCaption(row, TelemetryTableModel::defaultCaption(row));
    // The check boxes report only changes, so their present state is read and handed to the new
    // decoder.
    core().decoder().setStreamEnabled(ui.chkStream->isChecked());
    updatePacketFilters();
}

// A tile's curves on the first plot, the others as they were.
void TfrmMain::showPlot(const QStringList &seriesIds)
{
    PlotsPage &plots = m_plots->page();
    plots.setPlotSeries(0, seriesIds);
    ui.pgPages->setCurrentWidget(&plots);
    // Brings this window forward in case another one is in front.
    raise();
    activateWindow();
}

void TfrmMain::wireControls()
{
    // textChanged reports later edits only, so the text already in the memo is handed over once
    // here.
    m_session->setTemplateText(templateText());
    connect(ui.mTemplate, &QPlainTextEdit::textChanged, this,
            [this] { m_session->setTemplateText(templateText()); });
    connect(m_session.get(), &TelemetrySession::coreReplaced, this, &TfrmMain::coreReplaced);
    connect(ui.cmbComPort, &QComboBox::currentTextChanged, this, &TfrmMain::cmbComPortChange);
    connect(ui.butSelectFile, &QPushButton::clicked, this, &TfrmMain::butSelectFileClick);
    // Fires for setText as well as for typing, so a name chosen in the save dialog reaches the
    // session by this path too.
    connect(ui.eTelemetryFile, &QLineEdit::textChanged, this, [this](const QString &name) {
        m_session->setOutputFileName(name);
        m_display->refreshRecording();
    });
    // core() is looked up at each toggle, so the connection still works after the core is
    // replaced.
    connect(ui.chkStream, &QCheckBox::toggled, this, [this](bool on) { core().decoder().setStreamEnabled(on); });
    for (QCheckBox *box : {ui.chkFE, ui.chkFD, ui.chkOthers})
        connect(box, &QCheckBox::toggled, this, &TfrmMain::updatePacketFilters);
    connect(ui.mLOG, &CompactTextView::doubleClicked, this, &TfrmMain::mLOGDblClick);
    // Mouse events of a table view arrive at its viewport, which is why the filter sits there and
    // eventFilter compares with it.
    ui.sgTelemetryData->viewport()->installEventFilter(this);
    wireTemplateBoxes();
}

void TfrmMain::wireTemplateBoxes()
{
    // Each check box is paired with the field that holds its tag for the template.
    const std::pair<QCheckBox *, QLineEdit *> boxes[] = {
        {ui.chkTemp1, ui.eTemp1Temp},
        {ui.chkTemp2, ui.eTemp2Temp},
        {ui.chkAltitude, ui.eAltitudeTemp},
        {ui.chkAmpere, ui.eAmpereTemp},
        {ui.chkSpeed, ui.eGPSSpeedTemp},
        {ui.chkLatitude, ui.eGPSLatitudeTemp},
        {ui.chkLongtitude, ui.eGPSLongtitudeTemp},
        {ui.chkCourse, ui.eGPSCourseTemp},
        {ui.chkRPM, ui.eRMPTemp},
        {ui.chkFuel, ui.eFuelTemp},
        {ui.chkA1, ui.eA1Temp},
        {ui.chkA2, ui.eA2Temp},
        {ui.chkGPSAltitude, ui.eGPSAltitudeTemp},
        {ui.chkRSSITX, ui.eRSSITXTemp},
        {ui.chkRSSIRX, ui.eRSSIRXTemp},
    };
    // Uses clicked, not toggled, so a box set from code leaves the template alone. The pointers
    // are copied into the lambda because box and tagEdit end with each pass.
    for (const auto &[box, tagEdit] : boxes)
        connect(box, &QCheckBox::clicked, this,
                [this, box = box, tagEdit = tagEdit] { templateBoxClick(box, tagEdit); });
}

void TfrmMain::updatePacketFilters()
{
    core().decoder().setPacketFilters({ui.chkFE->isChecked(), ui.chkFD->isChecked(), ui.chkOthers->isChecked()});
}

void TfrmMain::flushViews()
{
    m_presenter->flushViews();
}

void TfrmMain::AddLogLine(const QString &text)
{
    m_presenter->AddLogLine(text);
}

void TfrmMain::offerPort(const QString &path)
{
    m_ports->offerPort(path);
}

void TfrmMain::choosePort(const QString &path)
{
    m_ports->choosePort(path);
}

void TfrmMain::refreshPortList()
{
    m_ports->refreshPortList();
}

void TfrmMain::mLOGDblClick()
{
    m_presenter->clearLog();
}

void TfrmMain::cmbComPortChange(const QString &text)
{
    m_ports->connectTo(text);
}

void TfrmMain::butSelectFileClick()
{
    const auto chosen = m_chooser->chooseSaveFile(this, QStringLiteral("Укажите файл сохранения лога телеметрии"),
                                                  WindowFrame::programFolder());
    // No file was chosen: the field and the output stay as they were.
    if (!chosen)
        return;
    // A changed text triggers the textChanged handler at once, so the session has the new name
    // before the replay feature is told.
    ui.eTelemetryFile->setText(QDir::toNativeSeparators(*chosen));
    m_replay->useOutputFile(*chosen);
}

void TfrmMain::openRecordingClick()
{
    m_replay->openRecording();
}

void TfrmMain::exportClick()
{
    m_replay->exportRecording();
}

void TfrmMain::sgTelemetryDataDblClick()
{
    const auto chosen = m_chooser->chooseSaveFile(this, TableExporter::dialogTitle(), WindowFrame::programFolder());
    if (!chosen)
        return;
    // Hands over what is still waiting for the next repaint before the table is read.
    flushViews();
    const QString error = TableExporter::exportTable(core().table(), *chosen, core().outputFile());
    // An empty text means the export succeeded.
    if (!error.isEmpty())
        m_frame->showError(error);
}

void TfrmMain::templateBoxClick(QCheckBox *box, QLineEdit *tagEdit)
{
    // The tag is read at the click, so an edited tag field counts. Replacing the text fires
    // textChanged, which carries the new template to the session; it also clears the memo's undo
    // history.
    ui.mTemplate->setPlainText(
        TemplateEditor::toggleEntry(ui.mTemplate->toPlainText(), tagEdit->text(), box->isChecked()));
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Listeners hear of the closing while the session is still open. The views are flushed after
    // close, so that anything reported during it is shown too.
    emit m_frame->closing();
    m_session->close();
    flushViews();
    event->accept();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == ui.sgTelemetryData->viewport()) {
        sgTelemetryDataDblClick();
        // Stops the double click here; the table view does not get to handle it.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

QString TfrmMain::templateText() const
{
    // The memo keeps "\n"; the template's lines are separated by CR LF.
    return DefaultTemplate::toOutputText(ui.mTemplate->toPlainText());
}
