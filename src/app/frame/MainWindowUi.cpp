/*
 * Builds the main window's widgets in code, at fixed pixel places, and leaves pointers to them in
 * members for other classes to use. setupUi makes the window, its central widget and the empty tab
 * pages, then runs one setup function a page. Small helpers create a named, placed widget and
 * widen it where its caption needs more room. Controls that must follow the window's size are
 * handed to an AnchorKeeper together with the size they were drawn for. The widgets belong to
 * their Qt parents, so nothing is deleted here.
 */
#include "app/frame/MainWindowUi.h"

#include "app/widgets/AnchorKeeper.h"
#include "app/widgets/CompactTextView.h"
#include "app/widgets/OneLineHeaderView.h"
#include "app/widgets/ProgressBarPaintCache.h"
#include "core/DefaultTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace {

// The layout is drawn for this page area at 96 dpi.
constexpr QSize WindowClientSize = MainWindowUi::ClientSize;
// The page inside the 833 by 464 tab control, less its frame and tab row. The keepers get this
// constant because a page may not have its final size yet while its setup function runs.
constexpr QSize PageClientSize(825, 436);

// Value-row captions end here, just before the value edits at 129.
constexpr int CaptionRightEnd = 127;
constexpr int PortCount = 15;

constexpr Qt::Edges LeftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges TopRight = Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges RightBottom = Qt::RightEdge | Qt::BottomEdge;

// Captions are Cyrillic string literals in UTF-8, which a Latin-1 conversion would garble. Object
// names are plain ASCII and go through QLatin1String instead.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

