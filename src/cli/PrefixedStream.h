#pragma once

#include <QByteArray>
#include <QIODevice>

#include <memory>

// A stream whose first bytes were already read to tell its format: they come
// again first, then the rest of the stream, so nothing is read twice or held
// whole.
class PrefixedStream : public QIODevice
{
public:
    PrefixedStream(QByteArray head, std::unique_ptr<QIODevice> rest);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_head;
    qsizetype m_headUsed = 0;
    std::unique_ptr<QIODevice> m_rest;
};
