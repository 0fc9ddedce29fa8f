/*
 * Turns the argument list into one CommandLine: an action with a port, a recording or an error
 * text. parse starts from Fail and leaves it only when the arguments fit together, so an error
 * path just sets its text. Syntax is checked first, then the number of positional arguments, then
 * --help and --version, and last the port and the recording. parse and helpText build their
 * options from the same Options struct, so the help lists what the parser accepts.
 */
#include "app/shell/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

struct Options
{
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("показать эту справку и выйти")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("показать версию программы и выйти")};
    QCommandLineOption port{{QStringLiteral("p"), QStringLiteral("port")},
                            QStringLiteral("сразу выбрать порт ПУТЬ, например /dev/ttyUSB0 или COM1"),
                            QStringLiteral("ПУТЬ")};

    // The pointers lead into this object, so the list must not outlive it. The order here is also
    // the order of the lines in the help.
    std::vector<const QCommandLineOption *> all() const { return {&help, &version, &port}; }
};

const QString RecordingName = QStringLiteral("ЗАПИСЬ");
const QString RecordingDescription =
    QStringLiteral("сразу открыть воспроизведение записи: захвата .dtlog или сырого .bin");

// One-letter names get one dash, longer ones two: "p" gives "-p", "port" gives "--port".
QString dashed(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// "--help=x": the switch, when some argument gives one a value.
QString switchGivenAValue(const QStringList &arguments, const Options &options)
{
    for (const QString &argument : arguments) {
        // --port is left out because it does take a value.
        for (const QCommandLineOption *option : {&options.help, &options.version}) {
            for (const QString &name : option->names()) {
                if (argument.startsWith(dashed(name) + QLatin1Char('=')))
                    return dashed(name);
            }
        }
    }
    return {};
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    const Options options;
    QCommandLineParser parser;
    for (const QCommandLineOption *option : options.all())
        parser.addOption(*option);

    CommandLine result;
    result.m_action = Action::Fail;
    if (!parser.parse(arguments)) {
        // The parser's own message is the last resort; an unknown option is named ahead of the
        // other causes.
        const QStringList unknown = parser.unknownOptionNames();
        const QString last = arguments.size() > 1 ? arguments.last() : QString();
        if (!unknown.isEmpty())
            result.m_errorText = QStringLiteral("неизвестный параметр %1").arg(dashed(unknown.first()));
        else if (last == QLatin1String("--port") || last == QLatin1String("-p"))
            result.m_errorText = QStringLiteral("после %1 нужен путь к порту").arg(last);
        else if (const QString given = switchGivenAValue(arguments, options); !given.isEmpty())
            result.m_errorText = QStringLiteral("у параметра %1 не бывает значения").arg(given);
        else
            result.m_errorText = QStringLiteral("неверная командная строка (%1)").arg(parser.errorText());
        return result;
    }
    const QStringList positional = parser.positionalArguments();
    // Comes before --help, so "--help a b" fails and names «b». The program's name is not among
    // the positional arguments.
    if (positional.size() > 1) {
        result.m_errorText = QStringLiteral("лишний аргумент «%1»").arg(positional[1]);
        return result;
    }
    // Help wins over version, and both win over the port and recording checks: "--help --port="
    // shows the help.
    if (parser.isSet(options.help)) {
        result.m_action = Action::ShowHelp;
    } else if (parser.isSet(options.version)) {
        result.m_action = Action::ShowVersion;
    } else if (parser.isSet(options.port) && parser.value(options.port).isEmpty()) {
        result.m_errorText = QStringLiteral("путь к порту пуст");
    } else if (!positional.isEmpty() && parser.isSet(options.port)) {
        // A replay closes the port, so the two together would show only the recording.
        result.m_errorText = QStringLiteral("запись и --port вместе не открываются: нужно что-то одно");
    } else if (!positional.isEmpty()) {
        result.m_errorText = recordingError(positional.first());
        if (result.m_errorText.isEmpty()) {
            result.m_action = Action::Run;
            // Resolved against the current directory now, so a later change of directory does not
            // matter.
            result.m_recording = QFileInfo(positional.first()).absoluteFilePath();
        }
    } else {
        result.m_action = Action::Run;
        // Empty without --port; when it is given twice, the last value counts.
        result.m_port = parser.value(options.port);
    }
    return result;
}

// Only what the window could not say better: a file it cannot open at all is
// left to the replay, which names the reason the same way "Открыть запись…" does.
QString CommandLine::recordingError(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("нет файла записи «%1»").arg(path);
    // Tested before isFile, which is false for a folder too and would lead to the advice about
    // --port.
    if (file.isDir())
        return QStringLiteral("«%1» — папка, а не файл записи").arg(path);
    // A port or a pipe: reading it as a recording would wait for bytes forever.
    if (!file.isFile())
        return QStringLiteral("«%1» — не файл записи; порт выбирается параметром --port").arg(path);
    return {};
}

QString CommandLine::helpText()
{
    const Options options;
    QStringList names;
    for (const QCommandLineOption *option : options.all()) {
        QStringList spelled;
        for (const QString &name : option->names())
            spelled << dashed(name);
        QString text = QStringLiteral("  ") + spelled.join(QStringLiteral(", "));
        if (!option->valueName().isEmpty())
            text += QLatin1Char(' ') + option->valueName();
        // Keeps the order of all(), which lets the last loop pair names with descriptions by
        // index.
        names << text;
    }
    const QString recording = QStringLiteral("  ") + RecordingName;
    // The widest left column plus two spaces sets the width for the recording and the options
    // alike: the recording needs 8 + 2 = 10, but "  -p, --port ПУТЬ" has 17 characters, so the
    // descriptions start after 19.
    qsizetype width = recording.size() + 2;
    for (const QString &name : names)
        width = std::max(width, name.size() + 2);

    QString help = QStringLiteral("Использование: dtelemetry [параметры] [%1]\n"
                                  "Наземная станция телеметрии FrSky D-серии.\n\n")
                       .arg(RecordingName);
    help += recording.leftJustified(width) + RecordingDescription + QStringLiteral("\n\nПараметры:\n");
    const auto all = options.all();
    for (size_t i = 0; i < all.size(); ++i)
        help += names[qsizetype(i)].leftJustified(width) + all[i]->description() + QLatin1Char('\n');
    help += QStringLiteral("\nПринимаются и параметры Qt, например -platform offscreen.\n");
    return help;
}
