#pragma once

#include "capture/RawTiming.h"
#include "export/CsvDialect.h"
#include "export/ExportFormat.h"
#include "flight/Sender.h"

#include <QSize>
#include <QString>
#include <QStringList>

// The command line of dtelemetry-cli: a command, its file or port, its options.
class CliOptions
{
public:
    enum class Command { Help, Record, Decode, Info, Map };

    // `arguments` without the program's name. A mistake leaves errorText() set.
    static CliOptions parse(const QStringList &arguments);
    static QString usageText();

    Command command() const { return m_command; }
    const QString &errorText() const { return m_error; }
    bool isValid() const { return m_error.isEmpty(); }

    // The port of record, the recording of decode and info.
    const QString &target() const { return m_target; }
    const QString &folder() const { return m_folder; }
    const QString &templateFile() const { return m_templateFile; }
    ExportFormat::Kind format() const { return m_format; }
    // decode --csv-dialect: how a csv export separates and writes decimals.
    CsvDialect csvDialect() const { return m_csvDialect; }
    // decode --format alarms: the alarm journal instead of an export.
    bool alarmJournal() const { return m_alarmJournal; }
    // The alarm settings in an ini file, under "alarms/" as the window keeps
    // them; empty: the defaults.
    const QString &alarmSettingsFile() const { return m_alarmSettingsFile; }
    // Empty: standard output.
    const QString &outputFile() const { return m_output; }
    // decode and info: --rate and --start for raw bytes.
    const RawTiming &rawTiming() const { return m_rawTiming; }
    // --sender: whose conventions the hub frames follow; auto recognises it.
    Sender sender() const { return m_sender; }
    // map: the picture's size, its tiles (a URL template or an MBTiles file; empty: the grid), its zoom (0: to fit).
    QSize mapSize() const { return m_mapSize; }
    const QString &mapTiles() const { return m_mapTiles; }
    int mapZoom() const { return m_mapZoom; }

private:
    bool takeOption(const QString &option, const QString &value);
    bool takeMapOption(const QString &option, const QString &value);
    bool allows(const QString &option) const;

    Command m_command = Command::Help;
    QString m_error;
    QString m_target;
    QString m_folder = QStringLiteral(".");
    QString m_templateFile;
    ExportFormat::Kind m_format = ExportFormat::Template;
    CsvDialect m_csvDialect;
    bool m_alarmJournal = false;
    QString m_alarmSettingsFile;
    QString m_output;
    RawTiming m_rawTiming;
    Sender m_sender = Sender::Auto;
    QSize m_mapSize{1280, 800};
    QString m_mapTiles;
    int m_mapZoom = 0;
};
