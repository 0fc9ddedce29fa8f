/*
 * Fetches tiles over HTTP and hands the bytes to a decoder on its own thread, whose results come
 * back as tileReady or tileFailed. request() goes through send() to finished(), which may call
 * send() once more for a cached copy when the network gave no answer. The destructor first
 * silences and aborts the replies, then stops the decoding thread.
 */
#include "NetworkTileSource.h"

#include "TileDecoder.h"

#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

const QString NetworkTileSource::OsmTemplate = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");

namespace {
constexpr qint64 DiskCacheBytes = 512LL * 1024 * 1024;
}

NetworkTileSource::NetworkTileSource(const QString &urlTemplate, const QString &cacheDir, QObject *parent)
    : TileSource(parent), m_template(urlTemplate), m_decoder(new TileDecoder)
{
    qRegisterMetaType<TileId>();
    m_decoder->moveToThread(&m_decoding);
    connect(&m_decoding, &QThread::finished, m_decoder, &QObject::deleteLater);
    connect(m_decoder, &TileDecoder::decoded, this, &TileSource::tileReady, Qt::QueuedConnection);
    connect(m_decoder, &TileDecoder::undecodable, this,
            [this](const TileId &id) { emit tileFailed(id, QStringLiteral("сервер прислал не картинку")); },
            Qt::QueuedConnection);
    m_decoding.setObjectName(QStringLiteral("tile decoding"));
    m_decoding.start();
    // Without a directory there is no cache, and finished() has nothing to fall back on.
    if (!cacheDir.isEmpty()) {
        auto *cache = new QNetworkDiskCache(&m_network);
        cache->setCacheDirectory(cacheDir);
        cache->setMaximumCacheSize(DiskCacheBytes);
        m_network.setCache(cache);
    }
}

NetworkTileSource::~NetworkTileSource()
{
    for (QNetworkReply *reply : m_network.findChildren<QNetworkReply *>()) {
        // abort() emits finished at once; without the disconnect it would call back into this
        // object while it is being destroyed.
        reply->disconnect(this);
        reply->abort();
    }
    m_decoding.quit();
    m_decoding.wait();
}

QByteArray NetworkTileSource::userAgent()
{
    return QByteArrayLiteral("dtelemetry/" DTELEMETRY_VERSION " (FrSky telemetry ground station)");
}

bool NetworkTileSource::isOsmServer(const QString &urlTemplate)
{
    // Braces would make a host invalid: a host part {s} becomes _s_, and the server is still
    // recognised. The leading dot in the suffix below keeps out other domains that merely end in
    // the same letters.
    const QString host = QUrl(QString(urlTemplate).replace('{', '_').replace('}', '_')).host().toLower();
    return host == QLatin1String("openstreetmap.org") || host.endsWith(QLatin1String(".openstreetmap.org"));
}

QString NetworkTileSource::attribution() const
{
    return isOsmServer(m_template) ? QStringLiteral("© OpenStreetMap contributors") : m_attribution;
}

QUrl NetworkTileSource::urlFor(const TileId &id) const
{
    QString url = m_template;
    url.replace(QLatin1String("{z}"), QString::number(id.z))
        .replace(QLatin1String("{x}"), QString::number(id.x))
        .replace(QLatin1String("{y}"), QString::number(id.y));
    return QUrl(url);
}

void NetworkTileSource::request(const TileId &id)
{
    send(id, false);
}

void NetworkTileSource::send(const TileId &id, bool fromCacheOnly)
{
    QNetworkRequest request(urlFor(id));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setTransferTimeout(m_timeoutMs);
    // PreferNetwork asks the server about stale copies; AlwaysCache reads the cache alone,
    // whatever the copy's age, and fails if there is none.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         fromCacheOnly ? QNetworkRequest::AlwaysCache : QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id, fromCacheOnly] { finished(reply, id, fromCacheOnly); });
}

void NetworkTileSource::finished(QNetworkReply *reply, const TileId &id, bool fromCacheOnly)
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer came. An error status such as 404 is an answer, so a cached
    // copy does not hide it; fromCacheOnly stops a second retry.
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        // No network: an old tile from the cache is better than none.
        if (!fromCacheOnly && status == 0 && m_network.cache() && m_network.cache()->metaData(urlFor(id)).isValid())
            send(id, true);
        else
            emit tileFailed(id, failureText(reply));
        return;
    }
    // The bytes are read here, on the reply's thread, before deleteLater() takes effect; the
    // lambda runs on the decoder's thread.
    QMetaObject::invokeMethod(m_decoder, [decoder = m_decoder, id, bytes = reply->readAll()] { decoder->take(id, bytes); });
}

QString NetworkTileSource::failureText(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked first, as Qt also sets an error for such answers and the status says more.
    if (status >= 400)
        return QStringLiteral("сервер ответил ошибкой %1").arg(status);
    switch (reply->error()) {
    // A transfer timeout set in send() can end as a cancelled operation, so both mean a late
    // server.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("сервер не ответил вовремя");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("сервер недоступен");
    default:
        return QStringLiteral("сеть: %1").arg(reply->errorString());
    }
}
