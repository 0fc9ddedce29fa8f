/*
 * Lets the user edit the alarm settings and read the alarm journal. m_settings is the working
 * copy: the constructor loads it from the store, the builders fill the widgets from it, and each
 * edit changes it and then goes through commit(), which saves it and tells the listeners. Typed
 * numbers pass through the take methods, which parse first and hand bad input to refuse(), so
 * m_settings keeps its last accepted value. A capacity changed elsewhere comes in through
 * showCapacity() instead.
 */
#include "app/alarms/AlarmsPage.h"

#include "alarms/RussianNumber.h"
#include "settings/AppSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QString number(double value)
{
    return QLocale::c().toString(value, 'g', 10);
}

} // namespace

AlarmsPage::AlarmsPage(AppSettings &stored, QWidget *parent) : QWidget(parent), m_stored(stored)
{
    QStringList problems;
    // Loaded before any widget is built, because the builders read m_settings. The problems wait
    // until the end of the constructor, when there is a journal to write them to.
    m_settings = m_stored.alarms(&problems);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    auto *scroll = new QScrollArea(splitter);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->addWidget(buildRules());
    column->addWidget(buildExtras());
    column->addStretch();
    scroll->setWidget(content);

    auto *journalBox = new QGroupBox(QStringLiteral("Журнал тревог"), splitter);
    auto *journalLayout = new QVBoxLayout(journalBox);
    m_journal = new QPlainTextEdit(journalBox);
    m_journal->setObjectName(QStringLiteral("alarmJournal"));
    m_journal->setReadOnly(true);
    // A notice is long; it must read whole without scrolling sideways.
    m_journal->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    journalLayout->addWidget(m_journal);
    splitter->addWidget(scroll);
    splitter->addWidget(journalBox);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // Every rule and the test button in view at the window's first size, the journal below.
    splitter->setSizes({content->sizeHint().height(), 200});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    if (!problems.isEmpty())
        addJournalLine(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                       QStringLiteral(" настройки тревог не прочитались (") +
                       problems.join(QStringLiteral(", ")) +
                       QStringLiteral("), взяты значения по умолчанию"));
}

QWidget *AlarmsPage::buildRules()
{
    auto *box = new QGroupBox(QStringLiteral("Тревоги"));
    auto *grid = new QGridLayout(box);
    const QStringList headers{QStringLiteral("Тревога"), QStringLiteral("Порог"), QString(),
                              QStringLiteral("Повтор, с"),
                              QStringLiteral("Что сказать ({значение} — число словами)")};
    for (int c = 0; c < headers.size(); ++c)
        grid->addWidget(new QLabel(headers[c], box), 0, c);
    // Row 0 holds the headers, so alarm i sits in row i + 1. The cast relies on the AlarmId values
    // running from 0 to Count - 1 without gaps.
    for (int i = 0; i < AlarmCatalog::Count; ++i)
        addRuleRow(*grid, i + 1, AlarmId(i));
    grid->setColumnStretch(4, 1);
    return box;
}

