/*
 * Ties a named port to its sink: the constructor picks the port type, sets up the connection and,
 * given a folder, attaches a capture tap; start then launches the reader, and stop closes the
 * connection and emits ended.
 */
#include "PortSource.h"

#include "CaptureTap.h"
#include "TelemetrySink.h"
#include "serial/NetworkAddress.h"
#include "serial/SerialPort.h"
#include "serial/TcpPort.h"

PortSource::PortSource(TelemetrySink &sink, const QString &portName, const Settings &settings,
                       QObject *parent)
    : TelemetrySource(parent), m_sink(sink), m_portName(portName), m_connection(sink, portFor(portName))
{
    m_connection.setReopenOnLoss(true);
    m_connection.setHandOverInterval(settings.handOverIntervalMs);
    m_connection.setReaderStackSize(settings.readerStackSize);
    if (!settings.captureFolder.isEmpty()) {
        // Kept as a member too, so captureFileName can ask the tap for its name; without a folder
        // it stays null and the name is empty.
        m_tap = std::make_shared<CaptureTap>(settings.captureFolder);
        m_connection.setReaderTap(m_tap);
    }
}

PortSource::~PortSource() = default;

std::unique_ptr<ReaderPort> PortSource::portFor(const QString &portName)
{
    if (NetworkAddress::isNetworkName(portName))
        return std::make_unique<TcpPort>();
    return std::make_unique<SerialPort>();
}

bool PortSource::start(QString *error)
{
    m_sink.AddLogLine(QStringLiteral("запускаю поток"));
    return m_connection.StartCommThread(m_portName, error);
}

void PortSource::stop()
{
    m_connection.windowClose();
    emit ended();
}

QString PortSource::captureFileName() const
{
    return m_tap ? m_tap->fileName() : QString();
}
