/*
 * Translates dialect kinds to names and back through one shared table.
 */
#include "CsvDialect.h"

#include <array>

namespace {

// Indexed by Kind, so the order must follow the enum; a Kind without an entry would read past the
// end.
constexpr std::array Names{"plain", "excel", "excel-ru"};

} // namespace

QString CsvDialect::name(Kind kind)
{
    return QString::fromLatin1(Names[std::size_t(kind)]);
}

// The match is exact, case included: "Excel" gives nullopt.
std::optional<CsvDialect::Kind> CsvDialect::fromName(const QString &name)
{
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (name == QLatin1String(Names[i]))
            return Kind(i);
    }
    return std::nullopt;
}

QStringList CsvDialect::names()
{
    QStringList result;
    for (const char *n : Names)
        result << QString::fromLatin1(n);
    return result;
}
