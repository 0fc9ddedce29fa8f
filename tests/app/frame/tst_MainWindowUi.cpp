/*
 * Builds the main window through setupUi() and checks it against its design: which controls exist,
 * where they stand, what they say, their fonts, and how they move when the window grows. Tests
 * that only read share one window, built once and never shown, so its controls keep their designed
 * places. Tests that show, resize or fill a window build their own, so they cannot disturb the
 * shared one. The data functions take control pointers from the shared window, which therefore has
 * to exist before any of them runs. The anchoring rule is also tried alone on a bare widget, and
 * the icon is checked by its pixels.
 */
#include "app/widgets/AnchorKeeper.h"
#include "app/widgets/AppIcon.h"
#include "app/widgets/CompactTextView.h"
#include "app/frame/MainWindowUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>
#include <tuple>

namespace {

// Bit flags, tested with & in inventory(), so a control could be both checked and read-only; Plain
// means neither.
enum State { Plain = 0, Checked = 1, ReadOnly = 2 };

// Turns the UTF-8 literals of this file into QString explicitly, so the Cyrillic texts do not
// depend on an implicit conversion.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// What the user reads in a control, whatever its kind.
QString shownText(QWidget *control)
{
    // The first matching cast decides. QAbstractButton stands for push buttons and check boxes
    // alike, so these need no branch of their own.
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        return memo->toPlainText();
    if (auto *view = qobject_cast<CompactTextView *>(control))
        return view->toPlainText();
    // Controls without a text of their own, such as bars and tables, give a null string, so their
    // rows must leave the content unchecked.
    return QString();
}

// Answers for any control: edits and memos are asked, a CompactTextView counts as read-only by its
// type alone, and everything else gives false. Rows for labels, boxes and tables must therefore
// not carry ReadOnly.
bool isReadOnly(QWidget *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->isReadOnly();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        return memo->isReadOnly();
    return qobject_cast<CompactTextView *>(control) != nullptr;
}

// A main window together with the structure that holds pointers to its controls. The controls
// belong to main, so the pointers in ui are good only while this object lives.
struct Window
{
    Window() { ui.setupUi(&main); }
    QMainWindow main;
    MainWindowUi ui;
};

} // namespace

class TestMainWindowUi : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase() before any data function, which is why those functions may
    // dereference m_window.
    void initTestCase() { m_window = std::make_unique<Window>(); }

    void inventory_data();
    void inventory();
    void window();
    void pages();
    void portList();
    void signalBars_data();
    void signalBars();
    void timer();
    void memos_data();
    void memos();
    void textViews_data();
    void textViews();
    void fonts_data();
    void fonts();
    void telemetryTable();
    void valueCaptions_data();
    void valueCaptions();
    void captionsShowWholeText();
    void anchorKeeper_data();
    void anchorKeeper();
    void windowResize();
    void icon();

private:
    // Shared by the tests that only read. Showing or resizing it would move the controls and break
    // the geometry rows that run later.
    std::unique_ptr<Window> m_window;
};

