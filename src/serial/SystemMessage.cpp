#include "SystemMessage.h"

#include <cstring>

QString SystemMessage::text(int errorCode)
{
    char buffer[256] = {};
    // GNU strerror_r: thread-safe, returns a pointer that may not be buffer.
    const char *message = strerror_r(errorCode, buffer, sizeof buffer);
    return trimmed(QString::fromLocal8Bit(message));
}

QString SystemMessage::trimmed(const QString &message)
{
    qsizetype end = message.size();
    while (end > 0) {
        const QChar c = message.at(end - 1);
        if (c.unicode() > 32 && c != QLatin1Char('.'))
            break;
        --end;
    }
    return message.left(end);
}
