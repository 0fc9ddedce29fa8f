// dtelemetry-cli as a tool in a pipeline: its options spelled every usual
// way, its input from standard input, a FIFO or a file of any name, its
// output into standard output as it decodes, through symlinks, into FIFOs
// and devices without replacing them, and ended by a signal with nothing
// left behind.

#include "CliRun.h"
#include "ExportTestFiles.h"
#include "PtyPair.h"
#include "SimulatedFlight.h"

#include "capture/CaptureWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace ExportTestFiles;

namespace {

using Run = CliRun;

// Stored as an int in the test table and cast back in the test. None means the row's input is an
// ordinary file that the test writes itself.
enum class Feed { None, StandardInputFile, StandardInputPipe, Fifo };

// Takes a process the caller has already started. Tests that need their own standard input,
// environment or process id start one themselves and still end up with the same Run to check.
Run finish(QProcess &process)
{
    return CliRun::finish(process);
}

// For plain runs that need nothing but arguments. Tests that pass relative names give m_dir as the
// working directory.
Run cli(const QStringList &arguments, const QString &workingDirectory = {})
{
    return CliRun::of(arguments, workingDirectory);
}

// The checks return from this helper alone: a failure marks the test as failed, but the caller
// goes on to its next line. The QFile closes at the end of the scope, so the bytes are flushed
// before a caller hands the path to the tool.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// mkfifo fails when the name is already taken, so each row that makes a FIFO needs a name of its
// own within m_dir.
bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// lstat does not follow a symlink, so a link or a regular file left in the FIFO's place gives
// false, as does a missing name.
bool isFifo(const QString &path)
{
    // The word struct is needed because stat is also the name of a function. The empty braces zero
    // the fields.
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Hidden is needed because the names begin with a dot: without it the list would be empty whatever
// the folder held, and the checks for leftovers would pass for nothing. The stop signal test waits
// for such a file to appear, so a changed prefix shows up there as a failure.
QStringList temporaries(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".dtelemetry-export-*")}, QDir::Files | QDir::Hidden);
}

// Reads a FIFO to its end on a thread of its own, as another program would.
class FifoReader
{
public:
    // Opening a FIFO for reading blocks until a writer opens it. Doing that on the thread lets the
    // constructor return at once, so the test can go on to start the tool that writes. readAll
    // then returns when the writing end is closed.
    explicit FifoReader(const QString &path)
        : m_thread([this, path] {
              QFile file(path);
              if (file.open(QIODevice::ReadOnly))
                  m_bytes = file.readAll();
          })
    {
    }
    // An early return from a failed check gets here without take(), and destroying a thread that
    // is still joinable would end the test program. After take() the thread is no longer joinable,
    // and joining it again would throw.
    ~FifoReader()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // The join comes first: it waits for the end of the stream and makes the thread's write to
    // m_bytes visible here. Call it once, since a second join throws.
    QByteArray take()
    {
        m_thread.join();
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    // Must stay below m_bytes. Members are initialised in the order of declaration, and the thread
    // starts writing to m_bytes as soon as it is constructed.
    std::thread m_thread;
};

// Writes a FIFO on a thread of its own.
class FifoWriter
{
public:
    // The lambda captures path and bytes by value, so the thread does not depend on how long the
    // caller's variables live. Its open blocks until the tool opens the FIFO to read, and closing
    // the QFile at the end of the lambda gives the tool its end of input.
    FifoWriter(const QString &path, const QByteArray &bytes)
        : m_thread([path, bytes] {
              QFile file(path);
              if (file.open(QIODevice::WriteOnly))
                  file.write(bytes);
          })
    {
    }
    // Nothing else joins this thread, so no joinable() check is needed here, unlike in FifoReader.
    ~FifoWriter() { m_thread.join(); }

private:
    std::thread m_thread;
};

} // namespace

