/*
 * Keeps stepping and typing out of the gap between 0 and the smallest capacity the alarm accepts.
 */
#include "app/flightview/CapacitySpinBox.h"

#include "alarms/AlarmSettings.h"

CapacitySpinBox::CapacitySpinBox(QWidget *parent) : QSpinBox(parent)
{
    setRange(0, int(AlarmSettings::MaxCapacityMah));
}

void CapacitySpinBox::stepBy(int steps)
{
    const int least = int(AlarmSettings::MinCapacityMah);
    const int next = value() + steps * singleStep();
    // If the minimum were 100 and the step 10, up from 0 would give 100, down from 105 would give
    // 100, and down from 100 would give 0.
    if (next > 0 && next < least)
        setValue((steps > 0 || value() > least) ? least : 0);
    else
        QSpinBox::stepBy(steps);
}

QValidator::State CapacitySpinBox::validate(QString &text, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    // Intermediate, not Invalid, so the digits of a larger number can still be typed.
    if (state == QValidator::Acceptable && !AlarmSettings::isCapacity(valueFromText(text)))
        return QValidator::Intermediate;
    return state;
}
