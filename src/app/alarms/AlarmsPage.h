#pragma once

#include "alarms/AlarmSettings.h"

#include <QWidget>

#include <array>

class AppSettings;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The "Тревоги" page: every alarm with on/off, threshold, repeat interval and
// the words said, the pack's capacity for the charge alarm (the time left's
// too, also set on "Полёт"), the periodic callout, a test of the voice, and
// the journal of alarms. Settings are kept under "alarms/" and read back at
// the next start; a value that does not read falls back to its default with
// a line in the journal. A threshold out of range or not a number is refused
// with the reason, and the old one stays.
class AlarmsPage : public QWidget
{
    Q_OBJECT
public:
    explicit AlarmsPage(AppSettings &stored, QWidget *parent = nullptr);

    const AlarmSettings &settings() const { return m_settings; }
    void addJournalLine(const QString &line);
    // Takes out the latest of each of these lines; others stay in place.
    void withdrawJournalLines(const QStringList &lines);
    QString journalText() const;
    void setVoiceStatus(const QString &text);
    void setMuted(bool muted);
    // The reason the last typed value was refused; empty once one is taken.
    QString refusal() const;

    static QString testCallout(const AlarmSettings &settings);

signals:
    void settingsChanged(const AlarmSettings &settings);
    void testRequested(const QString &text);

private:
    QWidget *buildRules();
    QWidget *buildExtras();
    void addRuleRow(QGridLayout &grid, int row, AlarmId id);
    QLineEdit *numberEdit(const QString &name, const QString &text, int width);
    void takeThreshold(AlarmId id);
    void takeRepeat(AlarmId id);
    void takeCapacity();
    // A capacity the settings took from elsewhere: shown and passed on, not stored again.
    void showCapacity(double mah);
    void takeTimeLeftMinutes();
    void takeCalloutSeconds();
    void refuse(QLineEdit *edit, const QString &oldText, const QString &reason);
    void commit();

    AppSettings &m_stored;
    AlarmSettings m_settings;
    std::array<QLineEdit *, AlarmCatalog::Count> m_thresholds{};
    std::array<QLineEdit *, AlarmCatalog::Count> m_repeats{};
    QLineEdit *m_capacity = nullptr;
    QLineEdit *m_timeLeftMinutes = nullptr;
    QLineEdit *m_calloutSeconds = nullptr;
    QLabel *m_refusal = nullptr;
    QLabel *m_voiceStatus = nullptr;
    QPlainTextEdit *m_journal = nullptr;
};
