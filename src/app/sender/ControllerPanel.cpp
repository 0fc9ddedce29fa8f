#include "ControllerPanel.h"

#include "app/widgets/ElidedLabel.h"
#include "flight/FlightState.h"
#include "flight/QuantityCatalog.h"

#include <QGridLayout>
#include <QLabel>

namespace {

using Measure = FlightState::Measure;

// The values after the sender, in order, two to a row.
constexpr Measure Shown[] = {Measure::FlightMode, Measure::Armed,    Measure::Satellites,
                             Measure::GpsFixType, Measure::Dop,      Measure::HomeSet,
                             Measure::Uptime,     Measure::Throttle, Measure::FuelDrawn,
                             Measure::ControllerHomeDistance};

// Under the panel's own title "по контроллеру" goes without saying: short
// enough for two pairs a row in the page's narrowest column. The catalog's
// whole caption is the tooltip.
constexpr const char *ShortCaptions[] = {"Режим", "Взведён", "Спутники", "Фикс. GPS", "DOP",
                                         "Дом",   "Работа",  "Газ",      "Расход",   "До дома"};

const QColor StaleColor(0x80, 0x80, 0x80);

QString uptimeText(double seconds)
{
    const qint64 s = qint64(seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ControllerPanel::ControllerPanel(const FlightState &flight, Clock now, QWidget *parent)
    : QGroupBox(QStringLiteral("Контроллер"), parent), m_flight(flight), m_now(std::move(now))
{
    setObjectName(QStringLiteral("groupController"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 0, 4, 2);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    for (int i = 1; i < Rows; ++i) {
        // Values never widen the panel: a longer one is cut short, whole in its tooltip.
        auto *value = new ElidedLabel(this);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_values[std::size_t(i)] = value;
        auto *caption = new QLabel(QString::fromUtf8(ShortCaptions[i - 1]), this);
        caption->setToolTip(QString::fromUtf8(QuantityCatalog::entry(Shown[i - 1]).caption));
        const int row = (i - 1) / 2;
        const int column = (i - 1) % 2 * 2;
        // The second pair stands apart from the first one's value.
        if (column > 0)
            caption->setContentsMargins(6, 0, 0, 0);
        grid->addWidget(caption, row, column);
        grid->addWidget(value, row, column + 1);
    }
    refresh();
}

void ControllerPanel::refresh()
{
    const SenderConventions &sender = m_flight.sender();
    setVisible(sender.sender() != Sender::FrSkySensors);
    if (isHidden())
        return;
    const qint64 now = m_now();
    showSender(sender);
    for (int i = 0; i < Rows - 1; ++i) {
        const Quantity &q = m_flight.quantity(Shown[i]);
        if (!q.hasValue()) {
            showRow(i + 1, QStringLiteral("нет данных"), true);
            continue;
        }
        QString text;
        switch (Shown[i]) {
        case Measure::FlightMode:
            text = sender.flightModeText();
            break;
        case Measure::Armed:
        case Measure::HomeSet:
            text = q.value() != 0 ? QStringLiteral("да") : QStringLiteral("нет");
            break;
        case Measure::GpsFixType:
            text = SenderConventions::fixTypeText(int(q.value()));
            break;
        case Measure::Uptime:
            text = uptimeText(q.value());
            break;
        default: {
            const QuantityCatalog::Entry &e = QuantityCatalog::entry(Shown[i]);
            text = QString::number(q.value(), 'f', e.decimals);
            if (*e.unit)
                text += QLatin1Char(' ') + QString::fromUtf8(e.unit);
        }
        }
        showRow(i + 1, text, q.isStale(now));
    }
}

QString ControllerPanel::valueText(int row) const
{
    return row == 0 ? m_evidence : m_values[std::size_t(row)]->text();
}

// The page's columns have no line to spare: the sender's name goes in the
// title, the evidence in its tooltip.
void ControllerPanel::showSender(const SenderConventions &sender)
{
    const QString evidence = sender.evidenceText();
    if (evidence == m_evidence)
        return;
    m_evidence = evidence;
    setTitle(QStringLiteral("Контроллер: ") + SenderNames::text(sender.sender()));
    setToolTip(evidence);
}

void ControllerPanel::showRow(int row, const QString &text, bool stale)
{
    ElidedLabel *label = m_values[std::size_t(row)];
    label->setText(text);
    QPalette palette;
    if (stale)
        palette.setColor(QPalette::WindowText, StaleColor);
    label->setPalette(palette);
}
