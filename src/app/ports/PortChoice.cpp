/*
 * Fills the port box and moves the session to another port. A mouse press on the box runs
 * refreshPortList(), which passes each listed name to offerPort(); choosePort() uses the same path
 * before setting the text. The paths remembered in m_offeredPorts go back into the next listing,
 * and nothing here removes them.
 */
#include "app/ports/PortChoice.h"

#include "app/frame/ConnectionDisplay.h"
#include "app/frame/MainWindowUi.h"
#include "app/frame/WindowFrame.h"
#include "app/ports/PortNameElider.h"
#include "app/ports/PortTroubleLine.h"
#include "app/widgets/CompactTextView.h"
#include "serial/PortNames.h"
#include "session/TelemetrySession.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>

PortChoice::PortChoice(WindowFrame &frame, QObject *parent) : QObject(parent), m_frame(frame)
{
    QComboBox *ports = m_frame.ui().cmbComPort;
    // The elider becomes a child of the edit line and is deleted with it. The box must be
    // editable, or lineEdit() is null.
    new PortNameElider(*ports->lineEdit());
    ports->installEventFilter(this);
    new PortTroubleLine(frame.session(), *frame.ui().memPacketsData);
}

void PortChoice::connectTo(const QString &portName)
{
    TelemetrySession &session = m_frame.session();
    // The old connection ends before the new one is tried, so a failed start does not bring it
    // back.
    session.endConnection();
    m_frame.connection().sourceChanged();
    QString error;
    if (!session.startConnection(portName, &error)) {
        const QString message = QStringLiteral("Ошибка создания потока: ") + error;
        m_frame.showError(message);
        m_frame.addLogLine(message);
    }
}

void PortChoice::refreshPortList()
{
    for (const QString &name : PortNames::list(m_offeredPorts))
        offerPort(name);
}

void PortChoice::choosePort(const QString &path)
{
    offerPort(path);
    m_frame.ui().cmbComPort->setCurrentText(path);
}

void PortChoice::offerPort(const QString &path)
{
    // Only names that do not start with "COM" are remembered: "/dev/pts/3" is kept for later
    // listings, "COM7" just goes into the box.
    if (!m_offeredPorts.contains(path) && !path.startsWith(QLatin1String("COM")))
        m_offeredPorts << path;
    QComboBox *ports = m_frame.ui().cmbComPort;
    if (ports->findText(path) >= 0)
        return;
    ports->addItem(path);
    // The box is narrow by design; its list must show whole device paths.
    QAbstractItemView *list = ports->view();
    // The width only grows: a path 180 px wide raises a minimum of 100 to 212, and a shorter one
    // added later leaves it there.
    list->setMinimumWidth(qMax(list->minimumWidth(), ports->fontMetrics().horizontalAdvance(path) + 32));
}

bool PortChoice::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the press before the box does, so the names are in place when the list
    // opens. The event is then passed on.
    if (event->type() == QEvent::MouseButtonPress && watched == m_frame.ui().cmbComPort)
        refreshPortList();
    return QObject::eventFilter(watched, event);
}
