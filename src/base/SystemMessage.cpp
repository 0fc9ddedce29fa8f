#include "SystemMessage.h"

#include <cstring>

namespace {

// strerror_r in either flavour: GNU returns its text, which may not be the
// buffer; XSI fills the buffer and returns 0 or an error.
[[maybe_unused]] const char *messageOf(const char *text, const char *)
{
    return text;
}
[[maybe_unused]] const char *messageOf(int, const char *buffer)
{
    return buffer;
}

} // namespace

QString SystemMessage::text(int errorCode)
{
    char buffer[256] = {};
    return trimmed(QString::fromLocal8Bit(messageOf(strerror_r(errorCode, buffer, sizeof buffer), buffer)));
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
