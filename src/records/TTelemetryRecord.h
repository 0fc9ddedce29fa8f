#pragma once

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QString>

#include <array>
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
        const quint8 length = m_length.at(n);
        if (length == Wide)
            return QStringView(wideText(n));
        return QLatin1StringView(m_inline[n].data(), length);
    }
    bool isEmpty(int n) const { return m_length.at(n) == 0; }
    // True when the text is inline, so slotView(n) is plain ASCII.
    bool isAscii(int n) const { return m_length.at(n) != Wide; }
    // True when every slot is inline.
    bool isAscii() const { return m_wide.empty(); }

    // Texts are cut to MaxSlotLength characters.
    void setSlot(int n, const QString &text) { setSlot(n, QStringView(text)); }
    void setSlot(int n, QStringView text);
    // `text` must be ASCII.
    void setAsciiSlot(int n, QLatin1StringView text);
    void setSlotNumber(int n, int value);
    void clearSlot(int n)
    {
        if (m_length.at(n) == Wide)
            dropWide(n);
        m_length[n] = 0;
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
    static constexpr quint8 Wide = 0xFF; // m_length of a slot whose text is in m_wide

    struct WideText
    {
        int slot;
        QString text;
    };

    const QString &wideText(int n) const;
    void dropWide(int n);

    std::array<quint8, SlotCount> m_length{}; // 0 to InlineCapacity, or Wide
    std::array<std::array<char, InlineCapacity>, SlotCount> m_inline{};
    std::vector<WideText> m_wide;
};
