#pragma once

#include "diagnosis/LinkFault.h"
#include "flight/SenderConventions.h"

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
    // The sender in effect at the end, on what evidence, and what only a
    // controller sends, as the flight state read it.
    SenderConventions sender;

    // Decodes the reader's records from the start, read as `sender` sends.
    static CaptureSurvey of(CaptureReader &reader, Sender sender = Sender::Auto);
    // The sender recognised within the first `ms` of the recording; the reader is rewound.
    static Sender recognise(CaptureReader &reader, qint64 ms);
};
