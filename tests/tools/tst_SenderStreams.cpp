// dtelemetry-sim playing each flight controller: its capture, read back by a
// small reader of this test's own, must carry the frames its truth file lists,
// and each frame must follow that firmware's convention for the flight the
// truth file describes. This checks the simulator, not the decoder.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

using Truth = std::map<QByteArray, QByteArray>;

struct Frame
{
    int id = 0;
    quint16 value = 0;
};

// A frame as read from the bytes, with the truth of the group it was sent in.
struct Sample
{
    int id = 0;
    quint16 value = 0;
    const Truth *truth = nullptr;

    qint16 signedValue() const { return qint16(value); }
    // NaN when the group's truth lacks the name, so any comparison fails.
    double operator[](const char *name) const
    {
        const auto it = truth->find(name);
        return it == truth->end() ? std::nan("") : it->second.toDouble();
    }
    QByteArray text(const char *name) const
    {
        const auto it = truth->find(name);
        return it == truth->end() ? QByteArray() : it->second;
    }
};

struct Run
{
    QByteArray stream;         // the capture as written
    QByteArray hub;            // the hub bytes the user-data frames carried
    std::vector<Frame> frames; // read from the hub bytes
    std::vector<Frame> listed; // the frame lines of the truth file
    std::vector<Truth> truths; // the truth lines, in order
    std::vector<Sample> samples;

    std::vector<Sample> withId(int id) const
    {
        std::vector<Sample> out;
        for (const Sample &s : samples) {
            if (s.id == id)
                out.push_back(s);
        }
        return out;
    }
};

// The hub bytes inside the link frames: 0x7E, type, eight payload bytes with
// 0x7E/0x7D sent as 0x7D and the byte ^ 0x20, 0x7E. A user-data frame (0xFD)
// holds its count in the first payload byte and the bytes from the third.
QByteArray hubBytesOf(const QByteArray &stream)
{
    QByteArray hub;
    QByteArray frame;
    bool inFrame = false;
    bool escaped = false;
    for (const char c : stream) {
        const auto b = quint8(c);
        if (b == 0x7E) {
            if (inFrame && frame.size() == 9 && quint8(frame[0]) == 0xFD)
                hub += frame.mid(3, std::min<int>(quint8(frame[1]), 6));
            inFrame = !inFrame || frame.isEmpty();
            frame.clear();
            escaped = false;
        } else if (b == 0x7D) {
            escaped = true;
        } else {
            frame += char(escaped ? b ^ 0x20 : b);
            escaped = false;
        }
    }
    return hub;
}

// Hub frames: 0x5E, ID, value low, value high, with 0x5D and the byte ^ 0x60
// standing for 0x5D and 0x5E.
std::vector<Frame> framesOf(const QByteArray &hub)
{
    std::vector<Frame> out;
    std::vector<quint8> body;
    bool open = false;
    bool escaped = false;
    for (const char c : hub) {
        const auto b = quint8(c);
        if (b == 0x5E) {
            open = true;
            body.clear();
            continue;
        }
        if (!open)
            continue;
        if (b == 0x5D) {
            escaped = true;
            continue;
        }
        body.push_back(escaped ? b ^ 0x60 : b);
        escaped = false;
        if (body.size() == 3) {
            out.push_back({body[0], quint16(body[1] | body[2] << 8)});
            open = false;
        }
    }
    return out;
}

Run simulate(const QStringList &options, int seconds)
{
    Run run;
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("capture.bin"));
    const QString truthPath = dir.filePath(QStringLiteral("truth.txt"));
    QProcess sim;
    sim.start(QStringLiteral(DTELEMETRY_SIM),
              options + QStringList{QStringLiteral("--output"), capture, QStringLiteral("--truth"), truthPath,
                                    QStringLiteral("--duration"), QString::number(seconds)});
    if (!sim.waitForFinished(30000) || sim.exitCode() != 0)
        return run;
    QFile bytes(capture);
    QFile truth(truthPath);
    if (!bytes.open(QIODevice::ReadOnly) || !truth.open(QIODevice::ReadOnly))
        return run;
    run.stream = bytes.readAll();
    run.hub = hubBytesOf(run.stream);
    run.frames = framesOf(run.hub);

    // Frame lines before a truth line belong to its group.
    std::vector<std::size_t> groupOfListed;
    const QList<QByteArray> lines = truth.readAll().split('\n');
    run.truths.reserve(std::size_t(lines.size()));
    for (const QByteArray &line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0].size() == 2) {
            run.listed.push_back({words[0].toInt(nullptr, 16), quint16(words[1].toInt())});
            groupOfListed.push_back(run.truths.size());
        } else if (words[0] == "truth") {
            Truth t;
            t["group"] = words.value(1);
            for (qsizetype i = 2; i < words.size(); ++i) {
                const qsizetype eq = words[i].indexOf('=');
                t[words[i].left(eq)] = words[i].mid(eq + 1);
            }
            run.truths.push_back(t);
        }
    }
    for (std::size_t i = 0; i < run.listed.size() && i < run.frames.size(); ++i) {
        if (groupOfListed[i] < run.truths.size())
            run.samples.push_back({run.frames[i].id, run.frames[i].value, &run.truths[groupOfListed[i]]});
    }
    return run;
}

