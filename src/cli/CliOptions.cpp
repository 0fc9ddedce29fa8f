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
        "                 [--alarms ФАЙЛ] [-o ВЫХОД]\n"
        "      разбирает захват .dtlog или сырые байты .bin; без -o пишет в стандартный вывод;\n"
        "      формат по умолчанию template: те же байты, что файл записи окна;\n"
        "      alarms: журнал тревог, который поднимает воспроизведение записи в окне\n"
        "  dtelemetry-cli info ФАЙЛ\n"
        "      длительность, байты, кадры, перерывы и ошибки записи\n"
        "  dtelemetry-cli map ФАЙЛ -o КАРТА.png [--size ШxВ] [--tiles ШАБЛОН-URL|ФАЙЛ.mbtiles] [--zoom Z]\n"
        "      рисует трек записи на карте, как страница «Карта»; без --tiles — на сетке;\n"
        "      без --zoom масштаб подбирается под весь трек\n"
        "Без --template берётся шаблон, с которым открывается окно.\n"
        "--alarms: пороги тревог из ini-файла (группа alarms, как в настройках окна);\n"
        "без него — пороги по умолчанию.\n"
        "Коды выхода: 0 успех, 1 ошибка во входных данных или файлах, 2 ошибка в командной строке.\n");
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
    if (o.m_error.isEmpty() && o.m_command == Command::Map && !o.m_target.isEmpty() && o.m_output.isEmpty())
        o.m_error = QStringLiteral("не указан файл картинки (-o)");
    if (o.m_error.isEmpty() && o.m_target.isEmpty())
        o.m_error = o.m_command == Command::Record ? QStringLiteral("не указан порт")
                                                   : QStringLiteral("не указан файл записи");
    return o;
}

bool CliOptions::allows(const QString &option) const
{
    if (option == QLatin1String("--template") || option == QLatin1String("--alarms"))
        return m_command == Command::Record || m_command == Command::Decode;
    if (option == QLatin1String("--dir"))
        return m_command == Command::Record;
    if (option == QLatin1String("-o"))
        return m_command == Command::Decode || m_command == Command::Map;
    if (option == QLatin1String("--format"))
        return m_command == Command::Decode;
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
    } else if (option == QLatin1String("--template")) {
        m_templateFile = value;
    } else if (option == QLatin1String("--dir")) {
        m_folder = value;
    } else if (option == QLatin1String("--alarms")) {
        m_alarmSettingsFile = value;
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
