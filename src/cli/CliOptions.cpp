/*
 * Turns the command line into a CliOptions value, driven by two tables, Commands and Options.
 * First parse picks the command, then takeArgument handles each remaining argument: it finds the
 * option's row, checks that the command takes it and hands the value to the row's take function.
 * The first failure sets m_error and ends parsing. Checks between options wait until all arguments
 * are read, so their order does not matter. Both usage texts are built from the same tables, which
 * keeps the help in step with what is accepted.
 */
#include "CliOptions.h"

namespace {

using Command = CliOptions::Command;

// Each command has a bit of its own, so an option row can name several commands with | and a
// single & tells whether one of them takes it.
enum CommandBit : unsigned {
    RecordBit = 1,
    DecodeBit = 2,
    InfoBit = 4,
    MapBit = 8,
    ReportBit = 16,
    LogbookBit = 32,
    // 1 + 2 + 4 + 8 + 16 = 31, every command but logbook.
    RecordingCommands = RecordBit | DecodeBit | InfoBit | MapBit | ReportBit
};

// One command as parsing and help see it. The Russian texts are UTF-8 and must go through
// fromUtf8; only the name is read as Latin-1.
struct CommandEntry
{
    const char *name;
    Command command;
    CommandBit bit;
    const char *argument;
    // The error when the command line ends without a target.
    const char *missing;
    // Lines are split with \n and carry no indent, as the usage texts add their own.
    const char *about;
};

// The rows appear in the general help in this order. Help and Version have no row, so entryOf
// gives null for them.
constexpr CommandEntry Commands[] = {
    {"record", Command::Record, RecordBit, "ПОРТ", "не указан порт",
     "принимает телеметрию с порта без окна: файл записи telemetry.csv и захват .dtlog\n"
     "пишутся в каталог --dir, журнал тревог — рядом с захватом, как в окне;\n"
     "Ctrl+C, SIGTERM или SIGHUP завершают запись, всё прочитанное записано"},
    {"decode", Command::Decode, DecodeBit, "ФАЙЛ", "не указан файл записи",
     "разбирает захват .dtlog или сырые байты: формат узнаётся по содержимому\n"
     "(сигнатура захвата), не по имени; ФАЙЛ «-» — стандартный ввод, годится и FIFO.\n"
     "Без -o и с -o - вывод идёт в стандартный вывод по мере разбора. Обычный файл\n"
     "пишется во временный рядом и встаёт на место целым; символьная ссылка ведёт к\n"
     "файлу, который так и заменяется; устройство, FIFO и сокет пишутся на месте"},
    {"info", Command::Info, InfoBit, "ФАЙЛ", "не указан файл записи",
     "длительность, байты, кадры, отправитель, перерывы и ошибки записи; ФАЙЛ «-» —\n"
     "стандартный ввод"},
    {"map", Command::Map, MapBit, "ФАЙЛ", "не указан файл записи",
     "рисует трек записи на карте, как страница «Карта», в картинку -o КАРТА.png;\n"
     "без --tiles — на сетке; без --zoom масштаб подбирается под весь трек"},
    {"report", Command::Report, ReportBit, "ФАЙЛ|N", "не указан файл записи",
     "отчёт о полёте в PDF -o ОТЧЁТ.pdf, две страницы A4: сводка, трек на сетке\n"
     "карты, графики высоты, скорости, батареи и сигнала, журнал тревог; ФАЙЛ —\n"
     "захват, сырые байты или журнал пульта EdgeTX/OpenTX (CSV с карты памяти);\n"
     "--from и --to берут часть записи. N — номер полёта в журнале, как у logbook\n"
     "show: отчёт о нём, журнал — как у logbook; файл с таким именем — файл"},
    {"logbook", Command::Logbook, LogbookBit, "scan КАТАЛОГ…|list|show N", "не указано действие с журналом",
     "журнал полётов: scan находит полёты в новых захватах .dtlog каталогов и в\n"
     "журналах пульта EdgeTX/OpenTX рядом с ними и заносит их (каждый файл один\n"
     "раз), list выводит полёты, новые первыми,\n"
     "show N — полёт номер N целиком; журнал — тот же, что у окна, или --db"},
};

// Exact match, case included; null for an unknown name.
const CommandEntry *findCommand(const QString &name)
{
    for (const CommandEntry &c : Commands) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

const CommandEntry *entryOf(Command command)
{
    for (const CommandEntry &c : Commands) {
        if (c.command == command)
            return &c;
    }
    return nullptr;
}

// Help is no row of Options, so parse must test for it before takeArgument would refuse it as
// unknown.
bool isHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

// Tested only on the first argument; after a command, --version is looked up like any option and
// refused.
bool isVersion(const QString &argument)
{
    return argument == QLatin1String("--version") || argument == QLatin1String("-V");
}

// The longest synopsis line, in characters, before an option moves to the next one.
constexpr qsizetype Width = 80;
// The length of "  dtelemetry-cli". Each item starts with a space, so wrapped options line up
// under the command name.
constexpr qsizetype SynopsisIndent = 16;

const char RawNote[] =
    "Сырые байты идут в темпе часов отправителя в потоке (время GPS или время работы\n"
    "полётного контроллера), без них — 960 байт/с; --rate и --start задают свои.\n";
const char ExitNote[] =
    "Коды выхода: 0 успех, 1 ошибка во входных данных или файлах, 2 ошибка в командной строке,\n"
    "3 захват обрезан: разобраны записи до обрыва.\n";

} // namespace

// One option: its names, the value it takes (none: a flag), the commands
// that take it, its line of help and what it does with the value.
struct CliOptions::Option
{
    const char *name;
    // Null when the option has only a long name.
    const char *shortName;
    // Null makes the option a flag, which then refuses a value given with =.
    const char *valueName;
    // CommandBit values joined with |.
    unsigned commands;
    const char *help;
    // Stores the value, or returns false with m_error set. The rows' lambdas capture nothing,
    // which is what lets them convert to a plain function pointer.
    bool (*take)(CliOptions &options, const QString &value);

