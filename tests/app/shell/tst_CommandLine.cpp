/*
 * Checks how a command line is turned into an action, a port, a recording and an error text, with
 * one table of rows for options and another for recordings. The test functions call the static
 * parse() afresh for a row, so no parser state passes between rows. What the rows do share is a
 * temporary folder that initTestCase() fills with real files, since a recording's name is judged
 * against the disk. A third table ties the parser to the help text: what the help must name is
 * also shown to be accepted.
 */
#include "app/shell/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Test columns keep their cells as QVariant, so the enum must be known to the meta-type system
// before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void helpNamesEveryOption_data();
    void helpNamesEveryOption();
    void recording_data();
    void recording();

private:
    // "{dir}" in `text` stands for the test's folder.
    QString inDir(QString text) const { return text.replace(QStringLiteral("{dir}"), m_dir.path()); }
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Runs once, before the data functions that build paths from m_dir. The name gone.dtlog must never
// be created here, as the "missing" row depends on its absence.
void TestCommandLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // One byte is enough: the rows expect these names to be accepted although none of the files
    // holds a real recording.
    for (const char *name : {"flight.dtlog", "raw.bin", "flight", "notes.txt"}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("flights")));
    // mkfifo() returns 0 on success. Opening a pipe for reading can block until a writer comes, so
    // the "pipe" row wants the name refused while the command line is still being read.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
}

// An empty errorQuotes cell means that the error text itself must be empty, so a row cannot pass
// with a stray message.
void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("port");
    // A text the error must quote, so the user sees what was wrong; empty when there is no error.
    QTest::addColumn<QString>("errorQuotes");

    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{} << A::Run << QString() << QString();
    QTest::newRow("port") << QStringList{"--port", "/dev/ttyUSB0"} << A::Run << "/dev/ttyUSB0" << QString();
    QTest::newRow("port with =") << QStringList{"--port=/tmp/dtelemetry-sim"} << A::Run
                                 << "/tmp/dtelemetry-sim" << QString();
    QTest::newRow("short port") << QStringList{"-p", "COM3"} << A::Run << "COM3" << QString();
    QTest::newRow("short port joined") << QStringList{"-pttyUSB0"} << A::Run << "ttyUSB0" << QString();
    QTest::newRow("path with spaces and Cyrillic")
        << QStringList{"--port", "/tmp/мой порт"} << A::Run << "/tmp/мой порт" << QString();
    // Whatever follows --port is its value, even with leading dashes: the action stays Run and no
    // help is shown.
    QTest::newRow("path that looks like an option") << QStringList{"--port", "--help"} << A::Run << "--help"
                                                    << QString();
    QTest::newRow("last port wins") << QStringList{"--port", "a", "--port", "b"} << A::Run << "b" << QString();
    QTest::newRow("help") << QStringList{"--help"} << A::ShowHelp << QString() << QString();
    QTest::newRow("short help") << QStringList{"-h"} << A::ShowHelp << QString() << QString();
    // Help wins whatever the order of the two switches. The next row shows that a port given
    // beside help is dropped, so port() is empty unless the action is Run.
    QTest::newRow("help before version") << QStringList{"--version", "--help"} << A::ShowHelp << QString()
                                         << QString();
    QTest::newRow("help with a port") << QStringList{"--port", "x", "-h"} << A::ShowHelp << QString()
                                      << QString();
    QTest::newRow("version") << QStringList{"--version"} << A::ShowVersion << QString() << QString();
    QTest::newRow("short version") << QStringList{"-v"} << A::ShowVersion << QString() << QString();
    QTest::newRow("unknown long option") << QStringList{"--speed", "9600"} << A::Fail << QString() << "--speed";
    QTest::newRow("unknown short option") << QStringList{"-x"} << A::Fail << QString() << "-x";
    // An error outranks help: the valid --help does not hide the unknown option after it.
    QTest::newRow("unknown option beside help") << QStringList{"--help", "--bogus"} << A::Fail << QString()
                                                << "--bogus";
    QTest::newRow("port without its path") << QStringList{"--port"} << A::Fail << QString() << "--port";
    QTest::newRow("short port without its path") << QStringList{"-p"} << A::Fail << QString() << "-p";
    // There is no value to quote here, so the row looks for a word of the message instead.
    QTest::newRow("empty port") << QStringList{"--port="} << A::Fail << QString() << "порт";
    QTest::newRow("value on a switch") << QStringList{"--version=2"} << A::Fail << QString() << "--version";
    QTest::newRow("bare argument") << QStringList{"/dev/ttyUSB0"} << A::Fail << QString() << "/dev/ttyUSB0";
    // After -- the text --port is no longer an option but a plain argument, and it is refused as
    // such because no recording has that name.
    QTest::newRow("argument after --") << QStringList{"--", "--port"} << A::Fail << QString() << "--port";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, port);
    QFETCH(QString, errorQuotes);

    // The program's name goes first, as in a real argument list. Without it the first argument of
    // the row would stand in its place.
    const CommandLine line = CommandLine::parse(QStringList{"dtelemetry"} + arguments);
    QCOMPARE(line.action(), action);
    QCOMPARE(line.port(), port);
    if (errorQuotes.isEmpty()) {
        QVERIFY2(line.errorText().isEmpty(), qPrintable(line.errorText()));
    } else {
        QVERIFY2(line.errorText().contains(errorQuotes), qPrintable(line.errorText()));
    }
}

