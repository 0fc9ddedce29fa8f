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
// small type, so that it never passes for a number. A doubtful value is
// drawn in a colour of its own with a "?" before it, its reason in the
// tooltip. The value and age
// columns keep the width of the widest text they were made for, so the page
// does not shift as numbers change.
class ReadingRow
{
public:
    static constexpr int ValuePixelSize = 16;

    // Labels are named "caption<name>", "value<name>", "age<name>" and "doubt<name>".
    ReadingRow(QGridLayout &grid, int row, const QString &caption, const QString &name,
               const QString &widestValue);

    // `doubt` says why the value is doubtful; empty: it is not.
    void showValue(const QString &text, qint64 ageMs, bool stale, const QString &doubt = QString());
    void showNoData();
    // The colour of the value's alarm while it is on (invalid: none); a
    // stale value stays grey, never drawn as an alarm of now.
    void setAlarmColour(const QColor &colour);
    // The value's type, this many times its size at the default window.
    void setFontFactor(double factor);
    QColor valueColour() const;

    QString valueText() const;
    QString ageText() const;
    bool isStale() const { return m_stale; }
    bool isDoubtful() const { return !m_doubt.isEmpty(); }
    QString doubtText() const { return m_doubt; }
    QWidget *valueLabel() const;
    QWidget *ageLabel() const;
    // The "?" of a doubtful value, hidden otherwise.
    QWidget *doubtMark() const;

    // "2 с назад", "5 мин назад", "3 ч назад".
    static QString ageText(qint64 ageMs);
    static QColor staleColor() { return QColor(0x80, 0x80, 0x80); }
    static QColor doubtfulColor() { return QColor(0xB0, 0x60, 0x00); }
    // A doubtful text where it has no mark of its own: with a "?".
    static QString doubtfulText(const QString &text) { return text + QStringLiteral(" ?"); }
    // Only the size and weight: the family follows the window's.
    static QFont valueFont();

private:
    void applyValueFont();
    void setLook(bool hasValue, bool stale, const QString &doubt);
    void applyColours();

    QLabel *m_caption;
    SteadyLabel *m_value;
    SteadyLabel *m_age;
    QLabel *m_doubtMark;
    bool m_hasValue = true;
    double m_fontFactor = 1;
    bool m_stale = true;
    QString m_doubt;
    QColor m_alarmColour;
};