    QString names() const
    {
        return shortName ? QLatin1String(shortName) + QStringLiteral(", ") + QLatin1String(name)
                         : QLatin1String(name);
    }
};

// A new option is a row here, with the bits of the commands that take it,
// and a member with its accessor; a new command is a row of Commands and its
// bit.
const CliOptions::Option CliOptions::Options[] = {
    {"--format", nullptr, "ФОРМАТ", DecodeBit,
     "csv, template, gpx, kml, jsonl или alarms;\n"
     "по умолчанию template — те же байты, что файл\n"
     "записи окна (UTF-16); alarms — журнал тревог,\n"
     "который поднимает воспроизведение в окне",
     [](CliOptions &o, const QString &v) { return o.takeFormat(v); }},
    {"--template", nullptr, "ФАЙЛ", RecordBit | DecodeBit,
     "шаблон строки; без него — шаблон, с которым\n"
     "открывается окно",
     [](CliOptions &o, const QString &v) {
         o.m_templateFile = v;
         return true;
     }},
    {"--alarms", nullptr, "ФАЙЛ", RecordBit | DecodeBit | ReportBit | LogbookBit,
     "пороги тревог из ini-файла (группа alarms, как\n"
     "в настройках окна); без него — по умолчанию",
     [](CliOptions &o, const QString &v) {
         o.m_alarmSettingsFile = v;
         return true;
     }},
    {"--dir", nullptr, "КАТАЛОГ", RecordBit, "куда писать файл записи и захват;\nпо умолчанию текущий",
     [](CliOptions &o, const QString &v) {
         o.m_folder = v;
         return true;
     }},
    {"--output", "-o", "ВЫХОД", DecodeBit | MapBit | ReportBit, "куда писать; «-» — стандартный вывод,\nкак и без -o",
     [](CliOptions &o, const QString &v) {
         o.m_output = v;
         return true;
     }},
    {"--force-binary", nullptr, nullptr, DecodeBit,
     "писать вывод template (UTF-16) и на терминал",
     [](CliOptions &o, const QString &) {
         // A flag is handed an empty value; being named is all that counts.
         o.m_forceBinary = true;
         return true;
     }},
    {"--rate", nullptr, "БАЙТ_В_СЕКУНДУ", DecodeBit | InfoBit, "темп сырых байтов вместо часов в потоке",
     [](CliOptions &o, const QString &v) { return o.takeRate(v); }},
    {"--start", nullptr, "ВРЕМЯ", DecodeBit | InfoBit,
     "начало записи сырых байтов по ISO 8601:\n"
     "2024-06-14T11:58:40, с поясом или без,\n"
     "или только время суток 11:58:40",
     [](CliOptions &o, const QString &v) { return o.takeStart(v); }},
    {"--sender", nullptr, "ОТПРАВИТЕЛЬ", RecordingCommands,
     "чьи правила у кадров хаба: auto, frsky,\n"
     "betaflight, inav или ardupilot; по умолчанию auto —\n"
     "узнаётся по данным, без признаков — датчики FrSky",
     [](CliOptions &o, const QString &v) { return o.takeSender(v); }},
    {"--csv-dialect", nullptr, "ВИД", DecodeBit,
     "вид csv: plain (по умолчанию), excel или\n"
     "excel-ru (точка с запятой, десятичная запятая)",
     [](CliOptions &o, const QString &v) { return o.takeCsvDialect(v); }},
    {"--size", nullptr, "ШxВ", MapBit, "размер картинки; по умолчанию 1280x800",
     [](CliOptions &o, const QString &v) { return o.takeMapSize(v); }},
    {"--tiles", nullptr, "ШАБЛОН-URL|ФАЙЛ.mbtiles", MapBit, "подложка карты; без неё — сетка",
     [](CliOptions &o, const QString &v) {
         o.m_mapTiles = v;
         return true;
     }},
    {"--zoom", nullptr, "Z", MapBit, "масштаб карты, 1–19; без него — под весь трек",
     [](CliOptions &o, const QString &v) { return o.takeMapZoom(v); }},
    {"--from", nullptr, "T", ReportBit,
     "начало части записи от её начала: секунды (90),\n"
     "мм:сс (1:30) или чч:мм:сс; по умолчанию начало",
     [](CliOptions &o, const QString &v) { return o.takeMoment(v, &o.m_reportFromMs, "--from"); }},
    {"--to", nullptr, "T", ReportBit, "конец части записи, так же; по умолчанию конец",
     [](CliOptions &o, const QString &v) { return o.takeMoment(v, &o.m_reportToMs, "--to"); }},
    {"--db", nullptr, "ФАЙЛ", LogbookBit | ReportBit, "файл журнала вместо журнала окна",
     [](CliOptions &o, const QString &v) {
         o.m_logbookFile = v;
         return true;
     }},
    {"--csv", nullptr, nullptr, LogbookBit, "list: полёты в csv, по строке на полёт",
     [](CliOptions &o, const QString &) {
         o.m_logbookCsv = true;
         return true;
     }},
};

// The general help: for each command a wrapped synopsis of the options it takes, then its
// description.
QString CliOptions::usageText()
{
    QString text = QStringLiteral("Использование:\n");
    for (const CommandEntry &c : Commands) {
        QString line = QStringLiteral("  dtelemetry-cli %1 %2").arg(QLatin1String(c.name), QString::fromUtf8(c.argument));
        for (const Option &option : Options) {
            if (!(option.commands & c.bit))
                continue;
            // The short name is preferred here to save width; the command's own help shows both.
            QString item = QStringLiteral(" [") + QLatin1String(option.shortName ? option.shortName : option.name);
            if (option.valueName)
                item += QLatin1Char(' ') + QString::fromUtf8(option.valueName);
            item += QLatin1Char(']');
            // Tested before the item is added: a line of 75 takes an item of 5 and ends at exactly
            // 80, while an item of 6 starts a new line.
            if (line.size() + item.size() > Width) {
                text += line + QLatin1Char('\n');
                line = QString(SynopsisIndent, QLatin1Char(' '));
            }
            line += item;
        }
        text += line + QStringLiteral("\n      ") +
                QString::fromUtf8(c.about).replace(QLatin1Char('\n'), QStringLiteral("\n      ")) +
                QLatin1Char('\n');
    }
    text += QStringLiteral("  dtelemetry-cli КОМАНДА --help\n      параметры команды\n"
                           "  dtelemetry-cli --version\n      версия\n");
    return text + QString::fromUtf8(RawNote) + QString::fromUtf8(ExitNote);
}

// Help for one command; a command without a row gets the general text.
QString CliOptions::usageText(Command command)
{
    const CommandEntry *c = entryOf(command);
    if (!c)
        return usageText();
    QString text = QStringLiteral("Использование: dtelemetry-cli %1 %2 [ПАРАМЕТР...]\n")
                       .arg(QLatin1String(c->name), QString::fromUtf8(c->argument));
    text += QString::fromUtf8(c->about) + QStringLiteral("\nПараметры:\n");
    // Where the help text starts on each line.
    constexpr qsizetype Column = 30;
    const auto line = [&](const QString &names, const QString &help) {
        const QString indent(Column, QLatin1Char(' '));
        QString head = QStringLiteral("  ") + names;
        // "  -o, --output ВЫХОД" is 20 characters and gets 10 spaces. The names of --tiles with
        // its value come to 33, so its help begins on the next line, at the same column.
        head += head.size() < Column ? QString(Column - head.size(), QLatin1Char(' '))
                                     : QLatin1Char('\n') + indent;
        text += head + QString(help).replace(QLatin1Char('\n'), QLatin1Char('\n') + indent) + QLatin1Char('\n');
    };
    for (const Option &option : Options) {
        if (!(option.commands & c->bit))
            continue;
        QString names = option.names();
        if (option.valueName)
            names += QLatin1Char(' ') + QString::fromUtf8(option.valueName);
        line(names, QString::fromUtf8(option.help));
    }
    // Help and -- are handled outside the table, so their lines are added by hand.
    line(QStringLiteral("-h, --help"), QStringLiteral("эта справка"));
    line(QStringLiteral("--"), QStringLiteral("дальше не параметры, а имена, даже с «-»"));
    // The note on pace concerns --rate and --start, which only these two commands take.
    if (c->bit & (DecodeBit | InfoBit))
        text += QString::fromUtf8(RawNote);
    return text + QString::fromUtf8(ExitNote);
}

// Matches a whole long or short name, so a shortened form such as --out is not found.
const CliOptions::Option *CliOptions::findOption(const QString &name)
{
    for (const Option &option : Options) {
        if (name == QLatin1String(option.name) || (option.shortName && name == QLatin1String(option.shortName)))
            return &option;
    }
    return nullptr;
}

// Errors are left in the returned object, so the caller must check for one before using the rest.
CliOptions CliOptions::parse(const QStringList &arguments)
{
    CliOptions o;
    if (arguments.isEmpty()) {
        o.m_error = QStringLiteral("не указана команда");
        return o;
    }
    const QString &first = arguments.first();
    if (isHelp(first))
        return o;
    if (isVersion(first)) {
        o.m_command = Command::Version;
        return o;
    }
    // An unknown topic is an error, while help alone leaves the topic unset. Arguments after the
    // topic are ignored.
    if (first == QLatin1String("help")) {
        const CommandEntry *topic = arguments.size() > 1 ? findCommand(arguments[1]) : nullptr;
        if (topic)
            o.m_helpTopic = topic->command;
        else if (arguments.size() > 1)
            o.m_error = QStringLiteral("неизвестная команда: ") + arguments[1];
        return o;
    }
    const CommandEntry *command = findCommand(first);
    if (!command) {
        // A lone dash is no option, so it is reported as an unknown command.
        o.m_error = first.startsWith(QLatin1Char('-')) && first.size() > 1
                        ? QStringLiteral("неизвестный параметр: ") + first
                        : QStringLiteral("неизвестная команда: ") + first;
        return o;
    }
    o.m_command = command->command;
    // Set before the options are read, so that --help further on, as in "decode --help", shows
    // this command's text.
    o.m_helpTopic = command->command;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Help cuts parsing short even when no target was given, but an error in an earlier
        // argument comes first.
        if (!o.m_optionsEnded && isHelp(arguments[i])) {
            o.m_command = Command::Help;
            return o;
        }
        // May move `i` past an option's value. A value is therefore never tested for help: "--dir
        // --help" names a folder.
        if (!o.takeArgument(arguments, i))
            return o;
    }
    // Checked after the loop, as the target may stand before, between or after the options.
    if (o.m_target.isEmpty())
        o.m_error = QString::fromUtf8(command->missing);
    else
        o.checkCombination();
    return o;
}

