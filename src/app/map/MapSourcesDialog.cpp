/*
 * Edits a copy of the map settings: the pilot's own tile servers and where the pilot's GPS is read
 * from. The constructor takes the settings apart into widgets and a working list, the slots change
 * only those, and choices() puts the result together for the caller. Server edits go through a
 * TileTemplateDialog opened on top. List rows run one ahead of m_templates, because row 0 is
 * OpenStreetMap's.
 */
#include "app/map/MapSourcesDialog.h"

#include "app/map/TileTemplateDialog.h"
#include "map/NetworkTileSource.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The GPS kind is kept as a prefix of the saved string. PilotPosition::create tests for the same
// "source:" text, so that prefix must change in both places together.
const QString Serial = QStringLiteral("serial:");
const QString Socket = QStringLiteral("socket://");
const QString OtherSource = QStringLiteral("source:");
} // namespace

MapSourcesDialog::MapSourcesDialog(const MapSettings &choices, const QStringList &positionSources, QWidget *parent)
    : QDialog(parent), m_choices(choices), m_templates(choices.moreTemplates)
{
    setWindowTitle(QStringLiteral("Подложки и GPS"));
    setMinimumWidth(700);
    // A template chosen before the list kept its own is the pilot's too.
    if (choices.urlTemplate != NetworkTileSource::OsmTemplate && !m_templates.contains(choices.urlTemplate))
        m_templates.prepend(choices.urlTemplate);

    m_list = new QListWidget(this);
    auto *add = new QPushButton(QStringLiteral("Добавить…"), this);
    m_edit = new QPushButton(QStringLiteral("Изменить…"), this);
    m_remove = new QPushButton(QStringLiteral("Удалить"), this);
    auto *listButtons = new QVBoxLayout;
    listButtons->addWidget(add);
    listButtons->addWidget(m_edit);
    listButtons->addWidget(m_remove);
    listButtons->addStretch();
    auto *servers = new QGroupBox(QStringLiteral("Серверы плиток"), this);
    auto *serversLayout = new QHBoxLayout(servers);
    serversLayout->addWidget(m_list, 1);
    serversLayout->addLayout(listButtons);

    m_gpsKind = new QComboBox(this);
    m_gpsKind->addItem(QStringLiteral("Нет: пилот стоит в точке старта"), QString());
    if (positionSources.contains(QLatin1String("nmea"))) {
        m_gpsKind->addItem(QStringLiteral("NMEA с последовательного порта"), Serial);
        m_gpsKind->addItem(QStringLiteral("NMEA по сети (gpsd)"), Socket);
    }
    for (const QString &name : positionSources)
        if (name != QLatin1String("nmea"))
            m_gpsKind->addItem(QStringLiteral("Служба определения положения: %1").arg(name), OtherSource + name);
    m_gpsWhere = new QLineEdit(this);
    m_gpsProblem = new QLabel(this);
    auto *gps = new QGroupBox(QStringLiteral("GPS пилота"), this);
    auto *gpsLayout = new QFormLayout(gps);
    gpsLayout->addRow(QStringLiteral("Откуда:"), m_gpsKind);
    gpsLayout->addRow(QStringLiteral("Где:"), m_gpsWhere);
    gpsLayout->addRow(m_gpsProblem);
    if (positionSources.isEmpty())
        gpsLayout->addRow(new QLabel(QStringLiteral("Программа собрана без Qt Positioning: GPS пилота недоступен."), this));

    auto *buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(servers, 1);
    layout->addWidget(gps);
    layout->addWidget(buttons);

    const QString &where = choices.pilotGps;
    // A serial or network choice splits into prefix and place: "serial:/dev/ttyUSB0" selects
    // "serial:" and leaves "/dev/ttyUSB0" for the field. A named source, or none, is its own kind
    // whole.
    const QString kind = where.startsWith(Serial) ? Serial : where.startsWith(Socket) ? Socket : where;
    // A saved choice this machine does not offer gets an entry of its own; without it nothing
    // would be selected and saving would drop the pilot's GPS.
    if (m_gpsKind->findData(kind) < 0)
        m_gpsKind->addItem(QStringLiteral("%1 (нет на этом компьютере)").arg(where), kind);
    m_gpsKind->setCurrentIndex(m_gpsKind->findData(kind));

    connect(add, &QPushButton::clicked, this, &MapSourcesDialog::addTemplate);
    connect(m_edit, &QPushButton::clicked, this, &MapSourcesDialog::editTemplate);
    connect(m_remove, &QPushButton::clicked, this, &MapSourcesDialog::removeTemplate);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        m_edit->setEnabled(row > 0);
        m_remove->setEnabled(row > 0);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &MapSourcesDialog::editTemplate);
    connect(m_gpsKind, &QComboBox::currentIndexChanged, this, &MapSourcesDialog::gpsKindChosen);
    connect(m_gpsWhere, &QLineEdit::textChanged, this, &MapSourcesDialog::checkGps);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    fillList();
    // The combo box was set before its signal was connected, so the first call is made by hand. It
    // ends in checkGps, which needs m_save to exist.
    gpsKindChosen();
    m_gpsWhere->setText(kind == Serial || kind == Socket ? where.mid(kind.size()) : QString());
}

