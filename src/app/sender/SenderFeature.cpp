/*
 * Puts a choice of telemetry sender in the corner of the page tabs and a controller panel on the
 * instruments page. The stored choice is applied to the flight state before the panel is built, so
 * the panel's first refresh already goes by it. Later choices are saved and passed to the session,
 * and the panel picks up their effect at its next timed refresh.
 */
#include "SenderFeature.h"

#include "ControllerPanel.h"
#include "app/instruments/InstrumentsPage.h"
#include "app/widgets/ShownPageTimer.h"

#include "app/frame/MainWindowUi.h"
#include "app/frame/WindowFrame.h"
#include "flight/Sender.h"
#include "session/TelemetrySession.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QTabWidget>

SenderFeature::SenderFeature(WindowFrame &frame, InstrumentsPage &instruments, QObject *parent) : QObject(parent)
{
    MainWindowUi &ui = frame.ui();
    auto *box = new QWidget(ui.pgPages);
    box->setObjectName(QStringLiteral("senderBox"));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(3);
    // No caption beside it: with every page's tab the bar has room for the box alone.
    m_choice = new QComboBox(box);
    m_choice->setObjectName(QStringLiteral("cmbSender"));
    m_choice->setAccessibleName(QStringLiteral("Отправитель телеметрии"));
    m_choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The sender's number is kept as item data, and both the lookup of the stored choice and the
    // handler go by it, so rows can be reordered freely.
    for (const Sender s : {Sender::Auto, Sender::FrSkySensors, Sender::Betaflight, Sender::INav, Sender::ArduPilot})
        // "авто" alone would not say what is automatic; a sender's name says it itself.
        m_choice->addItem(s == Sender::Auto ? QStringLiteral("Отправитель: авто") : SenderNames::text(s), int(s));
    m_choice->setToolTip(QStringLiteral("Отправитель телеметрии: чьи правила у кадров хаба, датчики FrSky или "
                                        "полётный контроллер. В режиме «авто» отправитель узнаётся по данным"));
    layout->addWidget(m_choice);
    ui.pgPages->setCornerWidget(box, Qt::TopRightCorner);

    TelemetrySession &session = frame.session();
    AppSettings &settings = frame.settings();
    const Sender stored = settings.sender();
    m_choice->setCurrentIndex(m_choice->findData(int(stored)));
    session.flight().setSender(stored);
    // activated comes only from the user, not from setCurrentIndex, so restoring a choice never
    // writes it back. The session and settings are held by reference and must outlive this object.
    connect(m_choice, &QComboBox::activated, this, [this, &session, &settings](int index) {
        const Sender s = Sender(m_choice->itemData(index).toInt());
        settings.setSender(s);
        session.setSender(s);
    });

    // The panel judges stale values by the session's clock, not by one of its own.
    m_panel = new ControllerPanel(session.flight(), [&session] { return session.core().now(); });
    instruments.addPanel(m_panel);
    new ShownPageTimer(instruments, InstrumentsPage::RedrawIntervalMs, [this] { m_panel->refresh(); });

    // The box is seen only on the settings page. currentChanged says nothing of the page already
    // open, hence the direct call at the end; with the box as context, the connection ends when
    // the box is destroyed.
    const auto showWithSettings = [box, &ui] { box->setVisible(ui.pgPages->currentWidget() == ui.pgPagesSettings); };
    connect(ui.pgPages, &QTabWidget::currentChanged, box, showWithSettings);
    showWithSettings();
}
