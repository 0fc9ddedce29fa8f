#pragma once

#include "AlarmEvent.h"

#include <QFile>
#include <QString>
#include <QTime>

// The alarms raised and cleared, one line each with its time of day, kept in
// the window and, beside a capture, in "<capture base>.alarms.txt", so what
// was heard live stays with the recording.
class AlarmJournal
{
public:
    // Repeats are heard, not written down.
    static bool keeps(const AlarmEvent &event) { return event.kind != AlarmEvent::Kind::Repeated; }
    // "12:03:15.120 Сигнал низкий: тревога, 44"
    static QString line(const AlarmEvent &event, const QTime &at);
    static QString fileNameBeside(const QString &captureFileName);

    // Lines go to `fileName` from now on, appended; an empty name writes none.
    // False with the reason when the file cannot be opened.
    bool setFileName(const QString &fileName, QString *error = nullptr);
    const QString &fileName() const { return m_fileName; }
    bool append(const QString &line, QString *error = nullptr);

private:
    QString m_fileName;
    QFile m_file;
};
