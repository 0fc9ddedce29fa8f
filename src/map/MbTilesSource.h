#pragma once

#include "TileSource.h"

#include <QThread>

// Tiles from an MBTiles file, read on a thread of its own so the window
// never waits for the disk.
class MbTilesSource : public TileSource
{
    Q_OBJECT
public:
    explicit MbTilesSource(const QString &path, QObject *parent = nullptr);
    ~MbTilesSource() override;

    void request(const TileId &id) override;
    QString attribution() const override { return m_attribution; }

signals:
    void wanted(const TileId &id);

private:
    QThread m_thread;
    QString m_attribution;
};
