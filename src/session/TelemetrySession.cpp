#include "TelemetrySession.h"

#include "CaptureTap.h"
#include "core/TelemetryView.h"
#include "serial/CommConnection.h"

TelemetrySession::TelemetrySession(TelemetryView &view, QObject *parent)
    : QObject(parent), m_view(view), m_core(view), m_connection(std::make_unique<CommConnection>(*this))
{
    m_connection->setReopenOnLoss(true);
    m_core.addSubscriber(&m_flight);
}

TelemetrySession::~TelemetrySession()
{
    m_connection.reset();
}

void TelemetrySession::setOutputFileName(const QString &fileName)
{
    m_outputFileName = fileName;
    m_core.setTelemetryFileName(fileName);
}

void TelemetrySession::endConnection()
{
    if (m_connection->hasReader())
        m_connection->StopCommThread();
    m_connection->closePort();
    m_core.stopMsCounter();
}

bool TelemetrySession::startConnection(const QString &portName, QString *error)
{
    m_view.AddLogLine(QStringLiteral("запускаю поток"));
    m_core.setMsCounter(0);
    m_flight.reset();
    if (!m_captureFolder.isEmpty())
        m_connection->setReaderTap(std::make_shared<CaptureTap>(m_captureFolder));
    return m_connection->StartCommThread(portName, error);
}

void TelemetrySession::close()
{
    m_connection->windowClose();
}

void TelemetrySession::setConnectionState(const QString &text)
{
    emit connectionStateChanged(text);
}

void TelemetrySession::AddLogLine(const QString &text)
{
    m_view.AddLogLine(text);
}

void TelemetrySession::outputStart()
{
    outputStartAt(m_core.now());
}

void TelemetrySession::outputStartAt(qint64 startedMs)
{
    m_core.startOutput(m_outputFileName, m_templateText);
    m_core.startMsCounter(startedMs);
    emit outputStarted();
}

void TelemetrySession::portLost(const QString &reason)
{
    emit connectionLost(reason);
}

void TelemetrySession::portBack()
{
    emit connectionRestored();
}

void TelemetrySession::readerEnded()
{
    m_core.stopMsCounter();
}

void TelemetrySession::decodeChunk(const QByteArray &chunk)
{
    m_core.decodeChunk(chunk);
}

void TelemetrySession::decodeStampedChunk(const QByteArray &chunk, qint64 receivedMs)
{
    m_core.decodeChunk(chunk, receivedMs);
}