void TestMainWindowUi::inventory_data()
{
    // Kept as QObject pointers so that one column holds controls of every class.
    QTest::addColumn<QObject *>("member");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QString>("parentName");
    // Designed geometry, before the window is shown; empty where the width follows the font.
    QTest::addColumn<QRect>("geometry");
    // A null string means the text is not checked, as for tables and bars.
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("state");

    const MainWindowUi &ui = m_window->ui;
    // Adds one inventory row. The row's name is also the object name that inventory() searches
    // for, so it has to match the control exactly.
    auto row = [](const char *name, QObject *member, const char *cls, const char *parent, QRect geometry,
                  const QString &content, int state = Plain) {
        QTest::newRow(name) << member << QByteArray(cls) << QString::fromLatin1(parent) << geometry << content
                            << state;
    };
    const char *const settings = "pgPagesSettings";
    const char *const telemetry = "pgPagesTelemetry";

    row("Label2", ui.Label2, "QLabel", "centralWidget", {}, u("GPS высота:"));
    row("pgPages", ui.pgPages, "QTabWidget", "centralWidget", {1, 0, 833, 464}, {});

    row("cmbComPort", ui.cmbComPort, "QComboBox", settings, {0, 0, 65, 21}, u("COM1"));
    row("chkFE", ui.chkFE, "QCheckBox", settings, {}, u("Базовые (FE)"));
    row("chkFD", ui.chkFD, "QCheckBox", settings, {}, u("ХАБ датчиков FD"));
    row("chkOthers", ui.chkOthers, "QCheckBox", settings, {}, u("Остальные не FE и FD"));
    row("lblConnectioState", ui.lblConnectioState, "QLabel", settings, {}, u("Состояние подключения"));
    row("lblTelemetryLogFilename", ui.lblTelemetryLogFilename, "QLabel", settings, {},
        u("Файл записи телеметрии"));
    row("eTelemetryFile", ui.eTelemetryFile, "QLineEdit", settings, {140, 23, 493, 21}, u(""));
    row("butSelectFile", ui.butSelectFile, "QPushButton", settings, {639, 21, 30, 25}, u(" . . ."));
    row("memPacketsData", ui.memPacketsData, "CompactTextView", settings, {0, 56, 825, 382}, u(""), ReadOnly);

    row("lblRX", ui.lblRX, "QLabel", telemetry, {}, u("RX"));
    row("ltlTXRSSI", ui.ltlTXRSSI, "QLabel", telemetry, {}, u("TX"));
    row("pbRx", ui.pbRx, "QProgressBar", telemetry, {39, 3, 734, 17}, {});
    row("pbTx", ui.pbTx, "QProgressBar", telemetry, {39, 32, 734, 17}, {});
    row("lblRxVal", ui.lblRxVal, "QLabel", telemetry, {}, u("000"));
    row("lblTxVal", ui.lblTxVal, "QLabel", telemetry, {}, u("000"));
    row("ltlTemp1Template", ui.ltlTemp1Template, "QLabel", telemetry, {}, u("Шаблон:"));
    row("lblPacketsCounter", ui.lblPacketsCounter, "QLabel", telemetry, {}, u("Пакетов хаба"));
    row("lblHubTelemetryPacketsCount", ui.lblHubTelemetryPacketsCount, "QLabel", telemetry, {}, u("000"));

    // One line of the telemetry page: check box, caption, value edit and tag edit. Only what
    // differs from line to line is listed; the shared left edges and sizes are put in by the loop
    // below. Captions carry no geometry here, because valueCaptions() checks where they stand.
    struct ValueRow
    {
        const char *check;
        QObject *checkMember;
        QRect checkGeometry;
        const char *label;
        QObject *labelMember;
        const char *caption;
        const char *value;
        QObject *valueMember;
        // Kept apart from tagTop because the two edits of a line may differ: 139 against 138 for
        // eAmpere.
        int valueTop;
        const char *valueText;
        const char *tag;
        QObject *tagMember;
        int tagTop;
        const char *tagText;
    };
    // clang-format off
    const ValueRow rows[] = {
        {"chkTemp1", ui.chkTemp1, {3, 70, 27, 17}, "lblTemp1", ui.lblTemp1, "Темература №1:",
         "eTemp1", ui.eTemp1, 65, "Температура 1", "eTemp1Temp", ui.eTemp1Temp, 65, "temp1"},
        {"chkTemp2", ui.chkTemp2, {3, 93, 27, 17}, "lblTemp2", ui.lblTemp2, "Темература №2:",
         "eTemp2", ui.eTemp2, 89, "Температура 1", "eTemp2Temp", ui.eTemp2Temp, 89, "temp2"},
        {"chkAltitude", ui.chkAltitude, {3, 118, 27, 17}, "lblAltitude", ui.lblAltitude, "Высота альт:",
         "eAltitude", ui.eAltitude, 114, "Высота", "eAltitudeTemp", ui.eAltitudeTemp, 114, "altitude"},
        {"chkAmpere", ui.chkAmpere, {3, 143, 17, 17}, "lblAmpere", ui.lblAmpere, "Токопотребление:",
         "eAmpere", ui.eAmpere, 139, "амперы", "eAmpereTemp", ui.eAmpereTemp, 138, "ampere"},
        {"chkSpeed", ui.chkSpeed, {3, 167, 17, 17}, "lblSpeed", ui.lblSpeed, "Скорость:",
         "eSpeed", ui.eSpeed, 165, "Скорость", "eGPSSpeedTemp", ui.eGPSSpeedTemp, 165, "gpsspeed"},
        {"chkLatitude", ui.chkLatitude, {3, 192, 17, 17}, "lblLatitude", ui.lblLatitude, "Широта:",
         "eLatitude", ui.eLatitude, 190, "Широта", "eGPSLatitudeTemp", ui.eGPSLatitudeTemp, 190, "gpslatitude"},
        {"chkLongtitude", ui.chkLongtitude, {4, 217, 17, 17}, "lblLongtitude", ui.lblLongtitude, "Долгота:",
         "eLongtitude", ui.eLongtitude, 215, "Долгота", "eGPSLongtitudeTemp", ui.eGPSLongtitudeTemp, 215,
         "gpslongtitude"},
        {"chkCourse", ui.chkCourse, {3, 242, 17, 17}, "lblCourse", ui.lblCourse, "Курс:",
         "eCourse", ui.eCourse, 240, "Курс", "eGPSCourseTemp", ui.eGPSCourseTemp, 240, "gpscourse"},
        {"chkRPM", ui.chkRPM, {3, 268, 17, 17}, "lblRPM", ui.lblRPM, "Обороты:",
         "eRPM", ui.eRPM, 266, "Обороты", "eRMPTemp", ui.eRMPTemp, 266, "rpm"},
        {"chkFuel", ui.chkFuel, {3, 293, 17, 17}, "lblFuel", ui.lblFuel, "Топливо:",
         "eFuel", ui.eFuel, 291, "Топливо", "eFuelTemp", ui.eFuelTemp, 291, "fuel"},
        {"chkA1", ui.chkA1, {3, 318, 17, 17}, "lblA1", ui.lblA1, "A1:",
         "eA1", ui.eA1, 316, "A1", "eA1Temp", ui.eA1Temp, 316, "A1"},
        {"chkA2", ui.chkA2, {3, 343, 17, 17}, "lblA2", ui.lblA2, "A2:",
         "eA2", ui.eA2, 341, "A2", "eA2Temp", ui.eA2Temp, 341, "A2"},
        {"chkGPSAltitude", ui.chkGPSAltitude, {3, 369, 17, 17}, "lblGPSAltitude", ui.lblGPSAltitude, "GPS высота:",
         "eGpsAltitude", ui.eGpsAltitude, 367, "GPS Высота", "eGPSAltitudeTemp", ui.eGPSAltitudeTemp, 367,
         "gpsa_ltitude"},
        {"chkRSSITX", ui.chkRSSITX, {3, 396, 17, 17}, "lblRSSITX", ui.lblRSSITX, "RSSI TX:",
         "eRSSITX", ui.eRSSITX, 394, "rssi tx", "eRSSITXTemp", ui.eRSSITXTemp, 394, "rssitx"},
        {"chkRSSIRX", ui.chkRSSIRX, {3, 419, 17, 17}, "lblRSSIRX", ui.lblRSSIRX, "RSSI RX:",
         "eRSSIRX", ui.eRSSIRX, 415, "rssi rx", "eRSSIRXTemp", ui.eRSSIRXTemp, 415, "rssirx"},
    };
    // clang-format on
    for (const ValueRow &r : rows) {
        // One table line becomes four rows, and each of these boxes is expected to be checked at
        // the start.
        row(r.check, r.checkMember, "QCheckBox", telemetry, r.checkGeometry, {}, Checked);
        row(r.label, r.labelMember, "QLabel", telemetry, {}, u(r.caption));
        // Value edits share left 129, width 74 and height 21, and the tags stand at 209: eTemp1
        // with top 65 gives {129, 65, 74, 21}, its tag {209, 65, 74, 21}.
        row(r.value, r.valueMember, "QLineEdit", telemetry, {129, r.valueTop, 74, 21}, u(r.valueText),
            ReadOnly);
        row(r.tag, r.tagMember, "QLineEdit", telemetry, {209, r.tagTop, 74, 21}, u(r.tagText), ReadOnly);
    }

    row("chkStream", ui.chkStream, "QCheckBox", "pgDataStream", {}, u("Выводить данные"));
    row("memDataStream", ui.memDataStream, "CompactTextView", "pgDataStream", {0, 16, 825, 425},
        u("Здесь выводится поток данных как он приходит на порт\n\n"), ReadOnly);
    row("mLOG", ui.mLOG, "CompactTextView", "pgLOG", {0, 0, 825, 433}, u("mLOG"), ReadOnly);
    row("sgTelemetryData", ui.sgTelemetryData, "QTableView", "tshTelemetryTable", {0, 0, 825, 441}, {});
    row("mTemplate", ui.mTemplate, "QPlainTextEdit", "tshTemplate", {0, 0, 825, 433},
        u("rssitx;rssirx;a1;a2;temp1;temp2;ampere;altitude;rpm;gpsa_ltitude;gpslongtitude;gpslatitude;"
          "gpsspeed;"
          "gpscourse;\n"));
    row("memAbout", ui.memAbout, "QPlainTextEdit", "tshAbout", {0, 0, 825, 433}, {}, ReadOnly);
}

