/*
 * Drives the real main window from outside: bytes go in through the session, a pseudo-terminal or
 * a recording, and the checks read the widgets, the log, the table and the files written. File
 * dialogs and error boxes are replaced by scripted ones, so nothing modal can stop a run. Helpers
 * at the top build the byte frames that the decoder takes. Views are refreshed with a delay, so
 * after feeding bytes directly a test calls flushViews() before it reads them; with a reader
 * thread at work it polls with QTRY macros instead. init() builds a fresh window and settings for
 * each test, while the simulated capture is written once and shared.
 */
#include "app/widgets/CompactTextView.h"
#include "app/widgets/ErrorBox.h"
#include "ExportTestFiles.h"
#include "app/widgets/OpenFileChooser.h"
#include "PtyPair.h"
#include "app/replay/ReplayBar.h"
#include "app/widgets/SaveFileChooser.h"
#include "SimulatedFlight.h"
#include "app/shell/TfrmMain.h"
#include "TemporarySettings.h"
#include "app/shell/StartupReplay.h"
#include "capture/CaptureReader.h"
#include "export/ExportJob.h"
#include "session/ReplaySource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <pty.h>
#include <unistd.h>

namespace {

// Answers the save dialogs without showing one.
class ScriptedChooser : public SaveFileChooser
{
public:
    // Keeps the address of the answer, not its value, so a test can change the answer after the
    // window has taken over the chooser. An empty optional plays a cancelled dialog.
    explicit ScriptedChooser(std::optional<QString> *answer) : m_answer(answer) {}
    std::optional<QString> chooseSaveFile(QWidget *, const QString &title, const QString &) override
    {
        lastTitle = title;
        return *m_answer;
    }
    // Records what the window offers, then lets chooseSaveFile() note the title and give the
    // answer.
    std::optional<QString> chooseExportFile(QWidget *parent, const QString &title, const QString &folder,
                                            const QString &filters, QString *selectedFilter) override
    {
        // Two semicolons separate the types in a Qt filter string, so the list gets one entry per
        // type in the dialog.
        lastFilters = filters.split(QStringLiteral(";;"));
        // With no filter scripted, the caller's value is left untouched, as if the user had not
        // changed the type.
        if (selectedFilter && !filter.isEmpty())
            *selectedFilter = filter;
        return chooseSaveFile(parent, title, folder);
    }
    QString lastTitle;
    QStringList lastFilters;
    // The type chosen in the dialog; empty: none.
    QString filter;

private:
    // Not owned: the optional must live for as long as the chooser may be asked.
    std::optional<QString> *m_answer;
};

// Answers the open dialog without showing one.
class ScriptedOpener : public OpenFileChooser
{
public:
    // The answer is read through the pointer when the dialog would open, so it must still exist
    // then.
    explicit ScriptedOpener(std::optional<QString> *answer) : m_answer(answer) {}
    std::optional<QString> chooseOpenFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return *m_answer;
    }

private:
    std::optional<QString> *m_answer;
};

// Keeps the errors the window shows instead of opening a modal box.
class RecordingErrorBox : public ErrorBox
{
public:
    // Title and text are joined with a bar so that one string comparison covers both. Warnings go
    // to a list of their own, which lets a test prove that a failure raised a warning and no modal
    // error.
    void showError(QWidget *, const QString &title, const QString &text) override
    {
        shown << title + QStringLiteral(" | ") + text;
    }
    void showWarning(QWidget *, const QString &, const QString &text) override { warnings << text; }
    QStringList shown;
    QStringList warnings;
};

// Builds an 11-byte frame: 7E FE, the four values, four zero bytes and a closing 7E. The values
// 10, 20, 30, 40 give 7E FE 0A 14 1E 28 00 00 00 00 7E. Nothing is escaped, so a value of 126
// would put the delimiter into the body.
QByteArray linkStatusFrame(int a1, int a2, int tx, int rx)
{
    // The explicit length takes exactly the two marker bytes of the literal.
    QByteArray frame("\x7E\xFE", 2);
    for (int value : {a1, a2, tx, rx, 0, 0, 0, 0})
        frame += char(value);
    return frame + '\x7E';
}

// A user-data frame with up to six valid hub bytes.
QByteArray userDataFrame(const QByteArray &hub)
{
    // The raw data only points at the literal; the first append makes a copy that can grow. The
    // single hub byte 5E ends up as 7E FD 01 00 5E 00 00 00 00 00 7E: the count says 1 and the
    // padding fills the other five places.
    QByteArray frame = QByteArray::fromRawData("\x7E\xFD", 2);
    frame += char(hub.size());
    frame += char(0);
    // leftJustified() pads but does not cut here, so more than six hub bytes would make the frame
    // longer than the format allows.
    frame += hub.leftJustified(6, '\0');
    frame += '\x7E';
    return frame;
}

// Writes the values as one hub stream and cuts it into user-data frames. A value takes four bytes
// and a last 5E closes the stream, so three values make 13 bytes, sent as frames of 6, 6 and 1. A
// value may therefore be split between two frames.
QByteArray sensorFrames(std::initializer_list<std::pair<int, int>> frames)
{
    QByteArray hub;
    for (const auto &[id, value] : frames) {
        hub += '\x5E';
        hub += char(id);
        // Low byte first, in two's complement: -3 goes out as FD FF and 25 as 19 00.
        hub += char(value & 0xFF);
        hub += char((value >> 8) & 0xFF);
    }
    hub += '\x5E';
    QByteArray stream;
    // mid() returns only what is left at the end, and userDataFrame() writes that shorter length
    // into the frame before it pads.
    for (qsizetype i = 0; i < hub.size(); i += 6)
        stream += userDataFrame(hub.mid(i, 6));
    return stream;
}

// Flushes first, as lines may still be waiting to be shown; reading the widget directly could miss
// the newest ones.
QString logText(TfrmMain &w)
{
    w.flushViews();
    return w.findChild<CompactTextView *>("mLOG")->toPlainText();
}

} // namespace

