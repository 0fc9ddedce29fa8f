/*
 * Creates the page once, as a window that stays hidden until the status bar button is clicked and
 * lives as long as the main window. The page reads the session's flight state and clock by
 * reference, so both must outlive it.
 */
#include "app/flightview/FlightViewFeature.h"

#include "app/flightview/FlightViewPage.h"
#include "app/frame/WindowFrame.h"
#include "session/TelemetrySession.h"
#include "settings/AppSettings.h"

#include <QMainWindow>
#include <QPushButton>

FlightViewFeature::FlightViewFeature(WindowFrame &frame)
{
    TelemetrySession &session = frame.session();
    QMainWindow &window = frame.window();
    m_page = new FlightViewPage(
        session.flight(), [&session] { return session.core().now(); }, frame.settings(), &window);
    m_page->setObjectName(QStringLiteral("pgFlight"));
    // A widget with a parent would otherwise be embedded in it; the flag keeps the ownership but
    // gives the page its own window.
    m_page->setWindowFlag(Qt::Window);
    m_page->setWindowTitle(QStringLiteral("Полёт"));
    m_page->resize(1000, 700);
    const AlarmSettings alarms = frame.settings().alarms();
    m_page->setSignalMarks(alarms.rule(AlarmId::SignalLow).threshold,
                           alarms.rule(AlarmId::SignalCritical).threshold);

    auto *open = new QPushButton(QStringLiteral("Полёт…"), &window);
    open->setObjectName(QStringLiteral("flightViewButton"));
    open->setFlat(true);
    open->setToolTip(QStringLiteral("Крупные приборы для пилота, в отдельном окне"));
    // On a page already open, show() changes nothing, and the other two calls bring it forward.
    QObject::connect(open, &QPushButton::clicked, m_page, [page = m_page] {
        page->show();
        page->raise();
        page->activateWindow();
    });
    frame.addStatusWidget(open);
    QObject::connect(&frame, &WindowFrame::closing, m_page, &QWidget::close);
}