// The argument at `i`, and its option's value after it; false with the error set.
bool CliOptions::takeArgument(const QStringList &arguments, qsizetype &i)
{
    const QString &argument = arguments[i];
    // A lone dash counts as a name, which is how standard input is given.
    const bool isOption = !m_optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1;
    if (!isOption) {
        // The first name is the action and the rest belong to it: "logbook show 7" gives the
        // target show and one argument, 7.
        if (m_command == Command::Logbook && !m_target.isEmpty()) {
            m_logbookArguments.append(argument);
            return true;
        }
        if (!m_target.isEmpty()) {
            m_error = QStringLiteral("лишний аргумент: ") + argument;
            return false;
        }
        m_target = argument;
        return true;
    }
    // Only the first one is dropped; a second -- is taken as a name, since options have ended by
    // then.
    if (argument == QLatin1String("--")) {
        m_optionsEnded = true;
        return true;
    }
    // Only long options split, and at the first =: "--template=a=b" gives the value a=b. "-o=x" is
    // looked up whole and not found.
    const qsizetype equals = argument.startsWith(QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) : -1;
    const QString name = equals < 0 ? argument : argument.left(equals);
    const Option *option = findOption(name);
    if (!option) {
        m_error = QStringLiteral("неизвестный параметр: ") + name;
        return false;
    }
    // The row exists, because parse took m_command from Commands before calling here.
    if (!(option->commands & entryOf(m_command)->bit)) {
        m_error = QStringLiteral("неизвестный параметр для этой команды: ") + name;
        return false;
    }
    QString value;
    if (!option->valueName) {
        // Refused even with nothing after the sign, as in "--csv=".
        if (equals >= 0) {
            m_error = QStringLiteral("у ") + name + QStringLiteral(" нет значения");
            return false;
        }
    } else if (equals >= 0) {
        // May be empty: "--db=" does not reach for the next argument.
        value = argument.mid(equals + 1);
    } else if (i + 1 < arguments.size()) {
        // Taken whatever it looks like, so "-o -" works. Raising `i` keeps the caller's loop from
        // reading the value again as an argument.
        value = arguments[++i];
    } else {
        m_error = QStringLiteral("нет значения у ") + name;
        return false;
    }
    return option->take(*this, value);
}

