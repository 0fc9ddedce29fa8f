// A flight controller's flight from end to end: dtelemetry-sim plays it
// with its truth file, dtelemetry-cli decodes the capture (the sender
// recognised, not chosen) to csv and to the alarm journal, and both must say
// what the truth says the controller meant.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr int FlightSeconds = 600;

// One truth line of a group that carries the name: its moment and value.
struct Point
{
    double t;
    QByteArray value;
};

struct Truth
{
    std::map<QByteArray, std::vector<Point>> series;
    std::size_t linkFrames = 0;

    // The value last sent at or before `t`.
    std::optional<double> at(const QByteArray &name, double t) const
    {
        const auto it = series.find(name);
        if (it == series.end())
            return std::nullopt;
        std::optional<double> value;
        for (const Point &p : it->second) {
            if (p.t > t)
                break;
            value = p.value.toDouble();
        }
        return value;
    }
    // Whether some value sent within [from, to] passes `test`.
    template <typename Test> bool anyWithin(const QByteArray &name, double from, double to, Test test) const
    {
        const auto it = series.find(name);
        if (it == series.end())
            return false;
        std::optional<double> before = at(name, from);
        if (before && test(*before))
            return true;
        return std::any_of(it->second.begin(), it->second.end(), [&](const Point &p) {
            return p.t >= from && p.t <= to && test(p.value.toDouble());
        });
    }
};

Truth readTruth(const QString &path)
{
    Truth truth;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return truth;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        truth.linkFrames += line.startsWith("link ");
        if (!line.startsWith("truth "))
            continue;
        const QList<QByteArray> words = line.split(' ');
        double t = 0;
        for (qsizetype i = 2; i < words.size(); ++i) {
            const qsizetype eq = words[i].indexOf('=');
            const QByteArray name = words[i].left(eq);
            const QByteArray value = words[i].mid(eq + 1);
            if (name == "t")
                t = value.toDouble();
            else
                truth.series[name].push_back({t, value});
        }
    }
    return truth;
}

// A csv line, quoted fields holding commas.
QStringList csvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            fields << std::exchange(field, QString());
        else
            field += c;
    }
    fields << field;
    return fields;
}

struct Csv
{
    QStringList header;
    std::vector<QStringList> rows;

    int column(const QString &name) const { return int(header.indexOf(name)); }
};

// A journal line: seconds from the start, caption, what follows it.
struct JournalLine
{
    double t;
    QString caption;
    QString rest;
};

// The simulator sends a link frame every so often, hub bytes between them
// as they come: the count of link frames before a byte is its moment, where
// the decoder's even pace drifts with the hub's load.
struct LinkClock
{
    std::vector<qint64> linkOffsets;
    double bytesPerSecond = 1;
    double periodS = 0;

    static LinkClock of(const QByteArray &stream, double bytesPerSecond)
    {
        LinkClock clock;
        clock.bytesPerSecond = bytesPerSecond;
        for (qsizetype i = 0; i + 1 < stream.size(); ++i) {
            if (quint8(stream[i]) == 0x7E && quint8(stream[i + 1]) == 0xFE)
                clock.linkOffsets.push_back(i);
        }
        clock.periodS = clock.linkOffsets.empty() ? 0 : double(FlightSeconds) / double(clock.linkOffsets.size());
        return clock;
    }
    // The simulator's moment of what the decoder timed at `decodedS`.
    double truthTime(double decodedS) const
    {
        const auto offset = qint64(std::llround(decodedS * bytesPerSecond));
        const auto before = std::upper_bound(linkOffsets.begin(), linkOffsets.end(), offset) - linkOffsets.begin();
        return double(before) * periodS;
    }
};

struct Flight
{
    Truth truth;
    LinkClock clock;
    Csv csv;
    std::vector<JournalLine> journal;
    QString info;

    double seconds(const QStringList &row) const
    {
        return clock.truthTime(row[csv.column(QStringLiteral("мс"))].toDouble() / 1000);
    }

    std::vector<JournalLine> lines(const QString &caption, const QString &restStart = QString()) const
    {
        std::vector<JournalLine> out;
        for (const JournalLine &l : journal) {
            if (l.caption == caption && l.rest.startsWith(restStart))
                out.push_back(l);
        }
        return out;
    }
};

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

