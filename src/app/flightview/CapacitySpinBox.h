#pragma once

#include <QSpinBox>

// A pack's capacity in mA·h: 0 when not known, else what the charge alarm
// takes, AlarmSettings::isCapacity(). Neither the arrows nor typing stop at
// a value between, which the alarm would refuse at the next start.
class CapacitySpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit CapacitySpinBox(QWidget *parent = nullptr);

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString &text, int &pos) const override;
};
