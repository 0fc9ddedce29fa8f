/*
 * Creates the instruments page, inserts it into the page control and adds the link diagnosis
 * twice: as a panel on that page and as a one-line summary on the settings page. Both diagnosis
 * views read session.linkFigures() through the same callback.
 */
#include "app/instruments/InstrumentsFeature.h"

#include "app/frame/MainWindowUi.h"
#include "app/frame/WindowFrame.h"
#include "app/instruments/InstrumentsPage.h"
#include "app/instruments/LinkDiagnosisLine.h"
#include "app/instruments/LinkDiagnosisPanel.h"
#include "app/widgets/CompactTextView.h"
#include "session/TelemetrySession.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

InstrumentsFeature::InstrumentsFeature(WindowFrame &frame)
{
    TelemetrySession &session = frame.session();
    // Capturing the local reference by reference binds to the session itself, so the callback
    // works after the constructor returns, for as long as the session lives.
    m_page = new InstrumentsPage(session.flight(), [&session] { return session.core().now(); },
                                 frame.settings());
    frame.insertPage(2, m_page, QStringLiteral("pgInstruments"), QStringLiteral("Приборы"));
    QMainWindow &window = frame.window();
    m_page->setConfirm([&window](const QString &question) {
        return QMessageBox::question(&window, window.windowTitle(), question) == QMessageBox::Yes;
    });
    addLinkDiagnosis(frame);
}

void InstrumentsFeature::addLinkDiagnosis(WindowFrame &frame)
{
    TelemetrySession &session = frame.session();
    const LinkDiagnosisPanel::Source figures = [&session] { return session.linkFigures(); };
    m_page->addPanel(new LinkDiagnosisPanel(figures));
    // The page's only free room is the strip between the file row and the
    // packet view, 12 pixels high: hence a smaller font than the page's own.
    MainWindowUi &ui = frame.ui();
    auto *line = new LinkDiagnosisLine(figures, ui.pgPagesSettings);
    QFont font = line->font();
    font.setPixelSize(10);
    line->setFont(font);
    // The width stops 4 pixels before the file button: 3 + (x - 7) = x - 4. The height ends where
    // the packet view begins.
    line->setGeometry(3, 44, ui.butSelectFile->x() - 7, ui.memPacketsData->y() - 44);
}
