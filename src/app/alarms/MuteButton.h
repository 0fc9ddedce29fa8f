#pragma once

#include <QToolButton>

// Always in the status bar: silences the alarms' callouts, not the bar.
class MuteButton : public QToolButton
{
    Q_OBJECT
public:
    explicit MuteButton(QWidget *parent = nullptr);
    void setMuted(bool muted) { setChecked(muted); }
    bool isMuted() const { return isChecked(); }

private:
    void showState(bool muted);
};