bool CliOptions::takeFormat(const QString &value)
{
    // The alarm journal is a flag beside m_format, which keeps its earlier value.
    if (value == QLatin1String("alarms")) {
        m_alarmJournal = true;
        return true;
    }
    // Lets the last --format win: after alarms, a later csv turns the journal off again.
    m_alarmJournal = false;
    const auto format = ExportFormat::fromName(value);
    if (!format) {
        m_error = QStringLiteral("неизвестный формат: ") + value + QStringLiteral(" (есть: ") +
                  ExportFormat::names().join(QStringLiteral(", ")) + QLatin1Char(')');
        return false;
    }
    m_format = *format;
    return true;
}

bool CliOptions::takeRate(const QString &value)
{
    if (m_rawTiming.takeRate(value))
        return true;
    // The rate stored before stays as it was.
    m_error = QStringLiteral("неверный темп (байт в секунду): ") + value;
    return false;
}

bool CliOptions::takeStart(const QString &value)
{
    if (m_rawTiming.takeStart(value))
        return true;
    m_error = QStringLiteral("неверное время начала (нужно ISO 8601): ") + value;
    return false;
}

bool CliOptions::takeSender(const QString &value)
{
    if (const std::optional<Sender> sender = SenderNames::fromKey(value)) {
        m_sender = *sender;
        return true;
    }
    // The keys are spelled out here, so a new one in SenderNames must be added to this text too.
    m_error = QStringLiteral("неизвестный отправитель: ") + value +
              QStringLiteral(" (есть: auto, frsky, betaflight, inav, ardupilot)");
    return false;
}

