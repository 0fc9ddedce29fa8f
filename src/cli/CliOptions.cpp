#include "CliOptions.h"

namespace {

struct CommandName
{
    const char *name;
    CliOptions::Command command;
};

constexpr CommandName Commands[] = {
    {"record", CliOptions::Command::Record},
    {"decode", CliOptions::Command::Decode},
    {"info", CliOptions::Command::Info},
    {"map", CliOptions::Command::Map},
};

} // namespace

QString CliOptions::usageText()
{
    return QStringLiteral(
        "Использование:\n"
        "  dtelemetry-cli record ПОРТ [--dir КАТАЛОГ] [--template ФАЙЛ] [--alarms ФАЙЛ]\n"
        "      принимает телеметрию с порта без окна: файл записи telemetry.csv и захват .dtlog\n"
        "      пишутся в КАТАЛОГ (по умолчанию текущий), журнал тревог — рядом с захватом,\n"
        "      как в окне; Ctrl+C завершает запись\n"
        "  dtelemetry-cli decode ФАЙЛ [--format csv|template|gpx|kml|jsonl|alarms] [--template ФАЙЛ]\n"
        "                 [--alarms ФАЙЛ] [--csv-dialect excel|excel-ru] [-o ВЫХОД]\n"
        "      разбирает захват .dtlog или сырые байты .bin; без -o пишет в стандартный вывод;\n"
        "      формат по умолчанию template: те же байты, что файл записи окна;\n"
        "      alarms: журнал тревог, который поднимает воспроизведение записи в окне;\n"
        "      --csv-dialect для таблиц: excel — запятые, excel-ru — точки с запятой\n"
        "      и десятичная запятая; оба с меткой UTF-8, чтобы файл открывался сразу\n"
        "  dtelemetry-cli info ФАЙЛ\n"
        "      длительность, байты, кадры, отправитель, перерывы и ошибки записи\n"
        "  dtelemetry-cli map ФАЙЛ -o КАРТА.png [--size ШxВ] [--tiles ШАБЛОН-URL|ФАЙЛ.mbtiles] [--zoom Z]\n"
        "      рисует трек записи на карте, как страница «Карта»; без --tiles — на сетке;\n"
        "      без --zoom масштаб подбирается под весь трек\n"
        "Сырые байты .bin идут в темпе часов отправителя в потоке (время GPS или время работы\n"
        "полётного контроллера), без них — 960 байт/с; decode и info принимают\n"
        "--rate БАЙТ_В_СЕКУНДУ (свой темп) и --start ВРЕМЯ (начало записи по ISO 8601:\n"
        "2024-06-14T11:58:40, с поясом или без, или только время суток 11:58:40).\n"
        "--sender auto|frsky|betaflight|inav|ardupilot (у каждой команды): чьи правила у кадров\n"
        "хаба; по умолчанию auto — отправитель узнаётся по данным, без признаков — датчики FrSky.\n"
        "Без --template берётся шаблон, с которым открывается окно.\n"
        "--alarms: пороги тревог из ini-файла (группа alarms, как в настройках окна);\n"
        "без него — пороги по умолчанию.\n"
        "Коды выхода: 0 успех, 1 ошибка во входных данных или файлах, 2 ошибка в командной строке,\n"
        "3 захват обрезан: разобраны записи до обрыва.\n");
}

CliOptions CliOptions::parse(const QStringList &arguments)
{
    CliOptions o;
    if (arguments.isEmpty()) {
        o.m_error = QStringLiteral("не указана команда");
        return o;
    }
    if (arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h"))
        return o;
    const QString &command = arguments.first();
    o.m_error = QStringLiteral("неизвестная команда: ") + command;
    for (const CommandName &c : Commands) {
        if (command == QLatin1String(c.name)) {
            o.m_command = c.command;
            o.m_error.clear();
        }
    }
    for (qsizetype i = 1; i < arguments.size() && o.m_error.isEmpty(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            o.m_command = Command::Help;
            return o;
        }
        if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            if (i + 1 >= arguments.size())
                o.m_error = QStringLiteral("нет значения у ") + argument;
            else
                o.takeOption(argument, arguments[++i]);
        } else if (o.m_target.isEmpty()) {
            o.m_target = argument;
        } else {
            o.m_error = QStringLiteral("лишний аргумент: ") + argument;
        }
    }
    if (o.m_error.isEmpty() && o.m_csvDialect.kind() != CsvDialect::Plain &&
        (o.m_format != ExportFormat::Csv || o.m_alarmJournal))
        o.m_error = QStringLiteral("--csv-dialect бывает только у --format csv");
    if (o.m_error.isEmpty() && o.m_command == Command::Map && !o.m_target.isEmpty() && o.m_output.isEmpty())
        o.m_error = QStringLiteral("не указан файл картинки (-o)");
    if (o.m_error.isEmpty() && o.m_target.isEmpty())
        o.m_error = o.m_command == Command::Record ? QStringLiteral("не указан порт")
                                                   : QStringLiteral("не указан файл записи");
    return o;
}

