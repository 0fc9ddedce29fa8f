#pragma once

#include <QSize>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QWidget;
class CompactTextView;

// Every control of the main window, built in code the way a Designer form
// would be. The window's behaviour lives in TfrmMain; this only lays it out.
class MainWindowUi
{
public:
    // The client area the form is drawn for, at 96 dpi.
    static constexpr QSize ClientSize{835, 465};

    void setupUi(QMainWindow *frmMain);

    QTabWidget *pgPages;
    QWidget *pgPagesSettings, *pgPagesTelemetry, *pgDataStream, *pgLOG, *tshTelemetryTable, *tshTemplate,
        *tshAbout;

    QComboBox *cmbComPort;
    QCheckBox *chkFE, *chkFD, *chkOthers;
    QLabel *lblConnectioState, *lblTelemetryLogFilename;
    QLineEdit *eTelemetryFile;
    QPushButton *butSelectFile;
    CompactTextView *memPacketsData;

    QLabel *lblRX, *ltlTXRSSI, *lblRxVal, *lblTxVal, *ltlTemp1Template, *lblPacketsCounter,
        *lblHubTelemetryPacketsCount, *Label2;
    QProgressBar *pbRx, *pbTx;

    // The value rows: template box, caption, live value, template tag.
    QCheckBox *chkTemp1, *chkTemp2, *chkAltitude, *chkAmpere, *chkSpeed, *chkLatitude, *chkLongtitude,
        *chkCourse, *chkRPM, *chkFuel, *chkA1, *chkA2, *chkGPSAltitude, *chkRSSITX, *chkRSSIRX;
    QLabel *lblTemp1, *lblTemp2, *lblAltitude, *lblAmpere, *lblSpeed, *lblLatitude, *lblLongtitude,
        *lblCourse, *lblRPM, *lblFuel, *lblA1, *lblA2, *lblGPSAltitude, *lblRSSITX, *lblRSSIRX;
    QLineEdit *eTemp1, *eTemp2, *eAltitude, *eAmpere, *eSpeed, *eLatitude, *eLongtitude, *eCourse, *eRPM,
        *eFuel, *eA1, *eA2, *eGpsAltitude, *eRSSITX, *eRSSIRX;
    QLineEdit *eTemp1Temp, *eTemp2Temp, *eAltitudeTemp, *eAmpereTemp, *eGPSSpeedTemp, *eGPSLatitudeTemp,
        *eGPSLongtitudeTemp, *eGPSCourseTemp, *eRMPTemp, *eFuelTemp, *eA1Temp, *eA2Temp, *eGPSAltitudeTemp,
        *eRSSITXTemp, *eRSSIRXTemp;

    QCheckBox *chkStream;
    CompactTextView *memDataStream;
    CompactTextView *mLOG;
    QTableView *sgTelemetryData;
    QPlainTextEdit *mTemplate, *memAbout;
    QTimer *tmrMSCounter;

private:
    void setupSettingsPage();
    void setupTelemetryPage();
    void setupValueRows();
    void setupDataStreamPage();
    void setupLogPage();
    void setupTablePage();
    void setupTemplatePage();
    void setupAboutPage();
};
