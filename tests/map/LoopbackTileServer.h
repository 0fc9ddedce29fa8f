#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QTcpServer>

// An HTTP tile server on loopback for the tests, answering by hand: a PNG of
// one colour a tile, an error, garbage, or nothing at all (a stall).
class LoopbackTileServer : public QTcpServer
{
    Q_OBJECT
public:
    enum class Mode { Tiles, Error, Garbage, Stall };

    explicit LoopbackTileServer(Mode mode, QObject *parent = nullptr);

    // "http://127.0.0.1:PORT/{z}/{x}/{y}.png"
    QString urlTemplate() const;
    // The colour this server paints tile z/x/y.
    static QColor colourOf(int z, int x, int y);
    static QByteArray png(const QColor &colour);

    QList<QByteArray> requestLines() const { return m_requestLines; }
    QList<QByteArray> userAgents() const { return m_userAgents; }

private:
    void answer(class QTcpSocket *socket);

    Mode m_mode;
    QList<QByteArray> m_requestLines;
    QList<QByteArray> m_userAgents;
};
