/*
 * Makes a checkable button whose checked state is the mute state; each toggle rewrites its label.
 */
#include "app/alarms/MuteButton.h"

MuteButton::MuteButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("alarmMuteButton"));
    setCheckable(true);
    setAutoRaise(true);
    setToolTip(QStringLiteral("Выключить или включить голос и сигналы тревог; полоса тревог остаётся"));
    connect(this, &QToolButton::toggled, this, &MuteButton::showState);
    // toggled() comes only when the state changes, so the first label has to be set directly.
    showState(false);
}

void MuteButton::showState(bool muted)
{
    setText(muted ? QStringLiteral("Тревоги: без звука") : QStringLiteral("Тревоги: звук включён"));
}