// Most tests here follow one path: reference() decodes a recording into an ordinary file, the same
// recording is decoded again through the stream, link or device under test, and the two results
// must match byte for byte. Slots ending in _data fill the table for the slot of the same name,
// which then runs once per row. The recordings are made once and shared, so tests read them and
// write under other names.
class TestCliStreams : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void optionsAreSpelledEveryUsualWay_data();
    void optionsAreSpelledEveryUsualWay();
    void equalsSignAndDoubleDashChangeNothing();
    void inputIsReadFromAnyStreamAndToldByContent_data();
    void inputIsReadFromAnyStreamAndToldByContent();
    void infoNamesStandardInputAsTheOtherMessagesDo();
    void symlinkIsFollowedAndKept_data();
    void symlinkIsFollowedAndKept();
    void fifoOutputIsWrittenInPlace_data();
    void fifoOutputIsWrittenInPlace();
    void deviceIsNeverReplacedEvenByRoot_data();
    void deviceIsNeverReplacedEvenByRoot();
    void stopSignalLeavesNoTemporaryFile_data();
    void stopSignalLeavesNoTemporaryFile();
    void closedPipeEndsTheStreamingDecode_data();
    void closedPipeEndsTheStreamingDecode();
    void binaryOutputReachesATerminalOnlyWhenForced();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray reference(const QString &input, const QString &format, const QStringList &extra = {});

    // Removed with its contents when the test object goes. Rows share it, so the FIFOs and folders
    // they make carry the row's tag or format in their names.
    QTemporaryDir m_dir;
    // The simulated flight as a capture, and the input of most tests.
    QString m_good;
    // The bytes of the same flight with no capture around them.
    QString m_raw;
    // The raw flight repeated many times over, for tests that must catch the tool in the middle of
    // its work.
    QString m_big;
    // A capture of three short frames, for output that goes to a terminal.
    QString m_tiny;
};

// Qt Test runs this once before the other slots and does not run them if it fails, so they can
// rely on the four recordings being there.
void TestCliStreams::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const SimulatedFlight flight = SimulatedFlight::run(5, 20'000);
    m_good = path(QStringLiteral("good.dtlog"));
    QCOMPARE(flight.writeCapture(m_good, StartUtcMs), QString());
    m_raw = path(QStringLiteral("flight.bin"));
    writeFile(m_raw, flight.bytes());
    // Long enough to decode for a second or more: signals come while it works.
    m_big = path(QStringLiteral("big.bin"));
    QByteArray big;
    // Whole flights are appended, so the size ends at 24 MiB (25,165,824 bytes) or above it by
    // less than one flight. The loop needs a flight that is not empty, or it would not end.
    while (big.size() < 24 * 1024 * 1024)
        big += flight.bytes();
    writeFile(m_big, big);
    m_tiny = path(QStringLiteral("tiny.dtlog"));
    CaptureWriter writer;
    QVERIFY(writer.open(m_tiny, QStringLiteral("x"), StartUtcMs, 0));
    // The length is given because the frame holds zero bytes. Without it QByteArray would stop at
    // the first of them and keep 6 bytes instead of 11.
    const QByteArray frame("\x7E\xFE\x10\x02\x03\x04\x00\x00\x00\x00\x7E", 11);
    for (const qint64 ms : {100, 200, 300})
        QCOMPARE(writer.append(frame, ms), QString());
    // Closed before any test reads the file, and an error reported at this last step fails the
    // setup too.
    QCOMPARE(writer.close(), QString());
}

// The expected output comes from the tool itself, writing to an ordinary file. Tests built on it
// therefore prove that another route gives the same bytes, not that the bytes are right. The
// target's name depends on the format alone, so the next call with that format writes to it again;
// callers keep the returned bytes, not the path.
QByteArray TestCliStreams::reference(const QString &input, const QString &format, const QStringList &extra)
{
    const QString target = path(QStringLiteral("reference.") + format);
    const Run run = cli(QStringList{QStringLiteral("decode"), input, QStringLiteral("--format"), format,
                                    QStringLiteral("-o"), target} +
                        extra);
    // A failed run gives a marker holding the error text instead of output. Callers check the
    // start or the size of the result, or compare it with the output of a run that succeeded, so
    // the marker does not pass for a decode.
    if (run.exitCode != 0)
        return "<failed: " + run.err.toUtf8() + '>';
    return readAll(target);
}