bool CliOptions::takeCsvDialect(const QString &value)
{
    if (const auto dialect = CsvDialect::fromName(value)) {
        m_csvDialect = CsvDialect(*dialect);
        return true;
    }
    m_error = QStringLiteral("неизвестный вид csv: ") + value + QStringLiteral(" (есть: ") +
              CsvDialect::names().join(QStringLiteral(", ")) + QLatin1Char(')');
    return false;
}

bool CliOptions::takeMapSize(const QString &value)
{
    const QStringList parts = value.split(QLatin1Char('x'));
    bool wide = false, high = false;
    // value() gives an empty string for a missing part, so "1280" alone fails in toInt without an
    // index out of range.
    const QSize size(parts.value(0).toInt(&wide), parts.value(1).toInt(&high));
    // The count of parts catches "1280x800x2", whose first two numbers are good.
    if (parts.size() != 2 || !wide || !high || size.width() < 64 || size.height() < 64 || size.width() > 8192 ||
        size.height() > 8192) {
        m_error = QStringLiteral("размер --size ШИРИНАxВЫСОТА, от 64 до 8192 точек: ") + value;
        return false;
    }
    m_mapSize = size;
    return true;
}

bool CliOptions::takeMapZoom(const QString &value)
{
    bool ok = false;
    m_mapZoom = value.toInt(&ok);
    if (ok && m_mapZoom >= 1 && m_mapZoom <= 19)
        return true;
    m_error = QStringLiteral("масштаб --zoom от 1 до 19: ") + value;
    return false;
}

