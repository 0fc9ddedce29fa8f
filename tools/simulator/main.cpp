// dtelemetry-sim: a simulated FrSky D-series telemetry receiver on a pty, or
// a capture of its byte stream in a file.

#include "FaultySimulator.h"
#include "FlightModel.h"
#include "PseudoTerminal.h"
#include "Sender.h"
#include "StreamSink.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

// The only state shared with the signal handler. volatile sig_atomic_t is the type the language
// lets a handler store to and ordinary code read back, and runPty looks at it once per pass of its
// loop.
volatile std::sig_atomic_t g_stop = 0;

// Setting a flag is all that happens in signal context. Removing the symlink and writing the
// flight lines wait for runPty's loop to end, because stream and file calls are not allowed in a
// handler.
void requestStop(int)
{
    g_stop = 1;
}

// What the command line asked for. parse overwrites just the members whose options appear, so the
// initial values here are the program's defaults.
struct Options
{
    bool fast = false;
    bool walkAway = false;
    // Empty means the option was not given, which differs from any number: at real time on a pty
    // the run is then endless unless flights are counted, otherwise durationSeconds picks a
    // length.
    std::optional<double> duration;
    // Zero means no count was given; parse accepts 1 to 100000, so the later tests for more than
    // zero tell the two cases apart.
    int flights = 0;
    std::uint64_t seed = 1;
    // An empty path selects the pseudo-terminal, and an empty truth path turns the truth lines
    // off.
    std::string output;
    std::string truth;
    std::string link = "/tmp/dtelemetry-sim";
    dtsim::Fault fault = dtsim::Fault::None;
    int lineBaud = 19200;
    double packMah = dtsim::FlightModel::DefaultPackMah;
    dtsim::SenderSetup sender;
};

// The stream is a parameter because help that was asked for goes to stdout, while the same text
// after a bad command line goes to stderr.
void usage(std::FILE *to)
{
    std::fputs("Usage: dtelemetry-sim [options]\n"
               "Simulates a FrSky D-series telemetry receiver at 9600 baud on a pseudo-terminal.\n"
               "  --realtime          send at the link's pace (default)\n"
               "  --fast              send as fast as the reader takes it\n"
               "  --walk-away         a range check: the model is carried away from home in a straight\n"
               "                      line at 2 m/s and both signal strengths fall with the distance\n"
               "  --duration SECONDS  simulated time to send (default: endless at real time, 60 otherwise)\n"
               "  --seed N            seed of the simulated flight (default 1)\n"
               "  --output FILE       write the byte stream to FILE, as fast as possible, instead of a pty\n"
               "  --truth FILE        write one line per sensor frame sent (\"<id hex> <value>\"), per\n"
               "                      link status frame (\"link <A1> <A2> <RSSI TX> <RSSI RX>\") and\n"
               "                      per group of sensor frames, after its last, the real values it\n"
               "                      encodes (\"truth <group> <name>=<value> ...\" in degrees, m,\n"
               "                      m/s, km/h, V, A, mAh, seconds since 1970)\n"
               "  --flights N         send N whole flights (N × 600 s unless --duration says otherwise) and,\n"
               "                      with --truth, end the truth file with one line a flight:\n"
               "                      \"flight <n> arm=<s> takeoff=<s> landing=<s> disarm=<s>\"\n"
               "                      (arm and disarm are the flight controller's, seconds since the start)\n"
               "  --link PATH         symlink to the pty (default /tmp/dtelemetry-sim)\n"
               "  --fault MODE        what a port at 9600 baud gets instead of the receiver's stream:\n"
               "                      wrong-baud (the stream sent at --line-baud), inverted (the line\n"
               "                      inverted), sport (an X-series receiver's S.Port at 57600),\n"
               "                      no-hub (link status frames only), none (default)\n"
               "  --line-baud N       the rate of the wrong-baud line (default 19200)\n"
               "  --sender NAME       who encodes the flight on the hub line: frsky (FrSky's own sensors,\n"
               "                      default), or a flight controller with its own schedule and\n"
               "                      conventions: betaflight, inav, ardupilot (ArduPlane)\n"
               "  --no-gps            the flight controller has no GPS (Betaflight and iNav then send\n"
               "                      a fake position 1 N 1 E)\n"
               "  --esc-sensor        Betaflight: RPM and Temp1 from ESC telemetry, not throttle/baro\n"
               "  --no-capacity       no battery capacity set: fuel is sent as mAh drawn\n"
               "  --pack-mah N        the pack's capacity (default 2200): a small one reaches its\n"
               "                      reserve in flight (truth fast: drawn=<mAh from this pack> capacity=)\n"
               "  --edge-values       FrSky's sensors send RPM words of 0x5D00-0x5EFF (stuffed bytes in\n"
               "                      every group) and temperatures below zero, as the tests of the\n"
               "                      decoder want, instead of plausible values\n"
               "\n"
               "With a flight controller, each truth line starts with t=<seconds> and names what\n"
               "its group's frames mean; a name is there only when the group carries it:\n"
               "  mode=angle|althold|rth armed=0|1 failsafe=0|1 throttle=<0..1> sats=<n>\n"
               "  fix=<0 no GPS, 1 no fix, 2 2D, 3 3D> hdop= pdop= home=0|1 (home set)\n"
               "  cell=<V per cell> cells=<n> pack=<V> current=<A> drawn=<mAh from this pack>\n"
               "  capacity=<mAh, 0 if not set> alt=<m above launch> vario=<m/s> heading=<deg>\n"
               "  fake=0|1 (the position sent is the fake one) speed=<km/h> course=<deg>\n"
               "  gps_alt=<m above sea> lat= lon=<degrees> home_dist=<m> uptime=<s since boot>\n"
               "  temp1=<C> rpm=<rev/min> (Betaflight). Groups: betaflight cycle (one per\n"
               "  125 ms), inav fast, alt, slow, uptime, ardupilot fast, gps. ArduPilot closes no\n"
               "  group with 0x5E, so its group's last frame follows the truth line.\n",
               to);
}

