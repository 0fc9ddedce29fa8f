// The sender's choice in the window: read from the settings, handed to the
// flight state, stored when changed, beside the tabs only while "Настройки"
// is shown, with every tab still whole; and the controller's panel on
// "Приборы", there only for a controller.

#include "TemporarySettings.h"

#include "app/sender/ControllerPanel.h"
#include "app/shell/TfrmMain.h"
#include "flight/FlightState.h"
#include "session/TelemetrySession.h"

#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class TestSenderFeature : public QObject
{
    Q_OBJECT

private slots:
    void choiceInTheWindow();
    void controllerPanel();
};

void TestSenderFeature::choiceInTheWindow()
{
    TemporarySettings stored;
    stored.store(QStringLiteral("telemetry/sender"), QStringLiteral("inav"));
    TfrmMain window(stored.settings());
    window.resize(835, 490);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *choice = window.findChild<QComboBox *>(QStringLiteral("cmbSender"));
    QVERIFY(choice);
    QCOMPARE(choice->currentText(), QStringLiteral("iNav"));
    QCOMPARE(window.session().flight().sender().choice(), Sender::INav);

    emit choice->activated(choice->findText(QStringLiteral("ArduPilot")));
    QCOMPARE(window.session().flight().sender().choice(), Sender::ArduPilot);
    QCOMPARE(stored.stored(QStringLiteral("telemetry/sender")).toString(), QStringLiteral("ardupilot"));

    auto *pages = window.findChild<QTabWidget *>(QStringLiteral("pgPages"));
    QTabBar *tabs = pages->tabBar();
    QVERIFY(choice->isVisible());
    // Every tab whole beside it: no scroll buttons, the last tab inside the bar.
    QVERIFY2(tabs->tabRect(tabs->count() - 1).right() < tabs->width(),
             qPrintable(QStringLiteral("%1 %2").arg(tabs->tabRect(tabs->count() - 1).right()).arg(tabs->width())));
    const QRect box = choice->parentWidget()->geometry();
    QVERIFY(!box.intersects(tabs->geometry()));
    pages->setCurrentIndex(1);
    QVERIFY(!choice->isVisible());
    pages->setCurrentIndex(0);
    QVERIFY(choice->isVisible());
}

void TestSenderFeature::controllerPanel()
{
    FlightState flight;
    qint64 now = 0;
    ControllerPanel panel(flight, [&now] { return now; });
    panel.show();
    panel.refresh();
    QVERIFY(panel.isHidden());

    // iNavFlight/inav src/main/telemetry/frsky.c @075b3fbf: mode digits, GPS state.
    flight.setSender(Sender::INav);
    flight.hubFrame({0x02, qint16(1215), 0});
    flight.hubFrame({0x05, qint16(3912), 10});
    flight.hubFrame({0x17, qint16(2 << 8), 20});
    flight.hubFrame({0x18, qint16(5), 30});
    now = 100;
    panel.refresh();
    QVERIFY(!panel.isHidden());
    QCOMPARE(panel.valueText(0), QStringLiteral("iNav: задан в настройках"));
    QCOMPARE(panel.valueText(1), QStringLiteral("Угол, Удержание высоты, Возврат домой"));
    QCOMPARE(panel.valueText(2), QStringLiteral("да"));
    QCOMPARE(panel.valueText(3), QStringLiteral("12"));
    QCOMPARE(panel.valueText(4), QStringLiteral("3D"));
    QCOMPARE(panel.valueText(5), QStringLiteral("1.0"));
    QCOMPARE(panel.valueText(6), QStringLiteral("да"));
    QCOMPARE(panel.valueText(7), QStringLiteral("0:02:05"));
    QCOMPARE(panel.valueText(8), QStringLiteral("нет данных"));

    // frsky_d.c @064a8eec: armed, 0x03 is the throttle percent / 5; fuel above
    // 100 the mAh drawn; 0x07 the distance home in metres.
    flight.hubFrame({0x03, qint16(12), 40});
    flight.hubFrame({0x04, qint16(850), 50});
    flight.hubFrame({0x07, qint16(1234), 60});
    panel.refresh();
    QCOMPARE(panel.valueText(8), QStringLiteral("60 %"));
    QCOMPARE(panel.valueText(9), QStringLiteral("850 мА·ч"));
    QCOMPARE(panel.valueText(10), QStringLiteral("1234 м"));
}

QTEST_MAIN(TestSenderFeature)
#include "tst_SenderFeature.moc"