void AlarmsPage::addRuleRow(QGridLayout &grid, int row, AlarmId id)
{
    QWidget *parent = grid.parentWidget();
    const QString key = AlarmCatalog::key(id);
    // Used only to fill the widgets here. The handlers capture the id and look the rule up again
    // when they run, so they don't hold on to this local reference.
    AlarmRule &rule = m_settings.rule(id);

    auto *on = new QCheckBox(AlarmCatalog::caption(id), parent);
    on->setObjectName(QStringLiteral("alarmOn_") + key);
    // Set before the signal is connected, so that filling in a stored value does not count as an
    // edit and save the settings again.
    on->setChecked(rule.enabled);
    connect(on, &QCheckBox::toggled, this, [this, id](bool checked) {
        m_settings.rule(id).enabled = checked;
        commit();
    });
    grid.addWidget(on, row, 0);

    // An alarm without a threshold leaves columns 1 and 2 of its row blank and gets no entry in
    // m_thresholds here. takeThreshold() is reached only from an edit made in this branch, so it
    // finds its entry filled.
    if (AlarmCatalog::hasThreshold(id)) {
        auto *threshold = numberEdit(QStringLiteral("alarmThreshold_") + key, number(rule.threshold), 7);
        threshold->setToolTip(QStringLiteral("от %1 до %2")
                                  .arg(number(AlarmCatalog::minimum(id)), number(AlarmCatalog::maximum(id))));
        connect(threshold, &QLineEdit::editingFinished, this, [this, id] { takeThreshold(id); });
        m_thresholds[std::size_t(id)] = threshold;
        grid.addWidget(threshold, row, 1);
        grid.addWidget(new QLabel(AlarmCatalog::unitText(id), parent), row, 2);
    }

    // The rule keeps milliseconds and the field shows seconds: 30000 appears as "30", and
    // takeRepeat() multiplies it back.
    auto *repeat = numberEdit(QStringLiteral("alarmRepeat_") + key, number(double(rule.repeatMs) / 1000), 5);
    repeat->setToolTip(QStringLiteral("0 — не повторять"));
    connect(repeat, &QLineEdit::editingFinished, this, [this, id] { takeRepeat(id); });
    m_repeats[std::size_t(id)] = repeat;
    grid.addWidget(repeat, row, 3);

    auto *voice = new QLineEdit(rule.voiceText, parent);
    voice->setObjectName(QStringLiteral("alarmVoice_") + key);
    voice->setMinimumWidth(
        voice->fontMetrics().horizontalAdvance(QStringLiteral("Батарея критическая: {значение} на банку")) +
        12);
    // editingFinished also comes when the field merely loses focus, so the text is compared first;
    // otherwise tabbing through the rows would save the settings and clear a refusal still on
    // show.
    connect(voice, &QLineEdit::editingFinished, this, [this, id, voice] {
        if (m_settings.rule(id).voiceText == voice->text())
            return;
        m_settings.rule(id).voiceText = voice->text();
        commit();
    });
    grid.addWidget(voice, row, 4);
}

// The edit is made without a parent; adding it to a grid already installed on a box gives it one,
// and with it an owner. The width is a number of digits plus a small margin, and limits only the
// field's size on screen, not the length of what can be typed.
QLineEdit *AlarmsPage::numberEdit(const QString &name, const QString &text, int width)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(width, u'0')) + 16);
    return edit;
}

QWidget *AlarmsPage::buildExtras()
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);

    grid->addWidget(new QLabel(QStringLiteral("Ёмкость батареи для тревоги по заряду, мА·ч:"), box), 0, 0);
    m_capacity = numberEdit(QStringLiteral("alarmCapacity"), number(m_settings.capacityMah), 7);
    m_capacity->setToolTip(QStringLiteral("Та же ёмкость, по которой на странице «Полёт» считается время "
                                          "полёта; 0 — не знаю, тревога по заряду молчит"));
    connect(m_capacity, &QLineEdit::editingFinished, this, &AlarmsPage::takeCapacity);
    // Set on "Полёт" too.
    connect(&m_stored, &AppSettings::packCapacityChanged, this, &AlarmsPage::showCapacity);
    grid->addWidget(m_capacity, 0, 1);

    auto *calloutOn = new QCheckBox(QStringLiteral("Называть каждые, с:"), box);
    calloutOn->setObjectName(QStringLiteral("calloutOn"));
    calloutOn->setChecked(m_settings.calloutEnabled);
    connect(calloutOn, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.calloutEnabled = on;
        commit();
    });
    grid->addWidget(calloutOn, 1, 0);
    m_calloutSeconds =
        numberEdit(QStringLiteral("calloutSeconds"), QString::number(m_settings.calloutSeconds), 7);
    connect(m_calloutSeconds, &QLineEdit::editingFinished, this, &AlarmsPage::takeCalloutSeconds);
    grid->addWidget(m_calloutSeconds, 1, 1);
    auto *calloutValue = new QComboBox(box);
    calloutValue->setObjectName(QStringLiteral("calloutValue"));
    // Items are added in the order of the enum, so an item's index is its CalloutValue. The
    // handler below casts the index straight back, which holds only while the list is neither
    // sorted nor filtered.
    for (int v = 0; v < int(AlarmSettings::CalloutValue::Count); ++v)
        calloutValue->addItem(AlarmSettings::calloutCaption(AlarmSettings::CalloutValue(v)));
    calloutValue->setCurrentIndex(int(m_settings.calloutValue));
    connect(calloutValue, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_settings.calloutValue = AlarmSettings::CalloutValue(index);
        commit();
    });
    grid->addWidget(calloutValue, 1, 2);

    auto *test = new QPushButton(QStringLiteral("Проверить"), box);
    test->setObjectName(QStringLiteral("alarmTestButton"));
    test->setToolTip(QStringLiteral("Произнести пробную тревогу"));
    // The text is made at the click, so it uses the wording as it stands then, not as it was when
    // the page was built.
    connect(test, &QPushButton::clicked, this, [this] { emit testRequested(testCallout(m_settings)); });
    grid->addWidget(test, 2, 0, Qt::AlignLeft);
    m_voiceStatus = new QLabel(box);
    m_voiceStatus->setObjectName(QStringLiteral("voiceStatus"));
    m_voiceStatus->setWordWrap(true);
    m_voiceStatus->setTextFormat(Qt::PlainText);
    grid->addWidget(m_voiceStatus, 2, 1, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("Называть остаток полёта, мин:"), box), 4, 0);
    m_timeLeftMinutes = new QLineEdit(AlarmSettings::minutesText(m_settings.timeLeftMinutes), box);
    m_timeLeftMinutes->setObjectName(QStringLiteral("timeLeftMinutes"));
    m_timeLeftMinutes->setToolTip(QStringLiteral("Целые минуты через пробел; говорит «%1»")
                                      .arg(AlarmCatalog::caption(AlarmId::TimeLeftCallout)));
    connect(m_timeLeftMinutes, &QLineEdit::editingFinished, this, &AlarmsPage::takeTimeLeftMinutes);
    grid->addWidget(m_timeLeftMinutes, 4, 1, 1, 2);

    m_refusal = new QLabel(box);
    m_refusal->setObjectName(QStringLiteral("alarmSettingsRefusal"));
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(QStringLiteral("color: #c00000;"));
    // Row 3, between the test button and the minutes in row 4, although it is added last: the grid
    // places by row number, not by order of adding.
    grid->addWidget(m_refusal, 3, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    return box;
}

