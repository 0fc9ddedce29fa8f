/*
 * Words each kind of doubt for the user, taking the limits it quotes from the catalog, so that the
 * text follows the numbers the catalog holds.
 */
#include "DoubtText.h"

#include "QuantityCatalog.h"

namespace {

QString limit(double value)
{
    // The 'g' format drops trailing zeros: 4.5 stays "4.5".
    return QString::number(value, 'g', 6);
}

QString range(const Quantity::Plausible &p, const char *unit)
{
    // A quantity without a unit gets no trailing space either.
    const QString u = *unit ? u' ' + QString::fromUtf8(unit) : QString();
    return limit(p.low) + u'…' + limit(p.high) + u;
}

} // namespace

QString DoubtText::of(QuantityId id, Doubt doubt)
{
    switch (doubt) {
    case Doubt::None:
        return QString();
    case Doubt::OutOfRange:
        return QStringLiteral("вне пределов ") +
               range(QuantityCatalog::plausible(id), QuantityCatalog::entry(id).unit);
    case Doubt::Jump:
        return QStringLiteral("скачок, какого модель не делает");
    case Doubt::CellRange:
        return QStringLiteral("банка вне пределов ") + range(QuantityCatalog::CellVolts, "В");
    case Doubt::CellSum:
        return QStringLiteral("сумма банок не сходится с напряжением батареи");
    }
    // Reached only by a value outside the enum. With no default case, compilers that check enum
    // switches can point at a new Doubt left without words.
    return QString();
}
