#pragma once

class AlarmEngine;
class InstrumentsPage;

// Colours each reading of the instruments page whose alarm is on, in the
// alarm bar's colour for that alarm.
class InstrumentAlarms
{
public:
    static void show(InstrumentsPage &page, const AlarmEngine &engine);
};