// Looks a control up by the row's name and compares the find with the pointer in MainWindowUi, so
// a wrong name and a wrong pointer both fail.
void TestMainWindowUi::inventory()
{
    QFETCH(QObject *, member);
    QFETCH(QByteArray, className);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, content);
    QFETCH(int, state);

    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // All matches are collected, because findChild() would return the first one and hide a second
    // control with the same name.
    const QList<QWidget *> found = m_window->main.findChildren<QWidget *>(name);
    QCOMPARE(found.size(), 1);
    QWidget *control = found.first();
    // Equal names are not enough: the pointer in MainWindowUi has to lead to this very object. The
    // cast gives QCOMPARE two operands of one type.
    QCOMPARE(static_cast<QObject *>(control), member);
    // The exact class is compared; a cast would also let a derived class through.
    QCOMPARE(QByteArray(control->metaObject()->className()), className);
    // A failed QVERIFY leaves the function, so the next line never dereferences a null parent.
    QVERIFY(control->parentWidget());
    QCOMPARE(control->parentWidget()->objectName(), parentName);
    // A row written with {} holds a null rectangle, which marks a control whose width depends on
    // the font of the machine.
    if (!geometry.isNull())
        QCOMPARE(control->geometry(), geometry);
    if (!content.isNull())
        QCOMPARE(shownText(control), content);
    // Only check boxes are looked at, so a Checked flag on another kind of control would go
    // unnoticed.
    if (auto *box = qobject_cast<QCheckBox *>(control))
        QCOMPARE(box->isChecked(), bool(state & Checked));
    // Compared for every row, so a control that has become read-only by mistake fails as well as
    // one that has lost the property.
    QCOMPARE(isReadOnly(control), bool(state & ReadOnly));
}

