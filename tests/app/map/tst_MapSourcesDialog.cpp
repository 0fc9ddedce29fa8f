// "Подложки и GPS": tile servers added, changed and removed with a name and
// a credit, each address checked before it can be saved, the pilot's GPS
// chosen among the sources there are, and the map page taking it all.

#include "LoopbackTileServer.h"
#include "TemporarySettings.h"

#include "app/map/MapPage.h"
#include "app/map/MapSourcesDialog.h"
#include "app/map/TileTemplateDialog.h"
#include "map/TileSource.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Has to be the address the dialog falls back to when the chosen server is removed, as well as the
// one in its first row.
const QString Osm = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
const QString Field = QStringLiteral("https://field.example/{z}/{x}/{y}.png");
const QString Topo = QStringLiteral("https://topo.example/{z}/{x}/{y}.jpg");

// Finds a button by its exact text, ellipsis character included, in nested children too. Returns
// null when there is none, and callers use the result unchecked, so a label changed in the dialogs
// has to be changed here as well.
QPushButton *button(const QWidget &in, const QString &text)
{
    for (QPushButton *b : in.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The editor the dialog opened last, filled in as the pilot types.
void fillEditor(QWidget &dialog, const QString &name, const QString &url, const QString &attribution)
{
    auto *editor = dialog.findChild<TileTemplateDialog *>();
    // A failed check returns from this helper only; the test is marked as failed but goes on after
    // the call.
    QVERIFY(editor);
    const QList<QLineEdit *> edits = editor->findChildren<QLineEdit *>();
    // The fields are told apart by their order alone: name, address, credit.
    QCOMPARE(edits.size(), 3);
    edits[0]->setText(name);
    edits[1]->setText(url);
    edits[2]->setText(attribution);
    // Checked before the click because click() does nothing on a disabled button, and Save is
    // disabled while there is a problem.
    QVERIFY2(editor->problem().isEmpty(), qPrintable(editor->problem()));
    button(*editor, QStringLiteral("Сохранить"))->click();
    // Left alive, the old editor could be found again by the next call in the same test, and its
    // Save button could be taken for the dialog's own.
    delete editor; // closed; would go at the next event loop
}

// The server list as shown, from top to bottom, each row holding the name and the address.
QStringList rows(const MapSourcesDialog &dialog)
{
    QStringList texts;
    const QListWidget *list = dialog.findChild<QListWidget *>();
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}
} // namespace

// The first tests drive the two dialogs directly and read the outcome from choices() without
// saving. The last one goes through the page and checks what reaches the stored settings, the tile
// source and the GPS signal.
class TestMapSourcesDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the function of the same name without _data once for each row. An empty problem
    // means the entry can be saved.
    void addressIsCheckedBeforeSaving_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("problem");
        QTest::newRow("good") << "Поле" << Field << "";
        // A name of blanks alone counts as no name.
        QTest::newRow("no name") << " " << Field << "Нужно название";
        QTest::newRow("not http") << "Поле" << "ftp://field.example/{z}/{x}/{y}.png"
                                  << "Адрес должен начинаться с http:// или https://";
        QTest::newRow("no y") << "Поле" << "https://field.example/{z}/{x}.png" << "В адресе нет {y}";
        // Missing parts are told together in one message, not one at a time.
        QTest::newRow("no x or y") << "Поле" << "https://field.example/{z}.png" << "В адресе нет {x}, {y}";
        // The scheme is right but nothing stands between it and the path, so the host is empty.
        QTest::newRow("no server") << "Поле" << "https:///{z}/{x}/{y}.png" << "В адресе нет имени сервера";
        // The address decides, not the name: a new name does not make a listed address acceptable.
        QTest::newRow("already there") << "Ещё раз" << Topo << "Такой адрес уже есть в списке";
        QTest::newRow("OpenStreetMap again") << "OSM" << Osm << "Такой адрес уже есть в списке";
    }
    void addressIsCheckedBeforeSaving()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, problem);
        // An empty address opens the editor for a new server; the last argument lists the
        // addresses already taken.
        TileTemplateDialog editor(QString(), {}, {Topo, Osm});
        const QList<QLineEdit *> edits = editor.findChildren<QLineEdit *>();
        edits[0]->setText(name);
        edits[1]->setText(url);
        // No event loop runs between typing and this check, so the editor has to judge the text as
        // it changes.
        QCOMPARE(editor.problem(), problem);
        QCOMPARE(editor.problemText(), problem);
        QCOMPARE(button(editor, QStringLiteral("Сохранить"))->isEnabled(), problem.isEmpty());
        // Whatever is typed, what can be saved the settings take.
        if (problem.isEmpty())
            QVERIFY(MapTemplates::isValid(editor.url()));
    }

    // The policy of OpenStreetMap's own servers is told where they are added.
    void osmServersAreNamedAsSuch()
    {
        // A subdomain in front of the host is recognised too. The note is no problem: such a
        // server can still be saved.
        TileTemplateDialog editor(QStringLiteral("https://a.tile.openstreetmap.org/{z}/{x}/{y}.png"),
                                  {QStringLiteral("OSM a"), QString()}, {});
        QVERIFY(editor.problem().isEmpty());
        QVERIFY(editor.noteText().contains(QStringLiteral("скачать район для поля с них нельзя")));
        TileTemplateDialog other(Field, {QStringLiteral("Поле"), QString()}, {});
        QVERIFY(other.noteText().isEmpty());
    }

    void serversAddedChangedAndRemoved()
    {
        MapSettings start;
        start.source = MapSettings::Source::Online;
        start.urlTemplate = Topo;
        // OpenStreetMap is not listed here; the dialog puts it in row 0 by itself. Row n therefore
        // stands for moreTemplates[n - 1], and Topo is in row 1.
        start.moreTemplates = {Topo};
        start.labels.insert(Topo, {QStringLiteral("Топо"), QStringLiteral("© Топо")});
        MapSourcesDialog dialog(start, {});
        QCOMPARE(rows(dialog), (QStringList{QStringLiteral("OpenStreetMap — %1 (всегда есть)").arg(Osm),
                                            QStringLiteral("Топо — %1").arg(Topo)}));
        auto *list = dialog.findChild<QListWidget *>();
        // OpenStreetMap's server stays: it is the default.
        list->setCurrentRow(0);
        QVERIFY(!button(dialog, QStringLiteral("Изменить…"))->isEnabled());
        QVERIFY(!button(dialog, QStringLiteral("Удалить"))->isEnabled());

        button(dialog, QStringLiteral("Добавить…"))->click();
        fillEditor(dialog, QStringLiteral("Поле"), Field, QStringLiteral("© Поле, 2027"));
        QCOMPARE(rows(dialog).value(2), QStringLiteral("Поле — %1").arg(Field));
        // The added server goes to the end and becomes the current row.
        QCOMPARE(list->currentRow(), 2);

        // The chosen server changed: the map follows it to its new address.
        const QString moved = QStringLiteral("https://topo2.example/{z}/{x}/{y}.jpg");
        // The current row is the one Field was added in, so the server to change has to be
        // selected first.
        list->setCurrentRow(1);
        button(dialog, QStringLiteral("Изменить…"))->click();
        fillEditor(dialog, QStringLiteral("Топо 2"), moved, QString());
        // A snapshot of the dialog's state, so it has to be taken again after the removal below.
        MapSettings now = dialog.choices();
        // The changed server keeps its place in front of Field; it is not removed and added at the
        // end.
        QCOMPARE(now.moreTemplates, (QStringList{moved, Field}));
        QCOMPARE(now.urlTemplate, moved);
        // Compared in the order of the addresses, not of the list. The label of the old address
        // has to be gone, or there would be three keys.
        QCOMPARE(now.labels.keys(), (QStringList{Field, moved}));
        QCOMPARE(now.labels.value(Field), (TemplateLabel{QStringLiteral("Поле"), QStringLiteral("© Поле, 2027")}));
        QCOMPARE(now.labels.value(moved).name, QStringLiteral("Топо 2"));

        // The chosen server removed: back to the default one.
        list->setCurrentRow(1);
        button(dialog, QStringLiteral("Удалить"))->click();
        now = dialog.choices();
        QCOMPARE(now.moreTemplates, QStringList{Field});
        // The choice goes to the default server even though Field is still in the list, and the
        // source stays online.
        QCOMPARE(now.urlTemplate, Osm);
        QCOMPARE(now.labels.keys(), QStringList{Field});
        QCOMPARE(now.source, MapSettings::Source::Online);
    }

    // kind is the index in the GPS box: 0 none, 1 serial port, 2 gpsd, 3 the system's location
    // service. With -1 the test touches nothing and looks at what the dialog makes of the stored
    // value. where is typed into the field, and chosen is what choices() has to return.
    void gpsChosenAmongTheSources_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("problem");
        const QStringList both{QStringLiteral("nmea"), QStringLiteral("geoclue2")};
        QTest::newRow("none") << both << "serial:/dev/ttyUSB0" << 0 << "" << "" << "";
        QTest::newRow("serial") << both << "" << 1 << "/dev/ttyACM0" << "serial:/dev/ttyACM0" << "";
        // An incomplete entry still shows up in choices(), here as a bare "serial:"; it is the
        // disabled Save button that keeps it from being stored.
        QTest::newRow("serial, no port") << both << "" << 1 << "" << "serial:"
                                         << "Укажите порт GPS, например /dev/ttyUSB0";
        QTest::newRow("gpsd") << both << "" << 2 << "localhost:2947" << "socket://localhost:2947" << "";
        QTest::newRow("gpsd, no port") << both << "" << 2 << "localhost" << "socket://localhost"
                                       << "Укажите адрес и порт, например localhost:2947";
        // A port has to fit in 16 bits, so 65535 is the largest and 70000 is refused like a
        // missing one.
        QTest::newRow("gpsd, port too big") << both << "" << 2 << "localhost:70000" << "socket://localhost:70000"
                                            << "Укажите адрес и порт, например localhost:2947";
        QTest::newRow("geoclue") << both << "" << 3 << "" << "source:geoclue2" << "";
        // An address other than the usual local one comes back unchanged when the dialog is opened
        // and nothing is touched.
        QTest::newRow("kept as it was") << both << "socket://gps.local:2947" << -1 << ""
                                        << "socket://gps.local:2947" << "";
        // A stored source that is not on offer now is kept and raises no problem, so opening and
        // saving the dialog does not lose it.
        QTest::newRow("stored source gone") << QStringList{QStringLiteral("nmea")} << "source:geoclue2" << -1 << ""
                                            << "source:geoclue2" << "";
        QTest::newRow("no Qt Positioning") << QStringList() << "" << -1 << "" << "" << "";
    }
    void gpsChosenAmongTheSources()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, stored);
        QFETCH(int, kind);
        QFETCH(QString, where);
        QFETCH(QString, chosen);
        QFETCH(QString, problem);
        MapSettings start;
        start.pilotGps = stored;
        MapSourcesDialog dialog(start, sources);
        // value(0) gives null for an empty list, which the next check reports, where at(0) would
        // stop the whole run.
        auto *combo = dialog.findChildren<QComboBox *>().value(0);
        QVERIFY(combo);
        // Without sources there is a single entry, and with nothing stored it means no GPS.
        if (sources.isEmpty())
            QCOMPARE(combo->count(), 1);
        if (kind >= 0) {
            combo->setCurrentIndex(kind);
            dialog.findChildren<QLineEdit *>().value(0)->setText(where);
        }
        QCOMPARE(dialog.choices().pilotGps, chosen);
        QCOMPARE(dialog.gpsProblemText(), problem);
        QCOMPARE(button(dialog, QStringLiteral("Сохранить"))->isEnabled(), problem.isEmpty());
        // What the dialog lets through, the settings have to accept as well, the empty choice
        // included.
        if (problem.isEmpty())
            QVERIFY(MapTemplates::isPilotGps(chosen));
    }

    // Through the page: a server added with its name and credit is kept,
    // offered by name, its tiles carry its credit, and a new GPS is told on.
    void thePageTakesWhatIsSaved()
    {
        // Declared before the page, which is given a pointer to these settings, so the page is
        // destroyed first.
        TemporarySettings stored;
        MapSettings none;
        none.source = MapSettings::Source::None;
        stored.settings().setMap(none);
        LoopbackTileServer server(LoopbackTileServer::Mode::Tiles);
        MapPage page;
        page.useSettings(&stored.settings());
        // Given before the dialog opens, as the sources decide which kinds of GPS it offers; the
        // socket entry is looked up below.
        page.setPositionSources({QStringLiteral("nmea")});
        QSignalSpy gps(&page, &MapPage::pilotGpsChosen);
        button(page, QStringLiteral("Подложки и GPS…"))->click();
        // The dialog is there once click() has returned, so the page has to open it without
        // blocking; a nested event loop would hold the test at the click.
        auto *dialog = page.findChild<MapSourcesDialog *>();
        QVERIFY(dialog);
        button(*dialog, QStringLiteral("Добавить…"))->click();
        fillEditor(*dialog, QStringLiteral("Поле на петле"), server.urlTemplate(), QStringLiteral("© Петля"));
        auto *combo = dialog->findChildren<QComboBox *>().value(0);
        // Found by its data, not by a fixed index. findData() gives -1 when the entry is missing,
        // and 0 is the entry for no GPS.
        QVERIFY(combo->findData(QStringLiteral("socket://")) > 0);
        combo->setCurrentIndex(combo->findData(QStringLiteral("socket://")));
        dialog->findChildren<QLineEdit *>().value(0)->setText(QStringLiteral("127.0.0.1:2947"));
        button(*dialog, QStringLiteral("Сохранить"))->click();

        const MapSettings kept = stored.settings().map();
        QCOMPARE(kept.moreTemplates, QStringList{server.urlTemplate()});
        QCOMPARE(kept.labels.value(server.urlTemplate()).attribution, QStringLiteral("© Петля"));
        // Adding a server does not switch the map to it; that takes the choice made below.
        QCOMPARE(kept.source, MapSettings::Source::None);
        auto *choice = page.findChildren<QComboBox *>().at(1);
        const int offered = choice->findText(QStringLiteral("Поле на петле"));
        // Entry 0 is the default server, so an added one has to come after it; -1 would mean that
        // its name is not offered.
        QVERIFY(offered > 0);
        choice->setCurrentIndex(offered);
        // Sent by hand, since setCurrentIndex() does not emit activated().
        emit choice->activated(offered);
        QCOMPARE(stored.settings().map().urlTemplate, server.urlTemplate());
        QVERIFY(page.tiles().source());
        QCOMPARE(page.tiles().source()->attribution(), QStringLiteral("© Петля"));
        // Counted after the map source was chosen too: saving the dialog tells of the GPS once,
        // and the choice of tiles does not repeat it.
        QCOMPARE(gps.size(), 1);
        QCOMPARE(gps.at(0).at(0).toString(), QStringLiteral("socket://127.0.0.1:2947"));
        QCOMPARE(stored.settings().map().pilotGps, QStringLiteral("socket://127.0.0.1:2947"));
    }
};

QTEST_MAIN(TestMapSourcesDialog)
#include "tst_MapSourcesDialog.moc"