// Owns one window at a time, with the scripted helpers reachable through raw pointers. The longer
// tests are defined below the class.
class TestTfrmMain : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test. The raw pointers are taken before the helpers are moved into the
    // window, because afterwards the unique_ptrs here are empty.
    void init()
    {
        // Forgets the previous test's answer, so a dialog counts as cancelled until the test sets
        // one.
        m_answer.reset();
        auto chooser = std::make_unique<ScriptedChooser>(&m_answer);
        m_chooser = chooser.get();
        auto errors = std::make_unique<RecordingErrorBox>();
        m_errors = errors.get();
        // Each test's own settings: the user's file is never read nor written.
        m_stored = std::make_unique<TemporarySettings>();
        QVERIFY(m_stored->isValid());
        m_window = std::make_unique<TfrmMain>(m_stored->settings(), std::move(chooser), std::move(errors));
    }
    // The window goes first, so the settings it was built with outlast it. m_chooser and m_errors
    // point nowhere valid after this, until init() sets them again.
    void cleanup()
    {
        m_window.reset();
        m_stored.reset();
    }

    // Runs once, before the first init(). The simulated flight is written to disk here because
    // several tests replay or export it; the empty string is the answer of a write that succeeded.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_capture = m_dir.filePath(QStringLiteral("flight.dtlog"));
        QCOMPARE(SimulatedFlight::run(4, 40'000).writeCapture(m_capture, ExportTestFiles::StartUtcMs), QString());
    }

    // A new table has 27 rows, numbered 0 to 26, and two columns: the captions in column 0 and a
    // still empty column 1.
    void formCreateFillsOutputFileAndCaptions()
    {
        auto *file = m_window->findChild<QLineEdit *>("eTelemetryFile");
        // The name must end in the default file, joined to its folder by exactly one slash.
        QVERIFY(file->text().endsWith(QStringLiteral("/telemetry.csv")));
        QVERIFY(!file->text().contains(QStringLiteral("//")));

        auto &table = m_window->core().table();
        QCOMPARE(table.rowCount(), 27);
        QCOMPARE(table.columnCount(), 2);
        // cellText() takes the column first and then the row, the reverse of a model index.
        QCOMPARE(table.cellText(0, 0), QStringLiteral("Параметр"));
        QCOMPARE(table.headerData(1, Qt::Vertical).toString(), QStringLiteral("мс"));
        QCOMPARE(table.headerData(26, Qt::Vertical).toString(), QStringLiteral("GPS Час"));
        // Row 27 has a caption in the stored data but lies past the 27 rows of the model, so the
        // header has nothing for it. A cell far outside reads as an empty string.
        QCOMPARE(table.cellText(0, 27), QStringLiteral("GPS Сек"));
        QVERIFY(!table.headerData(27, Qt::Vertical).isValid());
        QCOMPARE(table.cellText(5, 40), QString());
        auto *view = m_window->findChild<QTableView *>("sgTelemetryData");
        // The captions in row 0 and column 0 are shown by the headers, so the view hides the cells
        // themselves.
        QVERIFY(view->isRowHidden(0));
        QVERIFY(view->isColumnHidden(0));
    }

    // Spaces and control characters go from both ends only; a break inside the text stays, and the
    // widget gives it back as a single \n.
    void addLogLineTrims_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "поток остановлен"
                               << "поток остановлен";
        QTest::newRow("spaces and breaks") << " \t запускаю поток \r\n"
                                           << "запускаю поток";
        QTest::newRow("only control characters") << " \r\n\x01"
                                                 << "";
        QTest::newRow("inner break stays") << "a\r\nb\r\n"
                                           << "a\nb";
        QTest::newRow("empty") << ""
                               << "";
    }
    void addLogLineTrims()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        m_window->AddLogLine(text);
        // A new log already holds the line mLOG. Text that trims to nothing still adds an empty
        // line, so those rows expect the trailing \n.
        QCOMPARE(logText(*m_window), QStringLiteral("mLOG\n") + shown);
    }

    // Clearing also removes the initial mLOG line, so the next text becomes the first line with no
    // break before it.
    void logDoubleClickClearsEverything()
    {
        m_window->AddLogLine(QStringLiteral("one"));
        auto *log = m_window->findChild<CompactTextView *>("mLOG");
        // The click goes to the viewport, the child widget that receives mouse events in a scroll
        // area.
        QTest::mouseDClick(log->viewport(), Qt::LeftButton);
        QCOMPARE(logText(*m_window), QString());
        m_window->AddLogLine(QStringLiteral("first"));
        QCOMPARE(logText(*m_window), QStringLiteral("first"));
    }

    // Follows the four bytes of a link frame to their widgets: 8C, 5A, 6E and 6F must read 140,
    // 90, 110 and 111.
    void linkStatusFrameReachesBarsAndEdits()
    {
        m_window->session().decodeChunk(QByteArray(1, '\x7E') + linkStatusFrame(0x8C, 0x5A, 0x6E, 0x6F));
        m_window->flushViews();
        auto *rx = m_window->findChild<QProgressBar *>("pbRx");
        QCOMPARE(rx->maximum(), 115);
        QCOMPARE(rx->value(), 111);
        QCOMPARE(m_window->findChild<QLabel *>("lblTxVal")->text(), QStringLiteral("110"));
        QCOMPARE(m_window->findChild<QLineEdit *>("eA1")->text(), QStringLiteral("140"));
        QCOMPARE(m_window->findChild<QLineEdit *>("eA2")->text(), QStringLiteral("90"));

        // Above the maximum: shown as the old maximum against the new one.
        m_window->session().decodeChunk(linkStatusFrame(1, 2, 3, 200));
        m_window->flushViews();
        // With 200 received against a usual maximum of 115, the bar is 115 of 200, so it stays
        // partly filled instead of being cut off at full.
        QCOMPARE(rx->maximum(), 200);
        QCOMPARE(rx->value(), 115);
        // Zero: an empty bar, not Qt's busy indicator.
        m_window->session().decodeChunk(linkStatusFrame(1, 2, 3, 0));
        m_window->flushViews();
        QCOMPARE(rx->value(), 0);
        QVERIFY(rx->maximum() > rx->minimum());
    }

    // The boxes are ticked before the bytes arrive. Both an FE and an FD frame are decoded, but
    // only the FE box is on, so the packet view holds a single line.
    void viewsFollowTheTickedBoxes()
    {
        m_window->findChild<QCheckBox *>("chkStream")->setChecked(true);
        m_window->findChild<QCheckBox *>("chkFE")->setChecked(true);
        m_window->session().decodeChunk(QByteArray(1, '\x7E') + linkStatusFrame(0x8C, 0x5A, 0x6E, 0x6F) +
                              userDataFrame("\x5E"));
        m_window->flushViews();
        const QString stream = m_window->findChild<CompactTextView *>("memDataStream")->toPlainText();
        // The hex dump follows the view's introductory text and keeps the delimiters; the first 7E
        // is the one put before the frame.
        QVERIFY(stream.startsWith(
            QStringLiteral("Здесь выводится поток данных как он приходит на порт\n\n 7E 7E FE 8C")));
        QCOMPARE(m_window->findChild<CompactTextView *>("memPacketsData")->toPlainText(),
                 QStringLiteral("t: 1    FE  8C  5A  6E  6F  00  00  00  00"));
        // No sensor value has arrived, so the number still stands at -1. Three values of one
        // sensor bring it to 2, as ptyStreamReachesTheWindow() expects.
        QCOMPARE(m_window->findChild<QLabel *>("lblHubTelemetryPacketsCount")->text(), QStringLiteral("-1"));
    }

    // A repeated sensor 0x02 moves on to the next record: 25 belongs to number 0, -3 to number 1
    // and 26 to number 2. Only numbers 1 and 2 reach the table and the file, as column 0 holds
    // captions.
    void recordsFillLiveEditsTableAndOutput()
    {
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("flight.csv"));
        // The name has to be set before outputStart(), which creates the file at once.
        m_window->findChild<QLineEdit *>("eTelemetryFile")->setText(output);
        m_window->session().outputStart();
        QVERIFY(QFile::exists(output));

        m_window->session().decodeChunk(QByteArray(1, '\x7E') + sensorFrames({{0x02, 25}, {0x28, 13}, {0x11, 7}}) +
                              sensorFrames({{0x02, -3}, {0x19, 25}}) + sensorFrames({{0x02, 26}}));
        m_window->flushViews();

        // The edits show the latest values. The current of 13 came once and stays, while the speed
        // is put together from 7 and its later fraction 25 as 725.
        QCOMPARE(m_window->findChild<QLineEdit *>("eTemp1")->text(), QStringLiteral("26"));
        QCOMPARE(m_window->findChild<QLineEdit *>("eAmpere")->text(), QStringLiteral("13"));
        QCOMPARE(m_window->findChild<QLineEdit *>("eSpeed")->text(), QStringLiteral("725"));
        QCOMPARE(m_window->findChild<QLineEdit *>("eTemp2")->text(), QStringLiteral("Температура 1"));

        auto &table = m_window->core().table();
        // Column 0 holds the captions, and columns 1 and 2 the two records. Row 2 repeats the
        // record's number.
        QCOMPARE(table.columnCount(), 3);
        QCOMPARE(table.cellText(1, 18), QStringLiteral("-3"));
        QCOMPARE(table.cellText(2, 18), QStringLiteral("26"));
        QCOMPARE(table.cellText(2, 2), QStringLiteral("2"));

        QFile file(output);
        // The output is UTF-16, two bytes a character, hence half the file size as the length.
        // fromUtf16() copies, so the temporary byte array needs to live only through this call.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(file.readAll().constData()), file.size() / 2);
        // Record 1 is shown as it stood at the end of its link frame: the speed
        // fraction arrived one frame later and reaches record 2 only.
        QCOMPARE(written, QStringLiteral("rssi tx;rssi rx;A1;A2;-3;;13;;;;;;7;;\r\n"
                                         "rssi tx;rssi rx;A1;A2;26;;13;;;;;;725;;\r\n"));
        // The log repeats the last written line without its line end. No link frame was decoded,
        // so the first four fields still print their captions.
        QVERIFY(logText(*m_window).endsWith(QStringLiteral("rssi tx;rssi rx;A1;A2;26;;13;;;;;;725;;")));
    }

    // A pilot reading an old column must not be thrown to the newest one.
    void newColumnsKeepSelectionAndScroll()
    {
        // The view is shown at a small fixed size so that 40 columns cannot fit and there is
        // something to scroll.
        auto *view = m_window->findChild<QTableView *>("sgTelemetryData");
        view->resize(300, 300);
        view->show();
        QByteArray stream(1, '\x7E');
        for (int i = 0; i < 40; ++i)
            stream += sensorFrames({{0x24, i}});
        m_window->session().decodeChunk(stream);
        m_window->flushViews();
        // Pending layout events set the scroll bar's range; before they run, a new scroll value
        // could be clipped to the old one.
        QCoreApplication::processEvents();
        view->horizontalScrollBar()->setValue(5 * 64);
        // Choosing a cell can scroll the view by itself, so the position to compare with is read
        // only after this.
        view->setCurrentIndex(view->model()->index(8, 7));
        const int scrolled = view->horizontalScrollBar()->value();

        m_window->session().decodeChunk(sensorFrames({{0x24, 100}, {0x24, 101}, {0x24, 102}}));
        m_window->flushViews();
        QCoreApplication::processEvents();
        // The 40 columns grew by three, which proves that the view was really updated while it
        // kept its place.
        QCOMPARE(view->model()->columnCount(), 43);
        QCOMPARE(view->horizontalScrollBar()->value(), scrolled);
        QCOMPARE(view->currentIndex(), view->model()->index(8, 7));
        QVERIFY(view->selectionModel()->isSelected(view->model()->index(8, 7)));
    }

    // Left at the newest column, the view follows each new record; scrolled
    // away it stays (above), and back at the end it follows again.
    void tableFollowsTheNewestRecord()
    {
        auto *view = m_window->findChild<QTableView *>("sgTelemetryData");
        view->resize(300, 300);
        view->show();
        QScrollBar *bar = view->horizontalScrollBar();
        // Adds count columns, with consecutive values from first, and lets the view settle before
        // the caller reads the scroll bar.
        auto decode = [this](int first, int count) {
            QByteArray stream(1, '\x7E');
            for (int i = first; i < first + count; ++i)
                stream += sensorFrames({{0x24, i}});
            m_window->session().decodeChunk(stream);
            m_window->flushViews();
            QCoreApplication::processEvents();
        };
        decode(0, 40);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // The old maximum is kept to show that the range grew; otherwise standing at the end would
        // not prove that the view moved.
        const int before = bar->maximum();
        decode(40, 3);
        QVERIFY(bar->maximum() > before);
        QCOMPARE(bar->value(), bar->maximum());

        bar->setValue(5); // a column a step
        decode(43, 3);
        QCOMPARE(bar->value(), 5);
        bar->setValue(bar->maximum());
        decode(46, 3);
        QCOMPARE(bar->value(), bar->maximum());
        // Being at the end of the scroll range is not enough: the newest cell must lie wholly
        // inside the viewport. Row 2 is used as row 0 is hidden.
        const QRect newest = view->visualRect(view->model()->index(2, view->model()->columnCount() - 1));
        QVERIFY(view->viewport()->rect().contains(newest));
    }

    // Unticking a box takes its field and semicolon out of the template and leaves the rest in
    // order; ticking it puts the field at the end, not back in its old place.
    void templateBoxesEditTheTemplate()
    {
        auto *memo = m_window->findChild<QPlainTextEdit *>("mTemplate");
        m_window->findChild<QCheckBox *>("chkTemp1")->click();
        QCOMPARE(memo->toPlainText(),
                 QStringLiteral("rssitx;rssirx;a1;a2;temp2;ampere;altitude;rpm;gpsa_ltitude;"
                                "gpslongtitude;gpslatitude;gpsspeed;gpscourse;"));
        m_window->findChild<QCheckBox *>("chkFuel")->click(); // cleared: nothing to remove
        m_window->findChild<QCheckBox *>("chkFuel")->click(); // ticked: appended
        QVERIFY(memo->toPlainText().endsWith(QStringLiteral("gpscourse;fuel;")));
    }

    // The first double click meets an empty answer and must leave no file; the second gets a name
    // and writes it.
    void exportGoesThroughTheDialogSeam()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("table.csv"));
        auto *view = m_window->findChild<QTableView *>("sgTelemetryData");

        QTest::mouseDClick(view->viewport(), Qt::LeftButton);
        QCOMPARE(m_chooser->lastTitle, QStringLiteral("Укажите файл куда сохранить таблицу"));
        QVERIFY(!QFile::exists(target)); // cancelled

        m_answer = target;
        QTest::mouseDClick(view->viewport(), Qt::LeftButton);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xCF\xE0\xF0\xE0\xEC\xE5\xF2\xF0;")); // "Параметр" in Windows-1251
        // The export writes a table column as one line, so the new window's two columns make two
        // line ends.
        QCOMPARE(bytes.count("\r\n"), 2);                               // captions + the empty column 1
    }

    // The folder in the path does not exist and is not created by the export. One error naming the
    // whole path is expected, and no file may be left behind.
    void failedExportShowsTheError()
    {
        QTemporaryDir dir;
        m_answer = dir.filePath(QStringLiteral("missing/table.csv"));
        QTest::mouseDClick(m_window->findChild<QTableView *>("sgTelemetryData")->viewport(), Qt::LeftButton);
        QCOMPARE(m_errors->shown.size(), 1);
        QVERIFY2(m_errors->shown[0].contains(QStringLiteral("Не удаётся сохранить файл \"") + *m_answer +
                                             QLatin1Char('"')),
                 qPrintable(m_errors->shown[0]));
        QVERIFY(!QFile::exists(*m_answer));
    }

    // A reader stack of one byte makes the thread fail to start, so the failure can be produced at
    // will.
    void threadCreationFailureShowsTheError()
    {
        m_window->session().setReaderStackSize(1);
        // Both messages must be announced before the port is chosen. ignoreMessage() also fails
        // the test if an announced message never comes.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("QThread::start")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be created")));
        // Setting the text of the port box is what starts the connection, and the error is checked
        // right after it.
        m_window->findChild<QComboBox *>("cmbComPort")->setEditText(QStringLiteral("/dev/null"));
        const QString message = QStringLiteral("Ошибка создания потока: Resource temporarily unavailable");
        // The same message goes to the error box, after the window's title, and to the log, after
        // the line about starting the thread.
        QCOMPARE(m_errors->shown, QStringList{m_window->windowTitle() + QStringLiteral(" | ") + message});
        QVERIFY(logText(*m_window).endsWith(QStringLiteral("запускаю поток\n") + message));
        QVERIFY(!m_window->session().hasReader());
    }

    // Every state of the recording reads on the status bar; a failure also
    // raises one warning that does not block the window.
    void recordingIndicatorSaysWhatIsRecorded()
    {
        QTemporaryDir dir;
        auto *indicator = m_window->findChild<QLabel *>("recordingIndicator");
        QVERIFY(indicator);
        auto *fileEdit = m_window->findChild<QLineEdit *>("eTelemetryFile");

        // An empty name switches the recording off. With a name, the indicator only promises a
        // file until outputStart() creates it.
        fileEdit->setText(QString());
        QCOMPARE(indicator->text(), QStringLiteral("Запись в файл выключена"));

        const QString output = dir.filePath(QStringLiteral("flight.csv"));
        fileEdit->setText(output);
        QCOMPARE(indicator->text(), QStringLiteral("Запись начнётся при подключении: ") + output);

        m_window->session().outputStart();
        // Three values of sensor 0x02 give two written records, since number 0 is not written.
        m_window->session().decodeChunk(QByteArray(1, '\x7E') + sensorFrames({{0x02, 25}, {0x02, 26}}) +
                                        sensorFrames({{0x02, 27}}));
        QTRY_VERIFY(indicator->text().startsWith(QStringLiteral("Запись: ") + output +
                                                 QStringLiteral(" — записей: 2, ")));
        QVERIFY(m_errors->warnings.isEmpty());

        // The missing parent folders make creating the file fail, with no need for special access
        // rights.
        const QString missing = dir.filePath(QStringLiteral("no/such/folder/flight.csv"));
        fileEdit->setText(missing);
        m_window->session().outputStart();
        QTRY_VERIFY(indicator->text().startsWith(QStringLiteral("Запись не ведётся: не удалось создать файл ") +
                                                 missing));
        QVERIFY(indicator->styleSheet().contains(QStringLiteral("color")));
        // The list must hold exactly one entry, the same text as the indicator, so a failure is
        // not reported again and again.
        QCOMPARE(m_errors->warnings, QStringList{indicator->text()});
        QVERIFY(m_errors->shown.isEmpty()); // nothing modal
    }

    // A pulled adapter leaves the last values greyed under "нет связи", and
    // the state label reads whole.
    void lostPortIsShownAsLost()
    {
        // Gives the bar a value of 111 first, as there must be something to keep when the port is
        // lost.
        m_window->session().decodeChunk(QByteArray(1, '\x7E') + linkStatusFrame(0x8C, 0x5A, 0x6E, 0x6F));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto *noLink = m_window->findChild<QLabel *>("noLinkLabel");
        auto *rx = m_window->findChild<QProgressBar *>("pbRx");
        auto *temp1 = m_window->findChild<QLineEdit *>("eTemp1");
        // isVisible() is true only if the window is shown and the page holding the widget is the
        // current one, so the page is chosen before the label is checked.
        m_window->findChild<QTabWidget *>("pgPages")->setCurrentIndex(1);
        QVERIFY(!noLink->isVisible());

        const QString lost = QStringLiteral("Состояние подключения: порт потерян (Input/output error)");
        // The state text and the loss are reported by separate calls, made here directly, so no
        // real port is needed.
        m_window->session().setConnectionState(lost);
        m_window->session().portLost(QStringLiteral("Input/output error"));
        QVERIFY(noLink->isVisible());
        QVERIFY(!rx->isEnabled());
        QVERIFY(!temp1->isEnabled());
        QCOMPARE(rx->value(), 111); // the last value stays
        auto *state = m_window->findChild<QLabel *>("lblConnectioState");
        QCOMPARE(state->text(), lost);
        // The width must be at least what the label asks for, or the long text would be cut.
        QVERIFY(state->width() >= state->sizeHint().width());

        m_window->session().portBack();
        QVERIFY(!noLink->isVisible());
        QVERIFY(rx->isEnabled());
        QVERIFY(temp1->isEnabled());
    }

    // The radio link going quiet on an open port looks like a lost port:
    // the last values greyed under "нет связи", live again with the link.
    void silentRadioLinkIsShownAsLost()
    {
        // A pseudo-terminal stands for the adapter, so the port stays open while the bytes stop.
        PtyPair pty;
        QVERIFY(pty.isValid());
        QTemporaryDir dir;
        // Connecting starts the output file, so it is pointed into a folder that goes away with
        // the test.
        m_window->findChild<QLineEdit *>("eTelemetryFile")->setText(dir.filePath(QStringLiteral("t.csv")));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->findChild<QTabWidget *>("pgPages")->setCurrentIndex(1);
        m_window->findChild<QComboBox *>("cmbComPort")->setEditText(pty.slavePath());
        auto *state = m_window->findChild<QLabel *>("lblConnectioState");
        // The reader opens the port in its own thread, so the state is polled.
        QTRY_COMPARE(state->text(), QStringLiteral("Состояние подключения: порт открыт, получаем данные"));
        auto *noLink = m_window->findChild<QLabel *>("noLinkLabel");
        auto *rx = m_window->findChild<QProgressBar *>("pbRx");
        auto *rssi = m_window->findChild<QLineEdit *>("eRSSIRX");

        // A port with no link frame yet has lost nothing.
        QTest::qWait(700);
        QVERIFY(!noLink->isVisible());
        QVERIFY(pty.write(QByteArray(1, '\x7E') + linkStatusFrame(10, 20, 30, 40)));
        QTRY_COMPARE(rssi->text(), QStringLiteral("40"));
        QVERIFY(!noLink->isVisible());
        QVERIFY(rx->isEnabled());

        // The label may come only after a stretch of silence, so this wait is longer than the
        // usual five seconds of QTRY_VERIFY.
        QTRY_VERIFY_WITH_TIMEOUT(noLink->isVisible(), 6000);
        QVERIFY(!rx->isEnabled());
        QVERIFY(!rssi->isEnabled());
        QCOMPARE(rssi->text(), QStringLiteral("40")); // the last value stays
        // The port's own state does not change: only the radio link behind it is silent.
        QCOMPARE(state->text(), QStringLiteral("Состояние подключения: порт открыт, получаем данные"));

        // The value is now 41, not 40, so the last check can tell the new frame from the one kept
        // on display.
        QVERIFY(pty.write(linkStatusFrame(10, 20, 30, 41)));
        QTRY_VERIFY_WITH_TIMEOUT(!noLink->isVisible(), 3000);
        QVERIFY(rx->isEnabled());
        QVERIFY(rssi->isEnabled());
        QTRY_COMPARE(rssi->text(), QStringLiteral("41"));
    }

    // The second click is a cancelled dialog, which must keep the name chosen by the first.
    void selectFileButtonSetsTheName()
    {
        m_answer = QStringLiteral("/tmp/other.csv");
        m_window->findChild<QPushButton *>("butSelectFile")->click();
        QCOMPARE(m_chooser->lastTitle, QStringLiteral("Укажите файл сохранения лога телеметрии"));
        QCOMPARE(m_window->findChild<QLineEdit *>("eTelemetryFile")->text(),
                 QStringLiteral("/tmp/other.csv"));
        m_answer.reset();
        m_window->findChild<QPushButton *>("butSelectFile")->click();
        QCOMPARE(m_window->findChild<QLineEdit *>("eTelemetryFile")->text(),
                 QStringLiteral("/tmp/other.csv"));
    }

    // The whole road: bytes written to a pseudo-terminal show up in the window.
    void ptyStreamReachesTheWindow()
    {
        // openpty() opens both ends and fills in the slave's name. The slave is closed again
        // because the window opens it by that name, as it would a real port.
        int master = -1;
        int slave = -1;
        char name[128] = {};
        QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
        ::close(slave);
        QTemporaryDir dir;
        m_window->findChild<QLineEdit *>("eTelemetryFile")->setText(dir.filePath(QStringLiteral("t.csv")));

        m_window->findChild<QComboBox *>("cmbComPort")->setEditText(QString::fromLatin1(name));
        auto *state = m_window->findChild<QLabel *>("lblConnectioState");
        QTRY_COMPARE(state->text(), QStringLiteral("Состояние подключения: порт открыт, получаем данные"));

        // The values -5, 7 and 9 get the numbers 0, 1 and 2. The table then has the captions and
        // two records, three columns in all, with 9 in the last and the packet label at 2.
        const QByteArray stream = QByteArray(1, '\x7E') + linkStatusFrame(10, 20, 30, 40) +
                                  sensorFrames({{0x24, -5}, {0x24, 7}, {0x24, 9}});
        QCOMPARE(::write(master, stream.constData(), size_t(stream.size())), ssize_t(stream.size()));
        QTRY_COMPARE(m_window->findChild<QLineEdit *>("eRSSIRX")->text(), QStringLiteral("40"));
        QTRY_COMPARE(m_window->core().table().storedColumnCount(), qint64(3));
        QCOMPARE(m_window->core().table().cellText(2, 20), QStringLiteral("9"));
        QTRY_COMPARE(m_window->findChild<QLabel *>("lblHubTelemetryPacketsCount")->text(),
                     QStringLiteral("2"));

        // The window closes while the master end is still open, so the reader is stopped by the
        // window and not by a vanished port. The log's last line confirms it.
        m_window->close();
        ::close(master);
        QVERIFY(logText(*m_window).endsWith(QStringLiteral("поток остановлен")));
    }

    void recordingPlaysAsARecordingNotALink();
    void recordingGivenAtStartPlays();
    void refusedRecordingIsLoggedWithItsNameEscaped();
    void tableFollowsTheReplaysCore();
    void exportGoesThroughTheChooser();
    void windowCaptureDecodesToItsOutputFile();
    void captureChoiceKeptAndChecked();

