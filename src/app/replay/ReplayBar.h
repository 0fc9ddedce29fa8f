#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class ReplaySource;

// The controls of a replay, under the pages: a banner that says a recording
// is playing, not a live link (and for raw bytes, at what pace); play and pause, the speed, the position (a
// slider that seeks) and the time; a progress bar while a long seek decodes.
class ReplayBar : public QWidget
{
    Q_OBJECT
public:
    // Speeds offered, in order; ReplaySource::Fastest is "максимум".
    static constexpr int Speeds[] = {1, 4, 16, 0};

    explicit ReplayBar(QWidget *parent = nullptr);

    // Shows `replay`'s state and drives it; null detaches.
    void attach(ReplaySource *replay);
    // The seek's progress is worth a bar when it has taken, or will take by
    // its pace so far, ShowAfterMs.
    static bool worthShowingProgress(qint64 done, qint64 total, qint64 elapsedMs);
    static constexpr qint64 ShowAfterMs = 2000;
    // "01:02:03"
    static QString timeText(qint64 ms);

signals:
    void closeRequested();
    // "Темп…", shown for raw bytes only.
    void paceRequested();

private:
    void showPosition(qint64 ms);
    void showPlaying(bool playing);
    void showSeekProgress(qint64 done, qint64 total, qint64 elapsedMs);
    void togglePlaying();
    void seekTo(int ms);

    QPointer<ReplaySource> m_replay;
    QLabel *m_banner;
    QPushButton *m_play;
    QComboBox *m_speed;
    QSlider *m_position;
    QLabel *m_time;
    QProgressBar *m_progress;
    QPushButton *m_pace;
    QPushButton *m_close;
};
