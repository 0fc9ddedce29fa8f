#pragma once

#include <QRect>

class QWidget;

// A window drawn for 96 dpi may not fit a small or scaled screen: it is
// shrunk and moved onto the screen's free area, or left as it is.
class ScreenFit
{
public:
    static QRect fitted(QRect window, QRect available);
    // Fits a window not yet shown onto the screen it will open on; true
    // when it had to be made smaller.
    static bool fit(QWidget &window);
};