// The frames read from the bytes are the ones listed, in order; the stream
// may end with one more, still waiting for the 0x5E after it.
bool sameFrames(const Run &run)
{
    if (run.listed.size() < 1000 || run.frames.size() < run.listed.size() ||
        run.frames.size() > run.listed.size() + 1)
        return false;
    for (std::size_t i = 0; i < run.listed.size(); ++i) {
        if (run.frames[i].id != run.listed[i].id || run.frames[i].value != run.listed[i].value)
            return false;
    }
    return true;
}

int doubleDelimiters(const QByteArray &hub)
{
    return int(hub.count(QByteArrayLiteral("\x5E\x5E")));
}

// Hub cell word: index in bits 4-7 of the low byte, 12 bits of 2 mV steps in
// the low byte's low half (high bits) and the high byte.
int cellIndex(quint16 v)
{
    return (v >> 4) & 0x0F;
}
int cellSteps(quint16 v)
{
    return (v & 0x0F) << 8 | v >> 8;
}

// iNav's HDOP grade by its bands: 9 up to 1.00, one less per 0.50 above, 0 above 5.00.
int hdopGrade(double hdop)
{
    for (int grade = 9; grade > 0; --grade) {
        if (hdop <= 1.0 + 0.5 * (9 - grade) + 1e-9)
            return grade;
    }
    return 0;
}

} // namespace

class TestSenderStreams : public QObject
{
    Q_OBJECT

private slots:
    void frskyIsTheDefault();
    void flightHasItsEpisodes_data();
    void flightHasItsEpisodes();
    void betaflightEncodesItsWay();
    void inavEncodesItsWay();
    void ardupilotEncodesItsWay();
    void eachIdOnItsSchedule_data();
    void eachIdOnItsSchedule();
    void betaflightFittings_data();
    void betaflightFittings();
    void withoutGpsTheFakePositionIsSent_data();
    void withoutGpsTheFakePositionIsSent();
};

void TestSenderStreams::frskyIsTheDefault()
{
    const Run plain = simulate({QStringLiteral("--seed"), QStringLiteral("4")}, 30);
    const Run frsky = simulate(
        {QStringLiteral("--seed"), QStringLiteral("4"), QStringLiteral("--sender"), QStringLiteral("frsky")},
        30);
    QVERIFY(plain.hub.size() > 5000);
    QCOMPARE(frsky.stream, plain.stream);
    QCOMPARE(frsky.truths, plain.truths);
}

void TestSenderStreams::flightHasItsEpisodes_data()
{
    QTest::addColumn<QString>("sender");
    QTest::newRow("betaflight") << QStringLiteral("betaflight");
    QTest::newRow("inav") << QStringLiteral("inav");
    QTest::newRow("ardupilot") << QStringLiteral("ardupilot");
}

// One flight cycle holds what a pilot's instruments must cope with: arming,
// the modes, a failsafe, few satellites and a lost fix, and the truth shows it.
void TestSenderStreams::flightHasItsEpisodes()
{
    QFETCH(QString, sender);
    const Run run = simulate({QStringLiteral("--sender"), sender}, 600);
    QVERIFY(sameFrames(run));
    std::set<QByteArray> modes;
    std::set<int> fixes;
    bool armed = false, disarmed = false, failsafe = false, fewSatellites = false, manySatellites = false;
    for (const Truth &t : run.truths) {
        if (!t.count("mode"))
            continue;
        modes.insert(t.at("mode"));
        armed |= t.at("armed").toDouble() == 1;
        disarmed |= t.at("armed").toDouble() == 0;
        failsafe |= t.at("failsafe").toDouble() == 1;
        fewSatellites |= t.at("sats").toDouble() <= 4 && t.at("armed").toDouble() == 1;
        manySatellites |= t.at("sats").toDouble() >= 10;
        fixes.insert(int(t.at("fix").toDouble()));
    }
    QCOMPARE(modes, (std::set<QByteArray>{"angle", "althold", "rth"}));
    QVERIFY(armed && disarmed && failsafe && fewSatellites && manySatellites);
    QCOMPARE(fixes, (std::set<int>{1, 2, 3}));
}

