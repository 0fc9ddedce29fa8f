#pragma once

#include "capture/RawTiming.h"

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

// How a raw .bin is timed, chosen in the window as --rate and --start choose
// it on the command line: a pace in bytes a second and a start time, each
// left to the recording when empty.
class RawTimingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RawTimingDialog(const RawTiming &current, QWidget *parent = nullptr);

    // Nothing while the start is no time.
    std::optional<RawTiming> timing() const;

private:
    void check();

    QDoubleSpinBox *m_rate;
    QLineEdit *m_start;
    QLabel *m_problem;
    QDialogButtonBox *m_buttons;
};
