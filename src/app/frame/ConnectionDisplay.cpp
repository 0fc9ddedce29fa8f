/*
 * Shows whether data is arriving and whether it is being recorded. Session signals report the loss
 * of the port, while a timer looks for the loss of the radio link; the two flags are kept apart
 * and either one greys the values through applyLost. The same timer refreshes the recording
 * indicator, and sourceChanged resets the flags for a new source.
 */
#include "app/frame/ConnectionDisplay.h"

#include "app/frame/MainWindowUi.h"
#include "app/frame/RecordingIndicator.h"
#include "app/frame/TelemetryPresenter.h"
#include "serial/CommConnection.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>

namespace {
// The recording state and the radio link are both polled at this pace, so a quiet link can show up
// to half a second after its value goes stale.
constexpr int IndicatorIntervalMs = 500;
}

ConnectionDisplay::ConnectionDisplay(QMainWindow &window, MainWindowUi &ui, TelemetrySession &session,
                                     TelemetryPresenter &presenter, QObject *parent)
    : QObject(parent), m_ui(ui), m_session(session), m_presenter(presenter)
{
    m_recordingIndicator = new RecordingIndicator(&window);
    window.statusBar()->addWidget(m_recordingIndicator, 1);
    connect(m_recordingIndicator, &RecordingIndicator::failureStarted, this, &ConnectionDisplay::recordingFailed);
    m_indicatorTimer.setInterval(IndicatorIntervalMs);
    connect(&m_indicatorTimer, &QTimer::timeout, this, &ConnectionDisplay::refreshRecording);
    connect(&m_indicatorTimer, &QTimer::timeout, this, &ConnectionDisplay::checkRadioLink);
    m_indicatorTimer.start();
    createNoLinkLabel();

    connect(&session, &TelemetrySession::connectionStateChanged, this, &ConnectionDisplay::showState);
    connect(&session, &TelemetrySession::outputStarted, this, [this] {
        m_outputStarted = true;
        showLost(false);
        refreshRecording();
    });
    connect(&session, &TelemetrySession::connectionLost, this, [this] { showLost(true); });
    connect(&session, &TelemetrySession::connectionRestored, this, [this] { showLost(false); });
}

void ConnectionDisplay::createNoLinkLabel()
{
    m_noLinkLabel = new QLabel(QStringLiteral("нет связи"), m_ui.pgPagesTelemetry);
    m_noLinkLabel->setObjectName(QStringLiteral("noLinkLabel"));
    QFont big = m_noLinkLabel->font();
    // A font set in pixels reports a point size of -1, so its pixel size is doubled instead: 11
    // becomes 22.
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 2);
    else
        big.setPixelSize(big.pixelSize() * 2);
    big.setBold(true);
    m_noLinkLabel->setFont(big);
    m_noLinkLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_noLinkLabel->adjustSize();
    // Placed from the bar's geometry, so the page must be set up before this object is made.
    m_noLinkLabel->move(m_ui.pbTx->x(), m_ui.pbTx->geometry().bottom() + 8);
    m_noLinkLabel->hide();
}

void ConnectionDisplay::showState(const QString &text)
{
    QLabel *label = m_ui.lblConnectioState;
    label->setText(text);
    // The label was sized to its first caption; every state must read whole.
    const int room = label->parentWidget()->width() - label->x();
    label->resize(qMin(room, label->sizeHint().width()), label->height());
}

void ConnectionDisplay::showLost(bool lost)
{
    m_portLost = lost;
    // A port that comes back leaves the values grey while the radio link is still lost.
    applyLost(m_portLost || m_radioLost);
}

void ConnectionDisplay::checkRadioLink()
{
    const Quantity &link = m_session.flight().quantity(FlightState::Measure::UplinkRssi);
    // A link that has given no value yet does not count as lost, and neither a replay nor a closed
    // port is judged here.
    const bool lost = !m_session.replay() && m_session.isPortOpen() && link.hasValue() &&
                      link.isStale(m_session.core().now());
    if (lost == m_radioLost)
        return;
    m_radioLost = lost;
    // While the port is lost the values are grey already; the flag alone is kept for the next
    // showLost.
    if (!m_portLost)
        applyLost(lost);
}

void ConnectionDisplay::applyLost(bool lost)
{
    m_presenter.flushViews();
    QWidget *const stale[] = {m_ui.pbRx,    m_ui.pbTx,    m_ui.lblRxVal, m_ui.lblTxVal,
                              m_ui.eRSSIRX, m_ui.eRSSITX, m_ui.eA1,      m_ui.eA2};
    for (QWidget *widget : stale)
        widget->setEnabled(!lost);
    for (QLineEdit *edit : m_presenter.liveEdits()) {
        if (edit)
            edit->setEnabled(!lost);
    }
    m_noLinkLabel->setVisible(lost);
}

void ConnectionDisplay::sourceChanged()
{
    m_outputStarted = false;
    // Cleared before showLost, which would otherwise grey the new source for the old one's radio
    // link.
    m_radioLost = false;
    showLost(false);
}

void ConnectionDisplay::refreshRecording()
{
    TelemetryCore &core = m_session.core();
    // A replay writes only the file chosen for it.
    if (const ReplaySource *replay = m_session.replay()) {
        const QString &name = replay->outputFileName();
        m_recordingIndicator->refresh(name, !name.isEmpty(), core.outputFile());
        return;
    }
    // For a replay a file name is enough; live recording counts as begun only once outputStarted
    // has come from the present source.
    m_recordingIndicator->refresh(m_session.outputFileName(), m_outputStarted, core.outputFile());
}