// The capture is timed at its real pace, so the journal's moments are the truth's.
Flight fly(const QString &sender, const QStringList &options = {})
{
    Flight flight;
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("flight.bin"));
    const QString truthPath = dir.filePath(QStringLiteral("truth.txt"));
    run(QStringLiteral(DTELEMETRY_SIM),
        QStringList{QStringLiteral("--sender"), sender, QStringLiteral("--duration"), QString::number(FlightSeconds),
                    QStringLiteral("--output"), capture, QStringLiteral("--truth"), truthPath} +
            options);
    flight.truth = readTruth(truthPath);
    QFile bytes(capture);
    if (!bytes.open(QIODevice::ReadOnly))
        return flight;
    const double rate = std::round(double(bytes.size()) / FlightSeconds);
    flight.clock = LinkClock::of(bytes.readAll(), rate);
    const QStringList pace{QStringLiteral("--start"), QStringLiteral("00:00:00"), QStringLiteral("--rate"),
                           QString::number(rate)};

    const QStringList csvLines =
        QString::fromUtf8(run(QStringLiteral(DTELEMETRY_CLI),
                              QStringList{QStringLiteral("decode"), capture, QStringLiteral("--format"),
                                          QStringLiteral("csv")} +
                                  pace))
            .split(u'\n', Qt::SkipEmptyParts);
    if (!csvLines.isEmpty())
        flight.csv.header = csvFields(csvLines.front());
    for (qsizetype i = 1; i < csvLines.size(); ++i)
        flight.csv.rows.push_back(csvFields(csvLines[i]));

    static const QRegularExpression journalLine(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d\\.\\d\\d\\d) ([^:]+): ?(.*)$"));
    const QStringList journal =
        QString::fromUtf8(run(QStringLiteral(DTELEMETRY_CLI),
                              QStringList{QStringLiteral("decode"), capture, QStringLiteral("--format"),
                                          QStringLiteral("alarms")} +
                                  pace))
            .split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : journal) {
        const QRegularExpressionMatch m = journalLine.match(line);
        if (m.hasMatch())
            flight.journal.push_back({flight.clock.truthTime(m.captured(1).toInt() * 3600 +
                                                             m.captured(2).toInt() * 60 + m.captured(3).toDouble()),
                                      m.captured(4), m.captured(5)});
    }
    flight.info = QString::fromUtf8(run(QStringLiteral(DTELEMETRY_CLI), QStringList{QStringLiteral("info"), capture} + pace));
    return flight;
}

// The truth's mode (and failsafe, which iNav adds to its digits) changes after the first.
std::vector<double> modeChanges(const Truth &truth, bool failsafeToo)
{
    std::vector<double> changes;
    const std::vector<Point> &modes = truth.series.at("mode");
    const std::vector<Point> &failsafes = truth.series.at("failsafe");
    QByteArray last;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const QByteArray key = modes[i].value + (failsafeToo ? failsafes[i].value : QByteArray());
        if (!last.isEmpty() && key != last)
            changes.push_back(modes[i].t);
        last = key;
    }
    return changes;
}

// The few-satellites alarm fires only after 2 s below 6 and clears only from 7.
void checkFewSatellites(const Flight &flight)
{
    const auto from7 = [](double sats) { return sats >= 7; };
    const std::vector<JournalLine> raised = flight.lines(QStringLiteral("Мало спутников"), QStringLiteral("тревога"));
    const std::vector<JournalLine> cleared = flight.lines(QStringLiteral("Мало спутников"), QStringLiteral("снята"));
    for (const JournalLine &l : raised) {
        const std::optional<double> sats = flight.truth.at("sats", l.t - 1.5);
        QVERIFY2(sats && *sats < 6, qPrintable(QString::number(l.t)));
        QVERIFY2(!flight.truth.anyWithin("sats", l.t - 2, l.t - 1.5, from7), qPrintable(QString::number(l.t)));
    }
    for (const JournalLine &l : cleared)
        QVERIFY2(flight.truth.anyWithin("sats", l.t - 1.5, l.t, from7), qPrintable(QString::number(l.t)));
    // The truth's episode: 4 satellites from 285 s, a fix again at 330 s.
    QVERIFY(flight.truth.at("sats", 290) < 6);
    QVERIFY(std::any_of(raised.begin(), raised.end(), [](const JournalLine &l) { return l.t > 286 && l.t < 289; }));
    QVERIFY(std::any_of(cleared.begin(), cleared.end(), [](const JournalLine &l) { return l.t > 330 && l.t < 333; }));
    QVERIFY(!flight.truth.anyWithin("sats", 300, 320, [](double s) { return s >= 6; }));
    // The GPS searching from the start, 0 satellites for its first seconds, lost none.
    QCOMPARE(flight.truth.at("sats", 2), 0.0);
    QVERIFY(std::none_of(raised.begin(), raised.end(), [](const JournalLine &l) { return l.t < 60; }));
}

