#pragma once

#include "capture/RawTiming.h"
#include "flight/Sender.h"
#include "export/CsvDialect.h"

#include <QString>

class QWidget;

// Exports a recording from the window: the same decode the command line runs,
// in steps, with a progress dialog when it takes long; it can be cancelled.
class ExportRunner
{
public:
    // The dialog appears once the work looks to take this long.
    static constexpr int ShowAfterMs = 2000;

    // The format follows the target's suffix (csv for any other), a csv
    // written in `dialect`. Returns an error text, empty on success or when
    // cancelled. `timing` for raw bytes.
    static QString run(QWidget *parent, const QString &source, const QString &target,
                       const QString &templateText, const RawTiming &timing = {},
                       Sender sender = Sender::Auto, CsvDialect dialect = {});
};
