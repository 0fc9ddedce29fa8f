#pragma once

#include <QString>

// Distances as a pilot reads them: "350 м", "1,2 км", "12 км".
namespace DistanceText {
QString metres(double metres);
}
