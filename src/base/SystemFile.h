#pragma once

#include <QByteArrayView>
#include <QFile>

// A QFile for writing whose failed write names the system's reason (as
// SystemMessage gives it) in errorString(). QFile says "Unknown error" when
// a write goes only part of the way, which is how a full disk usually shows.
// Open it Unbuffered: every write goes straight to the file.
class SystemFile : public QFile
{
public:
    using QFile::QFile;

    // The same for any open descriptor (a QSaveFile's handle): all of
    // `bytes`, or false with the system's reason.
    static bool writeAll(int descriptor, QByteArrayView bytes, QString *reason);

protected:
    qint64 writeData(const char *data, qint64 size) override;

private:
    // How much went; `errorCode` is why no more did, 0 when all went.
    static qint64 writeSome(int descriptor, const char *data, qint64 size, int *errorCode);
};
