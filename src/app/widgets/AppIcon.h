#pragma once

#include <QIcon>

// The program's icon, drawn at run time so no image files ship with it:
// a receiver box with an antenna sending out radio waves.
class AppIcon
{
public:
    static QIcon create();
    static QPixmap draw(int size);
};