// Uses a window of its own because it shows it.
void TestMainWindowUi::window()
{
    Window w;
    QCOMPARE(w.main.objectName(), QStringLiteral("frmMain"));
    QCOMPARE(w.main.windowTitle(), u("Телеметрия FrSky. Визуализация и логирование. Tarvok [QUMA]"));
    // Position and size are read before show(), since a window manager may move the window once it
    // is on the screen.
    QCOMPARE(w.main.pos(), QPoint(293, 165));
    QCOMPARE(w.main.size(), QSize(835, 465));
    QVERIFY(!w.main.findChild<QMenuBar *>());
    QVERIFY(!w.main.findChild<QStatusBar *>());
    // Limits on both sides of the designed 835 mean the window can be made narrower as well as
    // wider; the height is held to the same rule.
    QVERIFY(w.main.minimumWidth() < 835 && w.main.maximumWidth() > 835);
    QVERIFY(w.main.minimumHeight() < 465 && w.main.maximumHeight() > 465);

    w.main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.main));
    // With no menu bar and no status bar taking room, the central widget fills the whole window.
    QCOMPARE(w.main.centralWidget()->size(), QSize(835, 465));
    // Made before the page control and covered by it.
    const QObjectList stacking = w.main.centralWidget()->children();
    // Among siblings Qt paints in the order of children(), so the later one lies on top; creating
    // Label2 after the tabs would bring it into view.
    QVERIFY(stacking.indexOf(w.ui.Label2) < stacking.indexOf(w.ui.pgPages));
}