template <class Widget> Widget *create(QWidget *parent, const char *name, QRect geometry)
{
    // The parent deletes the widget, so the pointer is valid for as long as the parent lives. The
    // geometry is in the parent's coordinates.
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QLabel *label(QWidget *parent, const char *name, QRect geometry, const char *caption)
{
    auto *result = create<QLabel>(parent, name, geometry);
    result->setText(text(caption));
    return result;
}

// A substitute font may be wider than the one the layout was drawn with; a
// caption then widens its control rather than being cut off, towards the side
// the control is not held by.
void fitToText(QWidget *control, bool keepRight = false)
{
    // Call this after the text and the font are set, since sizeHint is measured from both. The
    // control can grow but not shrink: drawn 65 wide with a hint of 80 it becomes 80, with a hint
    // of 50 it stays 65. The height is left as drawn.
    const QRect designed = control->geometry();
    QRect fitted = designed;
    fitted.setWidth(qMax(designed.width(), control->sizeHint().width()));
    if (keepRight)
        fitted.moveRight(designed.right());
    control->setGeometry(fitted);
}

QCheckBox *checkBox(QWidget *parent, const char *name, QRect geometry, const char *caption, bool checked)
{
    auto *result = create<QCheckBox>(parent, name, geometry);
    result->setText(text(caption));
    result->setChecked(checked);
    // A box without a caption keeps its drawn width. The value rows use such boxes and put a
    // separate label right beside them, which a wider box could overlap.
    if (!result->text().isEmpty())
        fitToText(result);
    return result;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, QRect geometry, const char *content, bool readOnly)
{
    auto *result = create<QLineEdit>(parent, name, geometry);
    result->setText(text(content));
    // A text wider than the edit shows its beginning, not its end.
    result->setCursorPosition(0);
    // Read-only stops typing but not setText, so the program can still show new values in the
    // edit.
    result->setReadOnly(readOnly);
    return result;
}

QPlainTextEdit *memo(QWidget *parent, const char *name, QRect geometry, const QString &content,
                     bool scrollBar = true)
{
    auto *result = create<QPlainTextEdit>(parent, name, geometry);
    // Lines wrap at the widget's width, so the text does not run past the right edge and the
    // horizontal scroll bar can stay off.
    result->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    result->setVerticalScrollBarPolicy(scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    result->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    result->setPlainText(content);
    return result;
}

// The views that grow all day keep their text compactly and are read-only.
CompactTextView *textView(QWidget *parent, const char *name, QRect geometry, const QString &content)
{
    auto *result = create<CompactTextView>(parent, name, geometry);
    result->setPlainText(content);
    return result;
}

// The table's own header, only faster to measure: the same settings as the
// one QTableView makes.
void useOneLineHeader(QTableView &view)
{
    // The settings are copied while the standard header still exists: setHorizontalHeader deletes
    // it. A header made on its own starts with clicking and highlighting off, so without the
    // copies the table would lose both.
    QHeaderView *standard = view.horizontalHeader();
    auto *header = new OneLineHeaderView(Qt::Horizontal, &view);
    header->setObjectName(standard->objectName());
    header->setSectionsClickable(standard->sectionsClickable());
    header->setHighlightSections(standard->highlightSections());
    view.setHorizontalHeader(header);
}

QWidget *page(QTabWidget *pages, const char *name, const char *caption)
{
    // Made without a parent, since addTab puts the page into the tab widget, which then owns it.
    // The tabs stand in the order of the calls to this function.
    auto *result = new QWidget;
    result->setObjectName(QLatin1String(name));
    pages->addTab(result, text(caption));
    return result;
}

QFont windowFont()
{
    QFont font;
    // Substitutes whose captions fit the original's fixed places. Liberation
    // Sans and Arial run wider at this size ("GPS высота:" loses its colon),
    // so they come only after the condensed DejaVu every Debian desktop has.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // Set in pixels rather than points, because the places of the controls are pixels too: a
    // screen with another dpi setting would otherwise change the text but not the room for it.
    font.setPixelSize(11);
    return font;
}

QFont signalFont(const QFont &base)
{
    // Starts from a copy of the page's font, so the large signal captions use the same families as
    // the rest of the window and differ only in size and weight.
    QFont font = base;
    font.setPixelSize(24);
    font.setBold(true);
    return font;
}

QFont aboutFont()
{
    QFont font;
    // Tried in this order; the last is an ordinary sans font for systems that have none of the
    // script-like ones.
    font.setFamilies({QStringLiteral("Segoe Script"), QStringLiteral("Comic Neue"), QStringLiteral("Z003"),
                      QStringLiteral("URW Chancery L"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::Cursive);
    font.setPixelSize(13);
    return font;
}

// Adjacent literals join into one string, so each paragraph is a single long line that the memo
// wraps to its own width. The text quotes tab names and captions such as «Выводить данные»; when
// one of those changes in the setup functions, it has to change here as well.
const char *const AboutText =
    "Телеметрия FrSky: визуализация и логирование.\n"
    "\n"
    "Программа принимает поток телеметрии приёмного модуля FrSky серии D через последовательный (COM) "
    "порт, разбирает кадры связи и кадры датчиков хаба, показывает значения, собирает их в таблицу и "
    "записывает в файл по шаблону.\n"
    "\n"
    "Настройки. Выберите порт в списке или впишите его имя: подключение начинается при каждой смене "
    "порта, его состояние видно справа. Поле «Файл записи телеметрии» задаёт файл вывода; кнопка « . . .» "
    "открывает выбор файла. Укажите файл до выбора порта: он создаётся заново при подключении. Флажки "
    "«Базовые (FE)», «ХАБ датчиков FD» и «Остальные» выводят ниже шестнадцатеричные дампы кадров "
    "выбранных типов.\n"
    "\n"
    "Телеметрия. Полосы RX и TX показывают уровни сигнала, поля — последние значения датчиков. Флажок "
    "строки добавляет её метку в шаблон или убирает её оттуда; рядом видна сама метка.\n"
    "\n"
    "Поток данных. Включите «Выводить данные», чтобы видеть принятые байты в шестнадцатеричном виде.\n"
    "\n"
    "Лог. Журнал работы программы. Двойной щелчок очищает его.\n"
    "\n"
    "Таблица. Одна колонка на каждую запись телеметрии. Двойной щелчок сохраняет таблицу в текстовый "
    "файл с разделителем «;».\n"
    "\n"
    "Шаблон. Текст, который заполняется значениями и дописывается в файл вывода для каждой записи. "
    "Шаблон берётся в момент подключения.\n"
    "\n"
    "Имитатор. Без приёмника можно проверить программу имитатором dtelemetry-sim: запустите его до "
    "программы, и его порт /tmp/dtelemetry-sim появится в списке портов; его можно и вписать в поле "
    "порта вручную.\n";

} // namespace

// The order matters. The font comes before the children, which inherit it and are measured with
// it; the pages come before the setup functions, which use them as parents. Call it once for a
// window, before anything that reads the widget members.
void MainWindowUi::setupUi(QMainWindow *frmMain)
{
    // A name the window already has is kept.
    if (frmMain->objectName().isEmpty())
        frmMain->setObjectName(QStringLiteral("frmMain"));
    frmMain->setWindowTitle(text("Телеметрия FrSky. Визуализация и логирование. Tarvok [QUMA]"));
    frmMain->setFont(windowFont());

    auto *client = new QWidget(frmMain);
    client->setObjectName(QStringLiteral("centralWidget"));
    frmMain->setCentralWidget(client);
    frmMain->move(293, 165);
    frmMain->resize(WindowClientSize);

    // Made first so the page control, made after it, covers it.
    Label2 = label(client, "Label2", {63, 443, 65, 13}, "GPS высота:");

    pgPages = create<QTabWidget>(client, "pgPages", {1, 0, 833, 464});
    pgPagesSettings = page(pgPages, "pgPagesSettings", "Настройки");
    pgPagesTelemetry = page(pgPages, "pgPagesTelemetry", "Телеметрия");
    pgDataStream = page(pgPages, "pgDataStream", "Поток данных");
    pgLOG = page(pgPages, "pgLOG", "Лог");
    tshTelemetryTable = page(pgPages, "tshTelemetryTable", "Таблица");
    tshTemplate = page(pgPages, "tshTemplate", "Шаблон");
    tshAbout = page(pgPages, "tshAbout", "About");
    pgPages->setCurrentWidget(pgPagesSettings);
    (new AnchorKeeper(client, WindowClientSize))->keep(pgPages, AnchorKeeper::AllSides);

    // Only configured here: nothing in this function starts the timer or connects it. The precise
    // type asks for millisecond accuracy, which matters at an interval as short as 10 ms.
    tmrMSCounter = new QTimer(frmMain);
    tmrMSCounter->setObjectName(QStringLiteral("tmrMSCounter"));
    tmrMSCounter->setInterval(10);
    tmrMSCounter->setTimerType(Qt::PreciseTimer);

    setupSettingsPage();
    setupTelemetryPage();
    setupDataStreamPage();
    setupLogPage();
    setupTablePage();
    setupTemplatePage();
    setupAboutPage();
}

void MainWindowUi::setupSettingsPage()
{
    QWidget *parent = pgPagesSettings;
    cmbComPort = create<QComboBox>(parent, "cmbComPort", {0, 0, 65, 21});
    // Editable, so that a port outside the list can be typed in, such as the simulator's path
    // named in the About text.
    cmbComPort->setEditable(true);
    // Fills the list with COM1 to COM15; the count is included, hence the <= in the condition.
    for (int port = 1; port <= PortCount; ++port)
        cmbComPort->addItem(QStringLiteral("COM%1").arg(port));
    cmbComPort->setCurrentIndex(0);

    chkFE = checkBox(parent, "chkFE", {72, 0, 97, 17}, "Базовые (FE)", false);
    chkFD = checkBox(parent, "chkFD", {168, 0, 107, 17}, "ХАБ датчиков FD", false);
    chkOthers = checkBox(parent, "chkOthers", {281, -1, 133, 20}, "Остальные не FE и FD", false);
    lblConnectioState = label(parent, "lblConnectioState", {435, 1, 150, 13}, "Состояние подключения");
    // Fits the first caption only. ConnectionDisplay::showState sizes the label again for each
    // later state.
    fitToText(lblConnectioState);
    lblTelemetryLogFilename =
        label(parent, "lblTelemetryLogFilename", {3, 27, 131, 13}, "Файл записи телеметрии");
    fitToText(lblTelemetryLogFilename);
    eTelemetryFile = lineEdit(parent, "eTelemetryFile", {140, 23, 493, 21}, "", false);
    butSelectFile = create<QPushButton>(parent, "butSelectFile", {639, 21, 30, 25});
    butSelectFile->setText(text(" . . ."));
    memPacketsData = textView(parent, "memPacketsData", {0, 56, 825, 382}, QString());

    (new AnchorKeeper(parent, PageClientSize))->keep(memPacketsData, AnchorKeeper::AllSides);
}

void MainWindowUi::setupTelemetryPage()
{
    QWidget *parent = pgPagesTelemetry;
    const QFont bold = signalFont(parent->font());
    // The font is set before fitToText, as the bold 24 pixel text is far wider than the window's
    // normal one. The two value labels are fitted with their right edge kept, so a wider font
    // makes them grow towards the bars and not off the page.
    auto signalLabel = [&](const char *name, QRect geometry, const char *caption, bool keepRight) {
        QLabel *result = label(parent, name, geometry, caption);
        result->setFont(bold);
        fitToText(result, keepRight);
        return result;
    };
    auto signalBar = [&](const char *name, QRect geometry, int position) {
        auto *bar = create<QProgressBar>(parent, name, geometry);
        // The bar clamps nothing itself: QProgressBar ignores a value outside this range, so
        // anything shown on it has to lie within 0 to 115. Its own percentage text is off because
        // the number stands in the label beside it.
        bar->setRange(0, 115);
        bar->setValue(position);
        bar->setTextVisible(false);
        new ProgressBarPaintCache(*bar);
        return bar;
    };

    lblRX = signalLabel("lblRX", {-3, -3, 37, 29}, "RX", false);
    ltlTXRSSI = signalLabel("ltlTXRSSI", {-3, 26, 36, 29}, "TX", false);
    pbRx = signalBar("pbRx", {39, 3, 734, 17}, 50);
    pbTx = signalBar("pbTx", {39, 32, 734, 17}, 0);
    lblRxVal = signalLabel("lblRxVal", {779, -3, 43, 29}, "000", true);
    lblTxVal = signalLabel("lblTxVal", {779, 26, 43, 29}, "000", true);
    // Heads the column of tag edits, which begins at 209, just left of this caption.
    ltlTemp1Template = label(parent, "ltlTemp1Template", {211, 51, 42, 13}, "Шаблон:");
    fitToText(ltlTemp1Template);
    // The counter begins at 787, so this caption must grow to the left. Drawn from 713 with a
    // width of 69 it ends at 781; if the font needs 80, it starts at 702 and still ends at 781.
    lblPacketsCounter = label(parent, "lblPacketsCounter", {713, 422, 69, 13}, "Пакетов хаба");
    fitToText(lblPacketsCounter, true);
    // Reaches to the page's edge so the count has room to grow.
    lblHubTelemetryPacketsCount =
        label(parent, "lblHubTelemetryPacketsCount", {787, 422, PageClientSize.width() - 787, 13}, "000");
    fitToText(lblHubTelemetryPacketsCount);

    setupValueRows();

    // The controls are registered last, when fitToText has already given them their final widths.
    // The two bars are held at both sides, their value labels only at the right, and the packet
    // counter with its caption at the bottom right corner.
    auto *anchors = new AnchorKeeper(parent, PageClientSize);
    anchors->keep(pbRx, LeftTopRight);
    anchors->keep(pbTx, LeftTopRight);
    anchors->keep(lblRxVal, TopRight);
    anchors->keep(lblTxVal, TopRight);
    anchors->keep(lblPacketsCounter, RightBottom);
    anchors->keep(lblHubTelemetryPacketsCount, RightBottom);
}

namespace {

// One line of the telemetry page: check box, caption, value edit and tag edit. The rows of the
// table below are filled by position, so a field added or moved here has to be added or moved in
// every row too.
struct ValueRow
{
    // A pointer to a member says which field of MainWindowUi receives the widget, so the table can
    // be constant and needs no window to exist.
    QCheckBox *MainWindowUi::*check;
    const char *checkName;
    int checkLeft, checkTop, checkWidth;
    QLabel *MainWindowUi::*caption;
    const char *captionName;
    // The left edge the caption would like to have; setupValueRows may shift it further left. It
    // has no width here because that is measured from the text.
    int captionLeft, captionTop;
    const char *captionText;
    QLineEdit *MainWindowUi::*value;
    const char *valueName;
    // Tops are given separately for the value and the tag, as they can differ within a row: the
    // ampere row has 139 and 138.
    int valueTop;
    const char *valueText;
    QLineEdit *MainWindowUi::*tag;
    const char *tagName;
    int tagTop;
    const char *tagText;
};

using U = MainWindowUi;

// clang-format off
const ValueRow ValueRows[] = {
    {&U::chkTemp1, "chkTemp1", 3, 70, 27, &U::lblTemp1, "lblTemp1", 41, 69, "Темература №1:",
     &U::eTemp1, "eTemp1", 65, "Температура 1", &U::eTemp1Temp, "eTemp1Temp", 65, "temp1"},
    {&U::chkTemp2, "chkTemp2", 3, 93, 27, &U::lblTemp2, "lblTemp2", 42, 94, "Темература №2:",
     &U::eTemp2, "eTemp2", 89, "Температура 1", &U::eTemp2Temp, "eTemp2Temp", 89, "temp2"},
    {&U::chkAltitude, "chkAltitude", 3, 118, 27, &U::lblAltitude, "lblAltitude", 56, 119, "Высота альт:",
     &U::eAltitude, "eAltitude", 114, "Высота", &U::eAltitudeTemp, "eAltitudeTemp", 114, "altitude"},
    {&U::chkAmpere, "chkAmpere", 3, 143, 17, &U::lblAmpere, "lblAmpere", 30, 144, "Токопотребление:",
     &U::eAmpere, "eAmpere", 139, "амперы", &U::eAmpereTemp, "eAmpereTemp", 138, "ampere"},
    {&U::chkSpeed, "chkSpeed", 3, 167, 17, &U::lblSpeed, "lblSpeed", 72, 168, "Скорость:",
     &U::eSpeed, "eSpeed", 165, "Скорость", &U::eGPSSpeedTemp, "eGPSSpeedTemp", 165, "gpsspeed"},
    {&U::chkLatitude, "chkLatitude", 3, 192, 17, &U::lblLatitude, "lblLatitude", 82, 194, "Широта:",
     &U::eLatitude, "eLatitude", 190, "Широта", &U::eGPSLatitudeTemp, "eGPSLatitudeTemp", 190, "gpslatitude"},
    {&U::chkLongtitude, "chkLongtitude", 4, 217, 17, &U::lblLongtitude, "lblLongtitude", 77, 219, "Долгота:",
     &U::eLongtitude, "eLongtitude", 215, "Долгота", &U::eGPSLongtitudeTemp, "eGPSLongtitudeTemp", 215,
     "gpslongtitude"},
    {&U::chkCourse, "chkCourse", 3, 242, 17, &U::lblCourse, "lblCourse", 96, 244, "Курс:",
     &U::eCourse, "eCourse", 240, "Курс", &U::eGPSCourseTemp, "eGPSCourseTemp", 240, "gpscourse"},
    {&U::chkRPM, "chkRPM", 3, 268, 17, &U::lblRPM, "lblRPM", 75, 269, "Обороты:",
     &U::eRPM, "eRPM", 266, "Обороты", &U::eRMPTemp, "eRMPTemp", 266, "rpm"},
    {&U::chkFuel, "chkFuel", 3, 293, 17, &U::lblFuel, "lblFuel", 80, 294, "Топливо:",
     &U::eFuel, "eFuel", 291, "Топливо", &U::eFuelTemp, "eFuelTemp", 291, "fuel"},
    {&U::chkA1, "chkA1", 3, 318, 17, &U::lblA1, "lblA1", 107, 319, "A1:",
     &U::eA1, "eA1", 316, "A1", &U::eA1Temp, "eA1Temp", 316, "A1"},
    {&U::chkA2, "chkA2", 3, 343, 17, &U::lblA2, "lblA2", 107, 344, "A2:",
     &U::eA2, "eA2", 341, "A2", &U::eA2Temp, "eA2Temp", 341, "A2"},
    {&U::chkGPSAltitude, "chkGPSAltitude", 3, 369, 17, &U::lblGPSAltitude, "lblGPSAltitude", 58, 370, "GPS высота:",
     &U::eGpsAltitude, "eGpsAltitude", 367, "GPS Высота", &U::eGPSAltitudeTemp, "eGPSAltitudeTemp", 367,
     "gpsa_ltitude"},
    {&U::chkRSSITX, "chkRSSITX", 3, 396, 17, &U::lblRSSITX, "lblRSSITX", 80, 397, "RSSI TX:",
     &U::eRSSITX, "eRSSITX", 394, "rssi tx", &U::eRSSITXTemp, "eRSSITXTemp", 394, "rssitx"},
    {&U::chkRSSIRX, "chkRSSIRX", 3, 419, 17, &U::lblRSSIRX, "lblRSSIRX", 80, 419, "RSSI RX:",
     &U::eRSSIRX, "eRSSIRX", 415, "rssi rx", &U::eRSSIRXTemp, "eRSSIRXTemp", 415, "rssirx"},
};
// clang-format on

constexpr int ValueLeft = 129;
// A value edit takes 129 to 203 with its width of 74, which leaves a gap of 6 before the tags.
constexpr int TagLeft = 209;
// Shared by the value and tag edits of all rows, so the table holds only their tops.
constexpr QSize EditSize(74, 21);

} // namespace

void MainWindowUi::setupValueRows()
{
    QWidget *parent = pgPagesTelemetry;
    // Each pass makes one row and stores its four widgets. Qt's default tab order follows
    // creation, so the keyboard goes through the check box, value and tag of one row before it
    // reaches the next.
    for (const ValueRow &row : ValueRows) {
        // Writes to the member of this object that the row names, for chkTemp1 the same as
        // assigning chkTemp1 directly. The boxes start checked.
        this->*row.check =
            checkBox(parent, row.checkName, {row.checkLeft, row.checkTop, row.checkWidth, 17}, "", true);

        QLabel *caption =
            label(parent, row.captionName, {row.captionLeft, row.captionTop, 0, 0}, row.captionText);
        // The label was made with no size, so it must be measured here, before its width is used
        // to place it.
        caption->adjustSize();
        // Ends before the value edit even when the substitute font runs wider.
        const int left = qBound(0, CaptionRightEnd - caption->width(), row.captionLeft);
        // The caption moves left only when it would pass 127. One drawn at 41 stays there with a
        // width of 80, since it ends at 121; with 90 it moves to 37. A caption wider than 127
        // starts at 0, so its beginning stays readable.
        caption->move(left, row.captionTop);
        this->*row.caption = caption;

        this->*row.value =
            lineEdit(parent, row.valueName, {{ValueLeft, row.valueTop}, EditSize}, row.valueText, true);
        // Both edits are read-only: the values come from the program, and the tag is there to be
        // read or copied.
        this->*row.tag = lineEdit(parent, row.tagName, {{TagLeft, row.tagTop}, EditSize}, row.tagText, true);
    }
}

void MainWindowUi::setupDataStreamPage()
{
    QWidget *parent = pgDataStream;
    // The box ends at 16, exactly where the text view below begins. It starts unchecked, so the
    // stream is shown only when the user asks for it.
    chkStream = checkBox(parent, "chkStream", {3, -1, 116, 17}, "Выводить данные", false);
    // The third, empty line is where the stream's bytes go.
    memDataStream = textView(parent, "memDataStream", {0, 16, 825, 425},
                             text("Здесь выводится поток данных как он приходит на порт\n\n"));
    (new AnchorKeeper(parent, PageClientSize))->keep(memDataStream, AnchorKeeper::AllSides);
}

void MainWindowUi::setupLogPage()
{
    QWidget *parent = pgLOG;
    // The view starts with its own name as its first text. It fills the page from the top, as no
    // other control shares this page.
    mLOG = textView(parent, "mLOG", {0, 0, 825, 433}, QStringLiteral("mLOG"));
    (new AnchorKeeper(parent, PageClientSize))->keep(mLOG, AnchorKeeper::AllSides);
}

void MainWindowUi::setupTablePage()
{
    QWidget *parent = tshTelemetryTable;
    sgTelemetryData = create<QTableView>(parent, "sgTelemetryData", {0, 0, 825, 441});
    // Done before the header is configured: horizontalHeader() below must return the new header,
    // because sizes and modes set on the standard one would go away with it.
    useOneLineHeader(*sgTelemetryData);
    sgTelemetryData->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sgTelemetryData->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Cells cannot be edited, so a double click opens no editor; the About text gives that click
    // to saving the table.
    sgTelemetryData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTelemetryData->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sgTelemetryData->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sgTelemetryData->setShowGrid(true);
    QHeaderView *columns = sgTelemetryData->horizontalHeader();
    QHeaderView *rows = sgTelemetryData->verticalHeader();
    // The style may set a minimum above 24, which would not allow the 24 pixel rows set below. A
    // minimum of 30 is lowered to 24, while one of 20 is left as it is.
    columns->setMinimumSectionSize(qMin(columns->minimumSectionSize(), 24));
    rows->setMinimumSectionSize(qMin(rows->minimumSectionSize(), 24));
    columns->setDefaultSectionSize(64);
    rows->setDefaultSectionSize(24);
    // Interactive lets the user drag columns and rows to another size; the default sizes above are
    // only where they start.
    columns->setSectionResizeMode(QHeaderView::Interactive);
    rows->setSectionResizeMode(QHeaderView::Interactive);
    // palette() gives a constant reference that is copied here, so the change takes effect only
    // when the copy is set back. Cell backgrounds are painted with Base, which now has the Light
    // colour.
    QPalette palette = sgTelemetryData->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Light));
    sgTelemetryData->setPalette(palette);
    (new AnchorKeeper(parent, PageClientSize))->keep(sgTelemetryData, AnchorKeeper::AllSides);
}

void MainWindowUi::setupTemplatePage()
{
    QWidget *parent = tshTemplate;
    // The user can edit this memo, so it is not made read-only. It has no vertical scroll bar, but
    // the cursor and the wheel still scroll a template longer than the page.
    mTemplate = memo(parent, "mTemplate", {0, 0, 825, 433}, DefaultTemplate::editorText(), false);
    (new AnchorKeeper(parent, PageClientSize))->keep(mTemplate, AnchorKeeper::AllSides);
}

void MainWindowUi::setupAboutPage()
{
    QWidget *parent = tshAbout;
    memAbout = memo(parent, "memAbout", {0, 0, 825, 433}, text(AboutText));
    // The text can still be selected and copied.
    memAbout->setReadOnly(true);
    // Set on the memo itself, this font replaces the one it inherits from the window and leaves
    // the other pages alone.
    memAbout->setFont(aboutFont());
    (new AnchorKeeper(parent, PageClientSize))->keep(memAbout, AnchorKeeper::AllSides);
}
