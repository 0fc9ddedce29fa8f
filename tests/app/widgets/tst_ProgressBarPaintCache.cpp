// A bar painted from pictures of its earlier looks must look exactly as the
// style draws it, in every state it can be in, and must not draw again a look
// it has already drawn.

#include "app/widgets/ProgressBarPaintCache.h"

#include <QProgressBar>
#include <QProxyStyle>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// A bar on a tab page, as on the telemetry page.
struct BarWindow
{
    QTabWidget tabs;
    QProgressBar *bar = nullptr;

    // The page has no layout, so the bar keeps the geometry set here and the sizes that apply()
    // gives it later. The tab widget owns the page, and the page owns the bar.
    BarWindow()
    {
        auto *page = new QWidget;
        bar = new QProgressBar(page);
        bar->setGeometry(39, 3, 734, 17);
        bar->setTextVisible(false);
        tabs.addTab(page, QStringLiteral("Телеметрия"));
        tabs.resize(833, 120);
    }
};

// Counts how often the style draws a whole progress bar. The groove, contents and label are
// elements of their own that may pass through here during the same draw; they are left out, so one
// look counts once.
class DrawCounter : public QProxyStyle
{
public:
    mutable int draws = 0;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_ProgressBar)
            ++draws;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

struct Case
{
    int maximum;
    int value; // -1: reset
    bool enabled;
    bool textVisible;
    QSize size;
};

// The range goes before the value because QProgressBar ignores a value outside its current range.
// After the case with maximum 1, setting 50 first would be dropped.
void apply(QProgressBar &bar, const Case &c)
{
    bar.resize(c.size);
    bar.setRange(0, c.maximum);
    if (c.value < 0)
        bar.reset();
    else
        bar.setValue(c.value);
    bar.setEnabled(c.enabled);
    bar.setTextVisible(c.textVisible);
}

} // namespace

class TestProgressBarPaintCache : public QObject
{
    Q_OBJECT

private slots:
    void looksAsTheStyleDrawsIt();
    void drawsEachLookOnce();
};

// Takes two equal windows through the same cases, one with the cache and one without, and compares
// pictures of the whole windows, so that the page around the bar is checked too.
void TestProgressBarPaintCache::looksAsTheStyleDrawsIt()
{
    BarWindow plain;
    BarWindow cached;
    new ProgressBarPaintCache(*cached.bar, 4);
    plain.tabs.show();
    cached.tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cached.tabs));

    // The same two bars go through the cases in order, so each case also tests the change from the
    // one before. Value 50 of 115 appears enabled, disabled, with text and at another size:
    // pictures told apart by value and range alone would show a wrong one.
    const Case cases[] = {
        {115, 50, true, false, {734, 17}},  {115, 0, true, false, {734, 17}},
        {115, 1, true, false, {734, 17}},   {115, 114, true, false, {734, 17}},
        {115, 115, true, false, {734, 17}}, {115, -1, true, false, {734, 17}},
        {1, 0, true, false, {734, 17}},     {115, 50, false, false, {734, 17}}, // drawn stale
        {115, 50, true, true, {734, 17}},   {115, 50, true, false, {300, 40}},
        {255, 200, true, false, {300, 40}}, {115, 50, true, false, {734, 17}}, // back to a look seen before
    };
    for (const Case &c : cases) {
        apply(*plain.bar, c);
        apply(*cached.bar, c);
        const QImage expected = plain.tabs.grab().toImage();
        const QImage shown = cached.tabs.grab().toImage();
        // Drawn onto a clear picture and then onto the page, an antialiased
        // edge pixel may round the other way: two levels in 255 at most.
        int differing = 0;
        int largest = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                if (a == b)
                    continue;
                ++differing;
                // Keeps the largest difference found in a single colour channel, over all pixels
                // of this case.
                largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            }
        }
        const QString what = QStringLiteral("maximum %1, value %2, enabled %3, text %4, %5x%6: %7 pixels differ, "
                                            "by up to %8")
                                 .arg(c.maximum)
                                 .arg(c.value)
                                 .arg(c.enabled)
                                 .arg(c.textVisible)
                                 .arg(c.size.width())
                                 .arg(c.size.height())
                                 .arg(differing)
                                 .arg(largest);
        const qreal ratio = shown.devicePixelRatio();
        // Both limits must hold: no channel off by more than 2, and at most 1% of the bar's area
        // differing, counted in device pixels. A 734x17 bar has 12478 pixels at ratio 1, so 124
        // may differ; at ratio 2 it is 499.
        QVERIFY2(largest <= 2 && differing <= c.size.width() * c.size.height() * ratio * ratio / 100,
                 qPrintable(what));
    }
}

void TestProgressBarPaintCache::drawsEachLookOnce()
{
    BarWindow window;
    DrawCounter style;
    window.bar->setStyle(&style);
    new ProgressBarPaintCache(*window.bar);
    window.tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.tabs));
    // True for a ratio such as 1.25, false for 1 or 2.
    if (window.bar->devicePixelRatioF() != std::floor(window.bar->devicePixelRatioF()))
        QSKIP("at a fractional scale the style draws every paint");
    window.bar->setRange(0, 115);

    // Drops the draws made while the window was first shown.
    style.draws = 0;
    for (int round = 0; round < 50; ++round) {
        // Three looks come round 50 times, which makes at least 150 paints. repaint() paints at
        // once, whereas update() would let several requests merge into one paint and hide repeated
        // draws.
        for (int value : {48, 49, 50}) {
            window.bar->setValue(value);
            window.bar->repaint();
        }
    }
    // Exactly 3: more would mean a look was drawn again, fewer that a look never reached the
    // style.
    QCOMPARE(style.draws, 3);
}

QTEST_MAIN(TestProgressBarPaintCache)
#include "tst_ProgressBarPaintCache.moc"
