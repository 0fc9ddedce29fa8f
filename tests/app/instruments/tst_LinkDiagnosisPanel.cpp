// The link's figures and fault on screen: the panel's counters and text, the
// short line on "Настройки" clear of the page's own controls, nothing at all
// before a port is open, and the window on a silent pseudo-terminal saying
// so, then clearing once frames arrive.

#include "app/widgets/ErrorBox.h"
#include "app/instruments/LinkDiagnosisLine.h"
#include "app/instruments/LinkDiagnosisPanel.h"
#include "PtyPair.h"
#include "app/shell/TfrmMain.h"
#include "TemporarySettings.h"
#include "diagnosis/LinkDiagnosis.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

namespace {

// The text for LinkFault::NoData, expected both in the table of faults and in the window on a
// silent port.
const QString NoData = QStringLiteral("Нет данных: проверьте порт и провода");

// No modal box in a test: a port that cannot be opened is only noted.
struct QuietErrorBox : ErrorBox
{
    void showError(QWidget *, const QString &, const QString &) override {}
    void showWarning(QWidget *, const QString &, const QString &) override {}
};

// Each frame here carries its own 7e at both ends, so frames can be joined end to end into a
// stream, as the window tests do.
QByteArray linkStatusFrame()
{
    return QByteArray::fromHex("7efe6445647000000000"
                               "7e");
}

QByteArray hubFrame()
{
    // The value follows its ID with the low byte first: 19 00 is 25, just as d0 07 in the doubtful
    // frame is 2000.
    return QByteArray::fromHex("7efd0500"
                               "5e0219005e00"
                               "7e");
}

// Temperature 1 at 2000 °C, more than any model sends.
QByteArray doubtfulHubFrame()
{
    return QByteArray::fromHex("7efd0500"
                               "5e02d0075e00"
                               "7e");
}

} // namespace

// Lets QTest keep a LinkFault in a data column and QFETCH read it back. It has to stand at global
// scope and before the first use of the type in a column.
Q_DECLARE_METATYPE(LinkFault)

class TestLinkDiagnosisPanel : public QObject
{
    Q_OBJECT

private slots:
    // Sends QStandardPaths to its test locations, so the windows made here do not touch the user's
    // own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void panelShowsFiguresAndFault_data();
    void panelShowsFiguresAndFault();
    void nothingCoveredOrCutOff();
    void windowOnASilentPortSaysSo();
    void windowWithNoPortSaysNothing();
};

