/*
 * Shows the state of one replay and passes the user's actions on to it. attach() drops the signals
 * of the previous replay, fills the widgets from the new one and then follows its signals for
 * position, play state and seek progress. Changes the bar makes to its own slider and speed box
 * are made with their signals blocked, so that showing a state is not taken for a command. The
 * replay is held by a guarded pointer and checked before it is driven, since it may be gone while
 * the bar remains.
 */
#include "app/replay/ReplayBar.h"

#include "base/Duration.h"
#include "base/SaturatingMs.h"
#include "session/ReplaySource.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

// Below this the pace of the work is not known well enough to predict from.
constexpr qint64 PredictAfterMs = 300;

// The slider counts in int. Milliseconds beyond INT_MAX, about 24.8 days, stay at that end, and
// negative ones become 0.
int clampedMs(qint64 ms)
{
    return int(std::clamp<qint64>(ms, 0, INT_MAX));
}

// Gives the widget back, so that it can be created and named within the initializer list.
template <class Widget> Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

ReplayBar::ReplayBar(QWidget *parent)
    : QWidget(parent), m_banner(named(new QLabel(this), "replayBanner")),
      m_play(named(new QPushButton(this), "replayPlay")), m_speed(named(new QComboBox(this), "replaySpeed")),
      m_position(named(new QSlider(Qt::Horizontal, this), "replayPosition")),
      m_time(named(new QLabel(this), "replayTime")),
      m_progress(named(new QProgressBar(this), "replayProgress")),
      m_pace(named(new QPushButton(QStringLiteral("Темп…"), this), "replayPace")),
      m_close(named(new QPushButton(QStringLiteral("Закрыть запись"), this), "replayClose"))
{
    setObjectName(QStringLiteral("replayBar"));
    // A recording must never pass for the live link.
    m_banner->setStyleSheet(QStringLiteral("background-color: #ffd24d; color: #000000; padding: 2px 6px;"));
    // Items are added in the order of Speeds, because the row index is used directly as an index
    // into that array.
    for (const int speed : Speeds)
        m_speed->addItem(speed == ReplaySource::Fastest ? QStringLiteral("максимум")
                                                        : QStringLiteral("%1×").arg(speed));
    // Without tracking, valueChanged comes when a dragged handle is released, so a drag makes one
    // seek and not one for each step. sliderMoved still comes during the drag and keeps the time
    // text under the handle.
    m_position->setTracking(false);
    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(120);
    m_progress->hide();
    m_pace->hide();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(m_banner);
    row->addWidget(m_play);
    row->addWidget(m_speed);
    row->addWidget(m_position, 1);
    row->addWidget(m_time);
    row->addWidget(m_progress);
    row->addWidget(m_pace);
    row->addWidget(m_close);

    connect(m_play, &QPushButton::clicked, this, &ReplayBar::togglePlaying);
    connect(m_speed, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_replay && index >= 0)
            m_replay->setSpeed(Speeds[index]);
    });
    connect(m_position, &QSlider::valueChanged, this, &ReplayBar::seekTo);
    connect(m_position, &QSlider::sliderMoved, this, [this](int ms) {
        if (m_replay)
            m_time->setText(timeText(ms) + QStringLiteral(" / ") + timeText(m_replay->durationMs()));
    });
    connect(m_pace, &QPushButton::clicked, this, &ReplayBar::paceRequested);
    connect(m_close, &QPushButton::clicked, this, &ReplayBar::closeRequested);
}