// Checks the action and its argument count, keeping the first error found. The --csv test comes
// last and so sees only known actions.
void CliOptions::checkLogbook()
{
    // For show the count is tested before first(), which needs a non-empty list. toLongLong gives
    // 0 for text that is no number, so "abc" is refused together with 0 and negative numbers.
    const qsizetype count = m_logbookArguments.size();
    if (m_target == QLatin1String("scan") && count == 0)
        m_error = QStringLiteral("не указан каталог захватов");
    else if (m_target == QLatin1String("list") && count > 0)
        m_error = QStringLiteral("лишний аргумент: ") + m_logbookArguments.first();
    else if (m_target == QLatin1String("show") && (count != 1 || m_logbookArguments.first().toLongLong() <= 0))
        m_error = QStringLiteral("show ждёт номер полёта из list");
    else if (m_target != QLatin1String("scan") && m_target != QLatin1String("list") &&
             m_target != QLatin1String("show"))
        m_error = QStringLiteral("неизвестное действие с журналом: ") + m_target + QStringLiteral(" (есть: scan, list, show)");
    else if (m_logbookCsv && m_target != QLatin1String("list"))
        m_error = QStringLiteral("--csv бывает только у list");
}

void CliOptions::checkCombination()
{
    // One chain, so one message at most. The dialect test looks at the journal flag too, because
    // "--format csv --format alarms" leaves m_format at Csv. A --to without --from is compared
    // with 0, and equal moments pass.
    if (m_command == Command::Logbook)
        checkLogbook();
    else if (m_csvDialect.kind() != CsvDialect::Plain && (m_format != ExportFormat::Csv || m_alarmJournal))
        m_error = QStringLiteral("--csv-dialect бывает только у --format csv");
    else if (m_command == Command::Map && m_output.isEmpty())
        m_error = QStringLiteral("не указан файл картинки (-o)");
    else if (m_command == Command::Report && m_output.isEmpty())
        m_error = QStringLiteral("не указан файл отчёта (-o)");
    else if (m_reportToMs && *m_reportToMs < m_reportFromMs.value_or(0))
        m_error = QStringLiteral("--to раньше --from");
}

// Serves both ends of the range; `name` is there for the message.
bool CliOptions::takeMoment(const QString &value, std::optional<qint64> *moment, const char *name)
{
    // The assignment is the test: an unreadable value leaves the moment empty.
    if ((*moment = ReportRange::parseMoment(value)))
        return true;
    m_error = QStringLiteral("неверный момент %1 (секунды, мм:сс или чч:мм:сс): ").arg(QLatin1String(name)) + value;
    return false;
}

bool CliOptions::hasReportRange() const
{
    // Asks whether a moment was given, not what it is, so "--from 0" counts as a range.
    return m_reportFromMs || m_reportToMs;
}

ReportRange CliOptions::reportRange() const
{
    // An end that was not given keeps the default of ReportRange.
    ReportRange range;
    if (m_reportFromMs)
        range.fromMs = *m_reportFromMs;
    if (m_reportToMs)
        range.toMs = *m_reportToMs;
    return range;
}
