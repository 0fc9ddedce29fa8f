// The pilot's GPS in the window: the one in the settings moves the pilot at
// start, and choosing none in "Подложки и GPS" lets it go at once.

#include "NmeaSentence.h"
#include "TemporarySettings.h"

#include "app/map/MapPage.h"
#include "app/map/MapSourcesDialog.h"
#include "app/shell/TfrmMain.h"

#include <QComboBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {
QPushButton *button(const QWidget &in, const QString &text)
{
    for (QPushButton *b : in.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}
} // namespace

class TestPilotGpsInWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Positioning hides its NMEA plugin from Qt Test runs (its metadata
    // says "Testable": false, read against QT_QTESTLIB_RUNNING); this test
    // drives the real plugin.
    void initTestCase() { qunsetenv("QT_QTESTLIB_RUNNING"); }

    void chosenGpsMovesThePilotUntilNone()
    {
        // A GPS on loopback speaking NMEA, as gpsd's NMEA port does.
        QTcpServer gps;
        QVERIFY(gps.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> listeners;
        connect(&gps, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = gps.nextPendingConnection())
                listeners << socket;
        });
        int second = 0;
        QTimer speak;
        connect(&speak, &QTimer::timeout, this, [&] {
            const QByteArray time = QByteArray::number(120000 + second++);
            for (QTcpSocket *socket : std::as_const(listeners))
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(NmeaSentence::of("GPRMC," + time + ".00,A,5545.0600,N,03736.1200,E,0.0,0.0,030127,,,A"));
        });
        speak.start(100);

        TemporarySettings stored;
        stored.store(QStringLiteral("map/source"), QStringLiteral("2"));
        stored.store(QStringLiteral("map/pilotGps"), QStringLiteral("socket://127.0.0.1:%1").arg(gps.serverPort()));
        TfrmMain window(stored.settings());
        auto *page = window.findChild<MapPage *>();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->pilot().has_value(), 5000);
        QCOMPARE(qRound(page->pilot()->latitude() * 1e4), qRound((55 + 45.06 / 60) * 1e4));

        button(*page, QStringLiteral("Подложки и GPS…"))->click();
        auto *dialog = page->findChild<MapSourcesDialog *>();
        QVERIFY(dialog);
        dialog->findChild<QComboBox *>()->setCurrentIndex(0);
        button(*dialog, QStringLiteral("Сохранить"))->click();
        QCOMPARE(stored.settings().map().pilotGps, QString());
        QVERIFY(!page->pilot());
        // The GPS is let go: its connection closes and nothing moves the pilot again.
        QTRY_VERIFY_WITH_TIMEOUT(listeners.size() == 1 && listeners[0]->state() != QAbstractSocket::ConnectedState,
                                 5000);
        QTest::qWait(300);
        QVERIFY(!page->pilot());
    }
};

QTEST_MAIN(TestPilotGpsInWindow)
#include "tst_PilotGpsInWindow.moc"
