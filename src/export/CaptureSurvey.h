#pragma once

#include <QStringList>
#include <QtGlobal>

class CaptureReader;

// What decoding a whole recording finds: its link and hub frames, its
// records, and the decoder's complaints about the stream.
class CaptureSurvey
{
public:
    qint64 linkFrames = 0;
    qint64 hubFrames = 0;
    qint64 records = 0;
    qint64 streamErrors = 0;
    QStringList firstStreamErrors;

    // Decodes the reader's records from the start.
    static CaptureSurvey of(CaptureReader &reader);
};
