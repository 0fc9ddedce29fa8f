// The port box on "Настройки": a device path too long for its designed
// 65 px is drawn cut in the middle, whole in the tooltip and while typed,
// and nothing on the page moves for it.

#include "TemporarySettings.h"
#include "app/ports/PortNameElider.h"
#include "app/shell/TfrmMain.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>

namespace {

// Where the page's controls are, the state label aside: its width follows its text.
QMap<QString, QRect> placesOf(const QWidget *page)
{
    QMap<QString, QRect> places;
    for (const QWidget *w : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->objectName() != QLatin1String("lblConnectioState"))
            places.insert(w->objectName(), w->geometry());
    }
    return places;
}

} // namespace

class TestPortChoice : public QObject
{
    Q_OBJECT

private slots:
    void longNameCutInTheMiddle_data();
    void longNameCutInTheMiddle();
};

// Names in a folder of the test's own: nothing is opened outside it.
void TestPortChoice::longNameCutInTheMiddle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    QTest::newRow("COM1, as the form has it") << QString() << false;
    QTest::newRow("a short name") << QStringLiteral("s0") << false;
    QTest::newRow("an adapter's stable name")
        << QStringLiteral("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0") << true;
    QTest::newRow("the simulator's link") << QStringLiteral("dtelemetry-sim") << true;
}

void TestPortChoice::longNameCutInTheMiddle()
{
    QFETCH(QString, name);
    QFETCH(bool, cut);
    QTemporaryDir dir(QStringLiteral("/tmp/p-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString port = name.isEmpty() ? QStringLiteral("COM1") : QStringLiteral("./") + name;
    TemporarySettings stored;
    TfrmMain window(stored.settings());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *page = window.findChild<QWidget *>(QStringLiteral("pgPagesSettings"));
    auto *box = window.findChild<QComboBox *>(QStringLiteral("cmbComPort"));
    auto *elider = box->lineEdit()->findChild<PortNameElider *>();
    QVERIFY(elider);
    const QMap<QString, QRect> before = placesOf(page);
    window.findChild<QTabWidget *>(QStringLiteral("pgPages"))->setFocus();

    const QString cwd = QDir::currentPath();
    const auto back = qScopeGuard([&cwd] { QDir::setCurrent(cwd); });
    QVERIFY(QDir::setCurrent(dir.path()));
    box->setEditText(port);
    QApplication::processEvents();
    QCOMPARE(box->currentText(), port);
    const QString shown = elider->shownText();
    QCOMPARE(shown == port, !cut);
    QCOMPARE(box->toolTip(), cut ? port : QString());
    if (cut) {
        // Its start and its end, the folder and the device's own name.
        QVERIFY2(shown.contains(u'…'), qPrintable(shown));
        QVERIFY2(port.startsWith(shown.section(u'…', 0, 0)) && port.endsWith(shown.section(u'…', 1)),
                 qPrintable(shown));
        QVERIFY(shown.section(u'…', 0, 0).size() >= 2 && shown.section(u'…', 1).size() >= 2);
        QVERIFY(box->fontMetrics().horizontalAdvance(shown) < box->lineEdit()->width());
    }
    QCOMPARE(box->geometry(), QRect(0, 0, 65, 21));
    QCOMPARE(placesOf(page), before);

    // Typed in, the whole name as it is.
    box->lineEdit()->setFocus();
    QTRY_VERIFY(box->lineEdit()->hasFocus());
    QCOMPARE(elider->shownText(), port);
}

QTEST_MAIN(TestPortChoice)
#include "tst_PortChoice.moc"
