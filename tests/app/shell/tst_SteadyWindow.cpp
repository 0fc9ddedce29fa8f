// The window keeps its size while the alarm and replay bars come and go: the
// bars take their room from the pages' scroll area, the status bar keeps its
// place, and the original pages never get less than their designed height.
// Without a bar the original pages are laid out as the bare form lays them.

#include "TemporarySettings.h"
#include "alarms/AlarmRule.h"
#include "app/alarms/AlarmBar.h"
#include "app/frame/ClientScrollArea.h"
#include "app/frame/MainWindowUi.h"
#include "app/shell/TfrmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

constexpr QSize DesignedClient = MainWindowUi::ClientSize;

enum Bars { AlarmBarShown = 1, ReplayBarShown = 2 };

// Every widget under `root`, keyed by its path of names, or of class and
// place among unnamed siblings of its class.
void collect(const QWidget *widget, const QString &path, QMap<QString, QRect> &into)
{
    QMap<QByteArray, int> unnamed;
    for (const QObject *object : widget->children()) {
        const auto *child = qobject_cast<const QWidget *>(object);
        if (!child || child->isWindow())
            continue;
        // A view's header and scroll bars follow its content, not the form.
        if (qobject_cast<const QAbstractScrollArea *>(widget))
            continue;
        QString key = child->objectName();
        if (key.isEmpty()) {
            const QByteArray className = child->metaObject()->className();
            key = QString::fromLatin1(className) + u'#' + QString::number(unnamed[className]++);
        }
        const QString childPath = path + u'/' + key;
        into.insert(childPath, child->geometry());
        collect(child, childPath, into);
    }
}

QMap<QString, QRect> geometries(const QWidget *root)
{
    QMap<QString, QRect> result;
    result.insert(root->objectName(), root->geometry());
    collect(root, root->objectName(), result);
    return result;
}

QWidget *client(const TfrmMain &window)
{
    return window.findChild<QWidget *>(QStringLiteral("centralWidget"));
}

} // namespace

class TestSteadyWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { m_window.reset(); }
    void barsTakeTheirRoomInside_data();
    void barsTakeTheirRoomInside();
    void smallScreenScrollsTheFixedPages();
    void originalPagesAsTheFormLaysThemWithoutBars_data();
    void originalPagesAsTheFormLaysThemWithoutBars();

private:
    void showBars(int bars, bool on);

    QTemporaryDir m_dir;
    TemporarySettings m_stored;
    std::unique_ptr<TfrmMain> m_window;
};

void TestSteadyWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    QVERIFY(m_stored.isValid());
}

void TestSteadyWindow::init()
{
    m_window = std::make_unique<TfrmMain>(m_stored.settings());
    m_window->findChild<QLineEdit *>(QStringLiteral("eTelemetryFile"))
        ->setText(m_dir.filePath(QStringLiteral("t.csv")));
}

void TestSteadyWindow::showBars(int bars, bool on)
{
    if (bars & AlarmBarShown) {
        auto *bar = m_window->findChild<AlarmBar *>();
        bar->showAlarms(on ? AlarmBar::Shown{{AlarmSeverity::Critical, QStringLiteral("Сигнал критический: 40")}}
                           : AlarmBar::Shown{});
        QCOMPARE(bar->isVisible(), on);
    }
    if (bars & ReplayBarShown)
        m_window->findChild<QToolBar *>(QStringLiteral("replayToolBar"))->setVisible(on);
}

void TestSteadyWindow::barsTakeTheirRoomInside_data()
{
    QTest::addColumn<QSize>("windowSize"); // empty: the size the window starts with
    QTest::addColumn<int>("bars");
    QTest::addColumn<QString>("page");
    const QString telemetry = QStringLiteral("pgPagesTelemetry");
    QTest::newRow("default, alarm") << QSize() << int(AlarmBarShown) << telemetry;
    QTest::newRow("default, replay") << QSize() << int(ReplayBarShown) << telemetry;
    QTest::newRow("default, both") << QSize() << int(AlarmBarShown | ReplayBarShown) << telemetry;
    QTest::newRow("default, both, settings") << QSize() << int(AlarmBarShown | ReplayBarShown)
                                             << QStringLiteral("pgPagesSettings");
    QTest::newRow("1366x740, both") << QSize(1366, 740) << int(AlarmBarShown | ReplayBarShown) << telemetry;
    QTest::newRow("700x400, alarm") << QSize(700, 400) << int(AlarmBarShown) << telemetry;
    // A page with a layout of its own takes the room that is left.
    QTest::newRow("default, both, instruments") << QSize() << int(AlarmBarShown | ReplayBarShown)
                                                << QStringLiteral("pgInstruments");
}