void TestMainWindowUi::pages()
{
    const QTabWidget *pages = m_window->ui.pgPages;
    const QStringList names{"pgPagesSettings",   "pgPagesTelemetry", "pgDataStream", "pgLOG",
                            "tshTelemetryTable", "tshTemplate",      "tshAbout"};
    const QStringList captions{u("Настройки"), u("Телеметрия"), u("Поток данных"), u("Лог"),
                               u("Таблица"),   u("Шаблон"),     u("About")};
    // Checked before the loop, which uses the tab index to read both lists.
    QCOMPARE(pages->count(), names.size());
    for (int index = 0; index < pages->count(); ++index) {
        QCOMPARE(pages->widget(index)->objectName(), names[index]);
        QCOMPARE(pages->tabText(index), captions[index]);
    }
    const MainWindowUi &ui = m_window->ui;
    const QList<QWidget *> members{ui.pgPagesSettings,   ui.pgPagesTelemetry, ui.pgDataStream, ui.pgLOG,
                                   ui.tshTelemetryTable, ui.tshTemplate,      ui.tshAbout};
    // The names were compared above; this pass ties the page pointers to the same tabs, so swapped
    // pointers fail even when the captions are right.
    for (int index = 0; index < members.size(); ++index)
        QCOMPARE(pages->widget(index), members[index]);
    QCOMPARE(pages->currentWidget(), ui.pgPagesSettings);
}

void TestMainWindowUi::portList()
{
    const QComboBox *ports = m_window->ui.cmbComPort;
    // The list ends at COM15, and an editable box lets the user type a port that is not in it.
    QVERIFY(ports->isEditable());
    QCOMPARE(ports->count(), 15);
    // Entries count from 1 while indexes count from 0, so index 14 is COM15.
    for (int index = 0; index < ports->count(); ++index)
        QCOMPARE(ports->itemText(index), QStringLiteral("COM%1").arg(index + 1));
    QCOMPARE(ports->currentIndex(), 0);
    QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
}

void TestMainWindowUi::signalBars_data()
{
    QTest::addColumn<QProgressBar *>("bar");
    QTest::addColumn<int>("position");
    // The designed starting positions, before any signal has been received; the two bars differ.
    QTest::newRow("pbRx") << m_window->ui.pbRx << 50;
    QTest::newRow("pbTx") << m_window->ui.pbTx << 0;
}

void TestMainWindowUi::signalBars()
{
    QFETCH(QProgressBar *, bar);
    QFETCH(int, position);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 115);
    QCOMPARE(bar->value(), position);
    // The bars carry no text of their own; the page has lblRxVal and lblTxVal beside them.
    QVERIFY(!bar->isTextVisible());
}

void TestMainWindowUi::timer()
{
    // Found in the tree of the main window, so the timer has an owner and goes away with it.
    const QList<QTimer *> timers = m_window->main.findChildren<QTimer *>(QStringLiteral("tmrMSCounter"));
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first(), m_window->ui.tmrMSCounter);
    QCOMPARE(timers.first()->interval(), 10);
    // A coarse timer may shift its timeouts to save wake-ups, which matters at an interval as
    // short as 10 ms.
    QCOMPARE(timers.first()->timerType(), Qt::PreciseTimer);
    // Building the window must not start the timer; that is left to the code that uses the window.
    QVERIFY(!timers.first()->isActive());
}

void TestMainWindowUi::memos_data()
{
    QTest::addColumn<QPlainTextEdit *>("memo");
    QTest::addColumn<Qt::ScrollBarPolicy>("vertical");
    QTest::addColumn<int>("blocks");
    const MainWindowUi &ui = m_window->ui;
    // The template is one line that ends in a line break, and the break opens a second, empty
    // block.
    QTest::newRow("mTemplate") << ui.mTemplate << Qt::ScrollBarAlwaysOff << 2;
    // -1 leaves the number of lines unchecked for this memo.
    QTest::newRow("memAbout") << ui.memAbout << Qt::ScrollBarAlwaysOn << -1;
}

void TestMainWindowUi::memos()
{
    QFETCH(QPlainTextEdit *, memo);
    QFETCH(Qt::ScrollBarPolicy, vertical);
    QFETCH(int, blocks);
    QCOMPARE(memo->verticalScrollBarPolicy(), vertical);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Lines wrap at the edge of the memo, so nothing runs off to the right and the horizontal bar
    // can stay off.
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    if (blocks >= 0)
        QCOMPARE(memo->blockCount(), blocks);
}

