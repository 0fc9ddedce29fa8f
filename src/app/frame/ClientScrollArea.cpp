#include "app/frame/ClientScrollArea.h"

#include <QMainWindow>
#include <QScrollBar>
#include <QStyle>

ClientScrollArea::ClientScrollArea(QMainWindow &window, QSize designed) : QScrollArea(&window)
{
    setObjectName(QStringLiteral("clientScrollArea"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    QWidget *client = window.takeCentralWidget();
    // A vertical scroll bar may take its width from the designed width: the
    // controls held at the right move left, and nothing needs scrolling sideways.
    QSize minimum = designed;
    minimum.rwidth() -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    client->setMinimumSize(minimum);
    setWidget(client);
    window.setCentralWidget(this);
}
