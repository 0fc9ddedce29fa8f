/*
 * Downloads the map tiles of an area into an MBTiles file. start() lists the tiles and sends the
 * first few requests; each answer passes its tile to the writer on m_thread and calls next(),
 * which keeps the number of running requests steady. Every ending goes through end(), and
 * finished() is emitted only once the writer reports the file closed. start() does not check
 * refusal() itself, so the caller must do so first.
 */
#include "AreaDownload.h"

#include "MbTilesWriter.h"
#include "NetworkTileSource.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {
struct Span
{
    int first;
    int last;
};

Span span(double from, double to, int zoom)
{
    const int n = 1 << zoom;
    // The area is in fractions of the map's side. At zoom 3 there are 8 tiles a side, so 0.25 to
    // 0.5 gives tiles 2 to 3: the ceil and -1 keep an edge lying on a border from taking in tile
    // 4.
    return {std::clamp(int(std::floor(from * n)), 0, n - 1), std::clamp(int(std::ceil(to * n)) - 1, 0, n - 1)};
}
} // namespace

AreaDownload::AreaDownload(const QString &urlTemplate, const QRectF &unitArea, int minZoom, int maxZoom,
                           QObject *parent)
    : QObject(parent), m_template(urlTemplate), m_area(unitArea.normalized()), m_minZoom(minZoom), m_maxZoom(maxZoom)
{
}

AreaDownload::~AreaDownload()
{
    cancel();
    // The thread must have stopped before m_thread is destroyed, as Qt aborts the program on
    // destroying a running QThread.
    m_thread.quit();
    m_thread.wait();
}

qint64 AreaDownload::tileCount(const QRectF &unitArea, int minZoom, int maxZoom)
{
    const QRectF area = unitArea.normalized();
    qint64 count = 0;
    for (int z = minZoom; z <= maxZoom; ++z) {
        const Span x = span(area.left(), area.right(), z), y = span(area.top(), area.bottom(), z);
        // Widened before multiplying: the whole map at zoom 19 is 524288 x 524288 tiles, far
        // beyond an int.
        count += qint64(x.last - x.first + 1) * (y.last - y.first + 1);
    }
    return count;
}

QString AreaDownload::refusal(qint64 cap) const
{
    if (NetworkTileSource::isOsmServer(m_template))
        return QStringLiteral("Серверы OpenStreetMap не разрешают скачивать районы целиком (правила использования "
                              "плиток). Выберите источник, который это разрешает, или готовый файл MBTiles.");
    // Checked before counting, because span() shifts by the zoom.
    if (m_minZoom < 0 || m_maxZoom > 19 || m_minZoom > m_maxZoom)
        return QStringLiteral("Масштабы от 0 до 19, первый не больше последнего.");
    const qint64 count = tileCount(m_area, m_minZoom, m_maxZoom);
    if (count > cap)
        return QStringLiteral("Район велик: %1 плиток, можно не больше %2. Уменьшите район или масштаб.")
            .arg(count)
            .arg(cap);
    return {};
}

void AreaDownload::start(const QString &mbtilesPath)
{
    for (int z = m_minZoom; z <= m_maxZoom; ++z) {
        const Span x = span(m_area.left(), m_area.right(), z), y = span(m_area.top(), m_area.bottom(), z);
        for (int tx = x.first; tx <= x.last; ++tx)
            for (int ty = y.first; ty <= y.last; ++ty)
                m_tiles.push_back({z, tx, ty});
    }
    qRegisterMetaType<TileId>();
    // Has no parent, since Qt refuses to move an object with one to another thread; the thread's
    // finished signal deletes it instead.
    m_writer = new MbTilesWriter(mbtilesPath);
    m_writer->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    connect(this, &AreaDownload::toWriter, m_writer, &MbTilesWriter::write, Qt::QueuedConnection);
    connect(m_writer, &MbTilesWriter::failed, this, [this](const QString &why) { end(why); }, Qt::QueuedConnection);
    connect(m_writer, &MbTilesWriter::closed, this, [this] { emit finished(m_result); }, Qt::QueuedConnection);
    m_thread.start();
    const QString name = QStringLiteral("dtelemetry: район для поля");
    // Runs on the writer's thread, queued ahead of every tile, so the file is opened before the
    // first write.
    QMetaObject::invokeMethod(m_writer, [writer = m_writer, name, min = m_minZoom, max = m_maxZoom] {
        writer->open(name, min, max);
    });
    emit progress(0, qint64(m_tiles.size()), 0);
    // With fewer tiles than InFlight the spare calls do nothing; with no tiles the first one ends
    // the download.
    for (int i = 0; i < InFlight; ++i)
        next();
}

void AreaDownload::cancel()
{
    if (!m_writer || m_ended)
        return;
    end(QStringLiteral("Скачивание отменено"));
}

void AreaDownload::next()
{
    if (m_ended)
        return;
    if (m_next >= m_tiles.size()) {
        // Other requests may still be running; the last to be answered finds zero here and ends
        // the download.
        if (m_running == 0)
            end(QString());
        return;
    }
    const TileId id = m_tiles[m_next++];
    NetworkTileSource urls(m_template, QString());
    QNetworkRequest request(urls.urlFor(id));
    request.setHeader(QNetworkRequest::UserAgentHeader, NetworkTileSource::userAgent());
    request.setTransferTimeout(m_timeoutMs);
    ++m_running;
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] { answered(reply, id); });
}

void AreaDownload::answered(QNetworkReply *reply, const TileId &id)
{
    reply->deleteLater();
    --m_running;
    if (m_ended)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = reply->readAll();
    QImage check;
    // Decoding the image keeps out an error page sent with a success status. A failed tile is not
    // retried, but still counts as done.
    if (reply->error() == QNetworkReply::NoError && status < 400 && check.loadFromData(bytes))
        emit toWriter(id, bytes);
    else
        ++m_failed;
    ++m_done;
    emit progress(m_done, qint64(m_tiles.size()), m_failed);
    next();
}

void AreaDownload::end(const QString &error)
{
    if (m_ended)
        return;
    // Set before the aborts below, since abort() emits finished at once and answered() must then
    // neither count a failure nor start another request.
    m_ended = true;
    m_result = error;
    if (m_result.isEmpty() && m_failed > 0)
        m_result = QStringLiteral("Не скачано %1 из %2 плиток").arg(m_failed).arg(m_tiles.size());
    for (QNetworkReply *reply : m_network.findChildren<QNetworkReply *>())
        reply->abort();
    // finished() comes once the writer has closed the file, after every tile queued before.
    QMetaObject::invokeMethod(m_writer, &MbTilesWriter::close);
}
