/*
 * Turns a logbook entry into Russian text. details() builds one line per figure and leaves the
 * formatting to value(), when() and duration(), so a missing figure, a time or a length looks the
 * same wherever these are used. Nothing here keeps state.
 */
#include "LogbookText.h"

#include "base/Duration.h"
#include "flight/Sender.h"

#include <QDateTime>

QString LogbookText::value(const std::optional<double> &v, int decimals, const QString &unit)
{
    // Fixed notation, rounded: 12.346 with two decimals and "В" gives "12.35 В". An empty unit
    // leaves a trailing space, which details() trims off.
    return v ? QString::number(*v, 'f', decimals) + u' ' + unit : QStringLiteral("—");
}

QString LogbookText::when(qint64 utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString LogbookText::duration(qint64 ms)
{
    // A negative length, as from an end before its start, is shown as zero.
    return Duration::text(std::max<qint64>(ms, 0));
}

QString LogbookText::details(const LogbookEntry &e)
{
    const FoundFlight &f = e.flight;
    // A key that fromKey() does not recognise is printed as it stands, so the line is not left
    // blank.
    const std::optional<Sender> sender = SenderNames::fromKey(f.sender);
    const auto rssi = f.minRssi ? std::optional<double>(*f.minRssi) : std::nullopt;
    QString t;
    t += QStringLiteral("Полёт %1\n").arg(e.id);
    t += QStringLiteral("Начало: %1\n").arg(when(f.startUtcMs));
    t += QStringLiteral("Конец: %1\n").arg(when(f.endUtcMs));
    t += QStringLiteral("Длительность: %1\n").arg(duration(f.durationMs()));
    t += QStringLiteral("Начало и конец: %1\n")
             .arg(f.byArming ? QStringLiteral("по включению моторов") : QStringLiteral("по взлёту и посадке"));
    t += QStringLiteral("Модель: %1\n").arg(e.model);
    t += QStringLiteral("Отправитель: %1\n").arg(sender ? SenderNames::text(*sender) : f.sender);
    t += QStringLiteral("Наибольшая высота: %1\n").arg(value(f.maxHeightM, 0, QStringLiteral("м")));
    t += QStringLiteral("Наибольшее удаление: %1\n").arg(value(f.maxDistanceM, 0, QStringLiteral("м")));
    t += QStringLiteral("Наибольшая скорость: %1\n").arg(value(f.topSpeedKmh, 0, QStringLiteral("км/ч")));
    t += QStringLiteral("Наименьший сигнал на модели: %1\n").arg(value(rssi, 0, QString()).trimmed());
    const auto txRssi = f.minTxRssi ? std::optional<double>(*f.minTxRssi) : std::nullopt;
    t += QStringLiteral("Наименьший сигнал на пульте: %1\n").arg(value(txRssi, 0, QString()).trimmed());
    t += QStringLiteral("Наименьшее напряжение банки: %1\n").arg(value(f.minCellV, 2, QStringLiteral("В")));
    // Has no missing state, so nothing used shows as 0 and not as a dash.
    t += QStringLiteral("Израсходовано: %1 мА·ч\n").arg(QString::number(f.mAh, 'f', 0));
    t += QStringLiteral("Тревоги: %1\n")
             .arg(f.alarms.isEmpty() ? QStringLiteral("не было") : f.alarms.join(QStringLiteral(", ")));
    t += QStringLiteral("Файл: %1\n").arg(e.sourcePath);
    // startMs is the offset into the first file. pieces counts that file too, so 3 pieces read as
    // 2 following ones. Both texts go into one arg() call, which does not search inserted text for
    // further markers.
    t += QStringLiteral("Место в файле: %1 от начала%2\n")
             .arg(duration(f.startMs),
                  f.pieces > 1 ? QStringLiteral(", продолжение в следующих (%1)").arg(f.pieces - 1) : QString());
    if (!e.note.isEmpty())
        t += QStringLiteral("Заметка: %1\n").arg(e.note);
    if (e.hidden)
        t += QStringLiteral("Скрыт в журнале\n");
    return t;
}
