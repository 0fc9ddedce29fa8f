/*
 * Brings together the track, the background tiles, the user's map choices and the canvas that
 * draws them. Setters and handlers mostly store state; refresh() then projects new fixes, finds
 * the model's index, builds a scene and passes it to the canvas only if something changed.
 * m_choices is the page's working copy of the settings, and saveSettings() writes it back. The
 * tile source is created at the first refresh and replaced by applySource() when the choice
 * changes.
 */
#include "app/map/MapPage.h"

#include "app/map/AreaDownloadDialog.h"
#include "app/map/MapCanvas.h"
#include "app/map/MapSourcesDialog.h"
#include "app/map/ModelFinderPanel.h"
#include "flight/FlightTrack.h"
#include "map/MbTilesSource.h"
#include "map/NetworkTileSource.h"
#include "settings/AppSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Starts at UserRole to keep clear of Qt's own item data. Each entry of the source list has a
// kind, but only the online ones have a template.
enum SourceRole { TemplateRole = Qt::UserRole, KindRole };

// Hours appear only when there are some: 65000 ms gives 01:05, and 3725000 ms gives 1:02:05.
QString clockText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return s >= 3600 ? QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

MapPage::MapPage(QWidget *parent) : QWidget(parent)
{
    m_canvas = new MapCanvas(m_tiles, this);
    m_finder = new ModelFinderPanel(this);
    m_finder->setFixedWidth(260);
    m_follow = new QCheckBox(QStringLiteral("Следить"), this);
    m_follow->setChecked(m_choices.follow);
    m_colouring = new QComboBox(this);
    m_colouring->addItems({QStringLiteral("Трек по высоте"), QStringLiteral("Трек по сигналу")});
    m_sourceChoice = new QComboBox(this);
    buildSourceChoice();
    m_saveArea = new QPushButton(QStringLiteral("Сохранить район для поля"), this);
    m_sources = new QPushButton(QStringLiteral("Подложки и GPS…"), this);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_follow);
    bar->addWidget(m_colouring);
    bar->addWidget(new QLabel(QStringLiteral("Подложка:"), this));
    bar->addWidget(m_sourceChoice, 1);
    bar->addWidget(m_sources);
    bar->addWidget(m_saveArea);
    auto *body = new QHBoxLayout;
    body->addWidget(m_canvas, 1);
    body->addWidget(m_finder);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    connect(m_follow, &QCheckBox::toggled, this, [this] {
        saveSettings();
        // modelIndex() returns -1 or more, so -2 matches no result. The next refresh then takes
        // the model as moved and centres on it at once if following is on.
        m_lastModelIndex = -2;
        refresh();
    });
    connect(m_colouring, &QComboBox::currentIndexChanged, this, [this] {
        saveSettings();
        // Recolouring adds no fixes, so the drawn revision is spoiled to make refresh() pass a new
        // scene to the canvas.
        m_drawnRevision = ~quint64(0);
        refresh();
    });
    // activated comes only from the user, and also when the current entry is picked again, which
    // is how another MBTiles file can be chosen.
    connect(m_sourceChoice, &QComboBox::activated, this, &MapPage::chooseSource);
    connect(m_saveArea, &QPushButton::clicked, this, &MapPage::saveArea);
    connect(m_sources, &QPushButton::clicked, this, &MapPage::editSources);
    // Without this the next fix would pull the map back from where the user dragged it. Clearing
    // the box also saves the choice through its toggled handler.
    connect(m_canvas, &MapCanvas::movedByHand, this, [this] { m_follow->setChecked(false); });
    connect(m_canvas, &MapCanvas::zoomChanged, this, [this] { saveSettings(); });
    connect(m_finder, &ModelFinderPanel::openRequested, this, [](const QUrl &uri) { QDesktopServices::openUrl(uri); });
    m_canvas->view().setCentre(GeoPoint(55.75, 37.62));
}

MapPage::~MapPage()
{
    // The store holds a plain pointer to the source, so it lets go before the members are
    // destroyed.
    m_tiles.setSource(nullptr);
}

