#pragma once

#include "diagnosis/LinkFault.h"

#include <QStringList>
#include <QtGlobal>

class CaptureReader;

// What decoding a whole recording finds: its link and hub frames, its
// records, the decoder's complaints about the stream and the link's fault.
class CaptureSurvey
{
public:
    qint64 linkFrames = 0;
    qint64 hubFrames = 0;
    qint64 records = 0;
    qint64 streamErrors = 0;
    QStringList firstStreamErrors;
    // Why the link gave no values, judged over the whole recording.
    LinkFault linkFault = LinkFault::None;
    // LinkFault::LinkLost: the last byte, in ms from the recording's start.
    qint64 linkLostAtMs = -1;

    // Decodes the reader's records from the start.
    static CaptureSurvey of(CaptureReader &reader);
};
