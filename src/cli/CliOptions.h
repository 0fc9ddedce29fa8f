#pragma once

#include "capture/RawTiming.h"
#include "export/CsvDialect.h"
#include "export/ExportFormat.h"
#include "flight/Sender.h"
#include "report/ReportRange.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of dtelemetry-cli: a command, its file or port, its
// options. Each command takes the options of the table in CliOptions.cpp
// that name it; "--opt value", "--opt=value", "--" before a name that starts
// with a dash, and "-" for standard input or output.
class CliOptions
{
public:
    enum class Command { Help, Version, Record, Decode, Info, Map, Report, Logbook };

    // `arguments` without the program's name. A mistake leaves errorText() set.
    static CliOptions parse(const QStringList &arguments);
    // All commands, or one command's options.
    static QString usageText();
    static QString usageText(Command command);

    Command command() const { return m_command; }
    // For Help: the command whose help is asked, Help for all of them; after
    // a mistake, the command it was made in.
    Command helpTopic() const { return m_helpTopic; }
    const QString &errorText() const { return m_error; }
    bool isValid() const { return m_error.isEmpty(); }

    // The port of record, the recording of decode and info ("-": standard input).
    const QString &target() const { return m_target; }
    const QString &folder() const { return m_folder; }
    const QString &templateFile() const { return m_templateFile; }
    ExportFormat::Kind format() const { return m_format; }
    // decode --format alarms: the alarm journal instead of an export.
    bool alarmJournal() const { return m_alarmJournal; }
    // The alarm settings in an ini file, under "alarms/" as the window keeps
    // them; empty: the defaults.
    const QString &alarmSettingsFile() const { return m_alarmSettingsFile; }
    // Empty: standard output.
    const QString &outputFile() const { return m_output; }
    // decode and info: --rate and --start for raw bytes.
    const RawTiming &rawTiming() const { return m_rawTiming; }
    // decode --force-binary: the template's UTF-16 even onto a terminal.
    bool forceBinary() const { return m_forceBinary; }
    // decode --csv-dialect: how a csv export separates and writes decimals.
    CsvDialect csvDialect() const { return m_csvDialect; }
    // --sender: whose conventions the hub frames follow; auto recognises it.
    Sender sender() const { return m_sender; }
    // map: the picture's size, its tiles (a URL template or an MBTiles file; empty: the grid), its zoom (0: to fit).
    QSize mapSize() const { return m_mapSize; }
    const QString &mapTiles() const { return m_mapTiles; }
    int mapZoom() const { return m_mapZoom; }
    // report: --from and --to, the whole recording without them.
    ReportRange reportRange() const;
    bool hasReportRange() const;
    // logbook: the action is target(); what follows it (scan's folders, show's number).
    const QStringList &logbookArguments() const { return m_logbookArguments; }
    // Empty: the window's logbook.
    const QString &logbookFile() const { return m_logbookFile; }
    bool logbookCsv() const { return m_logbookCsv; }

private:
    struct Option;
    static const Option Options[];

    static const Option *findOption(const QString &name);
    bool takeArgument(const QStringList &arguments, qsizetype &i);
    bool takeFormat(const QString &value);
    bool takeRate(const QString &value);
    bool takeStart(const QString &value);
    bool takeSender(const QString &value);
    bool takeCsvDialect(const QString &value);
    bool takeMapSize(const QString &value);
    bool takeMapZoom(const QString &value);
    bool takeMoment(const QString &value, std::optional<qint64> *moment, const char *name);
    // What only a whole command line can tell.
    void checkCombination();
    void checkLogbook();

    Command m_command = Command::Help;
    Command m_helpTopic = Command::Help;
    QString m_error;
    QString m_target;
    bool m_optionsEnded = false;
    QString m_folder = QStringLiteral(".");
    QString m_templateFile;
    ExportFormat::Kind m_format = ExportFormat::Template;
    bool m_alarmJournal = false;
    QString m_alarmSettingsFile;
    QString m_output;
    RawTiming m_rawTiming;
    bool m_forceBinary = false;
    CsvDialect m_csvDialect;
    Sender m_sender = Sender::Auto;
    QSize m_mapSize{1280, 800};
    QString m_mapTiles;
    int m_mapZoom = 0;
    std::optional<qint64> m_reportFromMs;
    std::optional<qint64> m_reportToMs;
    QStringList m_logbookArguments;
    QString m_logbookFile;
    bool m_logbookCsv = false;
};