MapSettings MapSourcesDialog::choices() const
{
    MapSettings s = m_choices;
    s.moreTemplates = m_templates;
    // Labels are stored by address, so one whose address has left the list would stay behind in
    // the settings.
    s.labels.removeIf([this](const auto &label) { return !m_templates.contains(label.key()); });
    s.pilotGps = gpsChoice();
    return s;
}

QString MapSourcesDialog::gpsProblemText() const
{
    return m_gpsProblem->text();
}

QString MapSourcesDialog::templateText(const QString &url, const TemplateLabel &label)
{
    return label.name.isEmpty() ? url : QStringLiteral("%1 — %2").arg(label.name, url);
}

void MapSourcesDialog::fillList()
{
    // Clearing the list loses the selection, so the row is read first and put back, held within
    // the new count: with row 2 of three selected and one server gone, row 1 is taken. On the
    // first fill it is -1 and nothing is selected.
    const int row = m_list->currentRow();
    m_list->clear();
    m_list->addItem(QStringLiteral("OpenStreetMap — %1 (всегда есть)").arg(NetworkTileSource::OsmTemplate));
    for (const QString &url : m_templates)
        m_list->addItem(templateText(url, m_choices.labels.value(url)));
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    m_edit->setEnabled(m_list->currentRow() > 0);
    m_remove->setEnabled(m_list->currentRow() > 0);
}

void MapSourcesDialog::addTemplate()
{
    openEditor(-1);
}

void MapSourcesDialog::editTemplate()
{
    if (m_list->currentRow() > 0)
        openEditor(m_list->currentRow() - 1);
}

// `index` into m_templates; -1 adds one.
void MapSourcesDialog::openEditor(int index)
{
    const QString url = index >= 0 ? m_templates[index] : QString();
    QStringList taken = m_templates;
    // The editor's own address is left out, or saving it unchanged would count as a duplicate.
    // OpenStreetMap's is added because m_templates does not hold it.
    taken.removeAll(url);
    taken << NetworkTileSource::OsmTemplate;
    auto *editor = new TileTemplateDialog(url, m_choices.labels.value(url), taken, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the result arrives here later. The editor is window-modal, which
    // keeps the pilot from changing the list meanwhile, so `index` still fits.
    connect(editor, &QDialog::accepted, this, [this, editor, url, index] {
        const QString now = editor->url();
        // Removal comes first: with the address unchanged, the other order would delete the label
        // just inserted.
        m_choices.labels.remove(url);
        m_choices.labels.insert(now, editor->label());
        if (index >= 0)
            m_templates[index] = now;
        else
            m_templates << now;
        // The map's current server follows its edited address. A new server has an empty `url`,
        // which must not match an empty setting.
        if (!url.isEmpty() && m_choices.urlTemplate == url)
            m_choices.urlTemplate = now;
        fillList();
        m_list->setCurrentRow(index >= 0 ? index + 1 : m_list->count() - 1);
    });
    editor->open();
}

void MapSourcesDialog::removeTemplate()
{
    // Row 0 and no selection (-1) both come out negative, so OpenStreetMap's entry cannot be
    // removed.
    const int index = m_list->currentRow() - 1;
    if (index < 0)
        return;
    const QString url = m_templates.takeAt(index);
    m_choices.labels.remove(url);
    // The map falls back on the default server, as a first start has it.
    if (m_choices.urlTemplate == url)
        m_choices.urlTemplate = NetworkTileSource::OsmTemplate;
    fillList();
}

void MapSourcesDialog::gpsKindChosen()
{
    const QString kind = m_gpsKind->currentData().toString();
    const bool needsPlace = kind == Serial || kind == Socket;
    m_gpsWhere->setEnabled(needsPlace);
    m_gpsWhere->setPlaceholderText(kind == Serial   ? QStringLiteral("/dev/ttyUSB0")
                                   : kind == Socket ? QStringLiteral("localhost:2947")
                                                    : QString());
    // The same text can suit one kind and not another, so a change of kind alone needs a new
    // check.
    checkGps();
}

QString MapSourcesDialog::gpsProblem() const
{
    const QString kind = m_gpsKind->currentData().toString();
    const QString place = m_gpsWhere->text().trimmed();
    if (kind == Serial && place.isEmpty())
        return QStringLiteral("Укажите порт GPS, например /dev/ttyUSB0");
    if (kind == Socket) {
        const qsizetype colon = place.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        // The last colon parts host from port: "localhost:2947" gives 2947. With no colon, or
        // nothing before it as in ":2947", `ok` stays false and the place is refused.
        const int port = colon > 0 ? place.mid(colon + 1).toInt(&ok) : 0;
        if (!ok || port < 1 || port > 65535)
            return QStringLiteral("Укажите адрес и порт, например localhost:2947");
    }
    return {};
}

void MapSourcesDialog::checkGps()
{
    const QString why = gpsProblem();
    m_gpsProblem->setText(why);
    m_gpsProblem->setVisible(!why.isEmpty());
    m_save->setEnabled(why.isEmpty());
}

QString MapSourcesDialog::gpsChoice() const
{
    const QString kind = m_gpsKind->currentData().toString();
    // Joins again what the constructor split. When the kind needs no place, text left in the field
    // is ignored.
    if (kind == Serial || kind == Socket)
        return kind + m_gpsWhere->text().trimmed();
    return kind;
}
