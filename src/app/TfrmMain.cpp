#include "TfrmMain.h"

#include "AlarmBar.h"
#include "AlarmMonitor.h"
#include "AlarmVoice.h"
#include "AlarmsPage.h"
#include "InstrumentAlarms.h"
#include "MuteButton.h"

#include "CompactTextView.h"
#include "ExportRunner.h"
#include "ReplayBar.h"
#include "core/DefaultTemplate.h"
#include "InstrumentsPage.h"
#include "LinkDiagnosisLine.h"
#include "LinkDiagnosisPanel.h"
#include "PlotsPage.h"
#include "serial/PortNames.h"
#include "session/ReplaySource.h"
#include "QMessageBoxErrorBox.h"
#include "RecordingIndicator.h"
#include "SaveFileChooser.h"
#include "TableCornerCaption.h"
#include "decode/LinkStatus.h"
#include "output/ControlTrim.h"
#include "output/TableExporter.h"
#include "output/TemplateEditor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

namespace {

// A live link's reads come on this beat, and each beat that brings a change
// repaints: ten times a second, smooth enough for bars and numbers, and each
// repaint of the telemetry page is most of the window's cost on a live link.
constexpr int HandOverIntervalMs = 100;
// Whatever else asks for repaints (a replay, the log) gets at most 30 a
// second. A repaint off the beat delays the next beat's by at most this.
constexpr int MinRepaintGapMs = 34;
constexpr int IndicatorIntervalMs = 500;

// A bar with maximum 0 would turn into Qt's busy indicator; show it empty.
void showBar(QProgressBar &bar, const SignalBar &state)
{
    const int maximum = state.maximum() == 0 ? 1 : state.maximum();
    const int value = state.maximum() == 0 ? 0 : state.shownPosition();
    if (bar.minimum() == 0 && bar.maximum() == maximum && bar.value() == value)
        return;
    // QProgressBar paints itself at once on a new value; painting it with the
    // rest of the window at the next pass costs far less on a live link.
    bar.setUpdatesEnabled(false);
    bar.setRange(0, maximum);
    bar.setValue(value);
    bar.setUpdatesEnabled(true); // schedules that paint
}

// Setting an unchanged text would still lay it out and repaint it.
template <typename Widget>
void showText(Widget &widget, const QString &text)
{
    if (widget.text() != text)
        widget.setText(text);
}

} // namespace

