#pragma once

#include <QColor>

// The colours of the "Полёт" page: the day's high contrast for sunlight, or
// the night's dark one. Stale values are grey and doubtful ones brown, as on
// "Приборы", in shades each background shows.
struct FlightTheme
{
    QColor background;
    QColor tile;
    QColor border;
    QColor text;
    QColor caption;
    QColor stale;
    QColor doubtful;
    QColor warning;
    QColor good;

    static FlightTheme day();
    static FlightTheme night();
};