// Each row gives a command line, its exit code, a text that must appear and one that must not. The
// last may not be empty: every string contains the empty string, so such a row would fail. Exit
// code 2 stands for a mistake in the command line, 1 for a correct command that could not do its
// work.
void TestCliStreams::optionsAreSpelledEveryUsualWay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("neverSays");
    const QString good = QStringLiteral("{good}");
    QTest::newRow("version") << QStringList{"--version"} << 0 << "dtelemetry-cli 0." << "Использование";
    QTest::newRow("help of decode") << QStringList{"decode", "--help"} << 0 << "--force-binary" << "--dir";
    QTest::newRow("help after the file") << QStringList{"decode", good, "-h"} << 0 << "-o, --output ВЫХОД"
                                         << "--dir";
    QTest::newRow("help of record") << QStringList{"help", "record"} << 0 << "--dir КАТАЛОГ" << "--rate";
    QTest::newRow("help of info") << QStringList{"info", "--help"} << 0 << "--start ВРЕМЯ" << "--template";
    QTest::newRow("help of all") << QStringList{"--help"} << 0 << "dtelemetry-cli КОМАНДА --help" << "нет";
    QTest::newRow("unknown option") << QStringList{"decode", good, "--bogus"} << 2
                                    << "неизвестный параметр: --bogus" << "нет значения";
    // The line break right after the name shows that "=1" is cut off before the option is named in
    // the message.
    QTest::newRow("unknown option with a value") << QStringList{"decode", good, "--bogus=1"} << 2
                                                 << "неизвестный параметр: --bogus\n" << "нет значения";
    QTest::newRow("unknown option before the command") << QStringList{"--bogus"} << 2
                                                       << "неизвестный параметр: --bogus" << "команда";
    QTest::newRow("help of no such command") << QStringList{"help", "frobnicate"} << 2
                                             << "неизвестная команда: frobnicate" << "нет значения";
    QTest::newRow("a flag given a value") << QStringList{"decode", good, "--force-binary=yes"} << 2
                                          << "у --force-binary нет значения" << "неизвестный";
    // csv is a format decode accepts, so the refusal has to come from the option not belonging to
    // info, not from its value.
    QTest::newRow("option of another command after =")
        << QStringList{"info", good, "--format=csv"} << 2 << "неизвестный параметр для этой команды: --format"
        << "неизвестный формат";
    // The two spaces in the expected text are the ones around the empty value. It counts as a
    // value that was given, and is refused as a format rather than as missing.
    QTest::newRow("empty value after =") << QStringList{"decode", good, "--format=", "-o", "{dir}/x"} << 2
                                         << "неизвестный формат:  (есть:" << "нет значения";
    // Exit code 1, not 2: after "--" the word is accepted as a file name, and the run fails
    // because the working directory has no such file.
    QTest::newRow("an option after -- is a name")
        << QStringList{"decode", "--", "--format"} << 1 << "не удалось открыть файл захвата --format"
        << "нет значения";
}

void TestCliStreams::optionsAreSpelledEveryUsualWay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QFETCH(QString, neverSays);
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("{good}"), m_good).replace(QStringLiteral("{dir}"), m_dir.path());
    const Run run = cli(arguments, m_dir.path());
    QCOMPARE(run.exitCode, exitCode);
    // Both streams are joined so that a row need not say where its text appears. The last check
    // settles that by exit code.
    const QString said = QString::fromUtf8(run.out) + run.err;
    QVERIFY2(said.contains(says), qPrintable(said));
    QVERIFY2(!said.contains(neverSays), qPrintable(said));
    // Help and version go to standard output, mistakes to standard error.
    QCOMPARE(run.out.isEmpty(), exitCode != 0);
}

// Uses "=" for both options and "--" before the file, then expects the same bytes as the spelling
// with spaces in reference().
void TestCliStreams::equalsSignAndDoubleDashChangeNothing()
{
    const QByteArray expected = reference(m_good, QStringLiteral("csv"));
    // The header is checked first, so that the failure marker of reference() cannot serve as the
    // expected text.
    QVERIFY(expected.startsWith("время,мс,"));
    // The name has to reach the tool with its dash in front, so it is passed as a relative name
    // with m_dir as the working directory. A full path would begin with a slash and test nothing
    // about "--". The output name is relative for the same run and lands in m_dir too.
    QVERIFY(QFile::copy(m_good, path(QStringLiteral("-dash.dtlog"))));
    const Run run = cli({QStringLiteral("decode"), QStringLiteral("--format=csv"), QStringLiteral("--output=eq.csv"),
                         QStringLiteral("--"), QStringLiteral("-dash.dtlog")},
                        m_dir.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readAll(path(QStringLiteral("eq.csv"))), expected);
}