TfrmMain::TfrmMain(std::unique_ptr<SaveFileChooser> chooser, std::unique_ptr<ErrorBox> errors, QWidget *parent)
    : QMainWindow(parent), m_chooser(std::move(chooser)), m_errors(std::move(errors))
{
    if (!m_chooser)
        m_chooser = std::make_unique<QFileDialogSaveFileChooser>();
    if (!m_errors)
        m_errors = std::make_unique<QMessageBoxErrorBox>();
    m_opener = std::make_unique<QFileDialogOpenFileChooser>();
    m_session = std::make_unique<TelemetrySession>(*this);

    ui.setupUi(this);
    for (int edit = 0; edit < LiveValues::EditCount; ++edit)
        m_liveEdits[edit] =
            findChild<QLineEdit *>(QLatin1String(LiveValues::editName(LiveValues::Edit(edit))));

    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &TfrmMain::flushViews);
    m_sinceFlush.start();
    // One wake of the window per repaint.
    m_session->setHandOverInterval(HandOverIntervalMs);

    attachTable();
    // Columns wide enough for the whole time of day in the header row.
    QHeaderView *columns = ui.sgTelemetryData->horizontalHeader();
    columns->setDefaultSectionSize(
        qMax(columns->defaultSectionSize(),
             columns->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00:000")) + 16));
    new TableCornerCaption(*ui.sgTelemetryData, this);

    m_instruments = new InstrumentsPage(m_session->flight(), [this] { return core().now(); });
    m_instruments->setObjectName(QStringLiteral("pgInstruments"));
    ui.pgPages->insertTab(2, m_instruments, QStringLiteral("Приборы"));
    addLinkDiagnosis(*m_instruments);
    m_plotsPage = new PlotsPage(m_session->series().store());
    m_plotsPage->setObjectName(QStringLiteral("pgPlots"));
    m_plotsPage->setSource(m_session->series().store(), &m_session->series().rangeCheck(), false);
    m_plotsPage->useSettings(&settings());
    ui.pgPages->insertTab(3, m_plotsPage, QStringLiteral("Графики"));

    createStatusWidgets();
    createAlarms();
    createReplayControls();
    FormCreate();
    wireSession();
    wireControls();
    refreshPortList();
}

TfrmMain::~TfrmMain()
{
    // The alarms unsubscribe from the session as they go, so they go before it.
    delete m_alarms;
    m_alarms = nullptr;
    // The reader's results reach this window through the session; it goes first.
    m_session.reset();
}

void TfrmMain::FormCreate()
{
    ui.eTelemetryFile->setText(defaultOutputFile());
    m_session->setOutputFileName(ui.eTelemetryFile->text());
    updateCaptureFolder();
    for (int row = 0; row < TelemetryTableModel::CaptionCount; ++row)
        core().table().setCaption(row, TelemetryTableModel::defaultCaption(row));
}

void TfrmMain::wireSession()
{
    m_session->setTemplateText(templateText());
    connect(ui.mTemplate, &QPlainTextEdit::textChanged, this,
            [this] { m_session->setTemplateText(templateText()); });
    connect(m_session.get(), &TelemetrySession::connectionStateChanged, this, &TfrmMain::showConnectionState);
    connect(m_session.get(), &TelemetrySession::outputStarted, this, [this] {
        m_outputStarted = true;
        showConnectionLost(false);
        refreshRecordingIndicator();
    });
    connect(m_session.get(), &TelemetrySession::connectionLost, this, [this] { showConnectionLost(true); });
    connect(m_session.get(), &TelemetrySession::connectionRestored, this, [this] { showConnectionLost(false); });
    connect(m_session.get(), &TelemetrySession::coreReplaced, this, &TfrmMain::coreReplaced);
    connect(m_session.get(), &TelemetrySession::replayStarted, this, [this] { showReplay(true); });
    connect(m_session.get(), &TelemetrySession::replayEnded, this, [this] { showReplay(false); });
    connect(m_session.get(), &TelemetrySession::recordingSeriesProgress, this, [this](int percent) {
        statusBar()->showMessage(QStringLiteral("Графики: читаю запись целиком… %1%").arg(percent));
    });
    connect(m_session.get(), &TelemetrySession::recordingSeriesReady, this, [this] {
        statusBar()->clearMessage();
        showReplayPlots(m_session->replay());
    });
}

void TfrmMain::attachTable()
{
    QItemSelectionModel *previous = ui.sgTelemetryData->selectionModel();
    ui.sgTelemetryData->setModel(&core().table());
    delete previous;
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
    core().decoder().setStreamEnabled(ui.chkStream->isChecked());
    updatePacketFilters();
}

void TfrmMain::addLinkDiagnosis(InstrumentsPage &instruments)
{
    const LinkDiagnosisPanel::Source figures = [this] { return m_session->diagnosis().figures(core().now()); };
    instruments.addPanel(new LinkDiagnosisPanel(figures));
    // The page's only free room is the strip between the file row and the
    // packet view, 12 pixels high: hence a smaller font than the page's own.
    auto *line = new LinkDiagnosisLine(figures, ui.pgPagesSettings);
    QFont font = line->font();
    font.setPixelSize(10);
    line->setFont(font);
    line->setGeometry(3, 44, ui.butSelectFile->x() - 7, ui.memPacketsData->y() - 44);
}

void TfrmMain::createStatusWidgets()
{
    // The status bar comes on top of the fixed client area, so the window grows by its height.
    const QSize client = size();
    m_recordingIndicator = new RecordingIndicator(this);
    statusBar()->addWidget(m_recordingIndicator, 1);
    auto *open = new QPushButton(QStringLiteral("Открыть запись…"), this);
    open->setObjectName(QStringLiteral("openRecordingButton"));
    open->setFlat(true);
    connect(open, &QPushButton::clicked, this, &TfrmMain::openRecordingClick);
    statusBar()->addPermanentWidget(open);
    statusBar()->setSizeGripEnabled(true);
    resize(client.width(), client.height() + statusBar()->sizeHint().height());
    connect(m_recordingIndicator, &RecordingIndicator::failureStarted, this,
            [this](const QString &text) { m_errors->showWarning(this, windowTitle(), text); });
    m_indicatorTimer.setInterval(IndicatorIntervalMs);
    connect(&m_indicatorTimer, &QTimer::timeout, this, &TfrmMain::refreshRecordingIndicator);
    m_indicatorTimer.start();

    m_noLinkLabel = new QLabel(QStringLiteral("нет связи"), ui.pgPagesTelemetry);
    m_noLinkLabel->setObjectName(QStringLiteral("noLinkLabel"));
    QFont big = m_noLinkLabel->font();
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 2);
    else
        big.setPixelSize(big.pixelSize() * 2);
    big.setBold(true);
    m_noLinkLabel->setFont(big);
    m_noLinkLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_noLinkLabel->adjustSize();
    m_noLinkLabel->move(ui.pbTx->x(), ui.pbTx->geometry().bottom() + 8);
    m_noLinkLabel->hide();

    m_captureBox = new QCheckBox(QStringLiteral("Сохранять захват (.dtlog)"), ui.pgPagesSettings);
    m_captureBox->setObjectName(QStringLiteral("captureBox"));
    m_captureBox->setToolTip(QStringLiteral("Каждое подключение записывается целиком, байт за байтом, "
                                            "рядом с файлом записи телеметрии; запись можно воспроизвести"));
    m_captureBox->adjustSize();
    m_captureBox->move(ui.butSelectFile->geometry().right() + 10,
                       ui.butSelectFile->y() + (ui.butSelectFile->height() - m_captureBox->height()) / 2);
    m_captureBox->setChecked(settings().value(QStringLiteral("capture/enabled"), true).toBool());
    connect(m_captureBox, &QCheckBox::toggled, this, [this](bool on) {
        settings().setValue(QStringLiteral("capture/enabled"), on);
        updateCaptureFolder();
    });
}

