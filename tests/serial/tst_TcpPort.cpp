// A network bridge read through the same reader as a serial port: the
// address text, the open errors as the log quotes them, the bytes, and a
// dropped connection tried again every second.

#include "ConnectionSteps.h"
#include "LoopbackServer.h"
#include "RecordingTarget.h"

#include "serial/CommConnection.h"
#include "serial/NetworkAddress.h"
#include "serial/TcpPort.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// Expected events, prefix and wording included. The tests compare whole lists of them, so a
// changed text or an extra event fails.
const QString Starting = QStringLiteral("state: Состояние подключения: Инициация");
const QString Reading = QStringLiteral("state: Состояние подключения: порт открыт, получаем данные");
const QString OutputStart = QStringLiteral("output start");
const QString Stopped = QStringLiteral("log: поток остановлен");
// This and OpenLog end in a space because the tests append the port name, and for the log line a
// space and the reason too.
const QString OpenLabel = QStringLiteral("state: Состояние подключения: ошибка открытия порта ");
const QString OpenLog = QStringLiteral("log: ошибка открытия порта ");

// Callers declare the target before the connection, so the connection is destroyed first and its
// reference does not dangle.
std::unique_ptr<CommConnection> tcpConnection(RecordingTarget &target)
{
    return std::make_unique<CommConnection>(target, std::make_unique<TcpPort>());
}


// A plain client connection to `port`, held open.
int connectPlainly(quint16 port)
{
    // Non-blocking, so connect returns at once even when the server does not answer; its result is
    // not looked at. The caller closes the descriptor.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    return fd;
}

} // namespace

class TestTcpPort : public QObject
{
    Q_OBJECT

private slots:
    void addressText_data();
    void addressText();
    void openFailureEndsOnlyTheReader_data();
    void openFailureEndsOnlyTheReader();
    void bytesArriveInOrderAndComplete_data();
    void bytesArriveInOrderAndComplete();
    void droppedConnectionIsReopenedAndGoesOn_data();
    void droppedConnectionIsReopenedAndGoesOn();
    void stopIsSeenWhileConnecting();
};

void TestTcpPort::addressText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("error"); // empty: the text is an address
    // Ends the errors about a missing host or port. The other errors quote the rejected port text
    // or explain the brackets.
    const QString form = QStringLiteral(" (нужно tcp://УЗЕЛ:ПОРТ)");
    // Host and port are compared just for rows with an empty error; the failing rows leave them
    // blank.
    QTest::newRow("name") << "tcp://esp-bridge.local:23" << "esp-bridge.local" << 23 << QString();
    QTest::newRow("IPv4, highest port") << "tcp://192.168.4.1:65535" << "192.168.4.1" << 65535 << QString();
    // The brackets mark where the address ends and are not part of the host.
    QTest::newRow("IPv6 in brackets") << "tcp://[fe80::1]:2000" << "fe80::1" << 2000 << QString();
    QTest::newRow("scheme in capitals") << "TCP://bridge:4001" << "bridge" << 4001 << QString();
    QTest::newRow("no port") << "tcp://bridge" << QString() << 0 << "не указан номер порта" + form;
    QTest::newRow("colon, no port") << "tcp://bridge:" << QString() << 0 << "не указан номер порта" + form;
    // Host and port are both missing here; the host is the one reported.
    QTest::newRow("nothing after the scheme") << "tcp://" << QString() << 0 << "не указан узел" + form;
    QTest::newRow("no host") << "tcp://:23" << QString() << 0 << "не указан узел" + form;
    QTest::newRow("port 0") << "tcp://bridge:0" << QString() << 0
                            << QStringLiteral("номер порта вне пределов 1–65535: 0");
    QTest::newRow("port 65536") << "tcp://bridge:65536" << QString() << 0
                                << QStringLiteral("номер порта вне пределов 1–65535: 65536");
    // Must be refused as out of range with its digits intact. Cut to 16 bits it would pass for
    // port 59391, as 65536 would turn into 0.
    QTest::newRow("port past 32 bits") << "tcp://bridge:99999999999" << QString() << 0
                                       << QStringLiteral("номер порта вне пределов 1–65535: 99999999999");
    QTest::newRow("port with letters") << "tcp://bridge:23a" << QString() << 0
                                       << QStringLiteral("номер порта не число: 23a");
    QTest::newRow("negative port") << "tcp://bridge:-23" << QString() << 0
                                   << QStringLiteral("номер порта не число: -23");
    // Whatever follows the colon is taken as the port, so a path makes it "not a number".
    QTest::newRow("path after the port") << "tcp://bridge:23/x" << QString() << 0
                                         << QStringLiteral("номер порта не число: 23/x");
    // fe80::1:23 is itself a complete IPv6 address, so without brackets the port cannot be told
    // from its last group.
    QTest::newRow("IPv6 without brackets") << "tcp://fe80::1:23" << QString() << 0
                                           << QStringLiteral("адрес IPv6 пишется в скобках: tcp://[АДРЕС]:ПОРТ");
    QTest::newRow("IPv6 bracket not closed") << "tcp://[fe80::1:23" << QString() << 0
                                             << QStringLiteral("адрес IPv6 не закрыт скобкой ]");
    QTest::newRow("IPv6, no port") << "tcp://[fe80::1]" << QString() << 0 << "не указан номер порта" + form;
    QTest::newRow("IPv6, text after the bracket")
        << "tcp://[fe80::1]23" << QString() << 0
        << QStringLiteral("после адреса IPv6 нужно двоеточие и номер порта");
}

