/*
 * Carries out the logbook actions of the command line. run opens one database and lets the action
 * word pick a folder scan, a list of flights or the details of a single flight. The scan needs the
 * database writable, adds the folders to it and then goes through their captures under a progress
 * line, while the listings only query it. Results go to standard output as text or CSV, errors and
 * warnings through CliMessage, and the exit code is 0 or 1.
 */
#include "LogbookCommand.h"

#include "AlarmSettingsFile.h"
#include "CliMessage.h"
#include "CliOptions.h"
#include "TerminalProgress.h"
#include "export/IsoTime.h"
#include "logbookdb/LogbookDatabase.h"
#include "logbookdb/LogbookScan.h"
#include "logbookdb/LogbookText.h"

#include <QDir>

#include <cstdio>

namespace {

void out(const QString &text)
{
    std::fputs(qUtf8Printable(text), stdout);
}

// Returns the exit code. A warning from the settings file is told but does not stop the scan; a
// failed read does, before any folder is added.
int scan(LogbookDatabase &db, const CliOptions &options)
{
    AlarmSettings alarms;
    QString warning, error;
    if (!AlarmSettingsFile::read(options.alarmSettingsFile(), &alarms, &warning, &error)) {
        CliMessage::error(error);
        return 1;
    }
    if (!warning.isEmpty())
        CliMessage::error(warning);
    for (const QString &folder : options.logbookArguments()) {
        // Also turns away a path that does not exist. Folders are checked and added one at a time,
        // so those before a bad one have already been given to the database when the command
        // stops.
        if (!QFileInfo(folder).isDir()) {
            CliMessage::error(QStringLiteral("не каталог: ") + folder);
            return 1;
        }
        // Made absolute, so that the stored folder does not depend on the directory the command
        // was started in.
        db.addFolder(QDir(folder).absolutePath());
    }
    TerminalProgress progress(QStringLiteral("Захваты"));
    const LogbookScan::Outcome outcome =
        LogbookScan(db, alarms).scan(options.logbookArguments(), [&progress](int done, int total, const QString &) {
            progress.update(done, total);
            return true;
        });
    // Clears the progress line first, so that the messages below do not start in the middle of it.
    progress.finish();
    // The skipped captures are named before the error is looked at, so they are told even when the
    // scan as a whole failed.
    for (const QString &bad : outcome.bad)
        CliMessage::error(QStringLiteral("пропущен: ") + bad);
    if (!outcome.error.isEmpty()) {
        CliMessage::error(outcome.error);
        return 1;
    }
    out(QStringLiteral("Новых захватов: %1, полётов: %2, пропущено: %3\n")
            .arg(outcome.newCaptures)
            .arg(outcome.flights)
            .arg(outcome.bad.size()));
    return 0;
}

// Quotes a field only when a comma, a quote or a newline would break the row, and doubles the
// quotes inside: a "b", c becomes "a ""b"", c". The text is taken by value because replace edits
// it in place.
QString csvField(QString text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A missing value gives an empty field, so that it cannot be taken for a measured 0.
QString number(const std::optional<double> &v, int decimals)
{
    return v ? QString::number(*v, 'f', decimals) : QString();
}

QString iso(qint64 utcMs)
{
    QByteArray text;
    IsoTime::append(text, utcMs);
    return QString::fromLatin1(text);
}

void listCsv(const std::vector<LogbookEntry> &flights)
{
    out(QStringLiteral("id,start,end,duration_s,model,sender,max_height_m,max_distance_m,top_speed_kmh,"
                       "min_rssi,min_cell_v,mah,alarms,file,position_s,note\n"));
    for (const LogbookEntry &e : flights) {
        const FoundFlight &f = e.flight;
        // The order must follow the header line above, column for column. Times in milliseconds
        // become seconds with one decimal: 83400 gives 83.4. Alarms are joined by semicolons,
        // which keeps several of them in one column.
        const QStringList fields{QString::number(e.id),
                                 iso(f.startUtcMs),
                                 iso(f.endUtcMs),
                                 QString::number(f.durationMs() / 1000.0, 'f', 1),
                                 csvField(e.model),
                                 f.sender,
                                 number(f.maxHeightM, 1),
                                 number(f.maxDistanceM, 0),
                                 number(f.topSpeedKmh, 1),
                                 f.minRssi ? QString::number(*f.minRssi) : QString(),
                                 number(f.minCellV, 2),
                                 QString::number(f.mAh, 'f', 0),
                                 csvField(f.alarms.join(u';')),
                                 csvField(e.sourcePath),
                                 QString::number(f.startMs / 1000.0, 'f', 1),
                                 csvField(e.note)};
        out(fields.join(u',') + u'\n');
    }
}

void listTotals(const QString &title, const std::vector<LogbookTotals> &totals)
{
    out(title + u'\n');
    for (const LogbookTotals &t : totals)
        out(QStringLiteral("  %1: полётов %2, в воздухе %3, %4 мА·ч, наибольшая высота %5 м\n")
                .arg(t.key)
                .arg(t.flights)
                .arg(LogbookText::duration(t.durationMs))
                .arg(QString::number(t.mAh, 'f', 0))
                .arg(QString::number(t.maxHeightM, 'f', 0)));
}

// The header and the rows repeat the same widths, so a width changed in one must be changed in the
// other. A negative width aligns to the left and a positive one to the right; the model has none
// because it ends the line.
void listTable(const LogbookDatabase &db, const std::vector<LogbookEntry> &flights)
{
    out(QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
            .arg(QStringLiteral("№"), 5)
            .arg(QStringLiteral("Начало"), -16)
            .arg(QStringLiteral("Время"), 8)
            .arg(QStringLiteral("Высота"), 7)
            .arg(QStringLiteral("Удаление"), 8)
            .arg(QStringLiteral("Тревоги"), 7)
            .arg(QStringLiteral("Модель")));
    for (const LogbookEntry &e : flights) {
        const FoundFlight &f = e.flight;
        out(QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
                .arg(e.id, 5)
                .arg(LogbookText::when(f.startUtcMs), -16)
                .arg(LogbookText::duration(f.durationMs()), 8)
                .arg(LogbookText::value(f.maxHeightM, 0, QStringLiteral("м")), 7)
                .arg(LogbookText::value(f.maxDistanceM, 0, QStringLiteral("м")), 8)
                .arg(f.alarms.size(), 7)
                .arg(e.model));
    }
    out(QStringLiteral("Полётов: %1\n").arg(flights.size()));
    // The totals are asked of the database, not summed from the rows printed above.
    listTotals(QStringLiteral("По моделям:"), db.totalsByModel());
    listTotals(QStringLiteral("По сезонам:"), db.totalsBySeason());
}

} // namespace

int LogbookCommand::run(const CliOptions &options)
{
    LogbookDatabase db;
    const QString path = options.logbookFile().isEmpty() ? LogbookDatabase::defaultPath() : options.logbookFile();
    if (!db.open(path)) {
        CliMessage::error(db.errorText());
        return 1;
    }
    // The database did open here, so this text is only told and the action goes on.
    if (!db.setAsideText().isEmpty())
        CliMessage::error(db.setAsideText());
    const QString &action = options.target();
    if (action == QLatin1String("scan")) {
        // Only the scan is refused when the database is not writable; listing and showing flights
        // still work then.
        if (!db.isWritable()) {
            CliMessage::error(QStringLiteral("журнал пишет другая копия программы: ") + path);
            return 1;
        }
        return scan(db, options);
    }
    if (action == QLatin1String("list")) {
        const std::vector<LogbookEntry> flights = db.flights();
        options.logbookCsv() ? listCsv(flights) : listTable(db, flights);
        return 0;
    }
    // Any action other than scan and list ends up here. With no argument, or one that is not a
    // number, the id becomes 0 and that is what is looked up.
    const qint64 id = options.logbookArguments().value(0).toLongLong();
    const std::optional<LogbookEntry> entry = db.flight(id);
    if (!entry) {
        CliMessage::error(QStringLiteral("нет полёта %1 в журнале %2").arg(id).arg(path));
        return 1;
    }
    out(LogbookText::details(*entry));
    return 0;
}