void TestMainWindowUi::textViews_data()
{
    QTest::addColumn<CompactTextView *>("view");
    QTest::addColumn<int>("lines");
    const MainWindowUi &ui = m_window->ui;
    QTest::newRow("memPacketsData") << ui.memPacketsData << 1;
    // The bytes go on the third line, after the heading and an empty line.
    QTest::newRow("memDataStream") << ui.memDataStream << 3;
    // The view starts with the single line "mLOG", as its inventory row says.
    QTest::newRow("mLOG") << ui.mLOG << 1;
}

void TestMainWindowUi::textViews()
{
    QFETCH(CompactTextView *, view);
    QFETCH(int, lines);
    QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Empty lines count too, which is how the heading of memDataStream makes three.
    QCOMPARE(view->lineCount(), lines);
}

void TestMainWindowUi::fonts_data()
{
    QTest::addColumn<QWidget *>("control");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    // The kind of font Qt should look for when the named family is not installed.
    QTest::addColumn<QFont::StyleHint>("fallback");
    const MainWindowUi &ui = m_window->ui;
    const QString sans = QStringLiteral("MS Sans Serif");
    // The casts are needed because the value streamed into a row must have exactly the type of its
    // column.
    QTest::newRow("window") << static_cast<QWidget *>(&m_window->main) << sans << 11 << false
                            << QFont::SansSerif;
    QTest::newRow("lblTemp1") << static_cast<QWidget *>(ui.lblTemp1) << sans << 11 << false
                              << QFont::SansSerif;
    QTest::newRow("mLOG") << static_cast<QWidget *>(ui.mLOG) << sans << 11 << false << QFont::SansSerif;
    // The four large labels of the signal bars share one font, so one loop names and fills their
    // rows.
    for (QLabel *label : {ui.lblRX, ui.ltlTXRSSI, ui.lblRxVal, ui.lblTxVal})
        QTest::newRow(qPrintable(label->objectName()))
            << static_cast<QWidget *>(label) << sans << 24 << true << QFont::SansSerif;
    QTest::newRow("memAbout") << static_cast<QWidget *>(ui.memAbout) << QStringLiteral("Segoe Script") << 13
                              << false << QFont::Cursive;
}

void TestMainWindowUi::fonts()
{
    QFETCH(QWidget *, control);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QFont::StyleHint, fallback);
    // font() gives the result after inheritance, so a label with no font of its own is compared by
    // what it gets from the window.
    const QFont font = control->font();
    // family() returns the requested name, not the font found for it, so the check holds on a
    // machine without that family.
    QCOMPARE(font.family(), family);
    // For a font set in points pixelSize() is -1, so this also shows that the size was given in
    // pixels and does not grow with the screen's dpi.
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.styleHint(), fallback);
}

void TestMainWindowUi::telemetryTable()
{
    // A separate window, since the test puts a model into its table.
    Window w;
    QTableView *table = w.ui.sgTelemetryData;
    QCOMPARE(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectItems);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(table->showGrid());
    // The table takes its background from the Light role, so the two are compared and no fixed
    // colour is written down.
    QCOMPARE(table->palette().color(QPalette::Base), table->palette().color(QPalette::Light));

    // The model arrives later; its sections must still come out as designed.
    QStandardItemModel model(27, 2);
    // The view does not own the model. Declared after the window, the model is destroyed first,
    // and Qt's views cope with a model that goes away.
    table->setModel(&model);
    for (QHeaderView *header : {table->horizontalHeader(), table->verticalHeader()}) {
        // Columns are 64 px wide and rows 24 px high.
        const int expected = header->orientation() == Qt::Horizontal ? 64 : 24;
        // Section 1 exists in both directions, as the model has 27 rows and 2 columns. It was
        // created after setupUi() had finished, so the size must come from the header's defaults.
        QCOMPARE(header->sectionSize(1), expected);
        QCOMPARE(header->sectionResizeMode(1), QHeaderView::Interactive);
    }
}