void TestSenderStreams::betaflightEncodesItsWay()
{
    const Run run = simulate({QStringLiteral("--sender"), QStringLiteral("betaflight")}, 600);
    QVERIFY(sameFrames(run));
    // One 0x5E closes every 125 ms cycle, so a quiet cycle is a lone 0x5E.
    QVERIFY(doubleDelimiters(run.hub) > 4000);

    // Cells: indices 0-3 in turn, each the average cell at ten times the
    // scale and wrapped to 12 bits, so it comes back only with a multiple of
    // 4096 added; read plainly it is mostly no cell voltage at all.
    const std::vector<Sample> cells = run.withId(0x06);
    QVERIFY(cells.size() > 500);
    int plainlyImpossible = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Sample &c = cells[i];
        QCOMPARE(cellIndex(c.value), int(i % 4));
        QCOMPARE(c["cells"], 4.0);
        const int steps = cellSteps(c.value);
        double nearest = 1e9;
        for (int wraps = 0; wraps < 8; ++wraps)
            nearest = std::min(nearest, std::fabs((steps + 4096 * wraps) / 5000.0 - c["cell"]));
        QVERIFY2(nearest < 0.002, qPrintable(QString::number(c["cell"])));
        plainlyImpossible += steps * 0.002 < 2.0 || steps * 0.002 > 4.5;
    }
    QVERIFY(plainlyImpossible > int(cells.size()) / 2);

    // VFAS: 0.1 V x 5, so (BP x 100 + AP x 10) / 50 is the pack, and the
    // radio's 21/11 reads about 4.5 % low.
    const std::vector<Sample> whole = run.withId(0x3A);
    const std::vector<Sample> tenth = run.withId(0x3B);
    QCOMPARE(whole.size(), tenth.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const double sent = whole[i].value * 100 + tenth[i].value * 10;
        QVERIFY2(std::fabs(sent / 50 - whole[i]["pack"]) <= 0.21, qPrintable(QString::number(sent)));
        QVERIFY(sent * 21 / 11 / 100 < 0.97 * whole[i]["pack"]);
    }

    // Temp2: satellites, or PDOP x 100 on two of five sends while PDOP > 3.
    int pdopSends = 0, sendsWhileHighPdop = 0;
    for (const Sample &s : run.withId(0x05)) {
        const bool highPdop = s["pdop"] > 3;
        sendsWhileHighPdop += highPdop;
        if (s.value > 300) {
            QVERIFY(highPdop);
            QCOMPARE(int(s.value), std::min(9999, int(std::lround(s["pdop"] * 100))));
            ++pdopSends;
        } else {
            QCOMPARE(double(s.value), s["sats"]);
        }
    }
    QVERIFY(sendsWhileHighPdop > 40);
    QVERIFY2(std::abs(pdopSends * 5 - sendsWhileHighPdop * 2) <= 6,
             qPrintable(QStringLiteral("%1 of %2").arg(pdopSends).arg(sendsWhileHighPdop)));

    // The accelerometer in whole g only.
    for (const int id : {0x24, 0x25, 0x26}) {
        for (const Sample &s : run.withId(id))
            QCOMPARE(s.signedValue() % 1000, 0);
    }
    const std::vector<Sample> vertical = run.withId(0x26);
    QVERIFY(std::count_if(vertical.begin(), vertical.end(), [](const Sample &s) { return s.value == 1000; }) >
            int(vertical.size()) / 2);

    // "GPS time" is the uptime: hour byte 0, minutes wrapping at 60.
    const std::vector<Sample> minutes = run.withId(0x17);
    const std::vector<Sample> seconds = run.withId(0x18);
    QVERIFY(minutes.size() >= 119 && minutes.size() == seconds.size());
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        QCOMPARE(minutes[i].value & 0xFF, 0);
        QCOMPARE((minutes[i].value >> 8) * 60 + seconds[i].value, int(seconds[i]["uptime"]) % 3600);
    }

    // Without ESC telemetry: throttle command / 5 armed, capacity / 5 disarmed.
    for (const Sample &s : run.withId(0x03)) {
        const int expected =
            s["armed"] == 1 ? int(1000 + std::lround(1000 * s["throttle"])) / 5 : int(s["capacity"]) / 5;
        QCOMPARE(int(s.value), expected);
    }

    // Altitude: both words signed, hundredths; 0 in the first 5 s.
    const std::vector<Sample> metres = run.withId(0x10);
    const std::vector<Sample> centimetres = run.withId(0x21);
    QCOMPARE(metres.size(), centimetres.size());
    int negativeFractions = 0;
    for (std::size_t i = 0; i < metres.size(); ++i) {
        const long sent = metres[i].signedValue() * 100L + centimetres[i].signedValue();
        QCOMPARE(sent, metres[i]["t"] < 5 ? 0L : std::lround(metres[i]["alt"] * 100));
        negativeFractions += centimetres[i].signedValue() < 0;
    }
    QVERIFY(negativeFractions > 20);

    // Fuel: percent left of the capacity.
    for (const Sample &s : run.withId(0x04))
        QCOMPARE(int(s.value), int(100 * (1 - s["drawn"] / s["capacity"])));

    // Latitude: ddmm and 1/10000 minute of the fix; 0 before the first fix,
    // the last fix again while the fix is lost.
    const std::vector<Sample> latitude = run.withId(0x13);
    const std::vector<Sample> latitudeFraction = run.withId(0x1B);
    QCOMPARE(latitude.size(), latitudeFraction.size());
    bool fixed = false;
    int beforeFirstFix = 0, held = 0;
    quint16 lastWhole = 0, lastFraction = 0;
    for (std::size_t i = 0; i < latitude.size(); ++i) {
        const Sample &whole = latitude[i];
        const quint16 fraction = latitudeFraction[i].value;
        if (whole["fix"] == 3) {
            const double minutes = (whole["lat"] - std::floor(whole["lat"])) * 60;
            QCOMPARE(int(whole.value), int(std::floor(whole["lat"])) * 100 + int(minutes));
            QVERIFY(std::abs(fraction - (minutes - std::floor(minutes)) * 10000) < 2);
            fixed = true;
            lastWhole = whole.value;
            lastFraction = fraction;
        } else if (!fixed) {
            QCOMPARE(int(whole.value) + fraction, 0);
            ++beforeFirstFix;
        } else {
            QVERIFY(whole.value == lastWhole && fraction == lastFraction);
            ++held;
        }
    }
    QVERIFY(beforeFirstFix >= 3 && held >= 40);
}