private:
    void openRecording(const QString &path);
    // Shared by all tests and removed at the end, unlike the folders some tests make for
    // themselves.
    QTemporaryDir m_dir;
    QString m_capture;
    // Declared before m_window and so destroyed after it, which keeps the pointer inside the
    // chooser valid for the window's whole life.
    std::optional<QString> m_answer;
    // Owned by the window; usable only between init() and cleanup().
    ScriptedChooser *m_chooser = nullptr;
    RecordingErrorBox *m_errors = nullptr;
    std::unique_ptr<TemporarySettings> m_stored;
    std::unique_ptr<TfrmMain> m_window;
};

// Puts in an opener that answers with path and presses the button. click() runs the window's slot
// before it returns, so the local answer is still alive when it is read.
void TestTfrmMain::openRecording(const QString &path)
{
    std::optional<QString> answer = path;
    m_window->setOpenFileChooser(std::make_unique<ScriptedOpener>(&answer));
    m_window->findChild<QPushButton *>(QStringLiteral("openRecordingButton"))->click();
}

// The window shows plainly that a recording plays, takes no port meanwhile,
// and gives the port back when one is chosen.
void TestTfrmMain::recordingPlaysAsARecordingNotALink()
{
    // The status bar's new button must not take room from the pages.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Here centralWidget() is the scroll area around the pages. Its size without a replay is the
    // designed one, and the window's size is kept to compare with below.
    QCOMPARE(m_window->centralWidget()->size(), QSize(835, 465));
    const QSize windowSize = m_window->size();
    auto *toolBar = m_window->findChild<QToolBar *>(QStringLiteral("replayToolBar"));
    QVERIFY(toolBar->isHidden());
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto *port = m_window->findChild<QComboBox *>(QStringLiteral("cmbComPort"));
    // A live port is opened first, so that the replay has a link to take over from.
    port->setEditText(pty.slavePath());
    QTRY_VERIFY(m_window->session().hasReader());

    openRecording(m_capture);
    QVERIFY(!toolBar->isHidden());
    // Nor the replay's bar: it takes its room inside the window, where the
    // pages keep their designed height and scroll.
    QCOMPARE(m_window->size(), windowSize);
    // This looks up the widget named centralWidget inside the scroll area, which keeps its 465
    // pixels although the replay bar has made the area lower.
    QTRY_COMPARE(m_window->findChild<QWidget *>(QStringLiteral("centralWidget"))->height(), 465);
    QVERIFY(!m_window->session().hasReader());
    // The port box is emptied, so choosing the same port again below is a real change of text.
    QCOMPARE(port->currentText(), QString());
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("lblConnectioState"))->text(),
             QStringLiteral("Воспроизведение записи: ") + m_capture);
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("replayBanner"))->text(),
             QStringLiteral("Воспроизведение записи: flight.dtlog"));
    // While a recording plays nothing is written, although the window still has an output file
    // name.
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("recordingIndicator"))->text(),
             QStringLiteral("Запись в файл выключена"));
    QVERIFY(logText(*m_window).contains(QStringLiteral("воспроизведение записи ") + m_capture));

    // The same port again takes the window back to the link.
    port->setEditText(pty.slavePath());
    QVERIFY(toolBar->isHidden());
    QVERIFY(!m_window->session().replay());
    QTRY_VERIFY(m_window->session().hasReader());
    // Going back to the port starts with no records; those of the replay must not mix with live
    // ones.
    QCOMPARE(m_window->core().records().recordCount(), qint64(0));

    // A file of neither kind is refused with the reader's reason.
    const QString text = m_dir.filePath(QStringLiteral("notes.txt"));
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("notes");
    // Closing writes the buffered bytes to disk before the window opens the file.
    notes.close();
    openRecording(text);
    QCOMPARE(m_errors->shown.size(), 1);
    QVERIFY2(m_errors->shown[0].contains(text + QStringLiteral(", смещение 0: нет сигнатуры")),
             qPrintable(m_errors->shown[0]));
    // A refused file changes nothing: the port's reader goes on.
    QVERIFY(m_window->session().hasReader());
}

