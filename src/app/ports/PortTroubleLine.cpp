/*
 * Turns the connection state texts of a session into a warning label laid over the packet view. A
 * state change stops the silence timer, then either shows why the port did not open or clears the
 * label, and for an open port starts the timer again. Each tick of that timer asks the session
 * whether the link has data. Both paths end in say(), which hides the label on an empty text, and
 * an event filter on the view keeps a visible label in place.
 */
#include "app/ports/PortTroubleLine.h"

#include "diagnosis/LinkFault.h"
#include "session/TelemetrySession.h"

#include <QEvent>

namespace {

// Matched as a prefix: whatever follows it is passed on as the port name, so the wording and the
// closing space must agree with the state the session sends.
const QString OpenFailedState = QStringLiteral("Состояние подключения: ошибка открытия порта ");
const QString OpenState = QStringLiteral("Состояние подключения: порт открыт, получаем данные");
constexpr int Margin = 4;

} // namespace

PortTroubleLine::PortTroubleLine(TelemetrySession &session, QWidget &view, PortTrouble trouble)
    : QLabel(view.parentWidget()), m_session(session), m_view(view), m_trouble(std::move(trouble))
{
    setObjectName(QStringLiteral("lblPortTrouble"));
    setWordWrap(true);
    QFont big = font();
    big.setPixelSize(20);
    big.setBold(true);
    setFont(big);
    setStyleSheet(QStringLiteral("QLabel { color: #b00000; background: #fff4c0; border: 1px solid #b00000; "
                                 "padding: 4px; }"));
    hide();
    view.installEventFilter(this);
    m_silenceCheck.setInterval(CheckIntervalMs);
    connect(&m_silenceCheck, &QTimer::timeout, this, &PortTroubleLine::checkSilence);
    connect(&session, &TelemetrySession::connectionStateChanged, this, &PortTroubleLine::stateChanged);
}

void PortTroubleLine::stateChanged(const QString &state)
{
    m_silenceCheck.stop();
    if (state.startsWith(OpenFailedState)) {
        say(m_trouble.openFailure(state.mid(OpenFailedState.size())));
        return;
    }
    say({});
    if (state == OpenState)
        m_silenceCheck.start();
}

void PortTroubleLine::checkSilence()
{
    const bool silent = m_session.isPortOpen() && !m_session.replay() &&
                        m_session.linkFigures().fault == LinkFault::NoData;
    say(silent ? PortTrouble::silentPortText() : QString());
}

void PortTroubleLine::say(const QString &text)
{
    if (text.isEmpty()) {
        hide();
        return;
    }
    if (text != this->text())
        setText(text);
    // Moves of the view are ignored while the label is hidden, so its geometry is worked out anew
    // before it shows.
    place();
    show();
    raise();
}

void PortTroubleLine::place()
{
    const QRect view = m_view.geometry();
    // A view 400 wide gives 400 - 8 - 20 = 372; a very narrow one gives 0, not a negative width.
    const int width = qMax(0, view.width() - 2 * Margin - 20);
    setGeometry(view.x() + Margin, view.y() + Margin, width, heightForWidth(width));
}

bool PortTroubleLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}