// Every spelling the parser takes is in the help, so none is a secret.
void TestCommandLine::helpNamesEveryOption_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("--help") << "--help" << QStringList{"--help"};
    QTest::newRow("-h") << "-h" << QStringList{"-h"};
    QTest::newRow("--version") << "--version" << QStringList{"--version"};
    QTest::newRow("-v") << "-v" << QStringList{"-v"};
    QTest::newRow("--port") << "--port ПУТЬ" << QStringList{"--port", "x"};
    QTest::newRow("-p") << "-p" << QStringList{"-p", "x"};
    // The file must exist, or parse() would answer Fail and the row would say nothing about the
    // help. initTestCase() has already made it.
    QTest::newRow("recording") << "[ЗАПИСЬ]" << QStringList{m_dir.filePath(QStringLiteral("flight.dtlog"))};
}

void TestCommandLine::helpNamesEveryOption()
{
    QFETCH(QString, spelling);
    QFETCH(QStringList, arguments);

    // Accepting the arguments comes first: a spelling that the help names but the parser refuses
    // fails here.
    QVERIFY(CommandLine::parse(QStringList{"dtelemetry"} + arguments).action() != CommandLine::Action::Fail);
    QVERIFY2(CommandLine::helpText().contains(spelling), qPrintable(CommandLine::helpText()));
}

// A recording on the command line is replayed at start. Only a name that could
// never be read as one is refused here; what the file holds is the replay's to
// judge, as for a file chosen with "Открыть запись…".
void TestCommandLine::recording_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("errorQuotes");

    using A = CommandLine::Action;
    QTest::newRow("capture") << QStringList{"{dir}/flight.dtlog"} << A::Run << "{dir}/flight.dtlog" << QString();
    QTest::newRow("raw bytes") << QStringList{"{dir}/raw.bin"} << A::Run << "{dir}/raw.bin" << QString();
    // A file manager offers a capture by its content, whatever its name.
    QTest::newRow("no suffix") << QStringList{"{dir}/flight"} << A::Run << "{dir}/flight" << QString();
    QTest::newRow("not a recording inside") << QStringList{"{dir}/notes.txt"} << A::Run << "{dir}/notes.txt"
                                            << QString();
    // The argument is relative to the working directory but the expected value is absolute, so the
    // parser has to resolve it. With no {dir} in it, inDir() leaves the argument as it is.
    QTest::newRow("relative path")
        << QStringList{QDir::current().relativeFilePath(m_dir.filePath(QStringLiteral("flight.dtlog")))} << A::Run
        << "{dir}/flight.dtlog" << QString();
    QTest::newRow("after --") << QStringList{"--", "{dir}/flight.dtlog"} << A::Run << "{dir}/flight.dtlog"
                              << QString();
    QTest::newRow("help wins") << QStringList{"{dir}/flight.dtlog", "--help"} << A::ShowHelp << QString()
                               << QString();
    // These three rows refuse a name with nothing behind it, a folder and a pipe; recording()
    // stays empty and the error quotes the full path.
    QTest::newRow("missing") << QStringList{"{dir}/gone.dtlog"} << A::Fail << QString() << "{dir}/gone.dtlog";
    QTest::newRow("folder") << QStringList{"{dir}/flights"} << A::Fail << QString() << "{dir}/flights";
    QTest::newRow("pipe") << QStringList{"{dir}/pipe"} << A::Fail << QString() << "{dir}/pipe";
    // The error quotes the second file, the one that is too many, not the first.
    QTest::newRow("two recordings") << QStringList{"{dir}/flight.dtlog", "{dir}/raw.bin"} << A::Fail << QString()
                                    << "{dir}/raw.bin";
    // A port and a recording exclude each other, and neither is kept: recording() below expects
    // port() to be empty for this row too.
    QTest::newRow("with a port") << QStringList{"--port", "/dev/ttyUSB0", "{dir}/flight.dtlog"} << A::Fail
                                 << QString() << "--port";
}

void TestCommandLine::recording()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, recording);
    QFETCH(QString, errorQuotes);

    // The placeholder is replaced here, for arguments and expected texts alike, so the rows can be
    // written without the folder's random name.
    QStringList line{QStringLiteral("dtelemetry")};
    for (const QString &argument : arguments)
        line << inDir(argument);
    const CommandLine parsed = CommandLine::parse(line);
    QCOMPARE(parsed.action(), action);
    QCOMPARE(parsed.recording(), inDir(recording));
    QCOMPARE(parsed.port(), QString());
    if (errorQuotes.isEmpty())
        QVERIFY2(parsed.errorText().isEmpty(), qPrintable(parsed.errorText()));
    else
        QVERIFY2(parsed.errorText().contains(inDir(errorQuotes)), qPrintable(parsed.errorText()));
}

// The guiless main creates only a QCoreApplication, so this test needs no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