// source names the recording in m_dir, input is what the command line says, and feed tells how the
// one reaches the other. The placeholders {fifo} and {dir} are filled in by the test.
void TestCliStreams::inputIsReadFromAnyStreamAndToldByContent_data()
{
    QTest::addColumn<int>("feed");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("raw");
    const int file = int(Feed::StandardInputFile);
    const int pipe = int(Feed::StandardInputPipe);
    QTest::newRow("capture from a file on standard input") << file << "-" << "good.dtlog" << "jsonl" << false;
    QTest::newRow("capture piped in") << pipe << "-" << "good.dtlog" << "jsonl" << false;
    QTest::newRow("capture piped to /dev/stdin") << pipe << "/dev/stdin" << "good.dtlog" << "csv" << false;
    QTest::newRow("capture through a FIFO") << int(Feed::Fifo) << "{fifo}" << "good.dtlog" << "template" << false;
    // This row and the next copy a recording to a name with a different extension, so the tool has
    // to find out from the content whether it is a capture or raw bytes.
    QTest::newRow("capture under another name") << int(Feed::None) << "{dir}/flight.data" << "good.dtlog"
                                                << "jsonl" << false;
    QTest::newRow("raw bytes under another name") << int(Feed::None) << "{dir}/flight.dat" << "flight.bin"
                                                  << "jsonl" << true;
    QTest::newRow("raw bytes piped in") << pipe << "-" << "flight.bin" << "csv" << true;
    QTest::newRow("raw bytes through a FIFO") << int(Feed::Fifo) << "{fifo}" << "flight.bin" << "jsonl" << true;
}

// The reference is decoded from the named file with the same format and start, so the way the
// input arrives is what differs between the two runs.
void TestCliStreams::inputIsReadFromAnyStreamAndToldByContent()
{
    QFETCH(int, feed);
    QFETCH(QString, input);
    QFETCH(QString, source);
    QFETCH(QString, format);
    QFETCH(bool, raw);
    // Raw bytes from a pipe have no file time to start from: the start is given.
    const QStringList start = raw ? QStringList{QStringLiteral("--start"), QStringLiteral("2026-12-16T14:03:22Z")}
                                  : QStringList{};
    const QString sourcePath = path(source);
    const QByteArray expected = reference(sourcePath, format, start);
    // Keeps an empty or nearly empty output from matching another one just like it.
    QVERIFY(expected.size() > 1000);
    const QByteArray content = readAll(sourcePath);
    // The row's tag makes the name unique, with its spaces turned into dashes: "capture through a
    // FIFO" gives in-capture-through-a-FIFO.fifo.
    const QString fifo = path(QStringLiteral("in-%1.fifo").arg(QTest::currentDataTag()).replace(u' ', u'-'));
    input.replace(QStringLiteral("{fifo}"), fifo).replace(QStringLiteral("{dir}"), m_dir.path());
    if (Feed(feed) == Feed::None)
        writeFile(input, content);
    // Made before the process starts, so that the tool finds the FIFO when it opens its input.
    if (Feed(feed) == Feed::Fifo)
        QVERIFY(makeFifo(fifo));

    QProcess process;
    // Has to be set before start(), which connects the child's standard input.
    if (Feed(feed) == Feed::StandardInputFile)
        process.setStandardInputFile(sourcePath);
    process.start(QStringLiteral(DTELEMETRY_CLI),
                  QStringList{QStringLiteral("decode"), input, QStringLiteral("--format"), format} + start);
    QVERIFY(process.waitForStarted());
    if (Feed(feed) == Feed::StandardInputPipe) {
        // QProcess buffers the content and sends it while finish() waits. Closing the channel
        // takes effect once the buffer is written and gives the tool its end of input, without
        // which it would go on waiting for more.
        process.write(content);
        process.closeWriteChannel();
    }
    // Optional because the other feeds need no thread. emplace builds the writer in place, as a
    // class holding a std::thread and declaring its own destructor can be neither copied nor
    // moved.
    std::optional<FifoWriter> writer;
    if (Feed(feed) == Feed::Fifo)
        writer.emplace(fifo, content);
    const Run run = finish(process);
    // Joins the writer's thread once the tool has ended.
    writer.reset();
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, expected);
}

