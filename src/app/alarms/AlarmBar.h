#pragma once

#include "alarms/AlarmRule.h"

#include <QColor>
#include <QFrame>

#include <utility>
#include <vector>

class AlarmEngine;
class QLabel;

// The band across the top of the window, above every page, naming each alarm
// that is on: red while any is critical, amber for warnings alone. Hidden
// when none is on, so the pages keep their room.
class AlarmBar : public QFrame
{
    Q_OBJECT
public:
    using Shown = std::vector<std::pair<AlarmSeverity, QString>>;

    explicit AlarmBar(QWidget *parent = nullptr);

    // Critical ones first, as the engine lists them.
    void showAlarms(const Shown &alarms);
    QString text() const;
    bool isCritical() const { return m_critical; }

    static QColor colour(AlarmSeverity severity);
    // Each alarm the engine shows, with its value: "Сигнал низкий: 43".
    static Shown describe(const AlarmEngine &engine);

private:
    QLabel *m_label;
    bool m_critical = false;
};
