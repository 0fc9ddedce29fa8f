#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal standing in for a serial device: the reader opens the
// slave by its path, the test plays the receiver on the master.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int slaveFd() const { return m_slave; }

    // Blocks until every byte has gone into the pty.
    bool write(const QByteArray &bytes);
    // Bytes waiting in the slave's input queue, not yet read by anyone.
    int pendingOnSlave() const;
    // The adapter pulled out.
    void closeMaster();

private:
    int m_master = -1;
    int m_slave = -1; // kept open like the device node of a plugged-in adapter
    QString m_slavePath;
};
