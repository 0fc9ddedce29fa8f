#pragma once

#include "app/widgets/BatchedTextSink.h"
#include "core/TelemetryView.h"
#include "decode/LinkStatus.h"
#include "records/LiveValues.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <climits>
#include <functional>
#include <optional>

class MainWindowUi;
class QLineEdit;
class TelemetryTableModel;

// Shows what the core reports on the original pages. Reports are kept as
// pending state and painted together, at most once per MinRepaintGapMs, so a
// saturated link costs one layout per repaint, not one per frame.
class TelemetryPresenter : public QObject, public TelemetryView
{
    Q_OBJECT
public:
    // A live link's reads come on this beat; each beat that brings a change repaints.
    static constexpr int HandOverIntervalMs = 100;
    // Whatever else asks for repaints (a replay, the log) gets at most 30 a
    // second. A repaint off the beat delays the next beat's by at most this.
    static constexpr int MinRepaintGapMs = 34;

    // `table` gives the current core's table: a fresh core brings a new one.
    TelemetryPresenter(MainWindowUi &ui, std::function<TelemetryTableModel &()> table, QObject *parent = nullptr);

    // Paints everything pending now.
    void flushViews();
    // The original pages' live value edits, by LiveValues::Edit.
    const std::array<QLineEdit *, LiveValues::EditCount> &liveEdits() const { return m_liveEdits; }
    // The log memo's double-click: what is pending goes too.
    void clearLog();

    // TelemetryView
    void AddLogLine(const QString &text) override;
    void appendStreamText(QLatin1StringView text) override;
    void showLinkStatus(const LinkStatus &status) override;
    void appendPacketDumpLine(const QString &line) override;
    void showLiveValues(const LiveValues::Texts &texts) override;
    void showHubFrameCount(int count) override;

signals:
    // Every pending report is on screen.
    void repainted();
    // The bars now show every link status frame reported so far: `linkFrames` of them.
    void linkStatusShown(qint64 linkFrames);

private:
    void scheduleFlush();
    void applyLiveState();
    void showLinkStatusNow(const LinkStatus &status);

    MainWindowUi &m_ui;
    std::function<TelemetryTableModel &()> m_table;
    std::array<QLineEdit *, LiveValues::EditCount> m_liveEdits{};
    BatchedTextSink m_log;
    BatchedTextSink m_packets;
    BatchedTextSink m_stream;
    QTimer m_flushTimer;
    QElapsedTimer m_sinceFlush; // repaints keep at least MinRepaintGapMs apart
    int m_shownHubCount = INT_MIN;
    // The latest link, live and hub state, shown at the next repaint.
    std::optional<LinkStatus> m_pendingLink;
    qint64 m_linkFramesReported = 0;
    LiveValues::Texts m_pendingLive;
    std::optional<int> m_pendingHubCount;
};
