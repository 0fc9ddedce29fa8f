/*
 * Prints a plain text summary of one recording. run() opens the input, has CaptureSurvey go
 * through it and passes both to report(), which merges the reader's own summary with the survey's
 * counts, sender values and faults into lines. The file name, the port name and the errors are
 * escaped on the way, so control characters in them do not reach the terminal raw.
 */
#include "InfoCommand.h"

#include "CliMessage.h"
#include "CliOptions.h"
#include "InputFile.h"
#include "base/Duration.h"
#include "base/PrintableText.h"
#include "capture/CaptureFormat.h"
#include "capture/CaptureReader.h"
#include "capture/RecordingStart.h"
#include "diagnosis/LinkDiagnosis.h"
#include "export/CaptureSurvey.h"
#include "export/IsoTime.h"
#include "flight/QuantityCatalog.h"
#include "radiolog/RadioLogCapture.h"

#include <QDateTime>

#include <cstdio>

namespace {

// The average over the whole recording: 250 frames in 10000 ms give "25.00". A recording without
// length gets a dash, which avoids the division by zero.
QString perSecond(qint64 count, qint64 ms)
{
    return ms > 0 ? QString::number(double(count) * 1000 / double(ms), 'f', 2) : QStringLiteral("—");
}

QString format(const CaptureReader &reader)
{
    // The narrower case has to come first, because the plain isRaw() test below would catch it as
    // well.
    if (reader.isRaw() && reader.rawPace().source == RawPace::Source::LineRate)
        return QStringLiteral("сырые байты (время по темпу линии, %1 байт/с)").arg(RawPace::LineBytesPerSecond);
    if (reader.isRaw())
        return QStringLiteral("сырые байты (время по темпу ниже)");
    // Raw bytes have returned by now, so the start time and the port name are only asked of a
    // capture.
    QByteArray start;
    IsoTime::append(start, reader.startUtcMs());
    // No port of a connection has that name: the capture is made of a radio log.
    if (reader.portName() == RadioLogCapture::portName())
        return QStringLiteral("журнал пульта EdgeTX или OpenTX (CSV), начало ") + QString::fromLatin1(start);
    return QStringLiteral("захват .dtlog, порт ") + PrintableText::escaped(reader.portName()) +
           QStringLiteral(", начало ") + QString::fromLatin1(start);
}

QStringList errors(const CaptureReader &reader, const CaptureSurvey &survey)
{
    QStringList lines = reader.warnings();
    if (survey.streamErrors > 0) {
        // The count can be larger than the number of texts after it, since only the first errors
        // are kept. Their two spaces add to the two report() puts before each error, so they stand
        // deeper than their count.
        lines << QStringLiteral("ошибок в потоке: %1").arg(survey.streamErrors);
        for (const QString &e : survey.firstStreamErrors)
            lines << QStringLiteral("  ") + e;
    }
    return lines;
}

// "00:01:09.920": a recording's moments to the millisecond.
QString duration(qint64 ms)
{
    return Duration::text(ms, Duration::Hours::TwoDigits, Duration::Fraction::Milliseconds);
}

// The recording's own time of day of its link's loss, as its replay tells it.
QTime lostAt(const QString &path, const CaptureReader &reader, const CaptureSurvey &survey)
{
    // A negative moment stands for a link that was not lost; the null QTime then goes to
    // LinkDiagnosis::text() in place of a time.
    if (survey.linkLostAtMs < 0)
        return {};
    const qint64 startUtcMs = RecordingStart::utcMs(reader, path);
    // The offset from the start becomes UTC and then this machine's local time, so the same file
    // can show another hour in another time zone.
    return QDateTime::fromMSecsSinceEpoch(CaptureFormat::utcAt(startUtcMs, survey.linkLostAtMs)).toLocalTime().time();
}

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// The sender and, for a controller, the last of what only it sends, with its range.
QStringList senderLines(const SenderConventions &sender)
{
    QStringList lines{QStringLiteral("отправитель: ") + sender.evidenceText()};
    for (int i = 0; i < SenderConventions::OwnCount; ++i) {
        // The sender's own quantities must follow one another in QuantityId from First on,
        // OwnCount of them; a gap or a new order there would make this loop read the wrong ones.
        const QuantityId id = QuantityId(int(SenderConventions::First) + i);
        const Quantity &q = sender.quantity(id);
        // A quantity without a value gets no line, so a sender that gave none leaves just the line
        // naming it.
        if (!q.hasValue())
            continue;
        const QuantityCatalog::Entry &e = QuantityCatalog::entry(id);
        QString text;
        // Modes, fix types and flags are put into words and shown without a range. The others give
        // the last value and the extremes: 5 between 2 and 9 with one decimal reads "5.0
        // (2.0–9.0)".
        if (id == QuantityId::FlightMode)
            text = sender.flightModeText();
        else if (id == QuantityId::GpsFixType)
            text = SenderConventions::fixTypeText(int(q.value()));
        else if (id == QuantityId::Armed || id == QuantityId::HomeSet)
            text = q.value() != 0 ? QStringLiteral("да") : QStringLiteral("нет");
        else
            text = number(q.value(), e.csvDecimals) +
                   QStringLiteral(" (%1–%2)").arg(number(q.min(), e.csvDecimals), number(q.max(), e.csvDecimals));
        // The unit is a C string read through its pointer, so the catalog has to hold "" and not
        // null for a quantity without one.
        if (*e.unit)
            text += QLatin1Char(' ') + QString::fromUtf8(e.unit);
        lines << QString::fromUtf8(e.csvName) + QStringLiteral(": ") + text;
    }
    return lines;
}

} // namespace