// Runs info on the same capture by name and on standard input. The two reports may differ in their
// first line alone, the one naming the file.
void TestCliStreams::infoNamesStandardInputAsTheOtherMessagesDo()
{
    const Run named = cli({QStringLiteral("info"), m_good});
    QCOMPARE(named.exitCode, 0);
    QProcess process;
    process.setStandardInputFile(m_good);
    process.start(QStringLiteral(DTELEMETRY_CLI), {QStringLiteral("info"), QStringLiteral("-")});
    const Run piped = finish(process);
    QVERIFY2(piped.exitCode == 0, qPrintable(piped.err));
    // Splitting keeps the empty piece after the last line break, so joining the pieces again
    // restores the report byte for byte.
    QList<QByteArray> lines = piped.out.split('\n');
    QCOMPARE(lines.first(), QStringLiteral("файл: стандартный ввод").toUtf8());
    // The rest is the file's own report.
    lines.first() = "файл: " + QFile::encodeName(m_good);
    QCOMPARE(lines.join('\n'), named.out);
}

void TestCliStreams::symlinkIsFollowedAndKept_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QString>("format");
    QTest::newRow("onto a file") << true << "csv";
    QTest::newRow("onto a file, template") << true << "template";
    QTest::newRow("dangling") << false << "jsonl";
}

// The link and its target lie in different folders, so a temporary file left beside either one is
// found, and a link replaced by a regular file can be told from a target written through it.
void TestCliStreams::symlinkIsFollowedAndKept()
{
    QFETCH(bool, targetExists);
    QFETCH(QString, format);
    const QByteArray expected = reference(m_good, format);
    // Turns the tag into a folder name: "onto a file, template" becomes onto-a-file-template.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',');
    const QString realFolder = path(QStringLiteral("real-") + tag);
    const QString linkFolder = path(QStringLiteral("links-") + tag);
    QVERIFY(QDir().mkpath(realFolder) && QDir().mkpath(linkFolder));
    const QString target = QDir(realFolder).filePath(QStringLiteral("out"));
    const QString link = QDir(linkFolder).filePath(QStringLiteral("out"));
    // The old content must be gone afterwards and the permissions, 0640, must still be there. The
    // dangling row skips this, and its target has to be created through the link.
    if (targetExists) {
        writeFile(target, "old");
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    }
    // The link is relative, so it resolves from its own folder and not from the working directory:
    // links-dangling/out leads to ../real-dangling/out.
    QVERIFY(QFile::link(QStringLiteral("../real-") + tag + QStringLiteral("/out"), link));

    const Run run = cli({QStringLiteral("decode"), m_good, QStringLiteral("--format"), format,
                         QStringLiteral("-o"), link});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(readAll(target), expected);
    // The User bits tell what the current user may do and so depend on who runs the test. They are
    // masked out, which leaves the owner, group and other bits to compare.
    if (targetExists)
        QCOMPARE(QFileInfo(target).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QCOMPARE(temporaries(realFolder), QStringList());
    QCOMPARE(temporaries(linkFolder), QStringList());
}

void TestCliStreams::fifoOutputIsWrittenInPlace_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("template") << "template";
    QTest::newRow("gpx") << "gpx";
    QTest::newRow("alarm journal") << "alarms";
}

