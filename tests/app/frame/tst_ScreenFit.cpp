// The designed window on screens it fits and screens it does not.

#include "app/frame/ScreenFit.h"

#include <QTest>

// Runs ScreenFit::fitted over a table of window and available rectangles and compares the whole
// result, position and size. A window that already fits must come back unchanged. One too far out
// is moved, and it loses size only along a side longer than the available area.
class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void fitted_data();
    void fitted();
};

void TestScreenFit::fitted_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    const QRect designed(293, 165, 835, 487);
    QTest::newRow("fits: left alone") << designed << QRect(0, 0, 1366, 768) << designed;
    QTest::newRow("exactly the screen") << QRect(0, 0, 683, 384) << QRect(0, 0, 683, 384) << QRect(0, 0, 683, 384);
    QTest::newRow("scale 2 at 1366x768") << designed << QRect(0, 0, 683, 384) << QRect(0, 0, 683, 384);
    QTest::newRow("only too far right: moved, not shrunk")
        << QRect(900, 100, 835, 487) << QRect(0, 0, 1366, 768) << QRect(531, 100, 835, 487);
    QTest::newRow("above a top panel") << QRect(0, 0, 835, 487) << QRect(0, 30, 1366, 738)
                                       << QRect(0, 30, 835, 487);
    // Each axis is settled on its own: height 900 is cut to the available 738 and the top goes to
    // 30, while x 10 and width 600 already fit and stay.
    QTest::newRow("too tall under a panel")
        << QRect(10, 10, 600, 900) << QRect(0, 30, 1366, 738) << QRect(10, 30, 600, 738);
    // Screen coordinates can be negative: this screen's right edge is at 0, so a window 835 wide
    // moves to x = -835.
    QTest::newRow("second screen to the left")
        << QRect(-500, 100, 835, 487) << QRect(-1280, 0, 1280, 1024) << QRect(-835, 100, 835, 487);
    QTest::newRow("no screen known") << designed << QRect() << designed;
}

void TestScreenFit::fitted()
{
    QFETCH(QRect, window);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(ScreenFit::fitted(window, available), expected);
}

QTEST_APPLESS_MAIN(TestScreenFit)
#include "tst_ScreenFit.moc"