void TestSenderStreams::inavEncodesItsWay()
{
    const Run run = simulate({QStringLiteral("--sender"), QStringLiteral("inav")}, 600);
    QVERIFY(sameFrames(run));

    // Temp1 digits, read as unsigned: ones 1 ready / 2 blocked, +4 armed;
    // 10 angle; 200 altitude hold; 1000 return home; 40000 failsafe.
    std::set<int> seen;
    for (const Sample &s : run.withId(0x02)) {
        const int v = s.value;
        seen.insert(v);
        QVERIFY(std::set<int>({1, 2, 5, 6}).count(v % 10));
        QCOMPARE((v % 10 & 4) != 0, s["armed"] == 1);
        QCOMPARE(v / 10 % 10, 1);
        QCOMPARE(v / 100 % 10 == 2, s.text("mode") == "althold");
        QCOMPARE(v / 1000 % 10 == 1, s.text("mode") == "rth");
        QCOMPARE(v / 10000 == 4, s["failsafe"] == 1);
    }
    QVERIFY(seen.count(41015) && seen.count(1015) && seen.count(215) && seen.count(12) && seen.count(11));

    // Temp2: satellites + 100 x HDOP grade + 1000 fix + 2000 home set.
    for (const Sample &s : run.withId(0x05)) {
        const int v = s.value;
        QCOMPARE(double(v % 100), s["sats"]);
        QCOMPARE(v / 100 % 10, hdopGrade(s["hdop"]));
        QCOMPARE((v / 1000 & 1) != 0, s["fix"] == 3);
        QCOMPARE((v / 1000 & 2) != 0, s["home"] == 1);
    }

    // One cell, the average, at index 0 and the right scale.
    for (const Sample &c : run.withId(0x06)) {
        QCOMPARE(cellIndex(c.value), 0);
        QVERIFY(std::fabs(cellSteps(c.value) * 0.002 - c["pack"] / 4) < 0.003);
    }

    // VFAS that the radio's 21/11 reads right.
    const std::vector<Sample> whole = run.withId(0x3A);
    const std::vector<Sample> tenth = run.withId(0x3B);
    QCOMPARE(whole.size(), tenth.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const double volts = (whole[i].value * 100 + tenth[i].value * 10) * 21.0 / 11 / 100;
        QVERIFY(std::fabs(volts - whole[i]["pack"]) < 0.1);
    }

    // Altitude hundredths never negative: the sign rides on the metres only.
    const std::vector<Sample> metres = run.withId(0x10);
    const std::vector<Sample> centimetres = run.withId(0x21);
    QCOMPARE(metres.size(), centimetres.size());
    int belowLaunch = 0;
    for (std::size_t i = 0; i < metres.size(); ++i) {
        const long bp = metres[i].signedValue();
        const long ap = centimetres[i].signedValue();
        QVERIFY(ap >= 0 && ap <= 99);
        const long cm = std::lround(metres[i]["alt"] * 100);
        if (cm > -100 && cm < 0)
            continue; // the sign is lost
        QCOMPARE(bp < 0 ? bp * 100 - ap : bp * 100 + ap, cm);
        belowLaunch += bp < 0;
    }
    QVERIFY(belowLaunch > 50);
    // Home distance only with a fix.
    for (const Sample &s : run.withId(0x07))
        QCOMPARE(s["fix"], 3.0);
    QVERIFY(run.withId(0x07).size() > 400);
}