// `dtelemetry FILE` plays FILE as "Открыть запись…" would, and refuses a file
// it cannot read with the very message and log line that path shows.
void TestTfrmMain::recordingGivenAtStartPlays()
{
    StartupReplay::open(*m_window, m_capture);
    // The pointer is kept to prove later that the refusal left this very replay in place, not an
    // equal new one.
    ReplaySource *replay = m_window->session().replay();
    QVERIFY(replay);
    QCOMPARE(replay->path(), m_capture);
    QVERIFY(!m_window->findChild<QToolBar *>(QStringLiteral("replayToolBar"))->isHidden());
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("lblConnectioState"))->text(),
             QStringLiteral("Воспроизведение записи: ") + m_capture);
    QVERIFY(m_errors->shown.isEmpty());

    const QString text = m_dir.filePath(QStringLiteral("given.txt"));
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("notes");
    notes.close();
    StartupReplay::open(*m_window, text);
    QCOMPARE(m_errors->shown.size(), 1);
    QVERIFY2(m_errors->shown[0].contains(text + QStringLiteral(", смещение 0: нет сигнатуры")),
             qPrintable(m_errors->shown[0]));
    const QString logAfterGiven = logText(*m_window);
    // A refused file leaves the replay that plays.
    QCOMPARE(m_window->session().replay(), replay);

    // The same bad file goes through the button, to compare the two ways of opening it.
    openRecording(text);
    QCOMPARE(m_errors->shown.size(), 2);
    QCOMPARE(m_errors->shown[1], m_errors->shown[0]);
    // Section -1 is the last line. If both ways log alike, the log after the second refusal is the
    // old log with that line once more.
    const QString lastLine = logAfterGiven.section(QLatin1Char('\n'), -1);
    QVERIFY2(lastLine.contains(text), qPrintable(lastLine));
    QCOMPARE(logText(*m_window), logAfterGiven + QLatin1Char('\n') + lastLine);
}

