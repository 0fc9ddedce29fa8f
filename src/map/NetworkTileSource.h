#pragma once

#include "TileSource.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QThread>

class QNetworkReply;
class TileDecoder;

// Tiles from an XYZ server, "{z}/{x}/{y}" in a URL template. It names the
// program and its version in every request, keeps tiles in a disk cache by
// the server's HTTP headers, and when the network fails takes what the cache
// holds however old, so tiles seen at home are there on the field. Tiles are
// decoded on a thread of its own and answered on the requester's.
class NetworkTileSource : public TileSource
{
    Q_OBJECT
public:
    static const QString OsmTemplate;

    // An empty cacheDir keeps no disk cache.
    NetworkTileSource(const QString &urlTemplate, const QString &cacheDir, QObject *parent = nullptr);
    // Tiles still on their way are dropped without an answer.
    ~NetworkTileSource() override;

    void request(const TileId &id) override;
    // OpenStreetMap's credit on its own servers whatever is set.
    QString attribution() const override;
    void setAttribution(const QString &text) { m_attribution = text; }

    QUrl urlFor(const TileId &id) const;
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    static QByteArray userAgent();
    // OpenStreetMap's own servers, whose policy forbids bulk downloads.
    static bool isOsmServer(const QString &urlTemplate);
    // Lives on the decoding thread.
    const TileDecoder *decoder() const { return m_decoder; }

private:
    void send(const TileId &id, bool fromCacheOnly);
    void finished(QNetworkReply *reply, const TileId &id, bool fromCacheOnly);
    static QString failureText(QNetworkReply *reply);

    QString m_template;
    QString m_attribution;
    QNetworkAccessManager m_network;
    int m_timeoutMs = 10000;
    QThread m_decoding;
    TileDecoder *m_decoder;
};
