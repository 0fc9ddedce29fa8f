#include "TfrmMain.h"

#include "CommConnection.h"
#include "CompactTextView.h"
#include "PortNames.h"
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
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>

namespace {

constexpr int FlushIntervalMs = 30;

const char *const RowCaptions[] = {
    "Параметр", "мс",     "Номер пакета", "RSSI TX", "RSSI RX",  "A1",      "A2",
    "Амперы",   "Высота", "Скорость",     "Обороты", "Топливо",  "Курс",    "Широта",
    "Долгота",  "E\\W",   "N\\S",         "GPS Выс", "Темп1",    "Темп2",   "ACC X",
    "ACC Y",    "ACC Z",  "GPS Год",      "GPS Мес", "GPS День", "GPS Час", "GPS Сек",
};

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

TfrmMain::TfrmMain(std::unique_ptr<SaveFileChooser> chooser, QWidget *parent)
    : QMainWindow(parent), m_chooser(std::move(chooser))
{
    if (!m_chooser)
        m_chooser = std::make_unique<QFileDialogSaveFileChooser>();
    m_core = std::make_unique<TelemetryCore>(*this);
    m_connection = std::make_unique<CommConnection>(*this);

    ui.setupUi(this);
    for (int edit = 0; edit < LiveValues::EditCount; ++edit)
        m_liveEdits[edit] =
            findChild<QLineEdit *>(QLatin1String(LiveValues::editName(LiveValues::Edit(edit))));

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &TfrmMain::flushViews);

    ui.sgTelemetryData->setModel(&m_core->table());
    m_core->table().setDeferredPublishing(true);
    ui.sgTelemetryData->setRowHidden(0, true);
    ui.sgTelemetryData->setColumnHidden(0, true);
    new TableCornerCaption(*ui.sgTelemetryData, this);

    FormCreate();
    wireControls();
    refreshPortList();
}

TfrmMain::~TfrmMain()
{
    // The reader hands over to this window; it has to be gone first.
    m_connection.reset();
}

void TfrmMain::FormCreate()
{
    ui.eTelemetryFile->setText(defaultOutputFile());
    m_core->setTelemetryFileName(ui.eTelemetryFile->text());
    for (int row = 0; row < TelemetryTableModel::CaptionCount; ++row)
        m_core->table().setCaption(row, QString::fromUtf8(RowCaptions[row]));
}

void TfrmMain::wireControls()
{
    connect(ui.cmbComPort, &QComboBox::currentTextChanged, this, &TfrmMain::cmbComPortChange);
    connect(ui.tmrMSCounter, &QTimer::timeout, this, &TfrmMain::tmrMSCounterTimer);
    connect(ui.butSelectFile, &QPushButton::clicked, this, &TfrmMain::butSelectFileClick);
    connect(ui.eTelemetryFile, &QLineEdit::textChanged, this,
            [this](const QString &name) { m_core->setTelemetryFileName(name); });
    connect(ui.chkStream, &QCheckBox::toggled, this,
            [this](bool on) { m_core->decoder().setStreamEnabled(on); });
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
    m_core->decoder().setPacketFilters(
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

void TfrmMain::setConnectionState(const QString &text)
{
    ui.lblConnectioState->setText(text);
}

void TfrmMain::outputStart()
{
    m_core->startOutput(ui.eTelemetryFile->text(), templateText());
    ui.tmrMSCounter->start();
}

void TfrmMain::decodeChunk(const QByteArray &chunk)
{
    m_core->decodeChunk(chunk);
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
    m_core->table().publishColumns();
}

void TfrmMain::mLOGDblClick()
{
    m_log.clear();
    ui.mLOG->clear();
}

void TfrmMain::cmbComPortChange(const QString &text)
{
    if (m_connection->hasReader())
        m_connection->StopCommThread();
    m_connection->closePort();
    ui.tmrMSCounter->stop();
    AddLogLine(QStringLiteral("запускаю поток"));
    m_core->setMsCounter(0);
    QString error;
    if (!m_connection->StartCommThread(text, &error)) {
        const QString message = QStringLiteral("Ошибка создания потока: ") + error;
        QMessageBox::critical(this, windowTitle(), message);
        AddLogLine(message);
    }
}

void TfrmMain::tmrMSCounterTimer()
{
    m_core->setMsCounter(m_core->MsCounter() + ui.tmrMSCounter->interval());
    if (!m_connection->hasReader())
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
    const QString error = TableExporter::exportTable(m_core->table(), *chosen, m_core->outputFile());
    if (!error.isEmpty())
        QMessageBox::critical(this, windowTitle(), error);
}

void TfrmMain::templateBoxClick(QCheckBox *box, QLineEdit *tagEdit)
{
    ui.mTemplate->setPlainText(
        TemplateEditor::toggleEntry(ui.mTemplate->toPlainText(), tagEdit->text(), box->isChecked()));
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    m_connection->windowClose();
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
    for (const QString &device : PortNames::presentDevices())
        offerPort(device);
}

void TfrmMain::offerPort(const QString &path)
{
    if (ui.cmbComPort->findText(path) >= 0)
        return;
    ui.cmbComPort->addItem(path);
    // The box is narrow by design; its list must show whole device paths.
    QAbstractItemView *list = ui.cmbComPort->view();
    list->setMinimumWidth(
        qMax(list->minimumWidth(), ui.cmbComPort->fontMetrics().horizontalAdvance(path) + 32));
}