void checkModeCallouts(const Flight &flight, bool failsafeToo)
{
    const std::vector<double> changes = modeChanges(flight.truth, failsafeToo);
    const std::vector<JournalLine> callouts = flight.lines(QStringLiteral("Смена режима"));
    QCOMPARE(callouts.size(), changes.size());
    QCOMPARE(changes.size(), std::size_t(5)); // althold, the failsafe's return, althold, return, landing
    for (std::size_t i = 0; i < changes.size(); ++i) {
        QVERIFY2(callouts[i].t >= changes[i] - 0.2 && callouts[i].t < changes[i] + 1.5,
                 qPrintable(QStringLiteral("%1 at %2").arg(changes[i]).arg(callouts[i].t)));
    }
}

// A column and the value it must hold for a row to count.
using Where = std::pair<QString, QString>;

// Every csv value of a column against the truth a moment before, up to
// `tolerance`; with `where`, only the rows that hold its value.
int checkColumn(const Flight &flight, const QString &column, const QByteArray &name, double tolerance,
                double lagS = 1.5, const Where &where = {})
{
    const int c = flight.csv.column(column);
    const int w = where.first.isEmpty() ? -1 : flight.csv.column(where.first);
    if (c < 0 || (!where.first.isEmpty() && w < 0))
        return -1;
    int checked = 0;
    for (const QStringList &row : flight.csv.rows) {
        if (row.size() <= c || row[c].isEmpty() || (w >= 0 && row[w] != where.second))
            continue;
        const double t = flight.seconds(row);
        const double value = row[c].toDouble();
        if (!flight.truth.anyWithin(name, t - lagS, t, [&](double truth) {
                return std::fabs(truth - value) <= tolerance;
            })) {
            qWarning("%s %g at %.3f s: truth %g", qPrintable(column), value, t,
                     flight.truth.at(name, t).value_or(NAN));
            return -1;
        }
        ++checked;
    }
    return checked;
}

// A truth series in other units, under a name of its own.
void addScaled(Truth &truth, const QByteArray &name, double factor, const QByteArray &scaledName)
{
    for (const Point &p : truth.series[name])
        truth.series[scaledName].push_back({p.t, QByteArray::number(p.value.toDouble() * factor)});
}

// The percentage left the controller sends: (capacity − drawn) over the capacity, cut.
void addFuelPercent(Truth &truth)
{
    const std::vector<Point> &drawn = truth.series["drawn"];
    const std::vector<Point> &capacity = truth.series["capacity"];
    for (std::size_t i = 0; i < drawn.size() && i < capacity.size(); ++i) {
        const double percent = std::floor(100 * (1 - drawn[i].value.toDouble() / capacity[i].value.toDouble()));
        truth.series["fuel%"].push_back({drawn[i].t, QByteArray::number(percent)});
    }
}

// The csv rows after `fromS` that have a value in the column.
int valuesAfter(const Flight &flight, const QString &column, double fromS)
{
    const int c = flight.csv.column(column);
    return int(std::count_if(flight.csv.rows.begin(), flight.csv.rows.end(), [&](const QStringList &row) {
        return row.size() > c && !row[c].isEmpty() && flight.seconds(row) > fromS;
    }));
}

} // namespace

class TestSenderEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void betaflight();
    void betaflightWithEscTelemetryNoCapacity();
    void inav();
    void ardupilot();
};

