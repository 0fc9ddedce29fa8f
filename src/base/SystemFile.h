#pragma once

#include <QFile>

// A QFile for writing whose failed write names the system's reason (as
// SystemMessage gives it) in errorString(). QFile says "Unknown error" when
// a write goes only part of the way, which is how a full disk usually shows.
// Open it Unbuffered: every write goes straight to the file.
class SystemFile : public QFile
{
public:
    using QFile::QFile;

protected:
    qint64 writeData(const char *data, qint64 size) override;
};
