#pragma once

#include <QObject>

class ControllerPanel;
class InstrumentsPage;
class QComboBox;
class WindowFrame;

// "Отправитель телеметрии" on the settings page: whose conventions the hub
// frames follow. The settings page has no free room among its controls, so
// the choice sits at the right of the page control's tabs, shown while
// that page is. A change starts the flight state's values again. What only
// a controller sends goes to a panel of the instruments page.
class SenderFeature : public QObject
{
    Q_OBJECT
public:
    SenderFeature(WindowFrame &frame, InstrumentsPage &instruments, QObject *parent = nullptr);

    QComboBox *choice() const { return m_choice; }
    ControllerPanel *panel() const { return m_panel; }

private:
    QComboBox *m_choice;
    ControllerPanel *m_panel;
};
