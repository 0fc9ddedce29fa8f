#pragma once

#include "TileId.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QRectF>
#include <QThread>

#include <vector>

class MbTilesWriter;
class QNetworkReply;

// "Сохранить район для поля": the tiles of an area at chosen zooms, from a
// server whose policy allows it, into an MBTiles file for a field without a
// network. A few requests at a time, each with a timeout; the file is
// written on a thread of its own.
class AreaDownload : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultCap = 20000;
    static constexpr int InFlight = 2;

    AreaDownload(const QString &urlTemplate, const QRectF &unitArea, int minZoom, int maxZoom,
                 QObject *parent = nullptr);
    ~AreaDownload() override;

    // The tiles the area holds at those zooms.
    static qint64 tileCount(const QRectF &unitArea, int minZoom, int maxZoom);
    // Why this cannot start (refused source, over the cap, bad zooms); empty when it can.
    QString refusal(qint64 cap = DefaultCap) const;

    void start(const QString &mbtilesPath);
    void cancel();
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

signals:
    void progress(qint64 done, qint64 total, qint64 failed);
    // The file is closed; `error` is empty when every tile came, else what went wrong or was cancelled.
    void finished(const QString &error);
    void toWriter(const TileId &id, const QByteArray &bytes);

private:
    void next();
    void answered(QNetworkReply *reply, const TileId &id);
    void end(const QString &error);

    QString m_template;
    QRectF m_area;
    int m_minZoom;
    int m_maxZoom;
    std::vector<TileId> m_tiles;
    std::size_t m_next = 0;
    qint64 m_done = 0;
    qint64 m_failed = 0;
    int m_running = 0;
    int m_timeoutMs = 15000;
    bool m_ended = false;
    QString m_result;
    QNetworkAccessManager m_network;
    QThread m_thread;
    MbTilesWriter *m_writer = nullptr;
};