void TestMainWindowUi::valueCaptions_data()
{
    QTest::addColumn<QLabel *>("caption");
    // Where the caption began with the designed font; the real left edge may lie further left.
    QTest::addColumn<int>("designedLeft");
    QTest::addColumn<int>("top");
    const MainWindowUi &ui = m_window->ui;
    const std::tuple<QLabel *, int, int> rows[] = {
        {ui.lblTemp1, 41, 69},        {ui.lblTemp2, 42, 94},   {ui.lblAltitude, 56, 119},
        {ui.lblAmpere, 30, 144},      {ui.lblSpeed, 72, 168},  {ui.lblLatitude, 82, 194},
        {ui.lblLongtitude, 77, 219},  {ui.lblCourse, 96, 244}, {ui.lblRPM, 75, 269},
        {ui.lblFuel, 80, 294},        {ui.lblA1, 107, 319},    {ui.lblA2, 107, 344},
        {ui.lblGPSAltitude, 58, 370}, {ui.lblRSSITX, 80, 397}, {ui.lblRSSIRX, 80, 419},
    };
    // Each row is named after its label, so a failure points to the control.
    for (const auto &[caption, left, top] : rows)
        QTest::newRow(qPrintable(caption->objectName())) << caption << left << top;
}

// Whatever font stands in for the designed one, a caption shows its whole
// text and ends before its value edit at 129; it moves left of its designed
// place only as far as a wider text needs.
void TestMainWindowUi::valueCaptions()
{
    QFETCH(QLabel *, caption);
    QFETCH(int, designedLeft);
    QFETCH(int, top);
    QCOMPARE(caption->y(), top);
    // sizeHint() is what the text needs in the font actually in use.
    QVERIFY(caption->width() >= caption->sizeHint().width());
    // Moving left has an end: a text too wide for the room before the edit would be cut off by the
    // page's edge.
    QVERIFY(caption->x() >= 0);
    QVERIFY(caption->x() + caption->width() <= 127);
    // A caption that has moved must still end exactly at 127. lblTemp1 begins at 41 and so has 86
    // px; a text of 100 px has to begin at 27, since 27 + 100 = 127. Ending earlier would mean it
    // moved further than needed.
    if (caption->x() < designedLeft)
        QCOMPARE(caption->x() + caption->width(), 127);
}

void TestMainWindowUi::captionsShowWholeText()
{
    // Goes through every widget in the tree, so a caption added later is covered without a row of
    // its own.
    for (QWidget *control : m_window->main.findChildren<QWidget *>()) {
        const bool captioned = qobject_cast<QLabel *>(control) || qobject_cast<QCheckBox *>(control);
        // An empty label has nothing to cut off, so its width does not matter.
        if (captioned && !shownText(control).isEmpty())
            QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(control->objectName()));
    }
}

void TestMainWindowUi::anchorKeeper_data()
{
    QTest::addColumn<int>("anchors");
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QRect>("grown");

    // The parent is designed at 825 × 436 and grows by 200 × 100.
    const int all = int(AnchorKeeper::AllSides);
    // Anchored on all sides, the control takes the whole growth: 825 + 200 = 1025 and 382 + 100 =
    // 482, while its corner stays.
    QTest::newRow("all four grow") << all << QRect(0, 56, 825, 382) << QRect(0, 56, 1025, 482);
    // Held left and right it gets wider, 734 + 200 = 934, and without the bottom edge its height
    // stays.
    QTest::newRow("left top right stretch")
        << int(Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge) << QRect(39, 3, 734, 17) << QRect(39, 3, 934, 17);
    // Without the left edge it keeps its width and moves: 779 + 200 = 979. A top of -3, above the
    // parent's edge, has to survive as well.
    QTest::newRow("top right move across")
        << int(Qt::TopEdge | Qt::RightEdge) << QRect(779, -3, 43, 29) << QRect(979, -3, 43, 29);
    // Held only right and bottom, it moves both ways: 713 + 200 and 422 + 100.
    QTest::newRow("right bottom move")
        << int(Qt::RightEdge | Qt::BottomEdge) << QRect(713, 422, 69, 13) << QRect(913, 522, 69, 13);
    QTest::newRow("left top stay") << int(Qt::LeftEdge | Qt::TopEdge) << QRect(129, 65, 74, 21)
                                   << QRect(129, 65, 74, 21);
}

