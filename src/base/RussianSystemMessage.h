#pragma once

#include <QString>

// The common system errors in the program's own Russian words, for messages
// of the window's own; the log lines keep the system's text. Others fall back
// to the system's text.
class RussianSystemMessage
{
public:
    static QString text(int errorCode);
};
