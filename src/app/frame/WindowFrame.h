#pragma once

#include <QObject>
#include <QString>

class AppSettings;
class ConnectionDisplay;
class ErrorBox;
class MainWindowUi;
class OpenFileChooser;
class QMainWindow;
class QWidget;
class SaveFileChooser;
class TelemetryPresenter;
class TelemetrySession;

// What a feature of the window installs itself into: the window and its
// original controls, the session, the presenter of the original pages and
// the shared dialogs. The window makes one and hands it to each feature.
class WindowFrame : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        QMainWindow &window;
        MainWindowUi &ui;
        TelemetrySession &session;
        TelemetryPresenter &presenter;
        ConnectionDisplay &connection;
        ErrorBox &errors;
        SaveFileChooser &saveChooser;
        OpenFileChooser &openChooser;
        AppSettings &settings;
    };

    explicit WindowFrame(const Parts &parts, QObject *parent = nullptr);

    QMainWindow &window() const { return m_parts.window; }
    MainWindowUi &ui() const { return m_parts.ui; }
    TelemetrySession &session() const { return m_parts.session; }
    TelemetryPresenter &presenter() const { return m_parts.presenter; }
    ConnectionDisplay &connection() const { return m_parts.connection; }
    SaveFileChooser &saveChooser() const { return m_parts.saveChooser; }
    OpenFileChooser &openChooser() const { return *m_openChooser; }
    void setOpenChooser(OpenFileChooser &chooser) { m_openChooser = &chooser; }
    AppSettings &settings() const { return m_parts.settings; }

    // A page of the page control, at `index` among the original ones.
    void insertPage(int index, QWidget *page, const QString &objectName, const QString &title);
    // A button or indicator at the right of the status bar.
    void addStatusWidget(QWidget *widget);
    // A bar that comes and goes around the pages: its room comes from the
    // pages, never from the screen.
    void addBar(QWidget &bar);
    void showError(const QString &text);
    void showWarning(const QString &text);
    void addLogLine(const QString &text);

    // The program's folder, where the dialogs start.
    static QString programFolder();
    // The output file a first start suggests: the program's folder, or the
    // pilot's documents when an installed program's folder is read-only.
    static QString defaultOutputFile();

signals:
    // The window is closing: windows of a feature's own must close too.
    void closing();

private:
    Parts m_parts;
    OpenFileChooser *m_openChooser;
};
