/*
 * Frames an NMEA body with its checksum, the XOR of its bytes in two hex digits.
 */
#include "NmeaSentence.h"

namespace NmeaSentence {

QByteArray of(const QByteArray &body)
{
    char sum = 0;
    for (const char c : body)
        sum ^= c;
    return '$' + body + '*' + QByteArray::number(quint8(sum), 16).toUpper().rightJustified(2, '0') + "\r\n";
}

} // namespace NmeaSentence