// A name from outside reaches the log as the command line shows it: no line
// break or escape sequence of its own.
void TestTfrmMain::refusedRecordingIsLoggedWithItsNameEscaped()
{
    // A tab, a line break and an escape character are all legal in a file name here. The hex
    // escape ends at the bracket, which is no hex digit.
    const QString odd = m_dir.filePath(QStringLiteral("odd\tname\n\x1b[31m.txt"));
    QFile notes(odd);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("notes");
    notes.close();
    openRecording(odd);
    const QString log = logText(*m_window);
    const QString lastLine = log.section(QLatin1Char('\n'), -1);
    // The expected text holds backslashes followed by letters, not the characters themselves. A
    // raw line break would also split the name, so the last line could not contain all of it.
    QVERIFY2(lastLine.contains(m_dir.filePath(QStringLiteral("odd\\tname\\n\\x1b[31m.txt"))), qPrintable(log));
    QVERIFY2(!log.contains(u'\x1b') && !log.contains(u'\t'), qPrintable(log));
}

// Every seek back makes a new core: the grid must show the new table, with the
// window's captions, hidden corner row and column, and deferred columns.
void TestTfrmMain::tableFollowsTheReplaysCore()
{
    auto *view = m_window->findChild<QTableView *>(QStringLiteral("sgTelemetryData"));
    view->resize(400, 300);
    view->show();
    // Ticked before the recording opens, so that the packet view has something to show after the
    // seek.
    m_window->findChild<QCheckBox *>(QStringLiteral("chkFE"))->setChecked(true);
    openRecording(m_capture);
    ReplaySource *replay = m_window->session().replay();
    QVERIFY(replay);
    // Paused, so that playback does not move the position between the steps. finishSeek()
    // completes the seek at once, without waiting for the event loop.
    replay->pause();
    replay->seek(replay->durationMs());
    replay->finishSeek();
    m_window->flushViews();
    // The full recording's column count is the measure for the later check at half time.
    const qint64 allColumns = m_window->core().table().storedColumnCount();
    QVERIFY(allColumns > 100);
    QCOMPARE(view->model()->columnCount(), int(allColumns));

    auto *slider = m_window->findChild<QSlider *>(QStringLiteral("replayPosition"));
    slider->setValue(int(replay->durationMs() / 2)); // as a click on the slider's groove would
    QVERIFY(replay->isSeeking());
    replay->finishSeek();
    m_window->flushViews();
    QCoreApplication::processEvents();
    // Fetched again after the seek, because the core, and the table with it, is a new one.
    TelemetryTableModel &table = m_window->core().table();
    QCOMPARE(view->model(), &table);
    // Half of the recording must give fewer columns; an equal count would mean that the view still
    // shows the old table.
    QVERIFY(table.storedColumnCount() < allColumns);
    QCOMPARE(view->model()->columnCount(), int(table.storedColumnCount()));
    QVERIFY(view->isRowHidden(0));
    QVERIFY(view->isColumnHidden(0));
    QCOMPARE(table.headerData(1, Qt::Vertical).toString(), QStringLiteral("мс"));
    // The model index is row 3, column 5, which cellText() takes as column 5, row 3.
    QCOMPARE(view->model()->index(3, 5).data().toString(), table.cellText(5, 3));
    // Scrolling to the last column makes the view fetch cells at the far end of the new table.
    view->scrollTo(view->model()->index(20, int(table.storedColumnCount()) - 1));
    QCoreApplication::processEvents();
    QVERIFY(!m_window->findChild<CompactTextView *>(QStringLiteral("memPacketsData"))->toPlainText().isEmpty());
}