void TestSenderStreams::ardupilotEncodesItsWay()
{
    const Run run = simulate({QStringLiteral("--sender"), QStringLiteral("ardupilot")}, 600);
    QVERIFY(sameFrames(run));
    QCOMPARE(doubleDelimiters(run.hub), 0);

    // Temp2 = satellites x 10 + fix type.
    for (const Sample &s : run.withId(0x05)) {
        QCOMPARE(double(s.value / 10), s["sats"]);
        QCOMPARE(double(s.value % 10), s["fix"]);
    }
    // Temp1 = ArduPlane's mode number: FBWA, FBWB, RTL.
    const std::map<QByteArray, int> planeMode{{"angle", 5}, {"althold", 6}, {"rth", 11}};
    for (const Sample &s : run.withId(0x02))
        QCOMPARE(int(s.value), planeMode.at(s.text("mode")));
    // Pack in 0.1 V; altitude in whole metres, never below 0.
    for (const Sample &s : run.withId(0x39))
        QCOMPARE(int(s.value), int(std::lround(s["pack"] * 10)));
    int clamped = 0;
    for (const Sample &s : run.withId(0x10)) {
        QCOMPARE(int(s.signedValue()), int(std::max(0.0, std::trunc(s["alt"]))));
        clamped += s["alt"] < 0;
    }
    QVERIFY(clamped > 100);
    // Speed in m/s, and position only with a 3D fix.
    const std::vector<Sample> speeds = run.withId(0x11);
    QVERIFY(speeds.size() > 300);
    for (const Sample &s : speeds) {
        QCOMPARE(int(s.value), int(std::floor(s["speed"] / 3.6 + 1e-6)));
        QCOMPARE(s["fix"] >= 3, true);
    }
    for (const Sample &s : run.withId(0x13))
        QCOMPARE(s["fix"] >= 3, true);
}

void TestSenderStreams::eachIdOnItsSchedule_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("period");
    QTest::newRow("betaflight vario") << QStringLiteral("betaflight") << 0x30 << 0.125;
    QTest::newRow("betaflight altitude") << QStringLiteral("betaflight") << 0x10 << 0.5;
    QTest::newRow("betaflight cells") << QStringLiteral("betaflight") << 0x06 << 1.0;
    QTest::newRow("betaflight uptime") << QStringLiteral("betaflight") << 0x17 << 5.0;
    QTest::newRow("inav heading") << QStringLiteral("inav") << 0x14 << 0.5;
    QTest::newRow("inav mode") << QStringLiteral("inav") << 0x02 << 1.0;
    QTest::newRow("ardupilot pack") << QStringLiteral("ardupilot") << 0x39 << 0.2;
    QTest::newRow("ardupilot heading") << QStringLiteral("ardupilot") << 0x14 << 1.0;
}