void TestSenderEndToEnd::betaflight()
{
    Flight flight = fly(QStringLiteral("betaflight"));
    QVERIFY(flight.csv.rows.size() > 10000);
    QCOMPARE(flight.clock.linkOffsets.size(), flight.truth.linkFrames);
    QVERIFY(flight.info.contains(QStringLiteral("отправитель: Betaflight")));

    // Its 0x06 wraps: the cells come from the pack over the count, never below 2 V, never alarmed.
    QVERIFY(checkColumn(flight, QStringLiteral("мин. элемент, В"), "cell", 0.1) > 1000);
    QVERIFY(flight.lines(QStringLiteral("Банка низкая")).empty());
    QVERIFY(flight.lines(QStringLiteral("Банка критическая")).empty());

    QVERIFY(checkColumn(flight, QStringLiteral("спутников"), "sats", 0) > 100);
    QVERIFY(checkColumn(flight, QStringLiteral("скорость над землёй, км/ч"), "speed", 2.0) > 100);
    checkFewSatellites(flight);

    // No flight state in its frames: no mode, no arming, no failsafe to tell.
    QCOMPARE(checkColumn(flight, QStringLiteral("режим полёта"), "mode", 0), 0);
    QVERIFY(flight.lines(QStringLiteral("Смена режима")).empty());
    QVERIFY(flight.lines(QStringLiteral("Отказ связи на модели")).empty());

    // No ESC telemetry: 0x03 is the throttle armed, the capacity over 5 at
    // rest, and no rpm once the first seconds at rest have shown it.
    addScaled(flight.truth, "throttle", 100, "throttle%");
    QVERIFY(checkColumn(flight, QStringLiteral("газ, %"), "throttle%", 0.5) > 1000);
    QCOMPARE(valuesAfter(flight, QStringLiteral("обороты, об/мин"), 4), 0);
    // A capacity set: fuel in percent left, no mAh drawn.
    addFuelPercent(flight.truth);
    QVERIFY(checkColumn(flight, QStringLiteral("топливо, %"), "fuel%", 0) > 1000);
    QCOMPARE(valuesAfter(flight, QStringLiteral("израсходовано по контроллеру, мА·ч"), 0), 0);
}

// ESC telemetry: 0x03 is the ESCs' rpm over 10, however steady. No capacity:
// 0x04 is the mAh drawn, a percentage only for the first moments at rest.
void TestSenderEndToEnd::betaflightWithEscTelemetryNoCapacity()
{
    const Flight flight =
        fly(QStringLiteral("betaflight"), {QStringLiteral("--esc-sensor"), QStringLiteral("--no-capacity")});
    QVERIFY(flight.csv.rows.size() > 10000);
    QVERIFY(checkColumn(flight, QStringLiteral("обороты, об/мин"), "rpm", 5) > 1000);
    QCOMPARE(valuesAfter(flight, QStringLiteral("газ, %"), 0), 0);
    QVERIFY(checkColumn(flight, QStringLiteral("израсходовано по контроллеру, мА·ч"), "drawn", 1) > 1000);
    QCOMPARE(valuesAfter(flight, QStringLiteral("топливо, %"), 30), 0);
}

