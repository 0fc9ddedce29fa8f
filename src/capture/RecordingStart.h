#pragma once

#include <QString>
#include <QtGlobal>

class CaptureReader;

// When a recording began, in UTC ms since the epoch: a capture says so in its
// header; raw bytes do not, so it is the time the user gave, else the dated
// GPS clock in the stream, else the file is taken to have been written up to
// its last change, at the pace of the link. A time of day given alone keeps
// the day found so.
class RecordingStart
{
public:
    static qint64 utcMs(const CaptureReader &reader, const QString &path);
};