// Loads the saved choices into the controls and the view. With null settings the present choices
// stay, and later changes are kept in memory only.
void MapPage::useSettings(AppSettings *settings)
{
    m_settings = settings;
    if (settings)
        m_choices = settings->map();
    // Unblocked, the first control to change would call saveSettings(), which would overwrite the
    // loaded zoom and colouring with the old ones still on the page.
    const QSignalBlocker followBlock(m_follow), colourBlock(m_colouring);
    m_follow->setChecked(m_choices.follow);
    m_colouring->setCurrentIndex(int(m_choices.colouring));
    MapView &view = m_canvas->view();
    // The view is rebuilt to take the saved zoom, keeping its size and centre.
    view = MapView(view.size(), m_choices.zoom, view.centreUnit());
    buildSourceChoice();
    // The new source waits for the next refresh, so a page that is not refreshed opens no source.
    m_sourceApplied = false;
}

// Fills the list in a fixed order that the index arithmetic below relies on: online templates,
// then the file, then no background.
void MapPage::buildSourceChoice()
{
    const QSignalBlocker block(m_sourceChoice);
    m_sourceChoice->clear();
    QStringList templates{NetworkTileSource::OsmTemplate};
    // The template in use is added too, unless it is already there, so the indexOf() below finds
    // it. Duplicates are dropped.
    for (const QString &t : QStringList{m_choices.urlTemplate} + m_choices.moreTemplates)
        if (!templates.contains(t))
            templates << t;
    for (const QString &t : templates) {
        const QString name = m_choices.labels.value(t).name;
        m_sourceChoice->addItem(t == NetworkTileSource::OsmTemplate ? QStringLiteral("OpenStreetMap")
                                : name.isEmpty()                    ? t
                                                                    : name);
        m_sourceChoice->setItemData(m_sourceChoice->count() - 1, t, TemplateRole);
        m_sourceChoice->setItemData(m_sourceChoice->count() - 1, int(MapSettings::Source::Online), KindRole);
    }
    const QString file = m_choices.mbtilesFile.isEmpty() ? QStringLiteral("Файл MBTiles…")
                                                         : QStringLiteral("Файл: %1").arg(QFileInfo(m_choices.mbtilesFile).fileName());
    m_sourceChoice->addItem(file);
    m_sourceChoice->setItemData(m_sourceChoice->count() - 1, int(MapSettings::Source::MbTiles), KindRole);
    m_sourceChoice->addItem(QStringLiteral("Без подложки"));
    m_sourceChoice->setItemData(m_sourceChoice->count() - 1, int(MapSettings::Source::None), KindRole);
    // With two templates the list has four entries: the file is at 2, which is count - 2, and no
    // background is at 3, which is count - 1.
    int current = m_sourceChoice->count() - 1;
    if (m_choices.source == MapSettings::Source::Online)
        current = int(templates.indexOf(m_choices.urlTemplate));
    else if (m_choices.source == MapSettings::Source::MbTiles)
        current = m_sourceChoice->count() - 2;
    m_sourceChoice->setCurrentIndex(current);
}

void MapPage::chooseSource(int index)
{
    const auto kind = MapSettings::Source(m_sourceChoice->itemData(index, KindRole).toInt());
    if (kind == MapSettings::Source::MbTiles) {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Файл карты"), m_choices.mbtilesFile,
                                                          QStringLiteral("MBTiles (*.mbtiles);;Все файлы (*)"));
        // With no file picked now or before there is nothing to show, so rebuilding the list puts
        // it back on the source in use. If an earlier file is known, dismissing the dialog selects
        // that one.
        if (file.isEmpty() && m_choices.mbtilesFile.isEmpty()) {
            buildSourceChoice();
            return;
        }
        if (!file.isEmpty())
            m_choices.mbtilesFile = file;
    } else if (kind == MapSettings::Source::Online) {
        m_choices.urlTemplate = m_sourceChoice->itemData(index, TemplateRole).toString();
    }
    m_choices.source = kind;
    saveSettings();
    buildSourceChoice();
    applySource();
}

