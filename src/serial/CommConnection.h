#pragma once

#include "HandOverQueue.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class HandOverTarget;
class ReaderPort;
class ReaderTap;
class TCommThread;

// The connection as the window drives it: at most one reader at a time, its
// port, and the hand-over of what it reads. Lives on the window's thread.
class CommConnection : public QObject
{
    Q_OBJECT
public:
    // Reads a serial port.
    explicit CommConnection(HandOverTarget &target, QObject *parent = nullptr);
    // Reads `port`: a SerialPort, a TcpPort.
    CommConnection(HandOverTarget &target, std::unique_ptr<ReaderPort> port, QObject *parent = nullptr);
    // Stops and waits for the reader and closes the port. The target may be
    // half destroyed by now, so what is still queued is dropped, not carried
    // out: a window that wants its last bytes calls windowClose() first.
    ~CommConnection() override;

    bool hasReader() const; // also when it has ended on its own
    bool isPortOpen() const;
    QString portName() const;

    // False with the system's message text when the thread cannot be created.
    bool StartCommThread(const QString &portName, QString *error);
    // Asks, waits while carrying out every hand-over, releases, logs "поток остановлен".
    void StopCommThread();
    // Only once the reader has ended.
    void closePort();
    // Window close; also the first two steps of a port change.
    void windowClose();

    // A reader started from now on reopens a port that fails while reading.
    void setReopenOnLoss(bool reopen) { m_reopenOnLoss = reopen; }
    // The next reader started shows its reads to `tap` (null: none).
    void setReaderTap(std::shared_ptr<ReaderTap> tap) { m_nextTap = std::move(tap); }

    // The reader still queues every read as it arrives. The first read after
    // a pause is taken at once; while reads keep coming, the window takes
    // them every `ms` (0: each at once). A window that paints after each
    // hand-over is woken once per paint instead of once per read, and not
    // at all once the reads stop.
    void setHandOverInterval(int ms);

    // A size the system refuses makes the next StartCommThread fail; 0 is the default size.
    void setReaderStackSize(uint bytes) { m_readerStackSize = bytes; }

private:
    void handOverWoke();
    void handOverBeat();

    HandOverTarget &m_target;
    HandOverQueue m_handOver;
    QTimer m_handOverPace;
    std::unique_ptr<ReaderPort> m_port; // PortHandle
    std::unique_ptr<TCommThread> m_commThread;
    QString m_portName;
    uint m_readerStackSize = 0;
    quint64 m_generation = 0; // of the current reader
    bool m_stopping = false;
    bool m_reopenOnLoss = false;
    std::shared_ptr<ReaderTap> m_nextTap;
};
