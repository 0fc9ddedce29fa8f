#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

// Turns the given signals into a Qt signal on the event loop, through a
// signalfd. Create it before any thread starts: the signals are blocked in
// the creating thread, and new threads inherit that.
class SignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~SignalWatcher() override;

    bool isValid() const { return m_fd >= 0; }

signals:
    void received(int signalNumber);

private:
    void readSignal();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