// Swaps the source in a strict order: the store lets go of the old one, the old one is destroyed,
// and only then is the new one made and attached. With no background chosen, m_source stays null
// and so does the store's source.
void MapPage::applySource()
{
    m_sourceApplied = true;
    m_tiles.setSource(nullptr);
    m_source.reset();
    if (m_choices.source == MapSettings::Source::Online) {
        auto online = std::make_unique<NetworkTileSource>(m_choices.urlTemplate, m_cacheFolder);
        online->setAttribution(m_choices.labels.value(m_choices.urlTemplate).attribution);
        m_source = std::move(online);
    } else if (m_choices.source == MapSettings::Source::MbTiles)
        m_source = std::make_unique<MbTilesSource>(m_choices.mbtilesFile);
    m_tiles.setSource(m_source.get());
}

// Follow, colouring and zoom are read back from the page, so these must already match m_choices
// when it is called after loading. The other choices are changed in m_choices directly by their
// handlers.
void MapPage::saveSettings()
{
    m_choices.follow = m_follow->isChecked();
    m_choices.colouring = MapSettings::Colouring(m_colouring->currentIndex());
    m_choices.zoom = m_canvas->view().zoom();
    if (m_settings)
        m_settings->setMap(m_choices);
}

void MapPage::saveArea()
{
    const MapView &view = m_canvas->view();
    // The corners of the visible map become the area in the view's unit coordinates, so later
    // panning does not alter what is downloaded.
    const QRectF area(view.unitAt(QPointF(0, 0)), view.unitAt(QPointF(view.size().width(), view.size().height())));
    auto *dialog = new AreaDownloadDialog(m_choices.urlTemplate, area, view.zoom(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A finished file becomes the background at once, in place of the source used until then.
    connect(dialog, &AreaDownloadDialog::saved, this, [this](const QString &path) {
        m_choices.mbtilesFile = path;
        m_choices.source = MapSettings::Source::MbTiles;
        saveSettings();
        buildSourceChoice();
        applySource();
    });
    dialog->open();
}

void MapPage::editSources()
{
    auto *dialog = new MapSourcesDialog(m_choices, m_positionSources, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const MapSettings before = m_choices;
        m_choices = dialog->choices();
        // The dialog's copy replaced all the choices; saving takes follow, colouring and zoom from
        // the page again.
        saveSettings();
        buildSourceChoice();
        // A changed server matters only while an online source is in use; otherwise the present
        // source is kept and not rebuilt.
        const bool serverChanged = m_choices.urlTemplate != before.urlTemplate || m_choices.labels != before.labels;
        if (m_choices.source == MapSettings::Source::Online && serverChanged)
            applySource();
        if (m_choices.pilotGps != before.pilotGps)
            emit pilotGpsChosen(m_choices.pilotGps);
    });
    dialog->open();
}

// Keeps the pointer, so the track must live until another is shown. All that was derived from the
// old track is reset, so the next refresh projects, fits and draws from scratch. A hidden page
// leaves that work for later.
void MapPage::showTrack(const FlightTrack *track, bool whole)
{
    m_track = track;
    m_whole = whole;
    m_replayMs = -1;
    m_projection.clear();
    m_drawnRevision = ~quint64(0);
    m_lastModelIndex = -2;
    m_fitted = false;
    if (isVisible())
        refresh();
}

void MapPage::setReplayPosition(qint64 ms)
{
    m_replayMs = ms;
}

// Returns -1 when there is no fix to show. A live track gives its last fix, so five fixes give 4.
// A recording gives the fix at the replay position, or the first one if no position is set or it
// lies before the track. The projection must be up to date first.
int MapPage::modelIndex() const
{
    if (!m_track || m_projection.empty())
        return -1;
    if (m_whole)
        return m_replayMs < 0 ? 0 : std::max(0, m_track->indexAt(m_replayMs));
    return int(m_projection.fixes().size()) - 1;
}

// Needs a valid index, so refresh() calls it only for 0 and above. Fix times of a live track run
// on the session's clock, so the age is taken on that clock and then subtracted from the wall
// clock. With the clock at 130000 and a fix at 5000, the age is 125 s, shown as 2 min 5 s.
QString MapPage::seenText(int index) const
{
    const FlightTrack::Fix &fix = m_projection.fixes()[std::size_t(index)];
    if (m_whole)
        return QStringLiteral("на %1 записи").arg(clockText(fix.timeMs));
    const qint64 ageMs = m_liveClock ? std::max<qint64>(0, m_liveClock() - fix.timeMs) : 0;
    const qint64 age = ageMs / 1000;
    const QDateTime seen = QDateTime::currentDateTime().addMSecs(-ageMs);
    return QStringLiteral("%1 (%2 назад)")
        .arg(seen.toString(QStringLiteral("HH:mm:ss")),
             age < 60 ? QStringLiteral("%1 с").arg(age) : QStringLiteral("%1 мин %2 с").arg(age / 60).arg(age % 60));
}

void MapPage::refresh()
{
    if (!m_sourceApplied)
        applySource();
    // Projecting is skipped while the track's revision is the one already drawn.
    const bool grew = m_track && m_track->revision() != m_drawnRevision;
    if (grew) {
        m_projection.update(*m_track);
        m_drawnRevision = m_track->revision();
    }
    const int index = modelIndex();
    MapScene scene;
    scene.track = &m_projection;
    scene.cursor = m_whole ? index : -1;
    scene.colouring = m_colouring->currentIndex() == 1 ? TrackColouring::Signal : TrackColouring::Height;
    scene.rings = m_choices.rings;
    scene.home = m_home;
    scene.pilot = m_pilot;
    if (index >= 0) {
        const FlightTrack::Fix &fix = m_projection.fixes()[std::size_t(index)];
        scene.model = GeoPoint(fix.latitude, fix.longitude);
        scene.modelCourse = fix.course;
    }
    if (!m_fitted && !m_projection.empty()) {
        // A recording opens showing all of it; a live flight at the chosen zoom.
        m_fitted = true;
        // This runs once per shown track, at its first fix, so later refreshes keep the user's own
        // zoom and position.
        MapView &view = m_canvas->view();
        view = m_whole ? MapView::fitting(m_canvas->size(), m_projection.bounds(), m_choices.zoom)
                       : MapView(m_canvas->size(), m_choices.zoom, view.centreUnit());
    }
    // Centring only on a new index lets the view rest between fixes. This must come before
    // m_lastModelIndex is updated below.
    if (m_follow->isChecked() && scene.model && index != m_lastModelIndex)
        m_canvas->view().setCentre(*scene.model);
    // Two points differ if only one of them is set or if a coordinate has changed; two unset
    // points count as equal.
    const auto moved = [](const std::optional<GeoPoint> &now, const std::optional<GeoPoint> &drawn) {
        return now.has_value() != drawn.has_value() ||
               (now && (now->latitude() != drawn->latitude() || now->longitude() != drawn->longitude()));
    };
    // Refreshes are frequent, so the canvas gets a scene only when the model, the track, home or
    // the pilot has changed.
    if (index != m_lastModelIndex || grew || moved(m_home, m_drawnHome) || moved(m_pilot, m_drawnPilot)) {
        m_lastModelIndex = index;
        m_drawnHome = m_home;
        m_drawnPilot = m_pilot;
        m_canvas->setScene(scene);
    }
    // Called at every refresh, as the age of the last live fix grows even when nothing moves. The
    // pilot's position is preferred as the reference point, with home as the fallback, and the
    // label follows the same choice.
    m_finder->show(scene.model, index >= 0 ? seenText(index) : QString(), m_pilot ? m_pilot : m_home,
                   m_pilot ? QStringLiteral("пилота") : QStringLiteral("дома"));
}