// Text equal to the stored value returns early, without parsing or saving. Otherwise the value is
// parsed, and either refused with the old text put back or stored and written out again in the
// form number() gives, so that a value read as 3.5 from "3.50" shows as "3.5" and matches at the
// next comparison.
void AlarmsPage::takeThreshold(AlarmId id)
{
    QLineEdit *edit = m_thresholds[std::size_t(id)];
    const QString old = number(m_settings.rule(id).threshold);
    if (edit->text() == old)
        return;
    QString error;
    const std::optional<double> value = AlarmSettings::parseThreshold(id, edit->text(), &error);
    if (!value) {
        refuse(edit, old, AlarmCatalog::caption(id) + QStringLiteral(": ") + error);
        return;
    }
    m_settings.rule(id).threshold = *value;
    edit->setText(number(*value));
    commit();
}

void AlarmsPage::takeRepeat(AlarmId id)
{
    QLineEdit *edit = m_repeats[std::size_t(id)];
    const QString old = number(double(m_settings.rule(id).repeatMs) / 1000);
    if (edit->text() == old)
        return;
    QString error;
    const std::optional<int> value = AlarmSettings::parseWhole(edit->text(), AlarmSettings::MinRepeatSeconds,
                                                               AlarmSettings::MaxRepeatSeconds, &error);
    if (!value) {
        refuse(edit, old, AlarmCatalog::caption(id) + QStringLiteral(", повтор: ") + error);
        return;
    }
    // Widened before multiplying, so the product is computed in 64 bits and can't overflow an int.
    m_settings.rule(id).repeatMs = qint64(*value) * 1000;
    commit();
}

void AlarmsPage::takeTimeLeftMinutes()
{
    const QString old = AlarmSettings::minutesText(m_settings.timeLeftMinutes);
    if (m_timeLeftMinutes->text() == old)
        return;
    QString error;
    const std::optional<QList<int>> minutes = AlarmSettings::parseMinutes(m_timeLeftMinutes->text(), &error);
    if (!minutes) {
        refuse(m_timeLeftMinutes, old, QStringLiteral("Остаток полёта: ") + error);
        return;
    }
    m_settings.timeLeftMinutes = *minutes;
    // Rewritten in the form minutesText() gives, the one the check at the top compares with, so
    // the same list is not taken for a new edit next time.
    m_timeLeftMinutes->setText(AlarmSettings::minutesText(*minutes));
    commit();
}

