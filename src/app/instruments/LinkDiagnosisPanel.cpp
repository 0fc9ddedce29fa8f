/*
 * Draws the link's counters in a four-column grid, as caption and value pairs, with a red
 * diagnosis across the row beneath them. The constructor builds the labels, then hands refresh to
 * a timer. Each refresh takes one set of figures from the callback and derives both the numbers
 * and the diagnosis from it, so the two agree. The labels' object names double as keys for reading
 * a counter's text back.
 */
#include "app/instruments/LinkDiagnosisPanel.h"

#include "app/widgets/ShownPageTimer.h"
#include "app/widgets/SteadyLabel.h"
#include "diagnosis/LinkDiagnosis.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const QColor FaultColor(0xC0, 0x00, 0x00);

QString rate(double perSecond)
{
    return QString::number(perSecond, 'f', perSecond < 100 ? 1 : 0);
}

// Milliseconds to seconds with one decimal: 1234 is shown as 1.2. A negative age means it has not
// happened yet and gets words instead of a number; 0 is a real age, "0.0".
QString age(qint64 ms)
{
    return ms < 0 ? QStringLiteral("не было")
                  : QString::number(double(ms) / 1000, 'f', 1) + QStringLiteral(" с назад");
}

} // namespace

LinkDiagnosisPanel::LinkDiagnosisPanel(Source figures, QWidget *parent)
    : QGroupBox(QStringLiteral("Линия"), parent), m_figures(std::move(figures))
{
    setObjectName(QStringLiteral("groupLinkDiagnosis"));
    // Smaller than the readings: it fits the room the right column has left.
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    // Constructing the grid with this as parent installs it as the panel's layout, which
    // addCounter relies on, so it must come before the first counter.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);

    const QString rateWidest = QStringLiteral("0000");
    const QString ageWidest = QStringLiteral("000.0 с назад");
    m_bytes = addCounter(0, 0, "bytesPerSecond", QStringLiteral("Байт/с"), rateWidest);
    m_badFrames = addCounter(0, 2, "badFramesPerSecond", QStringLiteral("Испорчено/с"), rateWidest);
    m_linkFrames = addCounter(1, 0, "linkFramesPerSecond", QStringLiteral("Связь/с"), rateWidest);
    m_hubFrames = addCounter(1, 2, "hubFramesPerSecond", QStringLiteral("Хаб/с"), rateWidest);
    m_sinceByte = addCounter(2, 0, "sinceByte", QStringLiteral("Байт"), ageWidest);
    m_sinceFrame = addCounter(2, 2, "sinceFrame", QStringLiteral("Кадр"), ageWidest);
    // Under the narrower captions: the column of ages is as wide as the panel can be.
    m_doubtful = addCounter(3, 2, "doubtfulValues", QStringLiteral("Сомнительных"), QStringLiteral("00000"));
    grid->setColumnStretch(3, 1);
    setToolTip(QStringLiteral("За последние 5 с: байт, кадров связи, кадров хаба и испорченных кадров в "
                              "секунду; сколько прошло после последнего байта и последнего целого кадра; "
                              "сколько значений за связь вышло за пределы того, что шлёт модель"));

    m_diagnosis = new QLabel(this);
    m_diagnosis->setObjectName(QStringLiteral("linkDiagnosis"));
    m_diagnosis->setWordWrap(true);
    QPalette palette = m_diagnosis->palette();
    palette.setColor(QPalette::WindowText, FaultColor);
    m_diagnosis->setPalette(palette);
    grid->addWidget(m_diagnosis, 4, 0, 1, 4);

    new ShownPageTimer(*this, RedrawIntervalMs, [this] { refresh(); });
    // Fills the labels at once instead of leaving them blank until a tick; it must stay last, as
    // refresh uses every label made above.
    refresh();
}

// Takes two cells, the caption at the given column and the value right of it, so pairs start at
// column 0 or 2.
SteadyLabel *LinkDiagnosisPanel::addCounter(int row, int column, const char *name, const QString &caption,
                                            const QString &widest)
{
    auto *grid = static_cast<QGridLayout *>(layout());
    grid->addWidget(new QLabel(caption, this), row, column);
    auto *value = new SteadyLabel(this);
    value->setObjectName(QLatin1String(name));
    // Its width from the start, in the window's font too, which comes later.
    value->reserve(widest);
    grid->addWidget(value, row, column + 1);
    return value;
}

void LinkDiagnosisPanel::refresh()
{
    const LinkFigures f = m_figures();
    m_bytes->setText(rate(f.bytesPerSecond));
    m_linkFrames->setText(rate(f.linkFramesPerSecond));
    m_hubFrames->setText(rate(f.hubFramesPerSecond));
    m_badFrames->setText(rate(f.badFramesPerSecond));
    m_sinceByte->setText(age(f.msSinceByte));
    m_sinceFrame->setText(age(f.msSinceFrame));
    m_doubtful->setText(QString::number(f.doubtfulValues));
    const QString text = LinkDiagnosis::text(f);
    if (m_diagnosis->text() != text)
        m_diagnosis->setText(text);
}

// Finds the value label by the name given to addCounter; an unknown name yields an empty string.
QString LinkDiagnosisPanel::counterText(const char *name) const
{
    const auto *label = findChild<SteadyLabel *>(QLatin1String(name));
    return label ? label->text() : QString();
}

QString LinkDiagnosisPanel::diagnosisText() const
{
    return m_diagnosis->text();
}
