/*
 * Builds the model name offered for a flight from its sender and, when known, cell count.
 */
#include "FoundFlight.h"

#include "flight/Sender.h"

QString FoundFlight::suggestedModel() const
{
    const std::optional<Sender> known = SenderNames::fromKey(sender);
    QString name = known ? SenderNames::text(*known) : sender;
    if (cellCount > 0)
        name += u' ' + QString::number(cellCount) + u'S';
    return name;
}
