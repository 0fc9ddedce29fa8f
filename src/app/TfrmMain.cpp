#include "TfrmMain.h"

#include "serial/CommConnection.h"
#include "CompactTextView.h"
#include "serial/PortNames.h"
#include "QMessageBoxErrorBox.h"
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
#include <QTableView>

namespace {

constexpr int FlushIntervalMs = 30;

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
    for (int row = 0; row < TelemetryTableModel::CaptionCount; ++row)
        core().table().setCaption(row, TelemetryTableModel::defaultCaption(row));
}

void TfrmMain::wireSession()
{
    m_session->setTemplateText(templateText());
    connect(ui.mTemplate, &QPlainTextEdit::textChanged, this,
            [this] { m_session->setTemplateText(templateText()); });
    connect(m_session.get(), &TelemetrySession::connectionStateChanged, ui.lblConnectioState, &QLabel::setText);
    connect(m_session.get(), &TelemetrySession::outputStarted, ui.tmrMSCounter, qOverload<>(&QTimer::start));
}

void TfrmMain::wireControls()
{
    connect(ui.cmbComPort, &QComboBox::currentTextChanged, this, &TfrmMain::cmbComPortChange);
    connect(ui.tmrMSCounter, &QTimer::timeout, this, &TfrmMain::tmrMSCounterTimer);
    connect(ui.butSelectFile, &QPushButton::clicked, this, &TfrmMain::butSelectFileClick);
    connect(ui.eTelemetryFile, &QLineEdit::textChanged, this,
            [this](const QString &name) { m_session->setOutputFileName(name); });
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
    for (int edit = 0; edit < LiveValues::EditCount; ++edit) {
        if (texts[edit] && m_liveEdits[edit])
            m_liveEdits[edit]->setText(*texts[edit]);
    }
    scheduleFlush(); // the table column of this record
}

void TfrmMain::showHubFrameCount(int count)
{
    if (count == m_shownHubCount)
        return;
    m_shownHubCount = count;
    ui.lblHubTelemetryPacketsCount->setText(QString::number(count));
}

void TfrmMain::scheduleFlush()
{
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void TfrmMain::flushViews()
{
    m_flushTimer.stop();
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
    ui.tmrMSCounter->stop();
    QString error;
    if (!m_session->startConnection(text, &error)) {
        const QString message = QStringLiteral("Ошибка создания потока: ") + error;
        m_errors->showError(this, windowTitle(), message);
        AddLogLine(message);
    }
}

void TfrmMain::tmrMSCounterTimer()
{
    core().setMsCounter(core().msCounter() + ui.tmrMSCounter->interval());
    if (!connection().hasReader())
        ui.tmrMSCounter->stop();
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
    if (!QFileInfo(folder).isWritable())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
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
