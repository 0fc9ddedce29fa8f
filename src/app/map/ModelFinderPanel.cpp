/*
 * Shows where the model was last seen and how to reach it from the pilot. The caller pushes each
 * new state through show(), which fills the labels and keeps the position's URI in m_uri; the
 * button and the QR code both work from that URI. Opening it is left to whoever handles
 * openRequested.
 */
#include "app/map/ModelFinderPanel.h"

#include "map/DistanceText.h"
#include "map/GeoQrCode.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {
QString compassPoint(double bearing)
{
    static const char *const names[] = {"С", "СВ", "В", "ЮВ", "Ю", "ЮЗ", "З", "СЗ"};
    // Each name covers 45 degrees centred on its direction: 350 / 45 rounds to 8, and % 8 brings
    // it back to 0, north. The bearing must not be negative, or the index would be too.
    return QString::fromUtf8(names[int(std::lround(bearing / 45)) % 8]);
}
} // namespace

ModelFinderPanel::ModelFinderPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("<b>Где модель</b>"), this);
    m_seen = new QLabel(this);
    m_fromPilot = new QLabel(this);
    m_coordinates = new QLabel(this);
    m_coordinates->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_qr = new QLabel(this);
    m_qr->setAlignment(Qt::AlignCenter);
    m_open = new QPushButton(QStringLiteral("Открыть в картах"), this);
    for (QLabel *label : {m_seen, m_fromPilot, m_coordinates})
        label->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(m_seen);
    layout->addWidget(m_fromPilot);
    layout->addWidget(m_coordinates);
    layout->addWidget(m_qr);
    layout->addWidget(m_open);
    layout->addStretch();
    connect(m_open, &QPushButton::clicked, this, [this] { emit openRequested(QUrl(m_uri)); });
    show(std::nullopt, QString(), std::nullopt, QString());
}

// This name hides QWidget::show(), so making the panel visible needs the base class named.
void ModelFinderPanel::show(const std::optional<GeoPoint> &model, const QString &seen,
                            const std::optional<GeoPoint> &pilot, const QString &pilotName)
{
    if (!model) {
        m_seen->setText(QStringLiteral("Позиции модели ещё не было"));
        m_fromPilot->clear();
        m_coordinates->clear();
        m_qr->clear();
        m_open->setEnabled(false);
        // Forgetting the URI makes the same position, if it returns, draw its cleared QR code
        // again.
        m_uri.clear();
        return;
    }
    m_seen->setText(QStringLiteral("Последняя позиция: %1").arg(seen));
    if (pilot) {
        const double bearing = pilot->bearingTo(*model);
        // Rounding can reach 360, as 359.7 does, so % 360 turns that into 0.
        m_fromPilot->setText(QStringLiteral("От %1: %2, азимут %3° (%4)")
                                 .arg(pilotName, DistanceText::metres(pilot->distanceTo(*model)))
                                 .arg(std::lround(bearing) % 360)
                                 .arg(compassPoint(bearing)));
    } else {
        m_fromPilot->setText(QStringLiteral("Положение пилота неизвестно"));
    }
    m_coordinates->setText(model->text());
    const QString uri = GeoQrCode::uri(*model);
    // The code is built again only for a new URI; the texts above change even while the model
    // stays put.
    if (uri != m_uri) {
        m_uri = uri;
        m_qr->setPixmap(QPixmap::fromImage(GeoQrCode::image(uri, 4)));
        m_qr->setToolTip(uri);
    }
    m_open->setEnabled(true);
}

QString ModelFinderPanel::coordinatesText() const
{
    return m_coordinates->text();
}
