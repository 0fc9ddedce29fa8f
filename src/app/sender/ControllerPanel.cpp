#include "ControllerPanel.h"

#include "flight/FlightState.h"
#include "flight/QuantityCatalog.h"

#include <QGridLayout>
#include <QLabel>

namespace {

using Measure = FlightState::Measure;

// The rows after the sender's, in order.
constexpr Measure Shown[] = {Measure::FlightMode, Measure::Armed,    Measure::Satellites,
                             Measure::GpsFixType, Measure::Dop,      Measure::HomeSet,
                             Measure::Uptime,     Measure::Throttle, Measure::FuelDrawn,
                             Measure::ControllerHomeDistance};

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
    grid->setContentsMargins(4, 2, 4, 4);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);
    for (int row = 0; row < Rows; ++row) {
        const QString caption = row == 0 ? QStringLiteral("Отправитель")
                                         : QString::fromUtf8(QuantityCatalog::entry(Shown[row - 1]).caption);
        grid->addWidget(new QLabel(caption, this), row, 0);
        m_values[std::size_t(row)] = new QLabel(this);
        m_values[std::size_t(row)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_values[std::size_t(row)]->setWordWrap(true);
        grid->addWidget(m_values[std::size_t(row)], row, 1);
    }
    m_values[0]->setObjectName(QStringLiteral("senderEvidence"));
    refresh();
}

void ControllerPanel::refresh()
{
    const SenderConventions &sender = m_flight.sender();
    setVisible(sender.sender() != Sender::FrSkySensors);
    if (isHidden())
        return;
    const qint64 now = m_now();
    showRow(0, sender.evidenceText(), false);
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
    return m_values[std::size_t(row)]->text();
}

void ControllerPanel::showRow(int row, const QString &text, bool stale)
{
    QLabel *label = m_values[std::size_t(row)];
    label->setText(text);
    QPalette palette;
    if (stale)
        palette.setColor(QPalette::WindowText, StaleColor);
    label->setPalette(palette);
}
