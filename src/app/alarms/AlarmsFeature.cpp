/*
 * Builds the alarm parts of the window and connects them. Settings flow from the page to the
 * monitor; the monitor's journal lines go back to the page, its callouts to the voice, and its
 * changes of shown alarms through showAlarms() to the bar and the instruments. The order of
 * creation matters: the page holds the settings that the monitor and the voice start with, and
 * createVoice() connects to a monitor that must already exist.
 */
#include "app/alarms/AlarmsFeature.h"

#include "app/alarms/AlarmBar.h"
#include "app/alarms/AlarmVoice.h"
#include "app/alarms/AlarmsPage.h"
#include "app/alarms/InstrumentAlarms.h"
#include "app/alarms/MuteButton.h"
#include "app/frame/TelemetryPresenter.h"
#include "app/frame/WindowFrame.h"
#include "alarmwatch/AlarmMonitor.h"

#include <QMainWindow>
#include <QPushButton>
#include <QTime>

AlarmsFeature::AlarmsFeature(WindowFrame &frame, InstrumentsPage &instruments, QObject *parent)
    : QObject(parent), m_frame(frame), m_instruments(instruments)
{
    createPage();
    m_bar = new AlarmBar(&frame.window());
    frame.window().setMenuWidget(m_bar);
    frame.addBar(*m_bar);
    m_monitor = new AlarmMonitor(frame.session(), &frame.window());
    m_monitor->setSettings(m_page->settings());
    m_monitor->setRepaintIntervalMs(TelemetryPresenter::HandOverIntervalMs);
    createVoice();

    connect(m_page, &AlarmsPage::settingsChanged, m_monitor, &AlarmMonitor::setSettings);
    connect(m_monitor, &AlarmMonitor::journalLine, m_page, &AlarmsPage::addJournalLine);
    connect(m_monitor, &AlarmMonitor::journalWithdrawn, m_page, &AlarmsPage::withdrawJournalLines);
    connect(m_monitor, &AlarmMonitor::shownChanged, this, &AlarmsFeature::showAlarms);
    connect(&frame.presenter(), &TelemetryPresenter::repainted, m_monitor, &AlarmMonitor::viewsRepainted);
    // The page is a window of its own, so closing the main one would not by itself close it.
    connect(&frame, &WindowFrame::closing, m_page, &QWidget::close);
}

AlarmsFeature::~AlarmsFeature()
{
    // Deleting a child also takes it off its parent's list, so the window does not delete it a
    // second time.
    delete m_monitor;
}

void AlarmsFeature::createPage()
{
    QMainWindow &window = m_frame.window();
    m_page = new AlarmsPage(m_frame.settings(), &window);
    m_page->setObjectName(QStringLiteral("pgAlarms"));
    m_page->setWindowFlag(Qt::Window);
    m_page->setWindowTitle(QStringLiteral("Тревоги"));
    m_page->resize(900, 760);
    auto *open = new QPushButton(QStringLiteral("Тревоги…"), &window);
    open->setObjectName(QStringLiteral("alarmsButton"));
    open->setFlat(true);
    connect(open, &QPushButton::clicked, m_page, [page = m_page] {
        page->show();
        page->raise();
        page->activateWindow();
    });
    m_frame.addStatusWidget(open);
}

void AlarmsFeature::createVoice()
{
    QMainWindow &window = m_frame.window();
    m_voice = new AlarmVoice({}, &window);
    m_voice->setMuted(m_page->settings().muted);
    auto *mute = new MuteButton(&window);
    mute->setMuted(m_page->settings().muted);
    m_frame.addStatusWidget(mute);

    connect(mute, &MuteButton::toggled, this, [this](bool muted) {
        m_voice->setMuted(muted);
        m_page->setMuted(muted);
    });
    connect(m_page, &AlarmsPage::testRequested, m_voice, &AlarmVoice::test);
    connect(m_monitor, &AlarmMonitor::callout, m_voice, &AlarmVoice::say);
    connect(m_voice, &AlarmVoice::notice, m_page, [page = m_page](const QString &text) {
        page->addJournalLine(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + text);
    });
    connect(m_voice, &AlarmVoice::statusChanged, m_page,
            [this] { m_page->setVoiceStatus(m_voice->statusText()); });
    // Started after the connections, so a notice about stepping down at startup reaches the
    // journal. statusChanged comes only when the output changes, so the line below is what fills
    // the status when the first output works.
    m_voice->start();
    m_page->setVoiceStatus(m_voice->statusText());
}

void AlarmsFeature::showAlarms()
{
    m_bar->showAlarms(AlarmBar::describe(m_monitor->engine()));
    InstrumentAlarms::show(m_instruments, m_monitor->engine());
}