// The truth's t of the group each frame came in steps by the firmware's period.
void TestSenderStreams::eachIdOnItsSchedule()
{
    QFETCH(QString, sender);
    QFETCH(int, id);
    QFETCH(double, period);
    const Run run = simulate({QStringLiteral("--sender"), sender}, 60);
    QVERIFY(sameFrames(run));
    std::vector<Sample> sent = run.withId(id);
    if (id == 0x14 && sender == QLatin1String("ardupilot")) {
        // Alone in its group without a fix, so listed after the truth line of
        // the group that follows it: take the times from 0x13 instead.
        sent = run.withId(0x13);
    }
    QVERIFY(sent.size() >= std::size_t(55 / period));
    for (std::size_t i = 1; i < sent.size(); ++i)
        QVERIFY2(std::fabs(sent[i]["t"] - sent[i - 1]["t"] - period) < 1e-6, qPrintable(QString::number(i)));
}

void TestSenderStreams::betaflightFittings_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("esc sensor") << QStringLiteral("--esc-sensor");
    QTest::newRow("no capacity") << QStringLiteral("--no-capacity");
}

// With ESC telemetry RPM is the motors' rpm / 10 and Temp1 the hottest ESC;
// without a capacity, fuel is the mAh drawn and a disarmed RPM is 0.
void TestSenderStreams::betaflightFittings()
{
    QFETCH(QString, option);
    const Run run = simulate({QStringLiteral("--sender"), QStringLiteral("betaflight"), option}, 120);
    QVERIFY(sameFrames(run));
    const bool esc = option == QLatin1String("--esc-sensor");
    const std::vector<Sample> rpm = run.withId(0x03);
    const std::vector<Sample> temperature = run.withId(0x02);
    const std::vector<Sample> fuel = run.withId(0x04);
    QVERIFY(rpm.size() > 100 && rpm.size() == temperature.size() && rpm.size() == fuel.size());
    for (std::size_t i = 0; i < rpm.size(); ++i) {
        QCOMPARE(temperature[i].signedValue(), qint16(temperature[i]["temp1"]));
        if (esc) {
            QCOMPARE(int(rpm[i].value), int(std::lround(rpm[i]["rpm"] / 10)));
            QCOMPARE(int(fuel[i].value), int(100 * (1 - fuel[i]["drawn"] / fuel[i]["capacity"])));
        } else {
            if (rpm[i]["armed"] == 0)
                QCOMPARE(int(rpm[i].value), 0);
            QCOMPARE(fuel[i]["capacity"], 0.0);
            QCOMPARE(int(fuel[i].value), int(fuel[i]["drawn"]));
        }
    }
    // Two minutes in, a percentage has fallen, a count of mAh has risen past it.
    QVERIFY(esc ? fuel.back().value > 50 && fuel.back().value < 99 : fuel.back().value > 200);
}

void TestSenderStreams::withoutGpsTheFakePositionIsSent_data()
{
    QTest::addColumn<QString>("sender");
    QTest::newRow("betaflight") << QStringLiteral("betaflight");
    QTest::newRow("inav") << QStringLiteral("inav");
}

void TestSenderStreams::withoutGpsTheFakePositionIsSent()
{
    QFETCH(QString, sender);
    const Run run = simulate({QStringLiteral("--sender"), sender, QStringLiteral("--no-gps")}, 60);
    QVERIFY(sameFrames(run));
    const std::map<int, int> fake{{0x13, 100}, {0x1B, 0}, {0x23, 'N'}, {0x12, 100}, {0x1A, 0}, {0x22, 'E'}};
    for (const auto &[id, value] : fake) {
        const std::vector<Sample> sent = run.withId(id);
        QVERIFY(sent.size() >= 58);
        for (const Sample &s : sent) {
            QCOMPARE(int(s.value), value);
            QCOMPARE(s["fake"], 1.0);
            QCOMPARE(s["sats"], 0.0);
        }
    }
    for (const int id : {0x05, 0x11, 0x01})
        QVERIFY(run.withId(id).empty());
}

QTEST_GUILESS_MAIN(TestSenderStreams)
#include "tst_SenderStreams.moc"
