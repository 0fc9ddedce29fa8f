#include "TfrmMain.h"

#include "serial/CommConnection.h"
#include "CompactTextView.h"
#include "InstrumentsPage.h"
#include "serial/PortNames.h"
#include "QMessageBoxErrorBox.h"
#include "RecordingIndicator.h"
#include "SaveFileChooser.h"
#include "TableCornerCaption.h"
#include "decode/LinkStatus.h"
#include "output/ControlTrim.h"
#include "output/TableExporter.h"
#include "output/TemplateEditor.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>

namespace {

// At most about 30 repaints a second, however fast frames arrive.
constexpr int FlushIntervalMs = 33;
constexpr int IndicatorIntervalMs = 500;

// A bar with maximum 0 would turn into Qt's busy indicator; show it empty.
void showBar(QProgressBar &bar, const SignalBar &state)
{
    if (state.maximum() == 0) {
        bar.setRange(0, 1);
        bar.setValue(0);
        return;
    }
    bar.setRange(0, state.maximum());
    bar.setValue(state.shownPosition());
}

} // namespace

TfrmMain::TfrmMain(std::unique_ptr<SaveFileChooser> chooser, std::unique_ptr<ErrorBox> errors, QWidget *parent)
    : QMainWindow(parent), m_chooser(std::move(chooser)), m_errors(std::move(errors))
{
    if (!m_chooser)
        m_chooser = std::make_unique<QFileDialogSaveFileChooser>();
    if (!m_errors)
        m_errors = std::make_unique<QMessageBoxErrorBox>();
    m_session = std::make_unique<TelemetrySession>(*this);

    ui.setupUi(this);
    for (int edit = 0; edit < LiveValues::EditCount; ++edit)
        m_liveEdits[edit] =
            findChild<QLineEdit *>(QLatin1String(LiveValues::editName(LiveValues::Edit(edit))));

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &TfrmMain::flushViews);

    ui.sgTelemetryData->setModel(&core().table());
    core().table().setDeferredPublishing(true);
    ui.sgTelemetryData->setRowHidden(0, true);
    ui.sgTelemetryData->setColumnHidden(0, true);
    new TableCornerCaption(*ui.sgTelemetryData, this);

    auto *instruments = new InstrumentsPage(m_session->flight(), [this] { return core().now(); });
    instruments->setObjectName(QStringLiteral("pgInstruments"));
    ui.pgPages->insertTab(2, instruments, QStringLiteral("Приборы"));

    createStatusWidgets();
    FormCreate();
    wireSession();
    wireControls();
    refreshPortList();
}

TfrmMain::~TfrmMain()
{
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
}

void TfrmMain::createStatusWidgets()
{
    // The status bar comes on top of the fixed client area, so the window grows by its height.
    const QSize client = size();
    m_recordingIndicator = new RecordingIndicator(this);
    statusBar()->addWidget(m_recordingIndicator, 1);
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
    scheduleFlush();
}

void TfrmMain::applyLiveState()
{
    if (m_pendingLink) {
        showLinkStatusNow(*m_pendingLink);
        m_pendingLink.reset();
    }
    for (int edit = 0; edit < LiveValues::EditCount; ++edit) {
        if (m_pendingLive[edit] && m_liveEdits[edit])
            m_liveEdits[edit]->setText(*m_pendingLive[edit]);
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
    ui.eRSSIRX->setText(texts.rssiRx);
    ui.lblRxVal->setText(texts.rssiRx);
    ui.eRSSITX->setText(texts.rssiTx);
    ui.lblTxVal->setText(texts.rssiTx);
    ui.eA1->setText(texts.a1);
    ui.eA2->setText(texts.a2);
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
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void TfrmMain::flushViews()
{
    m_flushTimer.stop();
    applyLiveState();
    m_stream.flushTextInto(*ui.memDataStream);
    m_packets.flushLinesInto(*ui.memPacketsData);
    m_log.flushLinesInto(*ui.mLOG);
    core().table().publishColumns();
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
    if (chosen)
        ui.eTelemetryFile->setText(QDir::toNativeSeparators(*chosen));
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
    return ui.mTemplate->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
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
