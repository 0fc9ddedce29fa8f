#include "series/RangeCheckReport.h"

#include <QTest>

#include <memory>
#include <vector>

namespace {

// One frame a second; the position source answers for the frame's own time.
struct Walk
{
    std::optional<double> distance;
    qint64 askedMs = -1;
    qint64 nowMs = 0;
    RangeCheckReport report;

    explicit Walk(int threshold)
        : report(
              [this](qint64 timeMs) {
                  askedMs = timeMs;
                  return distance;
              },
              threshold)
    {
    }

    void frame(std::optional<double> metres, int uplink, int downlink)
    {
        distance = metres;
        nowMs += 1000;
        report.linkFrame({0, 0, uplink, downlink, nowMs});
        QCOMPARE(askedMs, nowMs);
    }

    // Out to 600 m and back, one frame a metre; the signals fall with distance.
    void walkAwayAndBack()
    {
        for (int i = 0; i < 5; ++i)
            frame(0.0, 0, 0); // the receiver is still starting: not a fall
        for (int d = 0; d <= 600; ++d)
            step(d);
        for (int d = 600; d >= 0; --d)
            step(d);
    }

    void step(int d)
    {
        // No fresh fix here, and the link drops: nothing of it counts.
        if (d >= 100 && d < 120)
            frame(std::nullopt, 0, 0);
        else
            frame(double(d), 110 - d / 5, 100 - d / 6);
    }
};

std::vector<QString> lines(const RangeCheckReport &report)
{
    std::vector<QString> out{report.text()};
    for (const RangeCheckReport::Point &p : report.points())
        out.push_back(QStringLiteral("%1 %2 %3").arg(double(p.distanceM)).arg(p.uplinkRssi).arg(p.downlinkRssi));
    return out;
}

} // namespace

class TestRangeCheckReport : public QObject
{
    Q_OBJECT

private slots:
    void walkAway_data();
    void walkAway();
    void clearStartsANewCheck();
    void twinsHoldTheirPointsOnce_data();
    void twinsHoldTheirPointsOnce();
};

void TestRangeCheckReport::walkAway_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<double>("uplinkBelow");
    QTest::addColumn<double>("downlinkBelow");
    QTest::addColumn<double>("farthestUsable");

    // Uplink 110 - d/5 is 44 from 330 m; downlink 100 - d/6 is 44 from 336 m.
    QTest::newRow("default 45") << RangeCheckReport::DefaultThreshold << 330.0 << 336.0 << 329.0;
    QTest::newRow("60") << 60 << 255.0 << 246.0 << 245.0;
}

void TestRangeCheckReport::walkAway()
{
    QFETCH(int, threshold);
    QFETCH(double, uplinkBelow);
    QFETCH(double, downlinkBelow);
    QFETCH(double, farthestUsable);
    Walk walk(threshold);
    walk.walkAwayAndBack();

    QCOMPARE(walk.report.uplinkFirstBelowM(), std::optional<double>(uplinkBelow));
    QCOMPARE(walk.report.downlinkFirstBelowM(), std::optional<double>(downlinkBelow));
    QCOMPARE(walk.report.farthestUsableM(), std::optional<double>(farthestUsable));

    // One point per frame with a fix: 5 at power-up, 2 × 601 on the walk, 2 × 20 without.
    const auto &points = walk.report.points();
    QCOMPARE(points.size(), std::size_t(5 + 2 * 601 - 2 * 20));
    QCOMPARE(points[5 + 400].distanceM, 420.0f);
    QCOMPARE(points[5 + 400].uplinkRssi, quint8(110 - 420 / 5));
    QCOMPARE(points[5 + 400].downlinkRssi, quint8(100 - 420 / 6));
    QVERIFY2(walk.report.text().contains(QStringLiteral("%1 м").arg(int(uplinkBelow))),
             qPrintable(walk.report.text()));
}

void TestRangeCheckReport::clearStartsANewCheck()
{
    Walk walk(RangeCheckReport::DefaultThreshold);
    walk.walkAwayAndBack();
    walk.report.clear();
    QVERIFY(walk.report.points().empty());
    QVERIFY(!walk.report.uplinkFirstBelowM());
    QVERIFY(!walk.report.farthestUsableM());
    // A new check that never loses the link.
    walk.frame(50.0, 90, 90);
    walk.frame(80.0, 44, 90);
    QCOMPARE(walk.report.uplinkFirstBelowM(), std::optional<double>(80));
    QVERIFY(!walk.report.downlinkFirstBelowM());
    QCOMPARE(walk.report.farthestUsableM(), std::optional<double>(50));
    QCOMPARE(walk.report.threshold(), RangeCheckReport::DefaultThreshold);
}

void TestRangeCheckReport::twinsHoldTheirPointsOnce_data()
{
    QTest::addColumn<int>("twinAfter"); // frames walked before the twin is known
    QTest::addColumn<bool>("differs");  // a frame of its own after the walk
    QTest::newRow("twin first") << 0 << false;
    QTest::newRow("twin half way") << 300 << false;
    QTest::newRow("then a point of its own") << 0 << true;
}

// The replay's own check is the one read ahead, point by point, until it is not.
void TestRangeCheckReport::twinsHoldTheirPointsOnce()
{
    QFETCH(int, twinAfter);
    QFETCH(bool, differs);
    auto twin = std::make_unique<Walk>(RangeCheckReport::DefaultThreshold);
    twin->walkAwayAndBack();
    const std::vector<QString> walked = lines(twin->report);

    Walk own(RangeCheckReport::DefaultThreshold);
    for (int i = 0; i < 5; ++i)
        own.frame(0.0, 0, 0);
    for (int d = 0; d <= 600; ++d) {
        if (d == twinAfter)
            own.report.setTwin(&twin->report);
        own.step(d);
    }
    QVERIFY(own.report.sharesPoints());
    for (int d = 600; d >= 0; --d)
        own.step(d);
    QVERIFY(own.report.sharesPoints());
    QCOMPARE(lines(own.report), walked);
    QCOMPARE(own.report.points().data(), twin->report.points().data());

    own.report.setTwin(nullptr);
    twin.reset();
    std::vector<QString> expected = walked;
    if (differs) {
        own.frame(7.0, 33, 99);
        QVERIFY(!own.report.sharesPoints());
        expected = lines(own.report);
        QCOMPARE(std::vector<QString>(expected.begin() + 1, expected.end() - 1),
                 std::vector<QString>(walked.begin() + 1, walked.end()));
        QCOMPARE(expected.back(), QStringLiteral("7 33 99"));
    }
    QCOMPARE(lines(own.report), expected);
    own.report.clear();
    QVERIFY(!own.report.sharesPoints());
    QVERIFY(own.report.points().empty());
}

QTEST_GUILESS_MAIN(TestRangeCheckReport)
#include "tst_RangeCheckReport.moc"