void TestLinkDiagnosisPanel::panelShowsFiguresAndFault_data()
{
    QTest::addColumn<double>("bytes");
    // Milliseconds since the last byte; -1 stands for no byte yet and must read "не было" rather
    // than an age.
    QTest::addColumn<qint64>("sinceByte");
    QTest::addColumn<LinkFault>("fault");
    QTest::addColumn<QString>("bytesText");
    QTest::addColumn<QString>("sinceByteText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("lostAt");

    // A large rate is shown without decimals, 915.4 as 915, while the small ones below keep one:
    // 83.26 becomes 83.3 and zero is 0.0. Ages have one decimal, so 40 ms is 0.0 s.
    QTest::newRow("healthy") << 915.4 << qint64(40) << LinkFault::None << QStringLiteral("915")
                             << QStringLiteral("0.0 с назад") << QString() << QTime();
    QTest::newRow("nothing yet") << 0.0 << qint64(-1) << LinkFault::NoData << QStringLiteral("0.0")
                                 << QStringLiteral("не было") << NoData << QTime();
    QTest::newRow("S.Port") << 83.26 << qint64(1250) << LinkFault::OtherProtocol << QStringLiteral("83.3")
                            << QStringLiteral("1.3 с назад")
                            << QStringLiteral("Похоже на протокол S.Port (приёмник серии X) — этот приёмник "
                                              "не передаёт телеметрию D-серии")
                            << QTime();
    // The time of loss is cut to the second, not rounded: 14:03:59.700 reads 14:03:59.
    QTest::newRow("link lost") << 0.0 << qint64(2300) << LinkFault::LinkLost << QStringLiteral("0.0")
                               << QStringLiteral("2.3 с назад") << QStringLiteral("Связь с моделью потеряна в 14:03:59")
                               << QTime(14, 3, 59, 700);
}

void TestLinkDiagnosisPanel::panelShowsFiguresAndFault()
{
    QFETCH(double, bytes);
    QFETCH(qint64, sinceByte);
    QFETCH(LinkFault, fault);
    QFETCH(QString, bytesText);
    QFETCH(QString, sinceByteText);
    QFETCH(QString, text);
    QFETCH(QTime, lostAt);

    // Fields not set here keep their defaults; that is why "sinceFrame" is expected to say "не
    // было" in every row.
    LinkFigures figures;
    figures.bytesPerSecond = bytes;
    figures.msSinceByte = sinceByte;
    figures.fault = fault;
    figures.lostAt = lostAt;
    // Derived from the rate so that the count differs between rows: 915.4 gives 91, 83.26 gives 8.
    figures.doubtfulValues = qint64(bytes) / 10;
    // The panel gets a function, not the figures themselves, and the lambda captures them by
    // reference, so `figures` must outlive both the panel and the line below.
    LinkDiagnosisPanel panel([&] { return figures; });
    panel.refresh();
    QCOMPARE(panel.counterText("doubtfulValues"), QString::number(qint64(bytes) / 10));
    QCOMPARE(panel.counterText("bytesPerSecond"), bytesText);
    QCOMPARE(panel.counterText("sinceByte"), sinceByteText);
    QCOMPARE(panel.counterText("sinceFrame"), QStringLiteral("не было"));
    QCOMPARE(panel.diagnosisText(), text);

    // The line is fed the same figures as the panel and must give the same words, an empty text
    // included.
    LinkDiagnosisLine line([&] { return figures; });
    line.refresh();
    QCOMPARE(line.text(), text);
}

void TestLinkDiagnosisPanel::nothingCoveredOrCutOff()
{
    TemporarySettings stored;
    // The settings are declared before the window, so they are destroyed after it. The same holds
    // in the other window tests.
    TfrmMain window(stored.settings(), {}, std::make_unique<QuietErrorBox>());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget *settings = window.findChild<QWidget *>(QStringLiteral("pgPagesSettings"));
    auto *line = settings->findChild<LinkDiagnosisLine *>();
    QVERIFY(line);
    // Only direct children, because geometry() is given in the parent's coordinates and means
    // something else one level deeper. Hidden controls are left out, as they cover nothing.
    for (QWidget *control : settings->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control != line && control->isVisible())
            QVERIFY2(!control->geometry().intersects(line->geometry()), qPrintable(control->objectName()));
    }
    // Every text fits whole.
    const QFontMetrics metrics(line->font());
    QVERIFY(metrics.height() <= line->height());
    // The faults whose text needs no other data. The lost link is measured separately below
    // because its text includes a time.
    for (const LinkFault fault : {LinkFault::NoData, LinkFault::OtherProtocol, LinkFault::Inverted,
                                  LinkFault::WrongBaud, LinkFault::NoHub, LinkFault::DamagedFrames})
        QVERIFY2(metrics.horizontalAdvance(LinkDiagnosis::text(fault)) <= line->width(),
                 qPrintable(LinkDiagnosis::text(fault)));
    const QString lost = LinkDiagnosis::text(LinkFault::LinkLost, QTime(20, 48, 48));
    QVERIFY2(metrics.horizontalAdvance(lost) <= line->width(), qPrintable(lost));

    // On "Приборы", the panel with the longest text fits the default window
    // without scrolling.
    auto *pages = window.findChild<QTabWidget *>(QStringLiteral("pgPages"));
    // The page has to be the current one before it is measured: a tab that is not shown need not
    // have been laid out at its final size.
    pages->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("pgInstruments")));
    auto *panel = window.findChild<LinkDiagnosisPanel *>();
    // The text is put straight into the label, so the worst case for the layout needs no real
    // fault.
    panel->findChild<QLabel *>(QStringLiteral("linkDiagnosis"))
        ->setText(LinkDiagnosis::text(LinkFault::OtherProtocol));
    // Setting the text only asks for a new layout; the events must run before the scroll bars and
    // sizes below are true.
    QApplication::processEvents();
    auto *scroll = pages->currentWidget()->findChild<QScrollArea *>();
    QVERIFY(scroll);
    // A scroll bar whose maximum is 0 has nothing to scroll to, so the whole page fits in the
    // view.
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    // Moved into the viewport's coordinates, since the panel's own position is relative to its
    // parent.
    const QRect shown(panel->mapTo(scroll->viewport(), QPoint(0, 0)), panel->size());
    QVERIFY(scroll->viewport()->rect().contains(shown));
}