// A text that is no address fails the open with what is wrong, before any lookup.
void TestTcpPort::addressText()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, error);
    // Holds for the malformed rows as well: the scheme is enough to make a text a network name,
    // and parse() finds the rest of the faults.
    QVERIFY(NetworkAddress::isNetworkName(text));
    QString why;
    const std::optional<NetworkAddress> address = NetworkAddress::parse(text, &why);
    if (error.isEmpty()) {
        QVERIFY2(address, qPrintable(why));
        QCOMPARE(address->host(), host);
        QCOMPARE(int(address->port()), port);
        return;
    }
    QVERIFY(!address);
    QCOMPARE(why, error);
    TcpPort tcp;
    QVERIFY(!tcp.open(text));
    QCOMPARE(tcp.errorString(), error);
    QVERIFY(!tcp.isOpen());
}

void TestTcpPort::openFailureEndsOnlyTheReader_data()
{
    QTest::addColumn<QString>("name"); // "<refused>" stands for a port of the test's that refuses
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused") << "<refused>" << QStringLiteral("соединение отвергнуто");
    // .invalid is reserved never to resolve, and is answered without a name server.
    QTest::newRow("unknown host") << "tcp://receiver.invalid:23"
                                  << QStringLiteral("неизвестный узел receiver.invalid");
    QTest::newRow("no port") << "tcp://127.0.0.1"
                             << QStringLiteral("не указан номер порта (нужно tcp://УЗЕЛ:ПОРТ)");
}

// Reported where a serial port's open error is, with the same label and log line.
void TestTcpPort::openFailureEndsOnlyTheReader()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    LoopbackServer refusing;
    QVERIFY(refusing.isValid());
    // The server listened first to obtain a port number; now that nobody listens there, a connect
    // to its url is refused.
    refusing.stopListening();
    name.replace(QStringLiteral("<refused>"), refusing.url());

    RecordingTarget target;
    const auto connection = tcpConnection(target);
    portChanged(*connection, name);
    // The QTRY macros run the event loop while they wait, which lets events from the reader get
    // through to the target.
    QTRY_COMPARE(target.events.size(), 3);
    QCOMPARE(target.events, QStringList({Starting, OpenLabel + name, OpenLog + name + ' ' + reason}));
    // The reader outlives the failed open. That is why the next port change first stops it, giving
    // Stopped as the fourth event.
    QVERIFY(connection->hasReader());
    QVERIFY(!connection->isPortOpen());

    // Nothing more comes, and the next port change works.
    QTest::qWait(100);
    QCOMPARE(target.events.size(), 3);
    LoopbackServer server;
    QVERIFY(server.isValid());
    portChanged(*connection, server.url());
    // Checked without waiting: the old reader's stop has been recorded by the time portChanged()
    // returns.
    QCOMPARE(target.events.at(3), Stopped);
    QTRY_VERIFY(target.events.contains(OutputStart));
    QTRY_VERIFY(server.accept());
    QVERIFY(server.write("ok"));
    QTRY_COMPARE(target.decoded, QByteArray("ok"));
    connection->windowClose();
}

void TestTcpPort::bytesArriveInOrderAndComplete_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("inPieces");
    QTest::newRow("every byte value, a few at a time") << everyByteValue(1) << true;
    // 256 rounds of 256 values make 65536 bytes.
    QTest::newRow("burst of 64 KiB") << everyByteValue(256) << false;
}

void TestTcpPort::bytesArriveInOrderAndComplete()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, inPieces);
    LoopbackServer server;
    QVERIFY(server.isValid());
    RecordingTarget target;
    const auto connection = tcpConnection(target);
    portChanged(*connection, server.url());
    // Output can start before accept() is called, since the kernel completes a connection as soon
    // as it is in the listen queue.
    QTRY_VERIFY(target.events.contains(OutputStart));
    QCOMPARE(target.events, QStringList({Starting, Reading, "log: поток стартовал, опрос порта запущен", OutputStart}));
    QVERIFY(connection->isPortOpen());
    QTRY_VERIFY(server.accept());

    if (inPieces) {
        // Pieces of 7 do not line up with the reader's chunks of at most 10. 256 bytes go out in
        // 37 writes, the last of 4 bytes.
        for (qsizetype at = 0; at < sent.size(); at += 7) {
            QVERIFY(server.write(sent.mid(at, 7)));
            QTest::qWait(1);
        }
    } else {
        QVERIFY(server.write(sent));
    }
    // At 10 bytes a chunk the burst needs at least 6554 deliveries, hence the long limit.
    QTRY_COMPARE_WITH_TIMEOUT(target.decoded.size(), sent.size(), 20000);
    QVERIFY(target.decoded == sent);
    QVERIFY(target.largestChunk <= 10);

    connection->windowClose();
    QCOMPARE(target.events.last(), Stopped);
    QVERIFY(!connection->isPortOpen());
}

