#pragma once

#include "Doubt.h"
#include "QuantityId.h"

#include <QString>

// Why a value is doubtful, in a few Russian words for a tooltip.
class DoubtText
{
public:
    static QString of(QuantityId id, Doubt doubt);
};