void TestTfrmMain::exportGoesThroughTheChooser()
{
    auto *exportAction = m_window->findChild<QAction *>(QStringLiteral("exportAction"));
    QVERIFY(exportAction);
    // The table view must carry the same action, so the export can be reached from the table too.
    QVERIFY(m_window->findChild<QTableView *>(QStringLiteral("sgTelemetryData"))->actions().contains(exportAction));
    // With an empty table the error comes and the export ends there, although the action is
    // enabled.
    exportAction->trigger(); // nothing to export yet
    QCOMPARE(m_errors->shown.size(), 1);
    QVERIFY(m_errors->shown[0].contains(QStringLiteral("Экспортировать нечего")));

    openRecording(m_capture);
    const QString gpx = m_dir.filePath(QStringLiteral("window.gpx"));
    // No filter is scripted, so the ending of the name decides the format: .gpx here and .csv
    // below.
    m_answer = gpx;
    exportAction->trigger();
    QCOMPARE(m_chooser->lastTitle, QStringLiteral("Экспорт записи"));
    // An empty answer means that the file is valid under the schema, whose path comes from the
    // build. The search for a track point then rules out a valid file with no track.
    const QString lint = ExportTestFiles::xmllint(gpx, QStringLiteral(GPX_SCHEMA));
    QVERIFY2(lint.isEmpty(), qPrintable(lint));
    QVERIFY(ExportTestFiles::readAll(gpx).contains("<trkpt"));

    const QString csv = m_dir.filePath(QStringLiteral("window.csv"));
    m_answer = csv;
    exportAction->trigger();
    QVERIFY(ExportTestFiles::readAll(csv).startsWith("время,мс,Номер пакета,"));
    // Still only the error from the empty table: both exports went through without one.
    QCOMPARE(m_errors->shown.size(), 1);

    // The csv for a spreadsheet in Russian settings is a type of its own in the dialog.
    const QStringList russian = m_chooser->lastFilters.filter(QStringLiteral("русские"));
    QCOMPARE(russian.size(), 1);
    // Both csv types end in .csv, so only the chosen filter tells them apart. This one starts with
    // the UTF-8 byte order mark and separates fields with semicolons.
    m_chooser->filter = russian.first();
    m_answer = m_dir.filePath(QStringLiteral("window-ru.csv"));
    exportAction->trigger();
    // Cleared so that the next export is again chosen by its name.
    m_chooser->filter.clear();
    QVERIFY(ExportTestFiles::readAll(*m_answer).startsWith("\xEF\xBB\xBFвремя;мс;Номер пакета;"));
    QCOMPARE(m_errors->shown.size(), 1);

    m_answer = m_dir.filePath(QStringLiteral("no/such/folder/x.kml"));
    exportAction->trigger();
    QCOMPARE(m_errors->shown.size(), 2);
    QVERIFY(m_errors->shown[1].contains(QStringLiteral("не удалось записать ") + *m_answer));
}

