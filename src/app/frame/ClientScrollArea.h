#pragma once

#include <QScrollArea>

class QMainWindow;

// The room between the bars, holding the window's client area. A bar that
// comes takes its room from here, so the window keeps its size and the
// status bar its place. The client never gets less than its designed height:
// where less is left the pages keep their places and scroll instead.
class ClientScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    // Takes the window's central widget, drawn for `designed`.
    ClientScrollArea(QMainWindow &window, QSize designed);

    QWidget *client() const { return widget(); }
};
