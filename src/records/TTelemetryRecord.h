#pragma once

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstring>
#include <vector>

// One snapshot of all values: slot n holds the decimal text of hub data ID n,
// slots 41 to 44 the link values. An empty slot means no value.
//
// Every record is carried forward, frozen, tabled and written out, so the
// usual slot text (a short ASCII number or link text) is kept inline and
// copied without allocating; only a rare long or non-ASCII text takes a
// QString of its own.
class TTelemetryRecord
{
public:
    static constexpr int SlotCount = 71;
    static constexpr int MaxSlotLength = 100;
    static constexpr int InlineCapacity = 15;

    QString slot(int n) const;
    // The slot's text without a copy: Latin-1 (all ASCII) when inline, UTF-16 otherwise.
    QAnyStringView slotView(int n) const
    {
        const Slot &s = m_slots.at(n);
        if (s.length == Wide)
            return QStringView(wideText(n));
        return QLatin1StringView(s.text, s.length);
    }
    // The text of a slot that is inline (isAscii(n)), its number unchecked:
    // for the per-record loops over the slot map. Its buffer has room for
    // InlineCapacity bytes, however short the text.
    QLatin1StringView inlineText(int n) const
    {
        return QLatin1StringView(m_slots[n].text, m_slots[n].length);
    }
    // An inline slot's length and bytes as two words: equal words, equal texts.
    std::array<quint64, 2> inlineKey(int n) const
    {
        std::array<quint64, 2> key;
        std::memcpy(key.data(), &m_slots[n], sizeof(Slot));
        return key;
    }
    bool isEmpty(int n) const { return m_slots.at(n).length == 0; }
    // True when the text is inline, so slotView(n) is plain ASCII.
    bool isAscii(int n) const { return m_slots.at(n).length != Wide; }
    // True when every slot is inline.
    bool isAscii() const { return m_wide.empty(); }
    // True when slot n holds the same text here and in `other`.
    bool sameSlot(int n, const TTelemetryRecord &other) const
    {
        const Slot &a = m_slots[n];
        const Slot &b = other.m_slots[n];
        // Inline bytes past the text are kept zero, so equal texts are equal rows.
        if (std::memcmp(&a, &b, sizeof(Slot)) != 0)
            return false;
        return a.length != Wide || wideText(n) == other.wideText(n);
    }

    // Slots as bits: slot n is bit n % 64 of word n / 64.
    using SlotMask = std::array<quint64, 2>;
    static void addSlot(SlotMask &mask, int n) { mask[n / 64] |= quint64(1) << (n % 64); }
    // The slots that hold a text.
    const SlotMask &filledSlots() const { return m_filled; }
    // Empties the slots; returns those that held a text.
    SlotMask clearSlots(const SlotMask &which);

    // Texts are cut to MaxSlotLength characters.
    void setSlot(int n, const QString &text) { setSlot(n, QStringView(text)); }
    void setSlot(int n, QStringView text);
    // `text` must be ASCII.
    void setAsciiSlot(int n, QLatin1StringView text);
    void setSlotNumber(int n, int value);
    void clearSlot(int n)
    {
        Slot &s = m_slots.at(n);
        if (s.length == Wide)
            dropWide(n);
        s = Slot{};
        setFilled(n, false);
    }

    // Two-part values: the whole part's text followed directly by the fraction's.
    QString joined(int whole, int fraction) const;
    QString GpsAltitudeText() const { return joined(1, 9); }
    QString GpsSpeedText() const { return joined(17, 25); }
    QString LongitudeText() const { return joined(18, 26); }
    QString LatitudeText() const { return joined(19, 27); }
    QString CourseText() const { return joined(20, 28); }

    bool operator==(const TTelemetryRecord &other) const;

private:
    static constexpr quint8 Wide = 0xFF; // the length of a slot whose text is in m_wide

    // A slot's length, 0 to InlineCapacity or Wide, and its inline text; the
    // bytes past the text are always zero.
    struct Slot
    {
        quint8 length = 0;
        char text[InlineCapacity] = {};
    };
    static_assert(sizeof(Slot) == 16);

    struct WideText
    {
        int slot;
        QString text;
    };

    const QString &wideText(int n) const;
    void dropWide(int n);
    void setFilled(int n, bool filled)
    {
        const quint64 bit = quint64(1) << (n % 64);
        m_filled[n / 64] = filled ? m_filled[n / 64] | bit : m_filled[n / 64] & ~bit;
    }

    std::array<Slot, SlotCount> m_slots{};
    std::vector<WideText> m_wide;
    SlotMask m_filled{}; // kept with every change, so emptying a record's slots visits the filled ones only
};
