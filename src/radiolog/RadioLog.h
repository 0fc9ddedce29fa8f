#pragma once

#include "RadioLogColumn.h"
#include "flight/GeoPoint.h"
#include "flight/QuantityId.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// A CSV log an EdgeTX or OpenTX radio writes on its SD card while its
// "Logs" special function runs (radio/src/logs.cpp of both: EdgeTX commit
// e2bcbd6c7f2f81a5305b3e8983c420661bfccbe5, OpenTX commit
// 2d56c8cd01ec1eb0b2d4eebd83c1194b896ac3de). The header names the columns:
// "Date,Time," on a radio with a clock, else "Time,", then one column per
// logged sensor with its unit, then sticks, switches and "TxBat(V)". A line
// is written per log interval: "2024-05-01,14:23:05.120," with the clock
// (the radio's local time, the tenths of a second in the milliseconds), else
// the radio's 10 ms tick count; GPS is "lat lon" in decimal degrees, or an
// empty field without a fix. A radio appends each session to the day's file
// without a new header, so one log can hold several flights with gaps.
class RadioLog
{
public:
    struct Row
    {
        // Local clock time as UTC ms with a clock; ms since the radio started without.
        qint64 timeMs = 0;
        QList<std::pair<QuantityId, double>> values; // in QuantityCatalog's units
        std::optional<GeoPoint> position;

        std::optional<double> value(QuantityId id) const;
    };

    // Past this many, bad lines are only counted.
    static constexpr int MaxWarnings = 10;

    // The first line is a radio log's header: "Date,Time," or "Time," and more.
    static bool looksLike(QByteArrayView head);
    // `name` appears in the messages.
    static RadioLog parse(QByteArrayView content, const QString &name);

    bool isValid() const { return m_error.isEmpty(); }
    const QString &errorText() const { return m_error; }
    const QStringList &warnings() const { return m_warnings; }
    bool hasClock() const { return m_hasClock; }
    const QList<RadioLogColumn> &columns() const { return m_columns; }
    const QList<Row> &rows() const { return m_rows; }
    // The labels of the columns left out, for the user.
    QStringList ignoredLabels() const;

private:
    bool readHeader(QByteArrayView line);
    void readRow(QByteArrayView line, qint64 lineNumber);
    std::optional<qint64> timeOf(const QList<QByteArrayView> &fields) const;
    void warn(qint64 lineNumber, const QString &text);

    QString m_name;
    QString m_error;
    QStringList m_warnings;
    qint64 m_badLines = 0;
    bool m_hasClock = false;
    QList<RadioLogColumn> m_columns;
    QList<Row> m_rows;
    // A line's fields, kept for the next line's.
    QList<QByteArrayView> m_fields;
};
