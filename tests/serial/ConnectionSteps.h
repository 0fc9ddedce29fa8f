#pragma once

#include "serial/CommConnection.h"

#include <QByteArray>
#include <QString>
#include <QTest>

// What the window does on every change of cmbComPort's text.
inline void portChanged(CommConnection &connection, const QString &name)
{
    if (connection.hasReader())
        connection.StopCommThread();
    connection.closePort();
    QString error;
    QVERIFY2(connection.StartCommThread(name, &error), qPrintable(error));
}

// Every byte value in order, `repeats` times over.
inline QByteArray everyByteValue(int repeats)
{
    QByteArray bytes;
    for (int r = 0; r < repeats; ++r) {
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    }
    return bytes;
}