void TestSenderEndToEnd::inav()
{
    Flight flight = fly(QStringLiteral("inav"));
    QVERIFY(flight.csv.rows.size() > 10000);
    QVERIFY(flight.info.contains(QStringLiteral("отправитель: iNav")));

    // The mode digits: 10 angle, 200 altitude hold, 1000 return home, 40000 failsafe; +4 armed.
    const int mode = flight.csv.column(QStringLiteral("режим полёта"));
    const int armed = flight.csv.column(QStringLiteral("взведён"));
    QVERIFY(mode >= 0 && armed >= 0);
    int modeRows = 0;
    for (const QStringList &row : flight.csv.rows) {
        if (row[mode].isEmpty())
            continue;
        const double t = flight.seconds(row);
        const int digits = row[mode].toInt();
        const auto meant = [&](double at) {
            static const QByteArray Names[] = {"angle", "althold", "rth"};
            const int kind = digits / 1000 % 10 & 1 ? 2 : digits / 100 % 10 & 2 ? 1 : 0;
            const auto &modes = flight.truth.series.at("mode");
            QByteArray truthMode;
            for (const Point &p : modes) {
                if (p.t > at)
                    break;
                truthMode = p.value;
            }
            return truthMode == Names[kind] && flight.truth.at("failsafe", at) == double(digits >= 40000) &&
                   flight.truth.at("armed", at) == double(digits % 10 >= 4) &&
                   row[armed].toInt() == digits % 10 / 4;
        };
        QVERIFY2(meant(t) || meant(t - 1.2), qPrintable(QStringLiteral("%1 at %2").arg(digits).arg(t)));
        ++modeRows;
    }
    QVERIFY(modeRows > 1000);

    QVERIFY(checkColumn(flight, QStringLiteral("мин. элемент, В"), "cell", 0.05) > 1000);
    QVERIFY(checkColumn(flight, QStringLiteral("спутников"), "sats", 0) > 100);
    QVERIFY(checkColumn(flight, QStringLiteral("скорость над землёй, км/ч"), "speed", 2.0) > 100);
    QVERIFY(flight.lines(QStringLiteral("Банка критическая")).empty());

    // Its home distance with a fix, in metres; the throttle percent over 5 while armed.
    QVERIFY(checkColumn(flight, QStringLiteral("расстояние до дома по контроллеру, м"), "home_dist", 1, 1.5,
                        {QStringLiteral("тип фиксации GPS"), QStringLiteral("3")}) > 1000);
    addScaled(flight.truth, "throttle", 100, "throttle%");
    QVERIFY(checkColumn(flight, QStringLiteral("газ, %"), "throttle%", 5) > 1000);

    checkModeCallouts(flight, true);
    const std::vector<JournalLine> callouts = flight.lines(QStringLiteral("Смена режима"));
    QCOMPARE(callouts.size(), std::size_t(5));
    QCOMPARE(callouts[0].rest, QStringLiteral("угол, удержание высоты"));
    QCOMPARE(callouts[1].rest, QStringLiteral("угол, возврат домой, аварийный режим"));
    QCOMPARE(callouts[3].rest, QStringLiteral("угол, возврат домой"));
    checkFewSatellites(flight);

    // The failsafe episode, 360 s to 380 s, raised and cleared once.
    const std::vector<JournalLine> failsafe = flight.lines(QStringLiteral("Отказ связи на модели"));
    QCOMPARE(failsafe.size(), std::size_t(2));
    QCOMPARE(failsafe[0].rest, QStringLiteral("тревога"));
    QVERIFY(failsafe[0].t >= 360 && failsafe[0].t < 361.5);
    QCOMPARE(failsafe[1].rest, QStringLiteral("снята"));
    QVERIFY(failsafe[1].t >= 380 && failsafe[1].t < 381.5);
}

void TestSenderEndToEnd::ardupilot()
{
    const Flight flight = fly(QStringLiteral("ardupilot"));
    QVERIFY(flight.csv.rows.size() > 5000);
    QVERIFY(flight.info.contains(QStringLiteral("отправитель: ArduPilot")));

    // ArduPlane's numbers: 5 FBWA for angle, 6 FBWB for altitude hold, 11 RTL.
    const int mode = flight.csv.column(QStringLiteral("режим полёта"));
    QVERIFY(mode >= 0);
    int modeRows = 0;
    for (const QStringList &row : flight.csv.rows) {
        if (row[mode].isEmpty())
            continue;
        const double t = flight.seconds(row);
        const int number = row[mode].toInt();
        const auto meant = [&](double at) {
            QByteArray truthMode;
            for (const Point &p : flight.truth.series.at("mode")) {
                if (p.t > at)
                    break;
                truthMode = p.value;
            }
            return (number == 5 && truthMode == "angle") || (number == 6 && truthMode == "althold") ||
                   (number == 11 && truthMode == "rth");
        };
        QVERIFY2(meant(t) || meant(t - 0.5), qPrintable(QStringLiteral("%1 at %2").arg(number).arg(t)));
        ++modeRows;
    }
    QVERIFY(modeRows > 1000);

    QVERIFY(checkColumn(flight, QStringLiteral("спутников"), "sats", 0) > 100);
    // Metres per second, not knots: the truth's km/h, not 0.514 times it.
    QVERIFY(checkColumn(flight, QStringLiteral("скорость над землёй, км/ч"), "speed", 1.0) > 100);

    checkModeCallouts(flight, false);
    checkFewSatellites(flight);
    // Its radio failsafe shows only as RTL, which the pilot may choose too.
    QVERIFY(flight.lines(QStringLiteral("Отказ связи на модели")).empty());
}

QTEST_GUILESS_MAIN(TestSenderEndToEnd)
#include "tst_SenderEndToEnd.moc"
