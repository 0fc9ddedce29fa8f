#pragma once

#include <QObject>

class QComboBox;
class WindowFrame;

// "Отправитель телеметрии" on the settings page: whose conventions the hub
// frames follow. The settings page has no free room among its controls, so
// the choice sits at the right of the page control's tabs, shown while
// that page is. A change starts the flight state's values again.
class SenderFeature : public QObject
{
    Q_OBJECT
public:
    explicit SenderFeature(WindowFrame &frame, QObject *parent = nullptr);

    QComboBox *choice() const { return m_choice; }

private:
    QComboBox *m_choice;
};