// The alarm bar sits above the page control and takes no room while no alarm
// is on. The "Тревоги" page opens in a window of its own from the status bar,
// so the page control keeps the pages it has always had.
void TfrmMain::createAlarms()
{
    m_alarmsPage = new AlarmsPage(this);
    m_alarmsPage->setObjectName(QStringLiteral("pgAlarms"));
    m_alarmsPage->setWindowFlag(Qt::Window);
    m_alarmsPage->setWindowTitle(QStringLiteral("Тревоги"));
    m_alarmsPage->resize(900, 760);
    auto *open = new QPushButton(QStringLiteral("Тревоги…"), this);
    open->setObjectName(QStringLiteral("alarmsButton"));
    open->setFlat(true);
    connect(open, &QPushButton::clicked, this, [this] {
        m_alarmsPage->show();
        m_alarmsPage->raise();
        m_alarmsPage->activateWindow();
    });
    statusBar()->addPermanentWidget(open);
    m_alarmBar = new AlarmBar(this);
    setMenuWidget(m_alarmBar);
    m_alarms = new AlarmMonitor(*m_session, this);
    m_alarms->setSettings(m_alarmsPage->settings());
    m_voice = new AlarmVoice({}, this);
    m_voice->setMuted(m_alarmsPage->settings().muted);
    auto *mute = new MuteButton(this);
    mute->setMuted(m_alarmsPage->settings().muted);
    statusBar()->addPermanentWidget(mute);

    connect(mute, &MuteButton::toggled, this, [this](bool muted) {
        m_voice->setMuted(muted);
        m_alarmsPage->setMuted(muted);
    });
    connect(m_alarmsPage, &AlarmsPage::settingsChanged, m_alarms, &AlarmMonitor::setSettings);
    connect(m_alarmsPage, &AlarmsPage::testRequested, m_voice, &AlarmVoice::test);
    connect(m_alarms, &AlarmMonitor::journalLine, m_alarmsPage, &AlarmsPage::addJournalLine);
    connect(m_alarms, &AlarmMonitor::journalWithdrawn, m_alarmsPage, &AlarmsPage::withdrawJournalLines);
    connect(m_alarms, &AlarmMonitor::callout, m_voice, &AlarmVoice::say);
    connect(m_alarms, &AlarmMonitor::shownChanged, this, &TfrmMain::showAlarms);
    connect(m_voice, &AlarmVoice::notice, this, [this](const QString &text) {
        m_alarmsPage->addJournalLine(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + text);
    });
    connect(m_voice, &AlarmVoice::statusChanged, this,
            [this] { m_alarmsPage->setVoiceStatus(m_voice->statusText()); });
    m_voice->start();
    m_alarmsPage->setVoiceStatus(m_voice->statusText());
}