void TestLinkDiagnosisPanel::windowOnASilentPortSaysSo()
{
    // Declared before the window, so the pseudo-terminal stays open until the window that reads it
    // is gone.
    PtyPair pty;
    QVERIFY(pty.isValid());
    TemporarySettings stored;
    TfrmMain window(stored.settings(), {}, std::make_unique<QuietErrorBox>());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *line = window.findChild<LinkDiagnosisLine *>();
    auto *panel = window.findChild<LinkDiagnosisPanel *>();
    QVERIFY(line && panel);

    // The path is typed into the box as a pilot would type it, and the state label then tells when
    // the port is really open.
    window.findChild<QComboBox *>(QStringLiteral("cmbComPort"))->setEditText(pty.slavePath());
    QTRY_COMPARE(window.findChild<QLabel *>(QStringLiteral("lblConnectioState"))->text(),
                 QStringLiteral("Состояние подключения: порт открыт, получаем данные"));
    // Just after opening, silence is no fault yet: it has to last a while first.
    line->refresh();
    QCOMPARE(line->text(), QString());
    // The line is only polled here, not refreshed by the test, so this also proves that the window
    // updates it by itself. The panel is refreshed by hand.
    QTRY_COMPARE_WITH_TIMEOUT(line->text(), NoData, 5000);
    panel->refresh();
    QCOMPARE(panel->diagnosisText(), NoData);

    // Frames with a sensor in them: nothing to say any more.
    QByteArray stream;
    // Link and hub frames alternate, so that neither missing frames nor a missing hub remains to
    // be reported.
    for (int i = 0; i < 20; ++i)
        stream += linkStatusFrame() + hubFrame();
    QVERIFY(pty.write(stream));
    QTRY_COMPARE_WITH_TIMEOUT(line->text(), QString(), 3000);
    panel->refresh();
    QCOMPARE(panel->diagnosisText(), QString());
    QVERIFY(panel->counterText("sinceFrame").endsWith(QStringLiteral(" с назад")));
    QCOMPARE(panel->counterText("doubtfulValues"), QStringLiteral("0"));

    // The flight state's doubtful values are the diagnosis's to count.
    QVERIFY(pty.write(doubtfulHubFrame() + doubtfulHubFrame() + doubtfulHubFrame()));
    // The comma expression refreshes the panel at every poll, before its text is read. The extra
    // parentheses keep the macro from taking that comma as one between its arguments.
    QTRY_COMPARE_WITH_TIMEOUT((panel->refresh(), panel->counterText("doubtfulValues")), QStringLiteral("3"),
                              3000);
    window.close();
}

// At start no port is open: neither the line nor the panel has anything to
// say, however long the window waits.
void TestLinkDiagnosisPanel::windowWithNoPortSaysNothing()
{
    TemporarySettings stored;
    TfrmMain window(stored.settings(), {}, std::make_unique<QuietErrorBox>());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *line = window.findChild<LinkDiagnosisLine *>();
    auto *panel = window.findChild<LinkDiagnosisPanel *>();
    QVERIFY(line && panel);
    // Half a second beyond the silence limit, so a fault wrongly raised without a port would have
    // had time to appear.
    QTest::qWait(int(LinkDiagnosis::SilenceMs) + 500);
    line->refresh();
    panel->refresh();
    QCOMPARE(line->text(), QString());
    QCOMPARE(panel->diagnosisText(), QString());
    // With no port there has been no byte, so the counter must not show an age counted from the
    // window's start.
    QCOMPARE(panel->counterText("sinceByte"), QStringLiteral("не было"));
    window.close();
}

QTEST_MAIN(TestLinkDiagnosisPanel)
#include "tst_LinkDiagnosisPanel.moc"
