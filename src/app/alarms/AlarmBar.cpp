/*
 * Paints the alarms that are on as one coloured line of text. describe() turns the engine's list
 * into pairs of severity and text, and showAlarms() takes such a list, picks the colours from its
 * first entry and shows or hides the bar.
 */
#include "app/alarms/AlarmBar.h"

#include "alarms/AlarmCatalog.h"
#include "alarms/AlarmEngine.h"

#include <QHBoxLayout>
#include <QLabel>

AlarmBar::AlarmBar(QWidget *parent) : QFrame(parent), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("alarmBar"));
    // Without this the bar would not fill itself with its own Window colour, which showAlarms()
    // sets through the palette.
    setAutoFillBackground(true);
    m_label->setObjectName(QStringLiteral("alarmText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_label);
    hide();
}

QColor AlarmBar::colour(AlarmSeverity severity)
{
    return severity == AlarmSeverity::Critical ? QColor(0xc0, 0x00, 0x00) : QColor(0xe0, 0x8a, 0x00);
}

void AlarmBar::showAlarms(const Shown &alarms)
{
    if (alarms.empty()) {
        m_label->clear();
        hide();
        return;
    }
    QStringList texts;
    for (const auto &[severity, text] : alarms)
        texts << text;
    // The first entry decides for the whole bar, so the list must come with critical alarms first:
    // a warning in front would turn the bar amber even with a critical one behind it.
    m_critical = alarms.front().first == AlarmSeverity::Critical;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour(alarms.front().first));
    palette.setColor(QPalette::WindowText, m_critical ? Qt::white : Qt::black);
    setPalette(palette);
    m_label->setText(texts.join(QStringLiteral("   •   ")));
    show();
}

QString AlarmBar::text() const
{
    return m_label->text();
}

AlarmBar::Shown AlarmBar::describe(const AlarmEngine &engine)
{
    Shown shown;
    for (AlarmId id : engine.shownAlarms()) {
        QString text = AlarmCatalog::caption(id);
        const QString value = engine.valueText(id);
        if (!value.isEmpty())
            text += QStringLiteral(": ") + value;
        shown.emplace_back(AlarmCatalog::severity(id), text);
    }
    return shown;
}
