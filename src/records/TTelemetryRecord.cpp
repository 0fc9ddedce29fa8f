/*
 * Keeps each slot's text in one of two forms: short ASCII inside the slot, or a QString in m_wide
 * with the slot's length set to Wide. Every change must keep the slot, its m_wide entry and its
 * m_filled bit in step. Inline texts are built in a fresh zeroed Slot, so no old bytes remain past
 * the text to upset the bytewise comparison in sameSlot.
 */
#include "TTelemetryRecord.h"

#include "decode/DecimalText.h"

#include <QtAlgorithms>

#include <algorithm>

QString TTelemetryRecord::slot(int n) const
{
    const Slot &s = m_slots.at(n);
    if (s.length == Wide)
        return wideText(n);
    return QString::fromLatin1(s.text, s.length);
}

void TTelemetryRecord::setSlot(int n, QStringView text)
{
    text = text.first(std::min<qsizetype>(text.size(), MaxSlotLength));
    Slot &s = m_slots.at(n);
    if (text.size() <= InlineCapacity) {
        // Copied and checked for ASCII in one pass: link texts come this way
        // with every sensor frame.
        Slot fresh;
        // ORing all units lets one test cover the whole text, since a unit of 0x80 or more leaves
        // a high bit set: 0x41 and 0xB0 give 0xF1.
        char16_t seen = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            seen |= c;
            fresh.text[i] = char(c);
        }
        if (seen < 0x80) {
            // Must run before the slot is overwritten, because the Wide length is the only mark
            // that an m_wide entry exists.
            if (s.length == Wide)
                dropWide(n);
            fresh.length = quint8(text.size());
            s = fresh;
            setFilled(n, !text.isEmpty());
            return;
        }
    }
    // The filled bit is already set here and stays right, as an empty text always takes the inline
    // path above.
    if (s.length == Wide) {
        auto it = std::find_if(m_wide.begin(), m_wide.end(), [n](const WideText &w) { return w.slot == n; });
        it->text = text.toString();
        return;
    }
    m_wide.push_back({n, text.toString()});
    s = Slot{};
    s.length = Wide;
    setFilled(n, true);
}

void TTelemetryRecord::setAsciiSlot(int n, QLatin1StringView text)
{
    if (text.size() > InlineCapacity) {
        setSlot(n, QString(text));
        return;
    }
    Slot &s = m_slots.at(n);
    if (s.length == Wide)
        dropWide(n);
    Slot fresh;
    for (qsizetype i = 0; i < text.size(); ++i)
        fresh.text[i] = text.data()[i];
    fresh.length = quint8(text.size());
    s = fresh;
    setFilled(n, !text.isEmpty());
}

void TTelemetryRecord::setSlotNumber(int n, int value)
{
    // Even the longest int, -2147483648, has 11 characters and fits inline.
    const DecimalText digits(value);
    setAsciiSlot(n, digits.view());
}

QString TTelemetryRecord::joined(int whole, int fraction) const
{
    const Slot &w = m_slots.at(whole);
    const Slot &f = m_slots.at(fraction);
    // Wide is a marker (255), not a length, so it must be ruled out before the lengths are added.
    if (w.length == Wide || f.length == Wide)
        return slot(whole) + slot(fraction);
    QString text(w.length + f.length, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < w.length; ++i)
        *out++ = QLatin1Char(w.text[i]);
    for (int i = 0; i < f.length; ++i)
        *out++ = QLatin1Char(f.text[i]);
    return text;
}

TTelemetryRecord::SlotMask TTelemetryRecord::clearSlots(const SlotMask &which)
{
    // Empty slots are all zero already.
    const SlotMask held{m_filled[0] & which[0], m_filled[1] & which[1]};
    for (int word = 0; word < int(held.size()); ++word) {
        // Each round drops the lowest set bit, so slots are visited in ascending order; bit 3 of
        // word 1 is slot 67.
        for (quint64 bits = held[word]; bits != 0; bits &= bits - 1)
            clearSlot(word * 64 + qCountTrailingZeroBits(bits));
    }
    return held;
}

bool TTelemetryRecord::operator==(const TTelemetryRecord &other) const
{
    // Texts alone are compared: m_filled follows from them, and the order of m_wide depends on the
    // order of the calls.
    for (int n = 0; n < SlotCount; ++n) {
        if (!sameSlot(n, other))
            return false;
    }
    return true;
}

const QString &TTelemetryRecord::wideText(int n) const
{
    // Only for a slot marked Wide, which has exactly one entry here. The reference holds until
    // m_wide next changes.
    return std::find_if(m_wide.begin(), m_wide.end(), [n](const WideText &w) { return w.slot == n; })->text;
}

void TTelemetryRecord::dropWide(int n)
{
    // Leaves the slot itself marked Wide; the caller must overwrite it straight after.
    m_wide.erase(std::remove_if(m_wide.begin(), m_wide.end(), [n](const WideText &w) { return w.slot == n; }),
                 m_wide.end());
}