void TestTcpPort::droppedConnectionIsReopenedAndGoesOn_data()
{
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("reason");
    // An orderly close and a reset reach the reader as different ends of the connection, so each
    // has its own reason text.
    QTest::newRow("closed by the bridge") << false << QStringLiteral("узел закрыл соединение");
    QTest::newRow("reset by the bridge") << true << QStringLiteral("соединение сброшено узлом");
}

// The bridge drops the connection and, for a while, refuses new ones (it
// restarts): the reader says the port is lost, tries every second without a
// word, and goes on with the same connection once the bridge is back.
void TestTcpPort::droppedConnectionIsReopenedAndGoesOn()
{
    QFETCH(bool, reset);
    QFETCH(QString, reason);
    LoopbackServer server;
    QVERIFY(server.isValid());
    const QString url = server.url();
    RecordingTarget target;
    const auto connection = tcpConnection(target);
    connection->setReopenOnLoss(true);
    portChanged(*connection, url);
    QTRY_VERIFY(target.events.contains(OutputStart));
    QTRY_VERIFY(server.accept());

    QVERIFY(server.write("before"));
    // Waits until the bytes are decoded before dropping the client, because a reset can discard
    // data not yet read.
    QTRY_COMPARE(target.decoded, QByteArray("before"));
    // Has to come before the drop: a server still listening could take the first new attempt, and
    // the loss would be over before it is checked.
    server.stopListening();
    server.dropClient(reset);
    const QString lost = QStringLiteral("lost: ") + reason;
    QTRY_VERIFY(target.events.contains(lost));
    const qsizetype failure =
        target.events.indexOf(QStringLiteral("log: не могу считать из порта ") + url + QStringLiteral("(0) : ") + reason);
    QVERIFY(failure > 0);
    // The loss gives exactly the log line, the state and "lost", in that order.
    QCOMPARE(target.events.mid(failure + 1),
             (QStringList{"state: Состояние подключения: порт потерян (" + reason + ")", lost}));
    QVERIFY(!connection->isPortOpen());

    // Longer than the one-second retry period, so at least one refused attempt falls inside and
    // must add no event.
    QTest::qWait(1300);
    QCOMPARE(target.events.last(), lost);

    QVERIFY(server.listenAgain());
    QTRY_VERIFY_WITH_TIMEOUT(target.events.last() == QStringLiteral("back"), 3000);
    // Coming back gives neither Starting nor a second output start; the same output continues.
    QCOMPARE(target.events.mid(target.events.indexOf(lost) + 1),
             (QStringList{Reading, "log: порт " + url + " снова открыт, подключение продолжается", "back"}));
    QCOMPARE(target.count(OutputStart), 1);
    // The reopened connection is a new socket, so the server has to accept again before it can
    // write.
    QTRY_VERIFY(server.accept());
    QVERIFY(server.write("after"));
    // Bytes from before and after the loss add up in one stream, with nothing lost or repeated.
    QTRY_COMPARE(target.decoded, QByteArray("beforeafter"));

    connection->StopCommThread();
    QCOMPARE(target.events.last(), Stopped);
}

// A bridge that never answers the connect (here: one whose queue of
// connections is full) does not hold the port change up for the connect's
// whole timeout: the stop is seen while connecting.
void TestTcpPort::stopIsSeenWhileConnecting()
{
    LoopbackServer full(0, 0);
    QVERIFY(full.isValid());
    std::vector<int> filling;
    // These connections are not accepted, so they stay in the queue and fill it. Linux then leaves
    // a further connect unanswered instead of refusing it.
    for (int i = 0; i < 4; ++i)
        filling.push_back(connectPlainly(full.port()));
    QTest::qWait(50);

    RecordingTarget target;
    const auto connection = tcpConnection(target);
    portChanged(*connection, full.url());
    QTest::qWait(300);
    // Starting alone, with no error after 300 ms, shows that the connect is still pending when the
    // stop comes.
    QCOMPARE(target.events, QStringList{Starting});
    connection->StopCommThread();
    // The interrupted connect is reported like a failed open, with its own reason, and then the
    // reader stops. Both are recorded before StopCommThread() returns.
    QCOMPARE(target.events, QStringList({Starting, OpenLabel + full.url(),
                                         OpenLog + full.url() + QStringLiteral(" подключение прервано"), Stopped}));
    for (const int fd : filling)
        ::close(fd);
}

QTEST_GUILESS_MAIN(TestTcpPort)
#include "tst_TcpPort.moc"
