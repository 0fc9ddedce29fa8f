/*
 * Gives features one way into the main window: pages, status bar widgets, bars, message boxes and
 * log lines are passed on to the objects held in Parts. Those are references, so the objects must
 * outlive the frame. The two static functions answer where files go by default.
 */
#include "app/frame/WindowFrame.h"

#include "app/frame/ClientScrollArea.h"
#include "app/frame/MainWindowUi.h"
#include "app/frame/TelemetryPresenter.h"
#include "app/widgets/ErrorBox.h"
#include "base/PrintableText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>

// The open chooser is also held as a pointer because setOpenChooser() swaps it later, which the
// reference in Parts cannot do.
WindowFrame::WindowFrame(const Parts &parts, QObject *parent) : QObject(parent), m_parts(parts), m_openChooser(&parts.openChooser)
{
}

void WindowFrame::insertPage(int index, QWidget *page, const QString &objectName, const QString &title)
{
    page->setObjectName(objectName);
    m_parts.ui.pgPages->insertTab(index, page, title);
}

void WindowFrame::addStatusWidget(QWidget *widget)
{
    m_parts.window.statusBar()->addPermanentWidget(widget);
}

void WindowFrame::addBar(QWidget &bar)
{
    // With another kind of central widget the cast gives null and the bar goes unwatched.
    if (auto *area = qobject_cast<ClientScrollArea *>(m_parts.window.centralWidget()))
        area->watchBar(bar);
}

void WindowFrame::showError(const QString &text)
{
    m_parts.errors.showError(&m_parts.window, m_parts.window.windowTitle(), text);
}

void WindowFrame::showWarning(const QString &text)
{
    m_parts.errors.showWarning(&m_parts.window, m_parts.window.windowTitle(), text);
}

// The features' lines carry file names and system texts from outside.
void WindowFrame::addLogLine(const QString &text)
{
    m_parts.presenter.AddLogLine(PrintableText::escaped(text));
}

QString WindowFrame::programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString WindowFrame::defaultOutputFile()
{
    QString folder = programFolder();
    if (!QFileInfo(folder).isWritable()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // A fresh account may have no documents folder yet.
        QDir().mkpath(folder);
    }
    return QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("telemetry.csv")));
}