QString InfoCommand::report(const QString &path, const CaptureReader &reader, const CaptureSurvey &survey)
{
    const CaptureReader::Summary &s = reader.summary();
    QStringList out;
    out << QStringLiteral("файл: ") + PrintableText::escaped(InputFile::displayName(path));
    out << QStringLiteral("формат: ") + format(reader);
    if (reader.isRaw())
        out << QStringLiteral("темп: ") + reader.rawPace().text();
    out << QStringLiteral("длительность: ") + duration(s.durationMs);
    out << QStringLiteral("байт: %1").arg(s.bytes);
    out << QStringLiteral("чтений: %1").arg(s.records);
    out << QStringLiteral("кадров связи: %1 (%2 в секунду)")
               .arg(survey.linkFrames)
               .arg(perSecond(survey.linkFrames, s.durationMs));
    out << QStringLiteral("кадров хаба: %1 (%2 в секунду)")
               .arg(survey.hubFrames)
               .arg(perSecond(survey.hubFrames, s.durationMs));
    out << QStringLiteral("записей: %1").arg(survey.records);
    out << senderLines(survey.sender);
    out << QStringLiteral("перерывов дольше 1 с: %1").arg(s.gapCount);
    for (const CaptureReader::Gap &gap : s.gaps)
        out << QStringLiteral("  после %1 — %2 с")
                   .arg(duration(gap.afterMs), QString::number(gap.lengthMs / 1000.0, 'f', 3));
    // The list can hold fewer gaps than were counted: with 25 counted and 20 listed, this line
    // announces the other 5.
    if (s.gapCount > s.gaps.size())
        out << QStringLiteral("  и ещё %1 (не перечислены)").arg(s.gapCount - s.gaps.size());
    const QStringList found = errors(reader, survey);
    out << (found.isEmpty() ? QStringLiteral("ошибки: нет") : QStringLiteral("ошибки:"));
    for (const QString &line : found)
        out << QStringLiteral("  ") + PrintableText::escaped(line);
    // Only a link that gave no values gets a line: a healthy one reads as before.
    if (survey.linkFault != LinkFault::None)
        out << QStringLiteral("диагноз: ") + LinkDiagnosis::text(survey.linkFault, lostAt(path, reader, survey));
    // The closing line end is part of the text, because fputs() in run() adds none.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int InfoCommand::run(const CliOptions &options)
{
    QString error;
    // Damage::Any lets even a capture with a cut header through to the report.
    std::unique_ptr<CaptureReader> reader =
        InputFile::open(options.target(), &error, InputFile::Damage::Any, options.rawTiming());
    if (!reader) {
        CliMessage::error(error);
        return 1;
    }
    const CaptureSurvey survey = CaptureSurvey::of(*reader, options.sender());
    std::fputs(qUtf8Printable(report(options.target(), *reader, survey)), stdout);
    // Flushed before the damage message, so that the report comes first when both streams go to
    // the same terminal.
    std::fflush(stdout);
    if (reader->damageOffset() >= 0) {
        CliMessage::error(reader->damageText());
        return 1;
    }
    return 0;
}
