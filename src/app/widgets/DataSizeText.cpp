#include "app/widgets/DataSizeText.h"

#include <QLocale>

#include <iterator>

namespace {

// 1 байт, 2 байта, 5 байт, 21 байт, 22 байта, 112 байт.
QString byteWord(qint64 count)
{
    const qint64 last = count % 10;
    const qint64 lastTwo = count % 100;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QStringLiteral("байта");
    return QStringLiteral("байт");
}

} // namespace

QString DataSizeText::text(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + u' ' + byteWord(bytes);
    const char16_t *const units[] = {u"КБ", u"МБ", u"ГБ", u"ТБ"};
    double value = double(bytes) / 1024;
    int unit = 0;
    // One decimal stays below 1024 once rounded, or the next unit reads better.
    while (value >= 1023.95 && unit + 1 < int(std::size(units))) {
        value /= 1024;
        ++unit;
    }
    QLocale russian(QLocale::Russian);
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    return russian.toString(value, 'f', 1) + u' ' + QString::fromUtf16(units[unit]);
}