// The reader must be waiting on its thread before the tool runs: opening a FIFO for writing blocks
// until someone reads, and cli() holds the test's own thread until the tool ends.
void TestCliStreams::fifoOutputIsWrittenInPlace()
{
    QFETCH(QString, format);
    const QByteArray expected = reference(m_good, format);
    // Checks for the marker itself rather than for a size, so a short output is accepted.
    QVERIFY(!expected.startsWith("<failed"));
    const QString fifo = path(QStringLiteral("out-%1.fifo").arg(format));
    QVERIFY(makeFifo(fifo));
    FifoReader reader(fifo);
    const Run run = cli({QStringLiteral("decode"), m_good, QStringLiteral("--format"), format,
                         QStringLiteral("-o"), fifo});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(reader.take(), expected);
    // An output put in place by renaming would have left a regular file under this name.
    QVERIFY(isFifo(fifo));
    // The FIFO lies directly in m_dir, so this is where a temporary file beside it would show.
    QCOMPARE(temporaries(m_dir.path()), QStringList());
}

void TestCliStreams::deviceIsNeverReplacedEvenByRoot_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("template") << "template";
    QTest::newRow("alarm journal") << "alarms";
}

// Only in a mount namespace of its own, with a /dev of its own: the real one
// is never touched.
void TestCliStreams::deviceIsNeverReplacedEvenByRoot()
{
    QFETCH(QString, format);
    // Mounting and making a device node need root, so for other users the test is skipped, not
    // failed.
    if (::geteuid() != 0)
        QSKIP("needs root for a mount namespace and a device node");
    // sh -c takes the words after the script as $0, $1 and $2: the tool, the capture and the
    // format. Exit code 77 means the setup was not possible, 1 a failed decode, 3 a device that is
    // no longer one. The empty tmpfs hides the real /dev, so the null device made here is its one
    // entry, and ls -A would list a hidden temporary file next to it.
    const QString script = QStringLiteral(
        "mount -t tmpfs dtelemetry-test /dev || exit 77\n"
        "mknod -m 666 /dev/null c 1 3 || exit 77\n"
        "\"$0\" decode \"$1\" --format \"$2\" -o /dev/null || exit 1\n"
        "test -c /dev/null || { echo replaced; exit 3; }\n"
        "ls -A /dev\n");
    QProcess process;
    // Private propagation keeps the mount over /dev from spreading to the rest of the system. The
    // namespace goes away with its last process, so there is nothing to unmount.
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                   QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral(DTELEMETRY_CLI), m_good,
                   format});
    if (!process.waitForStarted())
        QSKIP("no unshare");
    const Run run = finish(process);
    // Catches both ways the setup can be refused: by a command of the script, or by unshare
    // itself, whose messages begin with its name. This comes before the check for exit code 0, or
    // a restricted container would count as a failure.
    if (run.exitCode == 77 || run.err.contains(QStringLiteral("unshare:")))
        QSKIP(qPrintable(QStringLiteral("no private mount namespace: ") + run.err));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err + QString::fromUtf8(run.out)));
    // Nothing beside the device: no temporary file either.
    QCOMPARE(run.out, QByteArray("null\n"));
}

void TestCliStreams::stopSignalLeavesNoTemporaryFile_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("format");
    QTest::newRow("SIGINT") << int(SIGINT) << "csv";
    QTest::newRow("SIGTERM") << int(SIGTERM) << "template";
    QTest::newRow("SIGHUP") << int(SIGHUP) << "jsonl";
}

// The signal has to arrive in the middle of the work, hence m_big as input and a wait for the
// temporary file before the kill.
void TestCliStreams::stopSignalLeavesNoTemporaryFile()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, format);
    const QString folder = path(QStringLiteral("stopped-") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("out"));
    QProcess process;
    process.start(QStringLiteral(DTELEMETRY_CLI),
                  {QStringLiteral("decode"), m_big, QStringLiteral("--format"), format, QStringLiteral("-o"), target});
    QVERIFY(process.waitForStarted());
    // The temporary file shows that the decode has begun its output. The second condition ends the
    // wait early if the process is gone, instead of letting it run for the full 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!temporaries(folder).isEmpty() || process.state() == QProcess::NotRunning, 30000);
    // Without this a decode that finished too soon would leave nothing to signal, and the checks
    // below would not be about an interrupted run.
    QVERIFY2(process.state() == QProcess::Running, "the decode ended before the signal could come");
    QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
    const Run run = finish(process);
    // Ended by the signal itself, as a shell expects of a program it interrupted.
    QCOMPARE(run.signal, signalNumber);
    QCOMPARE(temporaries(folder), QStringList());
    // A partial result must not appear under the final name either.
    QVERIFY(!QFileInfo::exists(target));
}