void TestSteadyWindow::barsTakeTheirRoomInside()
{
    QFETCH(QSize, windowSize);
    QFETCH(int, bars);
    QFETCH(QString, page);
    TfrmMain &window = *m_window;
    if (windowSize.isValid())
        window.resize(windowSize);
    window.findChild<QTabWidget *>(QStringLiteral("pgPages"))
        ->setCurrentWidget(window.findChild<QWidget *>(page));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *area = qobject_cast<QScrollArea *>(window.centralWidget());
    QVERIFY(area);
    QCOMPARE(area->widget(), client(window));
    const QSize size = window.size();
    const QRect status = window.statusBar()->geometry();
    const QSize room = area->viewport()->size();
    // Without a bar the client is the room, as the window always had it.
    QCOMPARE(client(window)->size(), room);
    QVERIFY(!area->verticalScrollBar()->isVisible());
    if (!windowSize.isValid())
        QCOMPARE(room, DesignedClient);

    showBars(bars, true);
    QTRY_VERIFY(area->viewport()->height() < room.height());
    const bool fixed = page != QLatin1String("pgInstruments");
    // The fixed pages keep the height they had, up to the designed one.
    const int kept = fixed ? qMin(DesignedClient.height(), room.height()) : 0;
    QTRY_COMPARE(client(window)->height(), qMax(area->viewport()->height(), kept));
    // The scroll bars settle after the room does.
    QTRY_COMPARE(area->verticalScrollBar()->isVisible(), client(window)->height() > area->viewport()->height());
    QApplication::processEvents();
    QCOMPARE(window.size(), size);
    QCOMPARE(window.statusBar()->geometry(), status);
    QVERIFY(window.rect().contains(status));
    const QSize left = area->viewport()->size();
    QCOMPARE(client(window)->width(), left.width());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    // The page's last rows can be scrolled to.
    QCOMPARE(area->verticalScrollBar()->maximum(), client(window)->height() - left.height());
    // Values held at the right edge stay in sight.
    if (page == QLatin1String("pgPagesTelemetry")) {
        auto *rxValue = window.findChild<QLabel *>(QStringLiteral("lblRxVal"));
        QVERIFY(rxValue->mapTo(area->viewport(), QPoint(rxValue->width() - 1, 0)).x() < left.width());
    }

    showBars(bars, false);
    QTRY_COMPARE(area->viewport()->size(), room);
    QCOMPARE(window.size(), size);
    QCOMPARE(window.statusBar()->geometry(), status);
    QTRY_COMPARE(client(window)->size(), room);
    QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
}

// A window the screen made smaller than designed: the fixed pages keep all of
// their designed size and scroll both ways; a page with a layout does not.
void TestSteadyWindow::smallScreenScrollsTheFixedPages()
{
    TfrmMain &window = *m_window;
    window.resize(683, 384);
    auto *area = qobject_cast<QScrollArea *>(window.centralWidget());
    qobject_cast<ClientScrollArea *>(area)->keepDesignedSize();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(client(window)->size(), DesignedClient);
    QVERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(area->verticalScrollBar()->isVisible());
    QCOMPARE(area->verticalScrollBar()->maximum(), DesignedClient.height() - area->viewport()->height());
    QCOMPARE(area->horizontalScrollBar()->maximum(), DesignedClient.width() - area->viewport()->width());

    window.findChild<QTabWidget *>(QStringLiteral("pgPages"))
        ->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("pgInstruments")));
    QTRY_COMPARE(client(window)->size(), area->viewport()->size());
}

void TestSteadyWindow::originalPagesAsTheFormLaysThemWithoutBars_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("default") << QSize();
    QTest::newRow("1366x740") << QSize(1366, 740);
}

void TestSteadyWindow::originalPagesAsTheFormLaysThemWithoutBars()
{
    QFETCH(QSize, windowSize);
    TfrmMain &window = *m_window;
    if (windowSize.isValid())
        window.resize(windowSize);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (!windowSize.isValid())
        QCOMPARE(client(window)->size(), DesignedClient);

    QMainWindow bare;
    MainWindowUi form;
    form.setupUi(&bare);
    bare.resize(client(window)->size());
    bare.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bare));
    QCOMPARE(bare.centralWidget()->size(), client(window)->size());

    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("pgPages"));
    QCOMPARE(tabs->geometry(), form.pgPages->geometry());
    for (int index = 0; index < form.pgPages->count(); ++index) {
        QWidget *designed = form.pgPages->widget(index);
        auto *page = tabs->findChild<QWidget *>(designed->objectName());
        QVERIFY2(page, qPrintable(designed->objectName()));
        form.pgPages->setCurrentWidget(designed);
        tabs->setCurrentWidget(page);
        QApplication::processEvents();
        const QMap<QString, QRect> shown = geometries(page);
        const QMap<QString, QRect> expected = geometries(designed);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(shown.contains(it.key()), qPrintable(it.key()));
            QVERIFY2(shown.value(it.key()) == it.value(), qPrintable(it.key()));
        }
    }
}

QTEST_MAIN(TestSteadyWindow)
#include "tst_SteadyWindow.moc"