void TfrmMain::showAlarms()
{
    const int clientHeight = centralWidget()->height();
    m_alarmBar->showAlarms(AlarmBar::describe(m_alarms->engine()));
    InstrumentAlarms::show(*m_instruments, m_alarms->engine());
    keepClientHeight(clientHeight);
}

// The pages sit at fixed places in the client area: a bar that comes or goes
// (the alarms above, the replay below) changes the window's height, as the
// status bar does, instead of cutting off the pages' last rows.
void TfrmMain::keepClientHeight(int clientHeight)
{
    if (isMaximized() || isFullScreen())
        return;
    layout()->activate();
    const int lost = clientHeight - centralWidget()->height();
    if (lost != 0)
        resize(width(), height() + lost);
}

void TfrmMain::createReplayControls()
{
    m_replayBar = new ReplayBar(this);
    connect(m_replayBar, &ReplayBar::closeRequested, this, [this] { m_session->endReplay(); });
    m_replayToolBar = new QToolBar(QStringLiteral("Воспроизведение"), this);
    m_replayToolBar->setObjectName(QStringLiteral("replayToolBar"));
    m_replayToolBar->setMovable(false);
    m_replayToolBar->setFloatable(false);
    m_replayToolBar->toggleViewAction()->setVisible(false);
    m_replayToolBar->addWidget(m_replayBar);
    addToolBar(Qt::BottomToolBarArea, m_replayToolBar);
    m_replayToolBar->hide();

    auto *exportAction = new QAction(QStringLiteral("Экспорт…"), ui.sgTelemetryData);
    exportAction->setObjectName(QStringLiteral("exportAction"));
    connect(exportAction, &QAction::triggered, this, &TfrmMain::exportClick);
    ui.sgTelemetryData->addAction(exportAction);
    ui.sgTelemetryData->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TfrmMain::showReplay(bool on)
{
    ReplaySource *replay = m_session->replay();
    m_replayBar->attach(on ? replay : nullptr);
    showReplayPlots(on ? replay : nullptr);
    const int clientHeight = centralWidget()->height();
    m_replayToolBar->setVisible(on);
    keepClientHeight(clientHeight);
    if (on) {
        // Choosing the port that was open before must still start it again.
        const QSignalBlocker block(ui.cmbComPort);
        ui.cmbComPort->setCurrentIndex(-1);
        ui.cmbComPort->setEditText(QString());
    }
    m_outputStarted = false;
    showConnectionLost(false);
    showConnectionState(on ? QStringLiteral("Воспроизведение записи: ") + replay->path()
                           : QStringLiteral("Состояние подключения: воспроизведение закрыто"));
    refreshRecordingIndicator();
}

// A recording's plots show it whole, the replay's position as the cursor.
// Until a long recording is decoded whole, the plots show what the replay has played.
void TfrmMain::showReplayPlots(ReplaySource *replay)
{
    disconnect(m_replayCursor);
    if (!replay)
        statusBar()->clearMessage();
    const RecordingSeries *recording = m_session->recordingSeries();
    if (!replay || !recording) {
        m_plotsPage->setSource(m_session->series().store(), &m_session->series().rangeCheck(), false);
        return;
    }
    m_plotsPage->setSource(recording->store(), &recording->rangeCheck(), true);
    m_plotsPage->setReplayPosition(replay->positionMs());
    m_replayCursor = connect(replay, &ReplaySource::positionChanged, m_plotsPage,
                             [this](qint64 ms) { m_plotsPage->setReplayPosition(ms); });
}

QSettings &TfrmMain::settings()
{
    if (!m_settings)
        m_settings = std::make_unique<QSettings>(QStringLiteral("dtelemetry"), QStringLiteral("dtelemetry"));
    return *m_settings;
}

void TfrmMain::updateCaptureFolder()
{
    QString folder;
    if (m_captureBox->isChecked()) {
        const QString name = ui.eTelemetryFile->text();
        folder = QFileInfo(name.isEmpty() ? defaultOutputFile() : name).absolutePath();
    }
    m_session->setCaptureFolder(folder);
}

void TfrmMain::refreshRecordingIndicator()
{
    // A replay writes only the file chosen for it.
    if (const ReplaySource *replay = m_session->replay()) {
        const QString &name = replay->outputFileName();
        m_recordingIndicator->refresh(name, !name.isEmpty(), core().outputFile());
        return;
    }
    m_recordingIndicator->refresh(m_session->outputFileName(), m_outputStarted, core().outputFile());
}

void TfrmMain::showConnectionState(const QString &text)
{
    ui.lblConnectioState->setText(text);
    // The label was sized to its first caption; every state must read whole.
    QLabel *label = ui.lblConnectioState;
    const int room = label->parentWidget()->width() - label->x();
    label->resize(qMin(room, label->sizeHint().width()), label->height());
}

// A lost port leaves its last values on screen, greyed, with "нет связи".
void TfrmMain::showConnectionLost(bool lost)
{
    flushViews();
    QWidget *const stale[] = {ui.pbRx, ui.pbTx, ui.lblRxVal, ui.lblTxVal, ui.eRSSIRX, ui.eRSSITX, ui.eA1, ui.eA2};
    for (QWidget *widget : stale)
        widget->setEnabled(!lost);
    for (QLineEdit *edit : m_liveEdits) {
        if (edit)
            edit->setEnabled(!lost);
    }
    m_noLinkLabel->setVisible(lost);
}

void TfrmMain::wireControls()
{
    connect(ui.cmbComPort, &QComboBox::currentTextChanged, this, &TfrmMain::cmbComPortChange);
    connect(ui.butSelectFile, &QPushButton::clicked, this, &TfrmMain::butSelectFileClick);
    connect(ui.eTelemetryFile, &QLineEdit::textChanged, this,
            [this](const QString &name) {
                m_session->setOutputFileName(name);
                updateCaptureFolder();
                refreshRecordingIndicator();
            });
    connect(ui.chkStream, &QCheckBox::toggled, this,
            [this](bool on) { core().decoder().setStreamEnabled(on); });
    for (QCheckBox *box : {ui.chkFE, ui.chkFD, ui.chkOthers})
        connect(box, &QCheckBox::toggled, this, &TfrmMain::updatePacketFilters);
    connect(ui.mLOG, &CompactTextView::doubleClicked, this, &TfrmMain::mLOGDblClick);
    ui.cmbComPort->installEventFilter(this);
    ui.sgTelemetryData->viewport()->installEventFilter(this);
    wireTemplateBoxes();
}

void TfrmMain::wireTemplateBoxes()
{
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
    for (const auto &[box, tagEdit] : boxes)
        connect(box, &QCheckBox::clicked, this,
                [this, box = box, tagEdit = tagEdit] { templateBoxClick(box, tagEdit); });
}

void TfrmMain::updatePacketFilters()
{
    core().decoder().setPacketFilters(
        {ui.chkFE->isChecked(), ui.chkFD->isChecked(), ui.chkOthers->isChecked()});
}

void TfrmMain::AddLogLine(const QString &text)
{
    m_log.appendLine(ControlTrim::trimmed(text));
    scheduleFlush();
}

void TfrmMain::appendStreamText(QLatin1StringView text)
{
    m_stream.appendText(text);
    scheduleFlush();
}

void TfrmMain::showLinkStatus(const LinkStatus &status)
{
    m_pendingLink = status;
    ++m_linkFramesReported;
    scheduleFlush();
}

void TfrmMain::applyLiveState()
{
    if (m_pendingLink) {
        showLinkStatusNow(*m_pendingLink);
        m_pendingLink.reset();
        emit linkStatusShown(m_linkFramesReported);
    }
    for (int edit = 0; edit < LiveValues::EditCount; ++edit) {
        if (m_pendingLive[edit] && m_liveEdits[edit])
            showText(*m_liveEdits[edit], *m_pendingLive[edit]);
        m_pendingLive[edit].reset();
    }
    if (m_pendingHubCount && *m_pendingHubCount != m_shownHubCount) {
        m_shownHubCount = *m_pendingHubCount;
        ui.lblHubTelemetryPacketsCount->setText(QString::number(m_shownHubCount));
    }
    m_pendingHubCount.reset();
}

void TfrmMain::showLinkStatusNow(const LinkStatus &status)
{
    showBar(*ui.pbRx, status.rxBar());
    showBar(*ui.pbTx, status.txBar());
    const LinkTexts &texts = status.texts();
    showText(*ui.eRSSIRX, texts.rssiRx);
    showText(*ui.lblRxVal, texts.rssiRx);
    showText(*ui.eRSSITX, texts.rssiTx);
    showText(*ui.lblTxVal, texts.rssiTx);
    showText(*ui.eA1, texts.a1);
    showText(*ui.eA2, texts.a2);
}

void TfrmMain::appendPacketDumpLine(const QString &line)
{
    m_packets.appendLine(line);
    scheduleFlush();
}

void TfrmMain::showLiveValues(const LiveValues::Texts &texts)
{
    // An edit left out keeps the text an earlier frame of this repaint gave it.
    for (int edit = 0; edit < LiveValues::EditCount; ++edit) {
        if (texts[edit])
            m_pendingLive[edit] = texts[edit];
    }
    scheduleFlush(); // and the table column of this record
}

void TfrmMain::showHubFrameCount(int count)
{
    if (count == m_shownHubCount && !m_pendingHubCount)
        return;
    m_pendingHubCount = count;
    scheduleFlush();
}

void TfrmMain::scheduleFlush()
{
    // Right after the hand-over that brought the change, unless the last
    // repaint was too recent.
    if (m_flushTimer.isActive())
        return;
    m_flushTimer.start(int(qMax<qint64>(0, MinRepaintGapMs - m_sinceFlush.elapsed())));
}

void TfrmMain::flushViews()
{
    m_flushTimer.stop();
    m_sinceFlush.restart();
    applyLiveState();
    m_stream.flushTextInto(*ui.memDataStream);
    m_packets.flushLinesInto(*ui.memPacketsData);
    m_log.flushLinesInto(*ui.mLOG);
    core().table().publishColumns();
    if (m_alarms)
        m_alarms->tickAlong(HandOverIntervalMs);
}

void TfrmMain::mLOGDblClick()
{
    m_log.clear();
    ui.mLOG->clear();
}

void TfrmMain::cmbComPortChange(const QString &text)
{
    m_session->endConnection();
    m_outputStarted = false;
    showConnectionLost(false);
    QString error;
    if (!m_session->startConnection(text, &error)) {
        const QString message = QStringLiteral("Ошибка создания потока: ") + error;
        m_errors->showError(this, windowTitle(), message);
        AddLogLine(message);
    }
}

void TfrmMain::butSelectFileClick()
{
    const auto chosen = m_chooser->chooseSaveFile(
        this, QStringLiteral("Укажите файл сохранения лога телеметрии"), programFolder());
    if (!chosen)
        return;
    ui.eTelemetryFile->setText(QDir::toNativeSeparators(*chosen));
    if (ReplaySource *replay = m_session->replay()) {
        replay->setOutputFileName(*chosen);
        refreshRecordingIndicator();
    }
}

void TfrmMain::openRecordingClick()
{
    const QString folder =
        m_session->captureFolder().isEmpty() ? programFolder() : m_session->captureFolder();
    const auto chosen =
        m_opener->chooseOpenFile(this, QStringLiteral("Открыть запись телеметрии"), folder,
                                 QStringLiteral("Записи телеметрии (*.dtlog *.bin);;Все файлы (*)"));
    if (!chosen)
        return;
    QString error;
    if (!m_session->startReplay(*chosen, &error)) {
        m_errors->showError(this, windowTitle(), error);
        AddLogLine(error);
    }
}

void TfrmMain::exportClick()
{
    const ReplaySource *replay = m_session->replay();
    const QString source = replay ? replay->path() : m_session->captureFileName();
    if (source.isEmpty()) {
        m_errors->showError(
            this, windowTitle(),
            QStringLiteral("Экспортировать нечего: экспорт делается из записи. Откройте запись "
                           "или подключитесь с включённым «Сохранять захват (.dtlog)»."));
        return;
    }
    const auto chosen = m_chooser->chooseExportFile(this, QStringLiteral("Экспорт записи"), programFolder(),
                                                    QStringLiteral("CSV (*.csv);;GPX (*.gpx);;KML (*.kml)"));
    if (!chosen)
        return;
    const QString error = ExportRunner::run(this, source, *chosen, m_session->templateText());
    if (!error.isEmpty()) {
        m_errors->showError(this, windowTitle(), error);
        return;
    }
    AddLogLine(QStringLiteral("экспорт записи ") + source + QStringLiteral(" сохранён в ") + *chosen);
}

void TfrmMain::sgTelemetryDataDblClick()
{
    const auto chosen = m_chooser->chooseSaveFile(this, TableExporter::dialogTitle(), programFolder());
    if (!chosen)
        return;
    flushViews();
    const QString error = TableExporter::exportTable(core().table(), *chosen, core().outputFile());
    if (!error.isEmpty())
        m_errors->showError(this, windowTitle(), error);
}

void TfrmMain::templateBoxClick(QCheckBox *box, QLineEdit *tagEdit)
{
    ui.mTemplate->setPlainText(
        TemplateEditor::toggleEntry(ui.mTemplate->toPlainText(), tagEdit->text(), box->isChecked()));
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // A window of its own would keep the program running.
    m_alarmsPage->close();
    m_session->close();
    flushViews();
    event->accept();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // An adapter plugged in after start shows up when the list is opened.
    if (event->type() == QEvent::MouseButtonPress && watched == ui.cmbComPort)
        refreshPortList();
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == ui.sgTelemetryData->viewport()) {
            sgTelemetryDataDblClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QString TfrmMain::programFolder() const
{
    return QCoreApplication::applicationDirPath();
}

QString TfrmMain::defaultOutputFile() const
{
    // An installed program's folder is read-only; the pilot's documents are not.
    QString folder = programFolder();
    if (!QFileInfo(folder).isWritable()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // A fresh account may have no documents folder yet.
        QDir().mkpath(folder);
    }
    return QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("telemetry.csv")));
}

QString TfrmMain::templateText() const
{
    // The memo keeps "\n"; the template's lines are separated by CR LF.
    return DefaultTemplate::toOutputText(ui.mTemplate->toPlainText());
}

void TfrmMain::refreshPortList()
{
    for (const QString &name : PortNames::list(m_offeredPorts))
        offerPort(name);
}

void TfrmMain::choosePort(const QString &path)
{
    offerPort(path);
    ui.cmbComPort->setCurrentText(path);
}

void TfrmMain::offerPort(const QString &path)
{
    if (!m_offeredPorts.contains(path) && !path.startsWith(QLatin1String("COM")))
        m_offeredPorts << path;
    if (ui.cmbComPort->findText(path) >= 0)
        return;
    ui.cmbComPort->addItem(path);
    // The box is narrow by design; its list must show whole device paths.
    QAbstractItemView *list = ui.cmbComPort->view();
    list->setMinimumWidth(
        qMax(list->minimumWidth(), ui.cmbComPort->fontMetrics().horizontalAdvance(path) + 32));
}
