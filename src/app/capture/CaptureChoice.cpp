/*
 * Adds a check box to the settings page and keeps the session's capture folder in step with it.
 * Two things decide the folder, the box and the output file's name, and a change of either runs
 * updateCaptureFolder(), which works it out afresh. The box's state is also written to the
 * settings at each toggle.
 */
#include "app/capture/CaptureChoice.h"

#include "app/frame/MainWindowUi.h"
#include "app/frame/WindowFrame.h"
#include "session/TelemetrySession.h"
#include "settings/AppSettings.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

CaptureChoice::CaptureChoice(WindowFrame &frame, QObject *parent) : QObject(parent), m_frame(frame)
{
    MainWindowUi &ui = frame.ui();
    m_box = new QCheckBox(QStringLiteral("Сохранять захват (.dtlog)"), ui.pgPagesSettings);
    m_box->setObjectName(QStringLiteral("captureBox"));
    m_box->setToolTip(QStringLiteral("Каждое подключение записывается целиком, байт за байтом, "
                                     "рядом с файлом записи телеметрии; запись можно воспроизвести"));
    m_box->adjustSize();
    // Placed after adjustSize(), as centring on the button needs the final height: a 20-pixel box
    // beside a 28-pixel button sits 4 pixels lower.
    m_box->move(ui.butSelectFile->geometry().right() + 10,
                ui.butSelectFile->y() + (ui.butSelectFile->height() - m_box->height()) / 2);
    // Restored before the connection is made, so the stored choice is not written back.
    m_box->setChecked(frame.settings().captureEnabled());
    connect(m_box, &QCheckBox::toggled, this, [this](bool on) {
        m_frame.settings().setCaptureEnabled(on);
        updateCaptureFolder();
    });
    connect(ui.eTelemetryFile, &QLineEdit::textChanged, this, &CaptureChoice::updateCaptureFolder);
    updateCaptureFolder();
}

void CaptureChoice::updateCaptureFolder()
{
    QString folder;
    if (m_box->isChecked()) {
        const QString name = m_frame.ui().eTelemetryFile->text();
        // Only the name's folder counts: /data/flight.csv gives /data.
        folder = QFileInfo(name.isEmpty() ? WindowFrame::defaultOutputFile() : name).absolutePath();
    }
    m_frame.session().setCaptureFolder(folder);
}
