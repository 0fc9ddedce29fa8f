#include "Duration.h"

QString Duration::text(qint64 ms, Hours hours, Fraction fraction)
{
    const QLatin1Char zero('0');
    const quint64 magnitude = ms < 0 ? 0 - quint64(ms) : quint64(ms);
    const quint64 s = magnitude / 1000;
    QString out = QStringLiteral("%1:%2:%3")
                      .arg(s / 3600, hours == Hours::TwoDigits ? 2 : 0, 10, zero)
                      .arg(s / 60 % 60, 2, 10, zero)
                      .arg(s % 60, 2, 10, zero);
    if (fraction == Fraction::Milliseconds)
        out += QStringLiteral(".%1").arg(magnitude % 1000, 3, 10, zero);
    return ms < 0 ? u'-' + out : out;
}