void ReplayBar::attach(ReplaySource *replay)
{
    // Otherwise a replay that still lives would go on moving this bar after another took its
    // place. One already destroyed reads as null here, and Qt has dropped its connections.
    if (m_replay)
        disconnect(m_replay, nullptr, this, nullptr);
    m_replay = replay;
    m_progress->hide();
    if (!replay)
        return;
    QString banner = QStringLiteral("Воспроизведение записи: ") + QFileInfo(replay->path()).fileName();
    const bool raw = replay->reader().isRaw();
    if (raw)
        banner += QStringLiteral(" (темп: ") + replay->reader().rawPace().text() + QLatin1Char(')');
    m_banner->setText(banner);
    m_pace->setVisible(raw);
    m_banner->setToolTip(replay->path());
    {
        // A shorter range can pull the slider's value down, and the valueChanged from that would
        // seek the replay just attached.
        const QSignalBlocker blockSlider(m_position);
        // The page step for 10 minutes is 600000 / 20 = 30000 ms; for 10 seconds the twentieth is
        // 500, raised to 1000.
        m_position->setRange(0, clampedMs(replay->durationMs()));
        // A click beside the handle moves a twentieth; an arrow key a second.
        m_position->setPageStep(qMax(1000, clampedMs(replay->durationMs() / 20)));
        m_position->setSingleStep(1000);
    }
    {
        // Selecting the row must not send a speed back to the replay. A speed outside the list
        // shows the first row and is itself left unchanged.
        const QSignalBlocker blockSpeed(m_speed);
        const int index =
            int(std::find(std::begin(Speeds), std::end(Speeds), replay->speed()) - std::begin(Speeds));
        m_speed->setCurrentIndex(index < int(std::size(Speeds)) ? index : 0);
    }
    connect(replay, &ReplaySource::positionChanged, this, &ReplayBar::showPosition);
    connect(replay, &ReplaySource::playingChanged, this, &ReplayBar::showPlaying);
    connect(replay, &ReplaySource::seekProgress, this, &ReplayBar::showSeekProgress);
    connect(replay, &ReplaySource::seekFinished, m_progress, &QWidget::hide);
    // The signals tell only of later changes, so the present position and play state are shown by
    // hand.
    showPosition(replay->positionMs());
    showPlaying(replay->isPlaying());
}

// Predicts the whole time from the share done. After 500 ms with 10 of 100 done it expects 5000
// ms, so the bar shows early; with 50 of 100 done it expects 1000 ms and the bar stays hidden
// unless the seek really reaches ShowAfterMs.
bool ReplayBar::worthShowingProgress(qint64 done, qint64 total, qint64 elapsedMs)
{
    if (elapsedMs >= ShowAfterMs)
        return true;
    // With nothing done there is no pace to divide by.
    if (elapsedMs < PredictAfterMs || done <= 0)
        return false;
    return double(elapsedMs) * double(total) / double(done) >= double(ShowAfterMs);
}

QString ReplayBar::timeText(qint64 ms)
{
    return Duration::text(ms, Duration::Hours::TwoDigits);
}

void ReplayBar::showPosition(qint64 ms)
{
    if (!m_replay)
        return;
    // While the user holds the handle, playback must not pull it away. Otherwise it follows with
    // signals blocked, or each position shown would come back as a seek.
    if (!m_position->isSliderDown()) {
        const QSignalBlocker block(m_position);
        m_position->setValue(clampedMs(ms));
    }
    m_time->setText(timeText(ms) + QStringLiteral(" / ") + timeText(m_replay->durationMs()));
}

void ReplayBar::showPlaying(bool playing)
{
    m_play->setText(playing ? QStringLiteral("Пауза") : QStringLiteral("Пуск"));
}

void ReplayBar::showSeekProgress(qint64 done, qint64 total, qint64 elapsedMs)
{
    if (!worthShowingProgress(done, total, elapsedMs))
        return;
    m_progress->setValue(total > 0 ? int(SaturatingMs::percent(done, total)) : 0);
    m_progress->show();
}

void ReplayBar::togglePlaying()
{
    if (!m_replay)
        return;
    if (m_replay->isPlaying())
        m_replay->pause();
    else
        m_replay->play();
}

void ReplayBar::seekTo(int ms)
{
    if (m_replay)
        m_replay->seek(ms);
}
