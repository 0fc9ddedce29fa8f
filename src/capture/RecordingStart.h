#pragma once

#include <QString>
#include <QtGlobal>

class CaptureReader;

// When a recording began, in UTC ms since the epoch: a capture says so in its
// header; raw bytes do not, so their file is taken to have been written up to
// its last change, at the pace of the link.
class RecordingStart
{
public:
    static qint64 utcMs(const CaptureReader &reader, const QString &path);
};
