#include "TTelemetryRecord.h"

#include "decode/DecimalText.h"

#include <algorithm>
#include <cstring>

QString TTelemetryRecord::slot(int n) const
{
    const quint8 length = m_length.at(n);
    if (length == Wide)
        return wideText(n);
    return QString::fromLatin1(m_inline[n].data(), length);
}

void TTelemetryRecord::setSlot(int n, QStringView text)
{
    text = text.first(std::min<qsizetype>(text.size(), MaxSlotLength));
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii && text.size() <= InlineCapacity) {
        if (m_length.at(n) == Wide)
            dropWide(n);
        char *out = m_inline[n].data();
        for (const QChar c : text)
            *out++ = char(c.unicode());
        m_length[n] = quint8(text.size());
        return;
    }
    if (m_length.at(n) == Wide) {
        auto it = std::find_if(m_wide.begin(), m_wide.end(), [n](const WideText &w) { return w.slot == n; });
        it->text = text.toString();
        return;
    }
    m_wide.push_back({n, text.toString()});
    m_length[n] = Wide;
}

void TTelemetryRecord::setAsciiSlot(int n, QLatin1StringView text)
{
    if (text.size() > InlineCapacity) {
        setSlot(n, QString(text));
        return;
    }
    if (m_length.at(n) == Wide)
        dropWide(n);
    std::memcpy(m_inline[n].data(), text.data(), size_t(text.size()));
    m_length[n] = quint8(text.size());
}

void TTelemetryRecord::setSlotNumber(int n, int value)
{
    const DecimalText digits(value);
    setAsciiSlot(n, digits.view());
}

QString TTelemetryRecord::joined(int whole, int fraction) const
{
    if (m_length.at(whole) == Wide || m_length.at(fraction) == Wide)
        return slot(whole) + slot(fraction);
    const int wholeLength = m_length[whole];
    QString text(wholeLength + m_length[fraction], Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < wholeLength; ++i)
        *out++ = QLatin1Char(m_inline[whole][i]);
    for (int i = 0; i < m_length[fraction]; ++i)
        *out++ = QLatin1Char(m_inline[fraction][i]);
    return text;
}

bool TTelemetryRecord::operator==(const TTelemetryRecord &other) const
{
    for (int n = 0; n < SlotCount; ++n) {
        const quint8 length = m_length[n];
        if (length != other.m_length[n])
            return false;
        if (length == Wide) {
            if (wideText(n) != other.wideText(n))
                return false;
        } else if (std::memcmp(m_inline[n].data(), other.m_inline[n].data(), length) != 0) {
            return false;
        }
    }
    return true;
}

const QString &TTelemetryRecord::wideText(int n) const
{
    return std::find_if(m_wide.begin(), m_wide.end(), [n](const WideText &w) { return w.slot == n; })->text;
}

void TTelemetryRecord::dropWide(int n)
{
    m_wide.erase(std::remove_if(m_wide.begin(), m_wide.end(), [n](const WideText &w) { return w.slot == n; }),
                 m_wide.end());
}