// Walks the arguments from left to right, so a repeated option takes its last value. On a bad
// argument it prints one message and returns false, and main adds the usage text; the options may
// then be half filled and are not used.
bool parse(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // True when another argument follows. The branches that take a value rely on this before
        // they read argv[++i].
        const bool hasValue = i + 1 < argc;
        if (arg == "--realtime") {
            o.fast = false;
        } else if (arg == "--fast") {
            o.fast = true;
        } else if (arg == "--walk-away") {
            o.walkAway = true;
        } else if (arg == "--no-gps") {
            o.sender.gps = false;
        } else if (arg == "--esc-sensor") {
            o.sender.escSensor = true;
        } else if (arg == "--no-capacity") {
            o.sender.capacitySet = false;
        } else if (arg == "--edge-values") {
            o.sender.edgeValues = true;
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            // Leaving from here is possible because parse runs before main opens any file or
            // installs a handler.
            std::exit(0);
        } else if (!hasValue) {
            // The options without a value have all been tested above, so a last argument that gets
            // here is either unknown or lacks its value, and the message covers both. A new option
            // without a value must go above this branch, or it fails when it comes last.
            std::fprintf(stderr, "dtelemetry-sim: unknown option or missing value: %s\n", arg.c_str());
            return false;
        } else if (arg == "--duration") {
            char *end = nullptr;
            // The increment consumes the value, so argv[i] in the message below is the value and
            // the loop goes on with the argument after it.
            o.duration = std::strtod(argv[++i], &end);
            // The end pointer catches trailing text: "10s" stops at the s and is refused. An empty
            // value leaves nothing unparsed but converts to 0, which the second test refuses.
            if (*end != '\0' || *o.duration <= 0) {
                std::fprintf(stderr, "dtelemetry-sim: bad duration: %s\n", argv[i]);
                return false;
            }
        } else if (arg == "--flights") {
            char *end = nullptr;
            o.flights = int(std::strtol(argv[++i], &end, 10));
            if (*end != '\0' || o.flights < 1 || o.flights > 100000) {
                std::fprintf(stderr, "dtelemetry-sim: bad flight count: %s\n", argv[i]);
                return false;
            }
        } else if (arg == "--pack-mah") {
            char *end = nullptr;
            o.packMah = std::strtod(argv[++i], &end);
            if (*end != '\0' || o.packMah < 100 || o.packMah > 100000) {
                std::fprintf(stderr, "dtelemetry-sim: bad pack capacity: %s\n", argv[i]);
                return false;
            }
        } else if (arg == "--seed") {
            // Base 0 takes the base from the prefix: "0x10" is 16, "010" is octal 8 and "10" is
            // ten.
            o.seed = std::strtoull(argv[++i], nullptr, 0);
        } else if (arg == "--output") {
            o.output = argv[++i];
        } else if (arg == "--truth") {
            o.truth = argv[++i];
        } else if (arg == "--link") {
            o.link = argv[++i];
        } else if (arg == "--fault") {
            const std::optional<dtsim::Fault> fault = dtsim::FaultySimulator::faultNamed(argv[++i]);
            if (!fault) {
                std::fprintf(stderr, "dtelemetry-sim: unknown fault: %s\n", argv[i]);
                return false;
            }
            o.fault = *fault;
        } else if (arg == "--sender") {
            const std::optional<dtsim::Sender> sender = dtsim::senderNamed(argv[++i]);
            if (!sender) {
                std::fprintf(stderr, "dtelemetry-sim: unknown sender: %s\n", argv[i]);
                return false;
            }
            o.sender.sender = *sender;
        } else if (arg == "--line-baud") {
            char *end = nullptr;
            o.lineBaud = int(std::strtol(argv[++i], &end, 10));
            // The upper bound equals UartResampler::TicksPerSecond, where one bit lasts a single
            // tick; 19200 baud gives 24 ticks a bit. A faster line would have bits shorter than
            // that time unit.
            if (*end != '\0' || o.lineBaud < 300 || o.lineBaud > 460800) {
                std::fprintf(stderr, "dtelemetry-sim: bad line rate: %s\n", argv[i]);
                return false;
            }
        } else {
            std::fprintf(stderr, "dtelemetry-sim: unknown option: %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

// Writes the stream to a file or the pty, and the truth lines if asked.
class Sink : public dtsim::StreamSink
{
public:
    // All three pointers are borrowed and must outlive the sink, and each may be null.
    // writeCapture passes a file and no pty, runPty the reverse, and a null truth stream turns the
    // truth callbacks into no-ops.
    Sink(std::ostream *file, dtsim::PseudoTerminal *pty, std::ostream *truth)
        : m_file(file), m_pty(pty), m_truth(truth)
    {
    }

    void write(const std::uint8_t *data, std::size_t size) override
    {
        if (m_file)
            m_file->write(reinterpret_cast<const char *>(data), std::streamsize(size));
        if (m_pty)
            m_pty->write(data, size);
    }
    void sensorFrameSent(const dtsim::SensorValue &v) override
    {
        if (!m_truth)
            return;
        // The id is padded to at least two hex digits and the value is signed decimal, so id 0x10
        // with value -5 becomes "10 -5".
        char line[32];
        std::snprintf(line, sizeof line, "%02X %d\n", v.id, v.value);
        *m_truth << line;
    }
    void linkStatusSent(const dtsim::LinkValues &v) override
    {
        if (m_truth)
            *m_truth << "link " << v.a1 << ' ' << v.a2 << ' ' << v.rssiTx << ' ' << v.rssiRx << '\n';
    }
    void groupTruthSent(const dtsim::GroupTruth &t) override
    {
        if (!m_truth)
            return;
        *m_truth << "truth " << t.group;
        for (const dtsim::TruthValue &v : t.values) {
            // Text takes precedence: when it is set, the numeric member is ignored.
            if (!v.text.empty()) {
                *m_truth << ' ' << v.name << '=' << v.text;
                continue;
            }
            // Fixed notation, because a stream's default six significant digits would turn seconds
            // since 1970 into something like 1.7e+09. Seven decimals resolve about 1 cm of
            // latitude. Beside sign, point, decimals and terminator the buffer has room for 38
            // integer digits.
            char number[48];
            std::snprintf(number, sizeof number, "%.7f", v.value);
            *m_truth << ' ' << v.name << '=' << number;
        }
        *m_truth << '\n';
    }

private:
    std::ostream *m_file;
    dtsim::PseudoTerminal *m_pty;
    std::ostream *m_truth;
};

// The simulated time of one pass in fast mode, 10 ms, or about ten bytes at 9600 baud 8N1. Small
// steps let the loop check the reader and the stop flag often.
constexpr std::int64_t StepUs = 10000;

// The flights sent, after the stream's own lines.
void writeFlightTruth(int flights, std::ostream &truth)
{
    // Plans are indexed from zero but the lines are numbered from one: n = 0 is written as "flight
    // 1".
    for (int n = 0; n < flights; ++n) {
        const dtsim::FlightModel::FlightPlan p = dtsim::FlightModel::flightPlan(n);
        truth << "flight " << n + 1 << " arm=" << p.arm << " takeoff=" << p.takeOff << " landing=" << p.landing
              << " disarm=" << p.disarm << '\n';
    }
}

double durationSeconds(const Options &o)
{
    // An explicit duration wins over the flight count, and 60 s is the fallback: three flights of
    // 600 s give 1800, or 100 if --duration 100 is given too.
    return o.duration.value_or(o.flights > 0 ? o.flights * dtsim::FlightModel::cycleSeconds() : 60);
}

// Runs the whole simulation in one call with no pacing, so neither fast nor link matters here.
// Returns the process's exit code.
int writeCapture(const Options &o, std::ostream *truth)
{
    std::ofstream file(o.output, std::ios::binary | std::ios::trunc);
    if (!file) {
        std::fprintf(stderr, "dtelemetry-sim: cannot write %s: %s\n", o.output.c_str(), std::strerror(errno));
        return 1;
    }
    Sink sink(&file, nullptr, truth);
    dtsim::FaultySimulator sim(o.seed, o.fault, o.lineBaud, o.sender);
    sim.setWalkAway(o.walkAway);
    sim.setPackMah(o.packMah);
    sim.runUntil(std::int64_t(durationSeconds(o) * 1e6), sink);
    // Has to follow the last runUntil and come before the flight lines and the byte counts, since
    // it is handed the sink and can still write to it.
    sim.finish(sink);
    if (truth && o.flights > 0)
        writeFlightTruth(o.flights, *truth);
    // The stream buffers its output, so a full disk may show only when the buffer is written out.
    // Flushing first lets the test below see that failure.
    file.flush();
    if (!file) {
        std::fprintf(stderr, "dtelemetry-sim: write to %s failed\n", o.output.c_str());
        return 1;
    }
    if (o.fault != dtsim::Fault::None) {
        std::printf("Wrote %lld bytes of a faulty line to %s\n", static_cast<long long>(sim.bytesWritten()),
                    o.output.c_str());
        return 0;
    }
    // The casts match %lld, as std::int64_t is plain long on some platforms.
    std::printf("Wrote %lld bytes (%lld sensor frames, %lld link status frames) to %s\n",
                static_cast<long long>(sim.stats().bytes), static_cast<long long>(sim.stats().sensorFrames),
                static_cast<long long>(sim.stats().linkStatusFrames), o.output.c_str());
    return 0;
}

// Serves the stream on a pseudo-terminal until the end time or a stop signal, then cleans up.
// Returns the process's exit code.
int runPty(const Options &o, std::ostream *truth)
{
    dtsim::PseudoTerminal pty;
    std::string error;
    // The link is attempted only once the pty is open, and the one error string serves whichever
    // step failed.
    if (!pty.open(error) || !pty.createLink(o.link, error)) {
        std::fprintf(stderr, "dtelemetry-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("Simulated receiver on %s (link: %s)\n", pty.slavePath().c_str(), o.link.c_str());
    // When stdout is a pipe it is fully buffered, and a script waiting for this line would not see
    // it while the simulator runs.
    std::fflush(stdout);

    Sink sink(nullptr, &pty, truth);
    dtsim::FaultySimulator sim(o.seed, o.fault, o.lineBaud, o.sender);
    sim.setWalkAway(o.walkAway);
    sim.setPackMah(o.packMah);
    // Stays empty when neither a duration nor a flight count was given, so that the 60 s fallback
    // of durationSeconds does not end a real-time run.
    const std::optional<std::int64_t> endUs = o.duration || o.flights > 0
                                                  ? std::optional<std::int64_t>(std::int64_t(durationSeconds(o) * 1e6))
                                                  : std::nullopt;
    // Fast without a duration would fill nothing but dropped bytes forever.
    const std::int64_t fastEndUs = endUs.value_or(60000000);
    // A monotonic clock, so a change of the system time neither stalls the stream nor makes it
    // jump.
    const auto start = std::chrono::steady_clock::now();

    while (!g_stop) {
        std::int64_t targetUs = 0;
        if (o.fast) {
            if (sim.timeUs() >= fastEndUs)
                break;
            // Fast mode has no clock to hold it back, so this wait before each step is what ties
            // its pace to the reader.
            pty.waitForReader(1000, 1024);
            // The last step is cut to land on the end: a run of 25 ms has the targets 10000, 20000
            // and 25000 µs.
            targetUs = std::min(sim.timeUs() + StepUs, fastEndUs);
        } else {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            // The target comes from the time since the start, not from adding up sleeps, so delays
            // do not accumulate: a pass that wakes 7 ms late simply simulates 7 ms more.
            targetUs = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
            if (endUs && sim.timeUs() >= *endUs)
                break;
            if (endUs)
                targetUs = std::min(targetUs, *endUs);
        }
        sim.runUntil(targetUs, sink);
        // Flushed on each pass, so the truth file can be followed while the stream is running.
        if (truth)
            truth->flush();
        if (!o.fast)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Closing the pty discards what the reader has not taken yet.
    if (o.fast && !g_stop)
        pty.waitForReader(2000, 0);
    // Reached after a stop signal as well as at the normal end, which is why the signals are
    // caught instead of ending the process on the spot.
    pty.removeLink();
    if (truth && o.flights > 0)
        writeFlightTruth(o.flights, *truth);
    return 0;
}

} // namespace

// Exit codes: 0 for a finished run or help, 1 when a file or the pty cannot be set up or written,
// 2 for a bad command line.
int main(int argc, char **argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        usage(stderr);
        return 2;
    }

    // The struct keyword is needed because a function of the same name hides the type. The empty
    // braces zero sa_flags, so SA_RESTART is off and an interrupted blocking system call can fail
    // with EINTR instead of resuming.
    struct sigaction action
    {
    };
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // Installed before runPty creates the symlink, so there is no moment when a signal would kill
    // the process and leave the link behind.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Otherwise writing to a pipe whose reader has gone, such as stdout, would kill the process
    // before the cleanup; now the write just fails.
    std::signal(SIGPIPE, SIG_IGN);

    // Declared in main so that it outlives the sink that points to it; its destructor writes out
    // the rest and closes it on return.
    std::ofstream truthFile;
    if (!o.truth.empty()) {
        truthFile.open(o.truth, std::ios::trunc);
        if (!truthFile) {
            std::fprintf(stderr, "dtelemetry-sim: cannot write %s: %s\n", o.truth.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    // From here on a null pointer stands for "no truth wanted", and both modes test for that.
    std::ostream *truth = truthFile.is_open() ? &truthFile : nullptr;
    return o.output.empty() ? runPty(o, truth) : writeCapture(o, truth);
}
