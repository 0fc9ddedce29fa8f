#pragma once

#include <QString>
#include <QThread>

#include <chrono>

class HandOverQueue;
class SerialPort;

// The reader: sets the port up, then reads it until asked to stop or a read
// fails. Everything it produces goes through the hand-over; it never touches
// the decoder, the log or a widget.
class TCommThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int ReadSize = 10;
    // Bounds the wait for data, and so how late a stop request is seen.
    static constexpr std::chrono::milliseconds ReadWait{50};

    // `generation` tags everything this reader hands over.
    TCommThread(const QString &portName, SerialPort &port, HandOverQueue &handOver, quint64 generation = 0);

protected:
    void run() override; // Execute

private:
    bool setUpPort();
    void readLoop();

    const QString m_portName;
    SerialPort &m_port;
    HandOverQueue &m_handOver;
    const quint64 m_generation;
};