// status is how standard error must begin. In the first row that is the shell's own line, so a
// word from the tool before it would fail the row.
void TestCliStreams::closedPipeEndsTheStreamingDecode_data()
{
    QTest::addColumn<QString>("prelude");
    QTest::addColumn<QString>("status");
    // Ended by SIGPIPE (128 + 13), quietly, as the other tools of a pipeline are.
    QTest::newRow("SIGPIPE") << "" << "status 141\n";
    // Started with SIGPIPE ignored: the failed write ends it, said as a failure.
    QTest::newRow("SIGPIPE ignored") << "trap '' PIPE; "
                                     << "dtelemetry-cli: не удалось записать стандартный вывод: ";
}

// The shell prints the tool's exit status to standard error, because standard output is the pipe
// that head closes. An ignored signal stays ignored in the programs a shell starts, which is how
// the trap reaches the tool.
void TestCliStreams::closedPipeEndsTheStreamingDecode()
{
    QFETCH(QString, prelude);
    QFETCH(QString, status);
    // Nothing may be staged in the temporary folder on the way.
    const QString temporary = path(QStringLiteral("tmp-") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(temporary));
    QProcess process;
    // Starts from the system environment because the one set on the process replaces it whole, and
    // the shell still needs PATH to find head.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    process.setProcessEnvironment(environment);
    // The README's "| head": the reader goes after its first bytes, long before the end.
    process.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("{ ") + prelude +
                       QStringLiteral("\"$0\" decode \"$1\" --format csv; echo \"status $?\" >&2; } | head -c 2"),
                   QStringLiteral(DTELEMETRY_CLI), m_big});
    const Run run = finish(process);
    // head passes on 2 bytes, which is exactly the first letter of the csv header: a Cyrillic
    // letter takes two bytes in UTF-8.
    QCOMPARE(run.out, QByteArray("в"));
    QVERIFY2(run.err.startsWith(status), qPrintable(run.err));
    // With the signal ignored the tool ends by itself, so the message comes first and the shell's
    // line with exit code 1 last.
    if (!prelude.isEmpty())
        QVERIFY2(run.err.endsWith(QStringLiteral("status 1\n")), qPrintable(run.err));
    QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Nothing in this test reads the terminal, and a terminal holds a limited amount before its
// writers block, so the input is the three-frame m_tiny.
void TestCliStreams::binaryOutputReachesATerminalOnlyWhenForced()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Standard output goes to the terminal and not to the returned Run, so the checks use the exit
    // code and standard error.
    const auto onTerminal = [&](const QStringList &arguments) {
        QProcess process;
        process.setStandardOutputFile(pty.slavePath());
        process.start(QStringLiteral(DTELEMETRY_CLI), QStringList{QStringLiteral("decode"), m_tiny} + arguments);
        return finish(process);
    };
    // No format is given, so this also pins down that the default output counts as binary.
    const Run refused = onTerminal({});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("UTF-16")) && refused.err.contains(QStringLiteral("--force-binary")),
             qPrintable(refused.err));
    // The terminal is named with -o here: the refusal has to depend on what the output is, not on
    // its being standard output.
    const Run named = cli({QStringLiteral("decode"), m_tiny, QStringLiteral("-o"), pty.slavePath()});
    QCOMPARE(named.exitCode, 1);
    QVERIFY2(named.err.contains(QStringLiteral("--force-binary")), qPrintable(named.err));
    const Run forced = onTerminal({QStringLiteral("--force-binary")});
    QVERIFY2(forced.exitCode == 0, qPrintable(forced.err));
    // Text formats are for terminals.
    const Run text = onTerminal({QStringLiteral("--format"), QStringLiteral("jsonl")});
    QVERIFY2(text.exitCode == 0, qPrintable(text.err));
}

// Provides the application object QProcess works with, but needs no display. The include below is
// required because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestCliStreams)
#include "tst_CliStreams.moc"
