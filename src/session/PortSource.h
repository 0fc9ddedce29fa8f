#pragma once

#include "TelemetrySource.h"
#include "serial/CommConnection.h"

#include <QString>

#include <memory>

class CaptureTap;
class ReaderPort;
class TelemetrySink;

// A port read by the reader thread: a serial device, or a serial-to-network
// bridge for tcp://HOST:PORT. What the reader reads reaches the sink through
// the hand-over; a port lost while reading is tried again every second; a
// capture folder gets a capture of the connection. It feeds the session's
// live core.
class PortSource : public TelemetrySource
{
    Q_OBJECT
public:
    struct Settings
    {
        int handOverIntervalMs = 0; // see CommConnection::setHandOverInterval
        uint readerStackSize = 0;   // 0: the default size
        QString captureFolder;      // empty: no capture
    };

    PortSource(TelemetrySink &sink, const QString &portName, const Settings &settings,
               QObject *parent = nullptr);
    ~PortSource() override;

    // The port a name stands for: a TCP bridge for tcp://HOST:PORT, a serial device otherwise.
    static std::unique_ptr<ReaderPort> portFor(const QString &portName);

    // Logs "запускаю поток" and starts the reader; false with the system's
    // text when the thread cannot be created.
    bool start(QString *error) override;
    void stop() override;
    bool isRunning() const override { return m_connection.hasReader(); }
    QString captureFileName() const override;

    CommConnection &connection() { return m_connection; }
    const CommConnection &connection() const { return m_connection; }

private:
    TelemetrySink &m_sink;
    const QString m_portName;
    CommConnection m_connection;
    std::shared_ptr<CaptureTap> m_tap;
};
