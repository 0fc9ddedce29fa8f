#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QGridLayout;
class QLabel;
class QWidget;
class SteadyLabel;

// One reading on the instruments page, a row of its group's grid: caption,
// value in large type, and the value's age. A value past its staleness limit
// is drawn grey with its age; a value never received reads "нет данных" in
// small type, so that it never passes for a number. The value and age
// columns keep the width of the widest text they were made for, so the page
// does not shift as numbers change.
class ReadingRow
{
public:
    static constexpr int ValuePixelSize = 16;

    // Labels are named "caption<name>", "value<name>" and "age<name>".
    ReadingRow(QGridLayout &grid, int row, const QString &caption, const QString &name,
               const QString &widestValue);

    void showValue(const QString &text, qint64 ageMs, bool stale);
    void showNoData();
    // The colour of the value's alarm while it is on (invalid: none); a
    // stale value stays grey, never drawn as an alarm of now.
    void setAlarmColour(const QColor &colour);
    QColor valueColour() const;

    QString valueText() const;
    QString ageText() const;
    bool isStale() const { return m_stale; }
    QWidget *valueLabel() const;
    QWidget *ageLabel() const;

    // "2 с назад", "5 мин назад", "3 ч назад".
    static QString ageText(qint64 ageMs);
    static QColor staleColor() { return QColor(0x80, 0x80, 0x80); }
    // Only the size and weight: the family follows the window's.
    static QFont valueFont();

private:
    void setLook(bool hasValue, bool stale);
    void applyColours();

    QLabel *m_caption;
    SteadyLabel *m_value;
    SteadyLabel *m_age;
    bool m_hasValue = true;
    bool m_stale = true;
    QColor m_alarmColour;
};