// The whole road through the window: what the pty delivered is in the
// capture, and decoding the capture gives the window's output file.
void TestTfrmMain::windowCaptureDecodesToItsOutputFile()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto *captureBox = m_window->findChild<QCheckBox *>(QStringLiteral("captureBox"));
    const bool wasChecked = captureBox->isChecked();
    // Ticked before the port is chosen, so that the capture holds the stream from its first byte.
    captureBox->setChecked(true);
    const QString folder = m_dir.filePath(QStringLiteral("window"));
    QVERIFY(QDir().mkpath(folder));
    const QString output = QDir(folder).filePath(QStringLiteral("t.csv"));
    // The capture is written beside the output file, so this name also decides the folder checked
    // below.
    m_window->findChild<QLineEdit *>(QStringLiteral("eTelemetryFile"))->setText(output);
    m_window->findChild<QComboBox *>(QStringLiteral("cmbComPort"))->setEditText(pty.slavePath());
    QTRY_COMPARE(m_window->findChild<QLabel *>(QStringLiteral("lblConnectioState"))->text(),
                 QStringLiteral("Состояние подключения: порт открыт, получаем данные"));
    QVERIFY(pty.write(SimulatedFlight::run(8, 30'000).bytes()));
    // Waits until the reader has taken everything from the terminal; closing earlier would lose
    // the end of the flight.
    QTRY_COMPARE_WITH_TIMEOUT(pty.pendingOnSlave(), 0, 20000);
    // Closing stops the reader and ends both files, so they can be compared whole.
    m_window->close();
    captureBox->setChecked(wasChecked);

    const QString capture = m_window->session().captureFileName();
    QCOMPARE(QFileInfo(capture).absolutePath(), folder);
    const QByteArray live = ExportTestFiles::readAll(output);
    // Without a least size, two empty files would also compare equal.
    QVERIFY(live.size() > 5000);
    const QString decoded = m_dir.filePath(QStringLiteral("window-decoded.csv"));
    // Uses the session's own template, as another choice of fields would give different lines. The
    // job must be begun, run and finished in that order before the result is read.
    ExportJob job(std::make_unique<CaptureReader>(capture), capture, ExportFormat::Template,
                  m_window->session().templateText());
    QString error;
    QVERIFY(job.begin(decoded, &error));
    job.run();
    QVERIFY2(job.finish(&error), qPrintable(error));
    // The comparison is byte for byte, so encoding, line ends and the number of records must agree
    // as well.
    QCOMPARE(ExportTestFiles::readAll(decoded), live);
}

// The capture box is kept for the next start; a stored value that does not
// read leaves it on, as it is by default, and the log names the key.
void TestTfrmMain::captureChoiceKeptAndChecked()
{
    // A new settings file has no stored choice, so the box is on and the log has no remark about a
    // setting.
    auto *box = m_window->findChild<QCheckBox *>(QStringLiteral("captureBox"));
    QVERIFY(box->isChecked());
    QVERIFY(!logText(*m_window).contains(QStringLiteral("настройка")));
    box->setChecked(false);
    // The choice is stored the moment the box changes, not when the window closes.
    QCOMPARE(m_stored->stored(QStringLiteral("capture/enabled")).toString(), QStringLiteral("false"));
    {
        // A second settings object on the same file plays the next start. The inner scope ends
        // that window before the stored value is damaged.
        AppSettings nextStart(m_stored->fileName());
        TfrmMain next(nextStart);
        QVERIFY(!next.findChild<QCheckBox *>(QStringLiteral("captureBox"))->isChecked());
    }

    // The word is neither true nor false, so it cannot be read as a choice.
    m_stored->store(QStringLiteral("capture/enabled"), QStringLiteral("maybe"));
    AppSettings damaged(m_stored->fileName());
    TfrmMain next(damaged);
    QVERIFY(next.findChild<QCheckBox *>(QStringLiteral("captureBox"))->isChecked());
    // The whole log is compared: after the initial line there is just one remark, naming the key,
    // the bad value and the default taken.
    QCOMPARE(logText(next), QStringLiteral("mLOG\nнастройка capture/enabled не прочиталась («maybe»), "
                                           "взято значение по умолчанию true"));
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestTfrmMain)
#include "tst_TfrmMain.moc"
