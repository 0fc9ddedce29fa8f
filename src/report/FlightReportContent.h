#pragma once

#include "ReportRange.h"
#include "alarms/AlarmSettings.h"
#include "flight/FlightTrack.h"
#include "flight/Sender.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CaptureReader;
class RecordingSeries;
class Series;

// What a flight report shows, gathered from a recording over a range: the
// summary lines, the track, the curves and the alarm journal. The
// recording is decoded twice: once for its curves and track as the plots and
// the map get them, once replayed for the alarms as the window raises them.
class FlightReportContent
{
public:
    struct Curve
    {
        QString title;
        QString unit;
        // x: ms from the range's start; a new piece starts after a gap.
        QList<QList<QPointF>> pieces;
    };

    // Null with `error` set when the recording cannot be read or the range holds none of it.
    static std::optional<FlightReportContent> gather(std::unique_ptr<CaptureReader> reader, const QString &name,
                                                     const ReportRange &range, const AlarmSettings &alarms,
                                                     QString *error, Sender sender = Sender::Auto);

    const QString &title() const { return m_title; }
    // Caption and value, Russian.
    const QList<std::pair<QString, QString>> &summary() const { return m_summary; }
    const std::vector<FlightTrack::Fix> &fixes() const { return m_fixes; }
    const QList<Curve> &curves() const { return m_curves; }
    const QStringList &journal() const { return m_journal; }
    qint64 lengthMs() const { return m_toMs - m_fromMs; }

private:
    void takeSeries(const RecordingSeries &recording, const ReportRange &range);
    void takeSummary(const RecordingSeries &recording, qint64 startUtcMs);
    Curve curveOf(const Series *series, const QString &title) const;
    bool takeJournal(std::unique_ptr<CaptureReader> reader, const QString &name, const AlarmSettings &alarms,
                     Sender sender, QString *error);

    QString m_title;
    qint64 m_fromMs = 0;
    qint64 m_toMs = 0;
    QList<std::pair<QString, QString>> m_summary;
    std::vector<FlightTrack::Fix> m_fixes;
    QList<Curve> m_curves;
    QStringList m_journal;
};
