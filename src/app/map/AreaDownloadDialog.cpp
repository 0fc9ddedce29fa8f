/*
 * Lets the user pick a zoom range for a fixed area and saves its tiles to one file. A change of
 * the range builds a throwaway AreaDownload just to ask whether it would be refused, and the start
 * button is enabled only when it is not. Starting creates the real download, whose signals drive
 * the bar and the status line until it ends. A dialog makes one download at most, as the zooms and
 * the start button stay off afterwards.
 */
#include "app/map/AreaDownloadDialog.h"

#include "map/AreaDownload.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

AreaDownloadDialog::AreaDownloadDialog(const QString &urlTemplate, const QRectF &unitArea, int zoom, QWidget *parent)
    : QDialog(parent), m_template(urlTemplate), m_area(unitArea)
{
    setWindowTitle(QStringLiteral("Сохранить район для поля"));
    m_from = new QSpinBox(this);
    m_to = new QSpinBox(this);
    for (QSpinBox *box : {m_from, m_to})
        box->setRange(1, 19);
    m_from->setValue(zoom);
    // Two levels deeper than the map by default, capped at the end of the range: zoom 12 gives 14,
    // zoom 18 gives 19.
    m_to->setValue(std::min(zoom + 2, 19));
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_start = new QPushButton(QStringLiteral("Скачать"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Масштаб от:"), m_from);
    form->addRow(QStringLiteral("до:"), m_to);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_start, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Район — то, что сейчас видно на карте."), this));
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(buttons);
    connect(m_from, &QSpinBox::valueChanged, this, &AreaDownloadDialog::recount);
    connect(m_to, &QSpinBox::valueChanged, this, &AreaDownloadDialog::recount);
    connect(m_start, &QPushButton::clicked, this, &AreaDownloadDialog::begin);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // A download held while the start button is hidden is a running one, so the button cancels
        // it. Before the start and after the end it closes the dialog.
        if (m_download && m_start->isHidden())
            m_download->cancel();
        else
            reject();
    });
    recount();
}

// Defined here because destroying the unique_ptr needs the complete AreaDownload, which the header
// only declares.
AreaDownloadDialog::~AreaDownloadDialog() = default;

QString AreaDownloadDialog::statusText() const
{
    return m_status->text();
}

void AreaDownloadDialog::recount()
{
    const AreaDownload probe(m_template, m_area, m_from->value(), m_to->value());
    const QString refusal = probe.refusal();
    m_status->setText(refusal.isEmpty() ? QStringLiteral("Плиток: %1").arg(
                                              AreaDownload::tileCount(m_area, m_from->value(), m_to->value()))
                                        : refusal);
    m_start->setEnabled(refusal.isEmpty());
    m_progress->setValue(0);
}

void AreaDownloadDialog::begin()
{
    if (m_path.isEmpty())
        m_path = QFileDialog::getSaveFileName(this, QStringLiteral("Файл карты для поля"), QString(),
                                              QStringLiteral("MBTiles (*.mbtiles)"));
    // A dismissed file dialog leaves the controls as they were, so the user can try again.
    if (m_path.isEmpty())
        return;
    m_download = std::make_unique<AreaDownload>(m_template, m_area, m_from->value(), m_to->value());
    connect(m_download.get(), &AreaDownload::progress, this, [this](qint64 done, qint64 total, qint64 failed) {
        m_progress->setRange(0, int(total));
        m_progress->setValue(int(done));
        m_status->setText(failed > 0 ? QStringLiteral("Скачано %1 из %2, не удалось %3").arg(done).arg(total).arg(failed)
                                     : QStringLiteral("Скачано %1 из %2").arg(done).arg(total));
    });
    connect(m_download.get(), &AreaDownload::finished, this, [this](const QString &error) {
        m_status->setText(error.isEmpty() ? QStringLiteral("Готово: %1").arg(m_path) : error);
        m_cancel->setText(QStringLiteral("Закрыть"));
        m_start->hide();
        // The download is still emitting this signal, so its deletion is left to the event loop.
        // Releasing it also empties m_download, which turns the cancel button into a close button.
        m_download.release()->deleteLater();
        if (error.isEmpty())
            emit saved(m_path);
    });
    m_from->setEnabled(false);
    m_to->setEnabled(false);
    m_start->hide();
    m_download->start(m_path);
}