void TestMainWindowUi::anchorKeeper()
{
    QFETCH(int, anchors);
    QFETCH(QRect, designed);
    QFETCH(QRect, grown);

    QWidget parent;
    // Not at its designed size when the control is added, as a page is before it is laid out.
    parent.resize(640, 480);
    auto *control = new QWidget(&parent);
    control->setGeometry(designed);
    // The keeper is told the designed size. Measuring the distances against the present 640 × 480
    // would place the control wrongly at every later size.
    auto *keeper = new AnchorKeeper(&parent, {825, 436});
    // The edges travel as an int in the data table and become Qt::Edges again here.
    keeper->keep(control, Qt::Edges(anchors));
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    // The designed 825 × 436 plus 200 and 100.
    parent.resize(1025, 536);
    QCOMPARE(control->geometry(), grown);
    // Repeated resizes must not accumulate rounding or drift.
    parent.resize(700, 300);
    // Back from a size smaller than the design. The result is exact only if each placement starts
    // from the designed rectangle and not from the one before it.
    parent.resize(825, 436);
    QCOMPARE(control->geometry(), designed);
}

void TestMainWindowUi::windowResize()
{
    Window w;
    const MainWindowUi &ui = w.ui;
    w.main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.main));
    const QSize growth(200, 100);
    // Taken after the window is exposed, so both sizes are the ones the layout really gave.
    const QRect tabsBefore = ui.pgPages->geometry();
    const QSize pageBefore = ui.pgPagesSettings->size();

    w.main.resize(w.main.size() + growth);
    // The window system may carry out the resize later, so the comparison is repeated while events
    // are processed, until it holds or times out.
    QTRY_COMPARE(ui.pgPages->geometry(), tabsBefore.adjusted(0, 0, growth.width(), growth.height()));
    QCOMPARE(ui.pgPagesSettings->size(), pageBefore + growth);
    // All four sides: the memo keeps its designed distances to the page's edges
    // (right edge on the page's, bottom 2 px beyond it: 56 + 382 on a 436 page).
    const QSize page = ui.pgPagesSettings->size();
    // The same rule as numbers: top 56 and a bottom 2 px past the page give a height of page - 54,
    // and at the designed 436 that is 382.
    QCOMPARE(ui.memPacketsData->geometry(), QRect(0, 56, page.width(), page.height() - 54));
    // The port box is held at the left and top only, so growth leaves it alone.
    QCOMPARE(ui.cmbComPort->geometry(), QRect(0, 0, 65, 21));

    // A page that was hidden during the resize is placed when it is shown.
    const QRect rxValue = ui.lblRxVal->geometry();
    // These two labels are as wide as their text, so they are compared with where they stood and
    // not with fixed numbers. The page has not been shown yet, so they are still in their designed
    // places.
    const QRect counter = ui.lblPacketsCounter->geometry();
    ui.pgPages->setCurrentWidget(ui.pgPagesTelemetry);
    // Waits until the newly shown page has been laid out to the same size as the first.
    QTRY_COMPARE(ui.pgPagesTelemetry->size(), page);
    // The growth is counted from the designed page, not from pageBefore, because the keeper
    // measures from the design.
    const QSize pageGrowth = page - QSize(825, 436);
    // Held at both sides, the bar takes all of the added width.
    QCOMPARE(ui.pbRx->geometry(), QRect(39, 3, 734 + pageGrowth.width(), 17));
    // The number at the end of the bar moves right by the same amount, so the gap between them
    // stays.
    QCOMPARE(ui.lblRxVal->geometry(), rxValue.translated(pageGrowth.width(), 0));
    // The packet counter keeps to the bottom right corner and so moves in both directions.
    QCOMPARE(ui.lblPacketsCounter->geometry(), counter.translated(pageGrowth.width(), pageGrowth.height()));
    QCOMPARE(ui.eTemp1->geometry(), QRect(129, 65, 74, 21));
}

void TestMainWindowUi::icon()
{
    const QIcon icon = AppIcon::create();
    // Several ready sizes let Qt take a drawing made for the place, where a single one would have
    // to be scaled.
    QVERIFY(icon.availableSizes().size() >= 3);
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    const QImage image = icon.pixmap(32).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    // Drawn, not blank: a transparent corner and opaque pixels in several colours.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    // Only fully opaque pixels are collected, so edges smoothed against the empty background
    // cannot pass for extra colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                colours.insert(image.pixel(x, y));
    // A plain filled shape gives one opaque colour; three show that there is a picture with parts.
    QVERIFY(colours.size() >= 3);
}

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because the test class, with its Q_OBJECT, is declared in this source and not in a header.
QTEST_MAIN(TestMainWindowUi)
#include "tst_MainWindowUi.moc"
