#pragma once

#include "BatchedTextSink.h"
#include "HandOverTarget.h"
#include "MainWindowUi.h"
#include "SaveFileChooser.h"
#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <climits>
#include <memory>

class CommConnection;
class QCheckBox;
class QLineEdit;

// The program's one window: a thin view over the telemetry core and the
// serial connection. It shows what they report and turns the user's actions
// into calls on them.
class TfrmMain : public QMainWindow, public TelemetryView, public HandOverTarget
{
    Q_OBJECT

public:
    // The chooser answers the two save dialogs; tests pass their own.
    explicit TfrmMain(std::unique_ptr<SaveFileChooser> chooser = {}, QWidget *parent = nullptr);
    ~TfrmMain() override;

    TelemetryCore &core() { return *m_core; }
    CommConnection &connection() { return *m_connection; }
    // Hands what the decoder has written since the last repaint to the memos
    // and the table. Runs on a short timer; tests call it to look at once.
    void flushViews();
    // Extra ports offered after the detected ones (a simulator's link, say).
    void offerPort(const QString &path);
    void refreshPortList();

    // TelemetryView and HandOverTarget
    void AddLogLine(const QString &text) override;
    void appendStreamText(QLatin1StringView text) override;
    void showLinkStatus(const LinkStatus &status) override;
    void appendPacketDumpLine(const QString &line) override;
    void showLiveValues(const LiveValues::Texts &texts) override;
    void showHubFrameCount(int count) override;
    void setConnectionState(const QString &text) override;
    void outputStart() override;
    void decodeChunk(const QByteArray &chunk) override;

    // Handlers
    void FormCreate();
    void mLOGDblClick();
    void cmbComPortChange(const QString &text);
    void tmrMSCounterTimer();
    void butSelectFileClick();
    void sgTelemetryDataDblClick();
    void templateBoxClick(QCheckBox *box, QLineEdit *tagEdit);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireControls();
    void wireTemplateBoxes();
    void updatePacketFilters();
    void scheduleFlush();
    QString programFolder() const;
    QString defaultOutputFile() const;
    QString templateText() const;

    MainWindowUi ui;
    std::unique_ptr<SaveFileChooser> m_chooser;
    std::unique_ptr<TelemetryCore> m_core;
    std::unique_ptr<CommConnection> m_connection;
    std::array<QLineEdit *, LiveValues::EditCount> m_liveEdits{};
    BatchedTextSink m_log;
    BatchedTextSink m_packets;
    BatchedTextSink m_stream;
    QTimer m_flushTimer;
    int m_shownHubCount = INT_MIN;
};
