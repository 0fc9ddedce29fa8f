#pragma once

#include <QByteArray>
#include <QString>

// Text for XML character data and attribute values, UTF-8.
class XmlText
{
public:
    static QByteArray escaped(const QString &text);
};
