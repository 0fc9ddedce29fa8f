#pragma once

#include <QObject>
#include <QStringList>

class WindowFrame;

// The port list of the settings page: "COM1"…"COM15", the detected devices
// (looked for again each time the list opens, so an adapter plugged in after
// start shows up) and the ports offered by the program. Every change of the
// port text starts a new connection on it.
class PortChoice : public QObject
{
    Q_OBJECT
public:
    explicit PortChoice(WindowFrame &frame, QObject *parent = nullptr);

    // Ends the current connection or replay and starts one on `portName`.
    void connectTo(const QString &portName);
    // Extra ports offered after the detected ones (a simulator's link, say).
    void offerPort(const QString &path);
    // Offers the port and chooses it, as if the user had picked it in the list.
    void choosePort(const QString &path);
    void refreshPortList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowFrame &m_frame;
    QStringList m_offeredPorts;
};
