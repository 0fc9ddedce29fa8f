/*
 * Turns the text of a radio's CSV log into rows of converted values. The header fixes the columns,
 * and each later line is split and matched to them by position. A bad header ends the parse with
 * an error text, while a bad line is skipped with a warning and the rest is still read. Fields are
 * views into the caller's text, so they are dropped before the log is returned.
 */
#include "RadioLog.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace {

constexpr QByteArrayView Bom("\xEF\xBB\xBF");
constexpr qint64 MsPerTick = 10;
// The radio's tick counter is 32 bits; more is no tick count.
constexpr qint64 MaxTicks = qint64(1) << 32;

QByteArrayView withoutBom(QByteArrayView text)
{
    return text.startsWith(Bom) ? text.sliced(Bom.size()) : text;
}

// Without a newline the whole text is the line, so a last line without an ending is still read. A
// carriage return before the newline is dropped.
QByteArrayView firstLine(QByteArrayView text)
{
    const qsizetype end = text.indexOf('\n');
    QByteArrayView line = end < 0 ? text : text.first(end);
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// Commas split the fields, except inside the quotes of a text sensor. Into
// `fields`, whose room serves line after line.
void split(QByteArrayView line, QList<QByteArrayView> &fields)
{
    fields.resize(0);
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ',' && !quoted) {
            fields.append(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    // The last field has no comma after it. It is added even when empty, so a trailing comma
    // yields one more field, and an empty line yields one empty field.
    fields.append(line.sliced(start));
}

std::optional<double> numberOf(QByteArrayView field)
{
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// "-35.123456 149.654321"
std::optional<GeoPoint> positionOf(QByteArrayView field)
{
    const QByteArrayView text = field.trimmed();
    const qsizetype space = text.indexOf(' ');
    if (space < 0)
        return std::nullopt;
    const std::optional<double> latitude = numberOf(text.first(space));
    // numberOf() trims its input, so more than one space between the two numbers does no harm.
    const std::optional<double> longitude = numberOf(text.sliced(space + 1));
    if (!latitude || !longitude || qAbs(*latitude) > 90 || qAbs(*longitude) > 180)
        return std::nullopt;
    return GeoPoint(*latitude, *longitude);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<int> twoDigits(QByteArrayView text, qsizetype at)
{
    if (at + 2 > text.size() || !isDigit(text[at]) || !isDigit(text[at + 1]))
        return std::nullopt;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// "14:23:05.120" or "14:23:05", as the radio writes it: a parse of its own,
// QTime::fromString's costs more than the rest of the line.
QTime timeOfDay(QByteArrayView text)
{
    const std::optional<int> hour = twoDigits(text, 0);
    const std::optional<int> minute = twoDigits(text, 3);
    const std::optional<int> second = twoDigits(text, 6);
    // The order of the tests matters: two digits found at 6 prove that the text has at least 8
    // characters, so reading positions 2 and 5 stays in range.
    if (!hour || !minute || !second || text[2] != ':' || text[5] != ':')
        return {};
    int ms = 0;
    if (text.size() > 8) {
        const QByteArrayView fraction = text.sliced(9);
        if (text[8] != '.' || fraction.isEmpty() || fraction.size() > 3)
            return {};
        // Missing digits count as zeros on the right, so ".5" is 500 ms and ".12" is 120 ms.
        for (int i = 0; i < 3; ++i) {
            if (i < fraction.size() && !isDigit(fraction[i]))
                return {};
            ms = ms * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
        }
    }
    // Hours, minutes and seconds out of range, such as 25:00:00, make an invalid QTime, which
    // timeOf() rejects.
    return QTime(*hour, *minute, *second, ms);
}

} // namespace

std::optional<double> RadioLog::Row::value(QuantityId id) const
{
    for (const auto &[quantity, v] : values) {
        if (quantity == id)
            return v;
    }
    return std::nullopt;
}

bool RadioLog::looksLike(QByteArrayView head)
{
    const QByteArrayView line = firstLine(withoutBom(head));
    // Case matters here, and two commas mean that at least one more field follows "Date,Time,".
    // Just the first line is looked at, so the start of a file is enough.
    return (line.startsWith("Date,Time,") || line.startsWith("Time,")) && line.count(',') >= 2;
}

RadioLog RadioLog::parse(QByteArrayView content, const QString &name)
{
    RadioLog log;
    log.m_name = name;
    QByteArrayView rest = withoutBom(content);
    qint64 lineNumber = 0;
    while (!rest.isEmpty()) {
        const QByteArrayView line = firstLine(rest);
        const qsizetype end = rest.indexOf('\n');
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        // Blank lines are counted too, so the numbers in the messages agree with the lines of the
        // file.
        ++lineNumber;
        if (lineNumber == 1) {
            if (!log.readHeader(line))
                return log;
        } else if (!line.trimmed().isEmpty()) {
            log.readRow(line, lineNumber);
        }
    }
    // They point into `content`.
    log.m_fields = {};
    // A text that holds nothing but a byte order mark also ends up here, as the loop never ran.
    if (lineNumber == 0)
        log.m_error = name + QStringLiteral(": файл пуст");
    // With 25 bad lines the list holds ten single messages and then this total.
    if (log.m_badLines > MaxWarnings)
        log.m_warnings << name + QStringLiteral(": всего пропущено строк: %1").arg(log.m_badLines);
    return log;
}

bool RadioLog::readHeader(QByteArrayView line)
{
    if (!looksLike(line)) {
        m_error = m_name + QStringLiteral(", строка 1: нет заголовка журнала пульта (Date,Time,… или Time,…)");
        return false;
    }
    m_hasClock = line.startsWith("Date,");
    QList<QByteArrayView> fields;
    split(line, fields);
    for (const QByteArrayView field : fields)
        m_columns.append(RadioLogColumn::fromHeader(QString::fromUtf8(field)));
    // The date and time columns are no sensors, whatever their labels say.
    const int timeColumns = m_hasClock ? 2 : 1;
    // looksLike() has found a comma after each time label, so these columns exist. Resetting them
    // makes readRow() pass over them as ignored.
    for (int i = 0; i < timeColumns; ++i)
        m_columns[i] = RadioLogColumn();
    return true;
}

// Needs as many fields as there are columns, which readRow() checks first; otherwise the second
// field might not exist.
std::optional<qint64> RadioLog::timeOf(const QList<QByteArrayView> &fields) const
{
    if (!m_hasClock) {
        bool ok = false;
        const qint64 ticks = fields[0].trimmed().toLongLong(&ok);
        // A tick count of 123 becomes 1230 ms. The limit also keeps the multiplication far from
        // overflow.
        return ok && ticks >= 0 && ticks < MaxTicks ? std::optional<qint64>(ticks * MsPerTick) : std::nullopt;
    }
    const QDate date = QDate::fromString(QString::fromLatin1(fields[0].trimmed()), Qt::ISODate);
    const QTime time = timeOfDay(fields[1].trimmed());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The date and time are taken in the time zone of the computer that runs this, and the result
    // counts from the UTC epoch.
    return QDateTime(date, time).toMSecsSinceEpoch();
}

void RadioLog::readRow(QByteArrayView line, qint64 lineNumber)
{
    QList<QByteArrayView> &fields = m_fields;
    split(line, fields);
    // The counts must agree exactly: columns are found by index below, and a cut-off line would
    // otherwise put values under wrong sensors.
    if (fields.size() != m_columns.size()) {
        warn(lineNumber, QStringLiteral("полей %1 вместо %2, строка пропущена").arg(fields.size()).arg(m_columns.size()));
        return;
    }
    const std::optional<qint64> time = timeOf(fields);
    if (!time) {
        warn(lineNumber, QStringLiteral("неверные дата или время, строка пропущена"));
        return;
    }
    Row row;
    row.timeMs = *time;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const RadioLogColumn &column = m_columns[i];
        // When two columns give the same quantity or position, the first field that parses wins.
        // An empty field leaves the place open for the later column. A field that fails to parse
        // is left out without a warning, and the row is kept even if it ends up with no values.
        if (column.kind() == RadioLogColumn::Kind::Position && !row.position) {
            row.position = positionOf(fields[i]);
        } else if (column.kind() == RadioLogColumn::Kind::Quantity && !row.value(column.quantity())) {
            if (const std::optional<double> v = numberOf(fields[i]))
                row.values.append({column.quantity(), column.toPilot(*v)});
        }
    }
    m_rows.append(std::move(row));
}

void RadioLog::warn(qint64 lineNumber, const QString &text)
{
    if (++m_badLines <= MaxWarnings)
        m_warnings << m_name + QStringLiteral(", строка %1: ").arg(lineNumber) + text;
}

QStringList RadioLog::ignoredLabels() const
{
    QStringList labels;
    const int timeColumns = m_hasClock ? 2 : 1;
    // The time columns were reset to ignored in readHeader(), so starting after them keeps their
    // blank labels out of the list.
    for (qsizetype i = timeColumns; i < m_columns.size(); ++i) {
        const RadioLogColumn &c = m_columns[i];
        if (c.kind() == RadioLogColumn::Kind::Ignored)
            labels << (c.unit().isEmpty() ? c.label() : c.label() + QLatin1Char('(') + c.unit() + QLatin1Char(')'));
    }
    return labels;
}
