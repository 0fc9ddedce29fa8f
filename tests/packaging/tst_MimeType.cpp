/*
 * Checks that Qt's MIME database tells a capture by its content as well as by its suffix. The
 * set-up points the XDG folders at a private temporary directory, which must happen before the
 * first lookup. Then a data row at a time puts one file there and compares the type found for its
 * path with the capture type.
 */
#include "SimulatedFlight.h"
#include "capture/CaptureFormat.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>

// The MIME type the package installs, read as a file manager would: with
// only the program's package besides the shared database's own types.
class TestMimeType : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typeOfFile_data();
    void typeOfFile();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

namespace {
const QString CaptureType = QStringLiteral("application/x-dtelemetry-capture");
}

void TestMimeType::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before the database's first use, which reads the folders once.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("data/mime/packages")));
    // The user's data folder is searched too, so an empty one keeps locally installed types from
    // deciding a result.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    QVERIFY(QFile::copy(QStringLiteral(MIME_XML), m_dir.filePath(QStringLiteral("data/mime/packages/dtelemetry.xml"))));
    QVERIFY(QMimeDatabase().mimeTypeForName(CaptureType).isValid());
}

QString TestMimeType::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure, reported by the empty path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestMimeType::typeOfFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: a real capture of a short flight
    QTest::addColumn<bool>("isCapture");

    const QByteArray magic(CaptureFormat::Magic, CaptureFormat::MagicSize);
    QTest::newRow("capture") << "flight.dtlog" << QByteArray() << true;
    QTest::newRow("renamed capture") << "flight" << QByteArray() << true;
    QTest::newRow("renamed capture, other suffix") << "flight.dat" << QByteArray() << true;
    QTest::newRow("header only") << "cut" << magic + char(CaptureFormat::Version) << true;
    // An empty but non-null array: the test writes a file of zero bytes, which leaves the name
    // alone to decide.
    QTest::newRow("empty, by its suffix") << "empty.dtlog" << QByteArray("") << true;
    QTest::newRow("one byte short of the magic") << "short" << magic.left(CaptureFormat::MagicSize - 1) << false;
    // A text-mode transfer turned CR LF into LF: not a capture any more.
    QTest::newRow("line ends changed") << "mangled" << QByteArray("\x89" "DTLOG\n\x01", 8) << false;
    QTest::newRow("PNG") << "picture" << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
    QTest::newRow("text") << "notes.txt" << QByteArray("DTLOG\r\n") << false;
}

void TestMimeType::typeOfFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isCapture);

    const QString path = m_dir.filePath(name);
    // This asks for null, not empty, so that the zero-byte row is not replaced by a simulated
    // flight.
    if (bytes.isNull()) {
        // An empty string from writeCapture means that no error occurred.
        QCOMPARE(SimulatedFlight::run(7, 5'000).writeCapture(path, 1'700'000'000'000), QString());
    } else {
        QVERIFY(!write(name, bytes).isEmpty());
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // Rows expecting false accept any other type.
    QCOMPARE(type.name() == CaptureType, isCapture);
}

QTEST_GUILESS_MAIN(TestMimeType)
#include "tst_MimeType.moc"
