/*
 * Turns a record into the texts of the live edits, driven by a table of slots indexed by Edit. One
 * path builds every text afresh; the other keeps the last record and texts, and builds a new
 * string only where the slots changed and the joined text really differs.
 */
#include "LiveValues.h"

#include "RecordSlots.h"
#include "TTelemetryRecord.h"

namespace {

using Source = RecordSlots::Value;
constexpr auto Sources = RecordSlots::liveEdits();
// Only the count is checked here. The order of Edit must follow liveOrder: Speed is 6 and so picks
// the entry with slots 0x11 and 0x19.
static_assert(Sources.size() == LiveValues::EditCount);

QString text(const TTelemetryRecord &r, const Source &source)
{
    return source.isTwoPart() ? r.joined(source.slot, source.fraction) : r.slot(source.slot);
}

// Inline slot texts are ASCII bytes: compared here code unit by code unit.
bool sameAscii(const QChar *shown, QAnyStringView text)
{
    const auto *bytes = static_cast<const char *>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (shown[i].unicode() != uchar(bytes[i]))
            return false;
    }
    return true;
}

bool sameText(const QString &shown, const TTelemetryRecord &r, const Source &source)
{
    const bool twoPart = source.isTwoPart();
    // A wide slot answers false without a comparison, which only costs the caller a rebuild.
    if (!r.isAscii(source.slot) || (twoPart && !r.isAscii(source.fraction)))
        return false;
    const QAnyStringView whole = r.slotView(source.slot);
    const QAnyStringView fraction = twoPart ? r.slotView(source.fraction) : QAnyStringView();
    // The size test must come first, as it keeps both comparisons inside `shown`. For "123" and
    // "45" it requires five characters, then compares the fraction from offset 3.
    return shown.size() == whole.size() + fraction.size() && sameAscii(shown.constData(), whole) &&
           sameAscii(shown.constData() + whole.size(), fraction);
}

} // namespace

LiveValues::Texts LiveValues::UpdateLiveValues(const TTelemetryRecord &record)
{
    Texts texts;
    for (int i = 0; i < EditCount; ++i) {
        if (!record.isEmpty(Sources[i].slot))
            texts[i] = text(record, Sources[i]);
    }
    return texts;
}

const LiveValues::Texts &LiveValues::update(const TTelemetryRecord &record)
{
    for (int i = 0; i < EditCount; ++i) {
        const Source &source = Sources[i];
        if (m_hasLast && record.sameSlot(source.slot, m_last) &&
            (!source.isTwoPart() || record.sameSlot(source.fraction, m_last)))
            continue;
        std::optional<QString> &shown = m_texts[i];
        // The whole part alone decides: a filled fraction beside an empty whole still gives
        // nullopt. Changed slots may also join to the same text, as "1" with "23" and "12" with
        // "3" do, and then the string is kept.
        if (record.isEmpty(source.slot))
            shown.reset();
        else if (!shown || !sameText(*shown, record, source))
            shown = text(record, source);
    }
    m_last = record;
    m_hasLast = true;
    return m_texts;
}

const char *LiveValues::editName(Edit edit)
{
    return Sources.at(edit).liveEdit;
}