bool CliOptions::allows(const QString &option) const
{
    if (option == QLatin1String("--sender"))
        return true;
    if (option == QLatin1String("--template") || option == QLatin1String("--alarms"))
        return m_command == Command::Record || m_command == Command::Decode;
    if (option == QLatin1String("--dir"))
        return m_command == Command::Record;
    if (option == QLatin1String("-o"))
        return m_command == Command::Decode || m_command == Command::Map;
    if (option == QLatin1String("--format") || option == QLatin1String("--csv-dialect"))
        return m_command == Command::Decode;
    if (option == QLatin1String("--rate") || option == QLatin1String("--start"))
        return m_command == Command::Decode || m_command == Command::Info;
    if (option == QLatin1String("--size") || option == QLatin1String("--tiles") || option == QLatin1String("--zoom"))
        return m_command == Command::Map;
    return false;
}

bool CliOptions::takeOption(const QString &option, const QString &value)
{
    if (!allows(option)) {
        m_error = QStringLiteral("неизвестный параметр для этой команды: ") + option;
        return false;
    }
    if (option == QLatin1String("--format") && value == QLatin1String("alarms")) {
        m_alarmJournal = true;
    } else if (option == QLatin1String("--format")) {
        m_alarmJournal = false;
        const auto format = ExportFormat::fromName(value);
        if (!format) {
            m_error = QStringLiteral("неизвестный формат: ") + value + QStringLiteral(" (есть: ") +
                      ExportFormat::names().join(QStringLiteral(", ")) + QLatin1Char(')');
            return false;
        }
        m_format = *format;
    } else if (option == QLatin1String("--sender")) {
        const std::optional<Sender> sender = SenderNames::fromKey(value);
        if (!sender) {
            m_error = QStringLiteral("неизвестный отправитель: ") + value +
                      QStringLiteral(" (есть: auto, frsky, betaflight, inav, ardupilot)");
            return false;
        }
        m_sender = *sender;
    } else if (option == QLatin1String("--csv-dialect")) {
        const auto dialect = CsvDialect::fromName(value);
        if (!dialect) {
            m_error = QStringLiteral("неизвестный вид csv: ") + value + QStringLiteral(" (есть: ") +
                      CsvDialect::names().join(QStringLiteral(", ")) + QLatin1Char(')');
            return false;
        }
        m_csvDialect = CsvDialect(*dialect);
    } else if (option == QLatin1String("--template")) {
        m_templateFile = value;
    } else if (option == QLatin1String("--dir")) {
        m_folder = value;
    } else if (option == QLatin1String("--alarms")) {
        m_alarmSettingsFile = value;
    } else if (option == QLatin1String("--rate")) {
        if (!m_rawTiming.takeRate(value)) {
            m_error = QStringLiteral("неверный темп (байт в секунду): ") + value;
            return false;
        }
    } else if (option == QLatin1String("--start")) {
        if (!m_rawTiming.takeStart(value)) {
            m_error = QStringLiteral("неверное время начала (нужно ISO 8601): ") + value;
            return false;
        }
    } else if (option == QLatin1String("--size") || option == QLatin1String("--tiles") ||
               option == QLatin1String("--zoom")) {
        return takeMapOption(option, value);
    } else {
        m_output = value;
    }
    return true;
}

bool CliOptions::takeMapOption(const QString &option, const QString &value)
{
    if (option == QLatin1String("--tiles")) {
        m_mapTiles = value;
        return true;
    }
    if (option == QLatin1String("--zoom")) {
        bool ok = false;
        m_mapZoom = value.toInt(&ok);
        if (!ok || m_mapZoom < 1 || m_mapZoom > 19)
            m_error = QStringLiteral("масштаб --zoom от 1 до 19: ") + value;
        return m_error.isEmpty();
    }
    const QStringList parts = value.split(QLatin1Char('x'));
    bool wide = false, high = false;
    const QSize size(parts.value(0).toInt(&wide), parts.value(1).toInt(&high));
    if (parts.size() != 2 || !wide || !high || size.width() < 64 || size.height() < 64 || size.width() > 8192 ||
        size.height() > 8192)
        m_error = QStringLiteral("размер --size ШИРИНАxВЫСОТА, от 64 до 8192 точек: ") + value;
    else
        m_mapSize = size;
    return m_error.isEmpty();
}
