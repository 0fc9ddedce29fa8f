#include "app/frame/TelemetryPresenter.h"

#include "app/frame/MainWindowUi.h"
#include "app/widgets/CompactTextView.h"
#include "output/ControlTrim.h"
#include "output/TelemetryTableModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>

namespace {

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

TelemetryPresenter::TelemetryPresenter(MainWindowUi &ui, std::function<TelemetryTableModel &()> table,
                                       QObject *parent)
    : QObject(parent), m_ui(ui), m_table(std::move(table))
{
    for (int edit = 0; edit < LiveValues::EditCount; ++edit)
        m_liveEdits[edit] =
            m_ui.pgPages->findChild<QLineEdit *>(QLatin1String(LiveValues::editName(LiveValues::Edit(edit))));
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &TelemetryPresenter::flushViews);
    m_sinceFlush.start();
}

void TelemetryPresenter::AddLogLine(const QString &text)
{
    m_log.appendLine(ControlTrim::trimmed(text));
    scheduleFlush();
}

void TelemetryPresenter::appendStreamText(QLatin1StringView text)
{
    m_stream.appendText(text);
    scheduleFlush();
}

void TelemetryPresenter::showLinkStatus(const LinkStatus &status)
{
    m_pendingLink = status;
    ++m_linkFramesReported;
    scheduleFlush();
}

void TelemetryPresenter::appendPacketDumpLine(const QString &line)
{
    m_packets.appendLine(line);
    scheduleFlush();
}

void TelemetryPresenter::showLiveValues(const LiveValues::Texts &texts)
{
    // An edit left out keeps the text an earlier frame of this repaint gave it.
    for (int edit = 0; edit < LiveValues::EditCount; ++edit) {
        if (texts[edit])
            m_pendingLive[edit] = texts[edit];
    }
    scheduleFlush(); // and the table column of this record
}

void TelemetryPresenter::showHubFrameCount(int count)
{
    if (count == m_shownHubCount && !m_pendingHubCount)
        return;
    m_pendingHubCount = count;
    scheduleFlush();
}

void TelemetryPresenter::scheduleFlush()
{
    // Right after the hand-over that brought the change, unless the last
    // repaint was too recent.
    if (m_flushTimer.isActive())
        return;
    m_flushTimer.start(int(qMax<qint64>(0, MinRepaintGapMs - m_sinceFlush.elapsed())));
}

void TelemetryPresenter::flushViews()
{
    m_flushTimer.stop();
    m_sinceFlush.restart();
    applyLiveState();
    m_stream.flushTextInto(*m_ui.memDataStream);
    m_packets.flushLinesInto(*m_ui.memPacketsData);
    m_log.flushLinesInto(*m_ui.mLOG);
    m_table().publishColumns();
    emit repainted();
}

void TelemetryPresenter::clearLog()
{
    m_log.clear();
    m_ui.mLOG->clear();
}

void TelemetryPresenter::applyLiveState()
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
        m_ui.lblHubTelemetryPacketsCount->setText(QString::number(m_shownHubCount));
    }
    m_pendingHubCount.reset();
}

void TelemetryPresenter::showLinkStatusNow(const LinkStatus &status)
{
    showBar(*m_ui.pbRx, status.rxBar());
    showBar(*m_ui.pbTx, status.txBar());
    const LinkTexts &texts = status.texts();
    showText(*m_ui.eRSSIRX, texts.rssiRx);
    showText(*m_ui.lblRxVal, texts.rssiRx);
    showText(*m_ui.eRSSITX, texts.rssiTx);
    showText(*m_ui.lblTxVal, texts.rssiTx);
    showText(*m_ui.eA1, texts.a1);
    showText(*m_ui.eA2, texts.a2);
}
