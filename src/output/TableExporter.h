#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

class OutputFile;
class TelemetryTableModel;

// Saves the telemetry table as ";"-separated text: one line per table column,
// the row captions first, then one line per record, so that a spreadsheet
// shows one row per record however long the flight.
class TableExporter
{
public:
    static QString dialogTitle();

    // Lines for columns 0 .. storedColumnCount() - 1, each holding rows 0-26,
    // every field followed by ";" and every line by CR LF, in the export code
    // page. Cell texts go out as they are.
    static QByteArray exportBytes(const TelemetryTableModel &table);

    // Windows: the system's ANSI code page; elsewhere Windows-1251, which is
    // what a Russian Windows system writes. Unmappable characters become '?'.
    static QByteArray encode(QStringView text);

    // Writes the table to `fileName`, replacing any file there only once the
    // whole text is on disk. Refuses the file the running connection writes
    // to, by identity, since replacing it would cut off the flight's record.
    // Returns the text for the error box, or an empty text on success.
    static QString exportTable(const TelemetryTableModel &table, const QString &fileName,
                               const OutputFile &outputFile);

    // Writes `bytes` to `fileName` through a temporary file and a rename.
    // Returns the text for the error box, or an empty text on success.
    static QString saveBytes(const QByteArray &bytes, const QString &fileName);

    static QString errorText(const QString &fileName, const QString &reason);
};
