/*
 * Edits one tile server and lets it be saved only while problem() finds nothing wrong. Each change
 * of text runs check(), which shows the first problem, switches the save button and shows a note
 * for OpenStreetMap's own servers. The dialog stores nothing itself: after acceptance the caller
 * reads url() and label().
 */
#include "app/map/TileTemplateDialog.h"

#include "map/NetworkTileSource.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TileTemplateDialog::TileTemplateDialog(const QString &url, const TemplateLabel &label, const QStringList &taken,
                                       QWidget *parent)
    : QDialog(parent), m_taken(taken)
{
    setWindowTitle(url.isEmpty() ? QStringLiteral("Новый сервер плиток") : QStringLiteral("Сервер плиток"));
    m_name = new QLineEdit(label.name, this);
    m_url = new QLineEdit(url, this);
    m_url->setPlaceholderText(QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png"));
    m_url->setMinimumWidth(420);
    m_attribution = new QLineEdit(label.attribution, this);
    m_attribution->setPlaceholderText(QStringLiteral("© владелец карты"));
    m_problem = new QLabel(this);
    m_note = new QLabel(this);
    for (QLabel *line : {m_problem, m_note})
        line->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название:"), m_name);
    form->addRow(QStringLiteral("Адрес:"), m_url);
    form->addRow(QStringLiteral("Подпись на карте:"), m_attribution);
    auto *buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("В адресе должны быть {z}, {x} и {y}: масштаб, столбец и строка плитки."), this));
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QLineEdit *edit : {m_name, m_url, m_attribution})
        connect(edit, &QLineEdit::textChanged, this, &TileTemplateDialog::check);
    // The fields were filled before their signals were connected, so the first state is checked by
    // hand.
    check();
}

QString TileTemplateDialog::url() const
{
    // Trimmed here, so the address checked is the same one the caller gets.
    return m_url->text().trimmed();
}

TemplateLabel TileTemplateDialog::label() const
{
    return {m_name->text().trimmed(), m_attribution->text().trimmed()};
}

QString TileTemplateDialog::problem() const
{
    const QString address = url();
    // The name is trimmed, so spaces alone count as none. The credit is not checked and may be
    // empty.
    if (label().name.isEmpty())
        return QStringLiteral("Нужно название");
    if (!address.startsWith(QLatin1String("https://")) && !address.startsWith(QLatin1String("http://")))
        return QStringLiteral("Адрес должен начинаться с http:// или https://");
    // Gathers every missing part for one message: an address with only {z} reports "{x}, {y}".
    QStringList absent;
    for (const char *part : {"{z}", "{x}", "{y}"})
        if (!address.contains(QLatin1String(part)))
            absent << QLatin1String(part);
    if (!absent.isEmpty())
        return QStringLiteral("В адресе нет %1").arg(absent.join(QStringLiteral(", ")));
    if (QUrl(QString(address).replace('{', '_').replace('}', '_')).host().isEmpty())
        return QStringLiteral("В адресе нет имени сервера");
    // An exact comparison, so the caller must leave the edited server's own address out of
    // `taken`.
    if (m_taken.contains(address))
        return QStringLiteral("Такой адрес уже есть в списке");
    return {};
}

QString TileTemplateDialog::problemText() const
{
    return m_problem->text();
}

QString TileTemplateDialog::noteText() const
{
    return m_note->text();
}

void TileTemplateDialog::check()
{
    const QString why = problem();
    m_problem->setText(why);
    m_problem->setVisible(!why.isEmpty());
    m_save->setEnabled(why.isEmpty());
    // The note only informs: an OpenStreetMap address can still be saved if problem() is empty.
    const bool osm = NetworkTileSource::isOsmServer(url());
    m_note->setText(osm ? QStringLiteral("Это серверы OpenStreetMap: подпись «© OpenStreetMap contributors» ставится "
                                         "сама, а скачать район для поля с них нельзя, их правила это запрещают.")
                        : QString());
    m_note->setVisible(osm);
}
