#pragma once

#include <QString>
#include <QThread>

#include <chrono>
#include <memory>

class HandOverQueue;
class ReaderPort;
class ReaderTap;

// The reader: sets the port up, then reads it until asked to stop or a read
// fails. The same for a serial device and a network bridge (ReaderPort). Everything it produces goes through the hand-over; it never touches
// the decoder, the log or a widget.
class TCommThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int ReadSize = 10;
    // Bounds the wait for data, and so how late a stop request is seen.
    static constexpr std::chrono::milliseconds ReadWait{50};

    // `generation` tags everything this reader hands over.
    TCommThread(const QString &portName, ReaderPort &port, HandOverQueue &handOver, quint64 generation = 0);

    // A port that fails while reading (a pulled adapter) is tried again every
    // ReopenInterval instead of ending the reader.
    void setReopenOnLoss(bool reopen) { m_reopenOnLoss = reopen; }
    static constexpr std::chrono::milliseconds ReopenInterval{1000};
    // Sees every read on this thread; set before start.
    void setTap(std::shared_ptr<ReaderTap> tap) { m_tap = std::move(tap); }

protected:
    void run() override; // Execute

private:
    bool setUpPort();
    bool setUpSteps(bool report);
    void readLoop();
    bool readUntilFailure();
    bool reopen();
    void tapSays(const QString &line);

    const QString m_portName;
    ReaderPort &m_port;
    HandOverQueue &m_handOver;
    const quint64 m_generation;
    bool m_reopenOnLoss = false;
    std::shared_ptr<ReaderTap> m_tap;
};
