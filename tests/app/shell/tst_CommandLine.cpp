#include "app/shell/CommandLine.h"

#include <QTest>

Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void helpNamesEveryOption_data();
    void helpNamesEveryOption();
};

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
    QTest::newRow("path that looks like an option") << QStringList{"--port", "--help"} << A::Run << "--help"
                                                    << QString();
    QTest::newRow("last port wins") << QStringList{"--port", "a", "--port", "b"} << A::Run << "b" << QString();
    QTest::newRow("help") << QStringList{"--help"} << A::ShowHelp << QString() << QString();
    QTest::newRow("short help") << QStringList{"-h"} << A::ShowHelp << QString() << QString();
    QTest::newRow("help before version") << QStringList{"--version", "--help"} << A::ShowHelp << QString()
                                         << QString();
    QTest::newRow("help with a port") << QStringList{"--port", "x", "-h"} << A::ShowHelp << QString()
                                      << QString();
    QTest::newRow("version") << QStringList{"--version"} << A::ShowVersion << QString() << QString();
    QTest::newRow("short version") << QStringList{"-v"} << A::ShowVersion << QString() << QString();
    QTest::newRow("unknown long option") << QStringList{"--speed", "9600"} << A::Fail << QString() << "--speed";
    QTest::newRow("unknown short option") << QStringList{"-x"} << A::Fail << QString() << "-x";
    QTest::newRow("unknown option beside help") << QStringList{"--help", "--bogus"} << A::Fail << QString()
                                                << "--bogus";
    QTest::newRow("port without its path") << QStringList{"--port"} << A::Fail << QString() << "--port";
    QTest::newRow("short port without its path") << QStringList{"-p"} << A::Fail << QString() << "-p";
    QTest::newRow("empty port") << QStringList{"--port="} << A::Fail << QString() << "порт";
    QTest::newRow("value on a switch") << QStringList{"--version=2"} << A::Fail << QString() << "--version";
    QTest::newRow("bare argument") << QStringList{"/dev/ttyUSB0"} << A::Fail << QString() << "/dev/ttyUSB0";
    QTest::newRow("argument after --") << QStringList{"--", "--port"} << A::Fail << QString() << "--port";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, port);
    QFETCH(QString, errorQuotes);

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
}

void TestCommandLine::helpNamesEveryOption()
{
    QFETCH(QString, spelling);
    QFETCH(QStringList, arguments);

    QVERIFY(CommandLine::parse(QStringList{"dtelemetry"} + arguments).action() != CommandLine::Action::Fail);
    QVERIFY2(CommandLine::helpText().contains(spelling), qPrintable(CommandLine::helpText()));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
