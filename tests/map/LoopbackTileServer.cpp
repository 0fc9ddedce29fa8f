/*
 * Serves map tiles to the tests from a port on the local machine. Each connection's incoming data
 * leads to answer(), which waits for a complete request header, records the request line and user
 * agent, and then replies as the mode says or stays silent. Tile colours follow from the
 * coordinates, so a test can work out what a tile must look like without asking the server.
 */
#include "LoopbackTileServer.h"

#include <QBuffer>
#include <QImage>
#include <QTcpSocket>

LoopbackTileServer::LoopbackTileServer(Mode mode, QObject *parent) : QTcpServer(parent), m_mode(mode)
{
    // No port is given, so the system picks a free one. urlTemplate() has to read it back.
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString LoopbackTileServer::urlTemplate() const
{
    // Only %1 is filled in. The braces stay for the client to replace.
    return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(serverPort());
}

QColor LoopbackTileServer::colourOf(int z, int x, int y)
{
    // Neighbouring tiles get different colours, and swapped coordinates show up. Tile 9/300/160
    // gives 16053, 14280 and 10520, which modulo 256 is (181, 200, 24).
    return QColor((x * 53 + z * 17) % 256, (y * 89 + 40) % 256, (x * 31 + y * 7 + 100) % 256);
}

// PNG is lossless, so a decoded pixel can be compared exactly with the colour.
QByteArray LoopbackTileServer::png(const QColor &colour)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void LoopbackTileServer::answer(QTcpSocket *socket)
{
    // Requests are small; wait for the whole header.
    if (!socket->canReadLine() || !socket->peek(64 * 1024).contains("\r\n\r\n"))
        return;
    const QByteArray head = socket->readAll();
    const QList<QByteArray> lines = head.split('\n');
    // Recorded before the mode is looked at, so stalled requests are counted too.
    m_requestLines << lines.value(0).trimmed();
    for (const QByteArray &line : lines)
        if (line.toLower().startsWith("user-agent:"))
            m_userAgents << line.mid(11).trimmed();
    if (m_mode == Mode::Stall)
        return;
    QByteArray status = "200 OK", type = "image/png", body;
    if (m_mode == Mode::Error) {
        status = "503 Service Unavailable";
        type = "text/plain";
        body = "down";
    } else if (m_mode == Mode::Garbage) {
        // Sent with status 200 and an image type, so only decoding the body reveals it.
        body = "this is not a picture";
    } else {
        // "GET /9/300/160.png HTTP/1.1" gives the path, which splits into "", "9", "300" and
        // "160.png". The leading slash makes the first part empty, hence indexes 1 to 3.
        const QList<QByteArray> parts = lines.value(0).split(' ').value(1).split('/');
        const int z = parts.value(1).toInt(), x = parts.value(2).toInt(), y = parts.value(3).split('.').value(0).toInt();
        body = png(colourOf(z, x, y));
    }
    // Stale at once, so a later request asks the network first and falls back on the cache.
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                  QByteArray::number(body.size()) +
                  "\r\nCache-Control: max-age=0\r\nLast-Modified: Sat, 02 Jan 2027 10:00:00 GMT\r\n\r\n" + body);
    socket->flush();
}
