/*
 * Escapes each message, then writes it to stderr as one UTF-8 line, flushed at once.
 */
#include "CliMessage.h"

#include "base/PrintableText.h"

#include <cstdio>

void CliMessage::error(const QString &message)
{
    line(QStringLiteral("dtelemetry-cli: ") + message);
}

void CliMessage::line(const QString &text)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(PrintableText::escaped(text)));
    std::fflush(stderr);
}
