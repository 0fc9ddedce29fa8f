#pragma once

#include <QString>

// A file's size as the status bar shows it, in Russian units: "512 байт",
// "20,7 КБ", "1,5 МБ" (1 КБ = 1024 байт).
class DataSizeText
{
public:
    static QString text(qint64 bytes);
};