void AlarmsPage::takeCapacity()
{
    const QString old = number(m_settings.capacityMah);
    if (m_capacity->text() == old)
        return;
    QString error;
    const std::optional<int> value = AlarmSettings::parseCapacity(m_capacity->text(), &error);
    if (!value) {
        refuse(m_capacity, old, QStringLiteral("Ёмкость батареи: ") + error);
        return;
    }
    // Changed before commit() saves it, so if the store answers with packCapacityChanged for the
    // same figure, showCapacity() finds it equal and does nothing.
    m_settings.capacityMah = *value;
    commit();
}

// Takes a capacity that came from the store, so it does not go through commit() and write it back;
// it only updates the field and tells the listeners. The equality check ends the round trip when
// the change began on this page.
void AlarmsPage::showCapacity(double mah)
{
    if (m_settings.capacityMah == mah)
        return;
    m_settings.capacityMah = mah;
    m_capacity->setText(number(mah));
    emit settingsChanged(m_settings);
}

void AlarmsPage::takeCalloutSeconds()
{
    const QString old = QString::number(m_settings.calloutSeconds);
    if (m_calloutSeconds->text() == old)
        return;
    QString error;
    const std::optional<int> value = AlarmSettings::parseWhole(
        m_calloutSeconds->text(), AlarmSettings::MinCalloutSeconds, AlarmSettings::MaxCalloutSeconds, &error);
    if (!value) {
        refuse(m_calloutSeconds, old, QStringLiteral("Интервал называния: ") + error);
        return;
    }
    m_settings.calloutSeconds = *value;
    commit();
}

// Leaves m_settings alone and saves nothing. With the old text back in place, a further
// editingFinished from the same field finds no change and returns early, so the reason stays
// readable until the next commit() clears it.
void AlarmsPage::refuse(QLineEdit *edit, const QString &oldText, const QString &reason)
{
    edit->setText(oldText);
    m_refusal->setText(reason + QStringLiteral(". Оставлено прежнее значение ") + oldText + u'.');
}

QString AlarmsPage::refusal() const
{
    return m_refusal->text();
}

// The one way an edit made on this page takes effect: callers change m_settings first, then call
// this. Listeners are told after the store has been updated, and they get the whole set of
// settings, not just the changed one.
void AlarmsPage::commit()
{
    m_refusal->clear();
    m_stored.setAlarms(m_settings);
    emit settingsChanged(m_settings);
}

void AlarmsPage::setMuted(bool muted)
{
    if (m_settings.muted == muted)
        return;
    m_settings.muted = muted;
    commit();
}

void AlarmsPage::addJournalLine(const QString &line)
{
    m_journal->appendPlainText(line);
}

// Removes one matching line for each line given, searching from the end, so with equal lines the
// newest goes: A, B, A with A withdrawn leaves A, B. Only a whole, exact match counts, and a line
// no longer in the journal is skipped.
void AlarmsPage::withdrawJournalLines(const QStringList &lines)
{
    QStringList shown = m_journal->toPlainText().split(u'\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const qsizetype at = shown.lastIndexOf(*line);
        if (at >= 0)
            shown.removeAt(at);
    }
    m_journal->setPlainText(shown.join(u'\n'));
    // setPlainText() puts the cursor back at the start; moving it to the end brings the newest
    // lines into view again.
    m_journal->moveCursor(QTextCursor::End);
}

QString AlarmsPage::journalText() const
{
    return m_journal->toPlainText();
}

void AlarmsPage::setVoiceStatus(const QString &text)
{
    m_voiceStatus->setText(text);
}

// Builds the sample from the low-cell alarm's own wording, whether or not that alarm is enabled,
// with 3.4 volts in words in place of each value mark. Wording without the mark is spoken as it
// is.
QString AlarmsPage::testCallout(const AlarmSettings &settings)
{
    QString text = settings.rule(AlarmId::CellLow).voiceText;
    text.replace(AlarmCatalog::valueMark(), RussianNumber::volts(3.4));
    return QStringLiteral("Проверка. ") + text;
}
