/*
 * Shows one reading in three cells of a shared grid row and repaints only what a new state
 * changes. Both showValue and showNoData set the texts first and then go through setLook, which
 * compares the new state with the stored one and decides whether the font or the colours must be
 * applied again. The font also depends on the size factor and the colours on the alarm colour, and
 * each of these has a setter that reapplies its own part. The labels take the grid's parent widget
 * as theirs, so the grid must already belong to a widget.
 */
#include "app/instruments/ReadingRow.h"

#include "app/widgets/FontScaler.h"

#include "app/widgets/SteadyLabel.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const QString NoData = QStringLiteral("нет данных");
const QString LongestAge = QStringLiteral("59 мин назад");

SteadyLabel *steadyLabel(QWidget *parent, const QString &name)
{
    auto *label = new SteadyLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// An unseen label that keeps its cell as wide as `text`, in whatever font
// the page ends up with.
void addRuler(QGridLayout &grid, int row, int column, const QString &text, const QFont &font)
{
    auto *ruler = new QLabel(text, grid.parentWidget());
    ruler->setFont(font);
    QSizePolicy policy = ruler->sizePolicy();
    // A hidden widget normally gives up its place in a layout; keeping its size lets the ruler
    // share a cell with the real label and still hold the column open.
    policy.setRetainSizeWhenHidden(true);
    ruler->setSizePolicy(policy);
    ruler->hide();
    grid.addWidget(ruler, row, column);
}

} // namespace

ReadingRow::ReadingRow(QGridLayout &grid, int row, const QString &caption, const QString &name,
                       const QString &widestValue)
{
    QWidget *parent = grid.parentWidget();
    m_caption = new QLabel(caption, parent);
    m_caption->setObjectName(QStringLiteral("caption") + name);
    m_caption->setTextFormat(Qt::PlainText);
    m_value = steadyLabel(parent, QStringLiteral("value") + name);
    // The row sizes this font itself in applyValueFont, from its own factor.
    FontScaler::leaveAlone(*m_value);
    m_age = steadyLabel(parent, QStringLiteral("age") + name);

    grid.addWidget(m_caption, row, 0);
    addRuler(grid, row, 1, widestValue, valueFont());
    grid.addWidget(m_value, row, 1);
    addRuler(grid, row, 2, LongestAge, QFont());
    grid.addWidget(m_age, row, 2);
    // In the caption's stretch, next to the value: it takes no room of its own.
    m_doubtMark = new QLabel(QStringLiteral("?"), parent);
    m_doubtMark->setObjectName(QStringLiteral("doubt") + name);
    m_doubtMark->setFont(valueFont());
    QPalette doubtPalette = m_doubtMark->palette();
    doubtPalette.setColor(QPalette::WindowText, doubtfulColor());
    m_doubtMark->setPalette(doubtPalette);
    m_doubtMark->hide();
    grid.addWidget(m_doubtMark, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    // The fields start as "has a value" and "stale", the opposite of what this call asks for, so
    // it applies both the font and the colours once.
    showNoData();
}

// The text goes first: the label measures what it shows in the font it gets.
void ReadingRow::showValue(const QString &text, qint64 ageMs, bool stale, const QString &doubt)
{
    m_value->setText(text);
    m_age->setText(ageText(ageMs));
    setLook(true, stale, doubt);
}

void ReadingRow::showNoData()
{
    m_value->setText(NoData);
    m_age->setText(QString());
    setLook(false, false, QString());
}

QString ReadingRow::valueText() const
{
    return m_value->text();
}

QString ReadingRow::ageText() const
{
    return m_age->text();
}

QWidget *ReadingRow::valueLabel() const
{
    return m_value;
}

QWidget *ReadingRow::ageLabel() const
{
    return m_age;
}

QWidget *ReadingRow::doubtMark() const
{
    return m_doubtMark;
}

QString ReadingRow::ageText(qint64 ageMs)
{
    // A negative age counts as zero, and each division drops the remainder: 59 999 ms gives 59 s,
    // 60 000 ms gives 1 min, and 3 599 999 ms still gives 59 min.
    const qint64 s = qMax<qint64>(ageMs, 0) / 1000;
    if (s < 60)
        return QStringLiteral("%1 с назад").arg(s);
    if (s < 3600)
        return QStringLiteral("%1 мин назад").arg(s / 60);
    return QStringLiteral("%1 ч назад").arg(s / 3600);
}

QFont ReadingRow::valueFont()
{
    QFont font;
    font.setPixelSize(ValuePixelSize);
    font.setBold(true);
    return font;
}

// Fonts and colours change only with the state, not with every new number.
void ReadingRow::setLook(bool hasValue, bool stale, const QString &doubt)
{
    const bool refont = hasValue != m_hasValue;
    // The colour depends on whether there is a doubt, not on its wording: going from one reason to
    // another changes only the tooltips.
    const bool recolour = stale != m_stale || doubt.isEmpty() != m_doubt.isEmpty();
    if (doubt != m_doubt) {
        m_value->setToolTip(doubt);
        m_doubtMark->setToolTip(doubt);
        m_doubtMark->setVisible(!doubt.isEmpty());
    }
    // Stored before the two calls below, which read these fields instead of taking arguments.
    m_hasValue = hasValue;
    m_stale = stale;
    m_doubt = doubt;
    if (refont)
        applyValueFont();
    if (recolour)
        applyColours();
}

void ReadingRow::setFontFactor(double factor)
{
    if (factor == m_fontFactor)
        return;
    m_fontFactor = factor;
    applyValueFont();
}

void ReadingRow::applyValueFont()
{
    m_value->setFont(FontScaler::scaled(m_hasValue ? valueFont() : QFont(), m_fontFactor));
}

void ReadingRow::setAlarmColour(const QColor &colour)
{
    if (colour == m_alarmColour)
        return;
    m_alarmColour = colour;
    applyColours();
}

QColor ReadingRow::valueColour() const
{
    return m_value->palette().color(QPalette::WindowText);
}

void ReadingRow::applyColours()
{
    for (SteadyLabel *label : {m_value, m_age}) {
        // An empty palette inherits the page's again.
        QPalette palette;
        // The order of the tests is the priority: grey wins over doubt, and doubt over an alarm.
        // The age label turns grey when stale and otherwise keeps the page's colour.
        if (m_stale)
            palette.setColor(QPalette::WindowText, staleColor());
        else if (label == m_value && !m_doubt.isEmpty())
            palette.setColor(QPalette::WindowText, doubtfulColor());
        else if (label == m_value && m_alarmColour.isValid())
            palette.setColor(QPalette::WindowText, m_alarmColour);
        label->setPalette(palette);
    }
}
