#pragma once

#include <QObject>

class QToolBar;
class ReplayBar;
class WindowFrame;

// Recordings in the window: "Открыть запись…" in the status bar, the replay
// bar under the pages while one plays, and "Экспорт…" in the table's context
// menu, of the replayed file or of the current connection's capture.
class ReplayFeature : public QObject
{
    Q_OBJECT
public:
    explicit ReplayFeature(WindowFrame &frame, QObject *parent = nullptr);

    void openRecording();
    void exportRecording();
    // The output file chosen with " . . ." while a replay plays is the replay's.
    void useOutputFile(const QString &fileName);
    // The pace and start of the raw bytes playing, chosen in a dialog; the
    // replay then starts again.
    void chooseRawTiming();

private:
    void createBar();
    void createExportAction();
    void showReplay(bool on);

    WindowFrame &m_frame;
    ReplayBar *m_bar = nullptr;
    QToolBar *m_toolBar = nullptr;
};
