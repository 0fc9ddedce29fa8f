#include "TemplatePlan.h"

#include "AsciiText.h"
#include "TemplateStepValues.h"
#include "records/RecordSlots.h"
#include "records/TTelemetryRecord.h"

#include <QtAlgorithms>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

TemplatePlan::~TemplatePlan() = default;

namespace {

constexpr auto StepSources = RecordSlots::templateSteps();

// Eight ASCII bytes widened to UTF-16 at once.
inline void widenEight(char16_t *out, const char *from)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
    for (int i = 0; i < 8; ++i)
        out[i] = char16_t(uchar(from[i]));
#endif
}

// A piece widened eight bytes at a time: one shorter than eight leaves a tail
// the next piece overwrites, so `from` needs eight bytes of room and `out`
// eight characters. Returns the end of the piece's text.
inline char16_t *widen(char16_t *out, const char *from, qsizetype length)
{
    widenEight(out, from);
    if (length > 8) {
        // The rest in eights, the last one ending where the piece does.
        for (qsizetype at = 8; at + 8 < length; at += 8)
            widenEight(out + at, from + at);
        widenEight(out + length - 8, from + length - 8);
    }
    return out + length;
}

} // namespace

TemplatePlan::TemplatePlan(const QString &templateText, const TemplateOutputWriter::Tags &tags)
    : m_template(templateText), m_values(std::make_unique<TemplateStepValues>())
{
    m_usable =
        AsciiText::isAscii(templateText) && std::all_of(tags.begin(), tags.end(), [](const QString &tag) {
            return AsciiText::isAscii(tag) && tag.size() <= MaxTagLength;
        });
    if (!m_usable)
        return;

    const auto *chars = reinterpret_cast<const char16_t *>(templateText.constData());
    std::vector<char16_t> text(chars, chars + templateText.size());
    // With room past the end for a fixed-size copy of the last piece.
    m_ascii.assign(chars, chars + templateText.size());
    m_ascii.resize(m_ascii.size() + 8);
    std::vector<qsizetype> origin(text.size()); // template index, or -1 for a mark
    for (size_t i = 0; i < origin.size(); ++i)
        origin[i] = qsizetype(i);

    for (int j = 0; j < TemplateOutputWriter::TagCount; ++j) {
        Step &step = m_steps[j];
        step.text = text;
        for (const QChar c : tags[j]) {
            const char lower = AsciiText::lower(char(c.unicode()));
            step.tag.append(lower);
            m_stepsWithChar[uchar(lower)] |= quint16(1u << j);
            if (lower >= 'a' && lower <= 'z')
                m_stepsWithChar[uchar(lower - 32)] |= quint16(1u << j);
        }
        if (step.tag.isEmpty())
            continue;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] >= FirstMark) {
                const int k = text[i] - FirstMark;
                m_marks[k][j].push_back(qsizetype(i));
                m_stepsFinding[k] |= quint16(1u << j);
            }
        }

        const size_t m = size_t(step.tag.size());
        std::vector<char16_t> next;
        std::vector<qsizetype> nextOrigin;
        size_t i = 0;
        while (i < text.size()) {
            size_t q = 0;
            while (q < m && i + q < text.size() && text[i + q] < 0x80 &&
                   AsciiText::lower(char(text[i + q])) == step.tag[qsizetype(q)])
                ++q;
            if (q == m) {
                next.push_back(char16_t(FirstMark + j));
                nextOrigin.push_back(-1);
                i += m;
            } else {
                next.push_back(text[i]);
                nextOrigin.push_back(origin[i]);
                ++i;
            }
        }
        text = std::move(next);
        origin = std::move(nextOrigin);
    }

    for (int k = 0; k < TemplateOutputWriter::TagCount; ++k) {
        m_bounded[k] = true;
        for (quint16 steps = m_stepsFinding[k]; steps != 0; steps &= quint16(steps - 1)) {
            const int j = qCountTrailingZeroBits(steps);
            for (const qsizetype mark : m_marks[k][j])
                m_bounded[k] = m_bounded[k] && boundedAt(j, mark);
        }
        if (m_stepsFinding[k] == 0)
            continue;
        if (!m_bounded[k])
            m_unbounded.push_back(k);
        else if (StepSources[k].fraction < 0)
            m_memos.push_back({k, StepSources[k].slot, -1});
        else
            m_twoPartMemos.push_back({k, StepSources[k].slot, StepSources[k].fraction});
    }

    std::vector<Piece> pieces;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= FirstMark) {
            const int k = int(text[i] - FirstMark);
            pieces.push_back({0, 0, k, StepSources[k].slot, StepSources[k].fraction});
            ++m_valuePieces;
        } else if (!pieces.empty() && pieces.back().step < 0 &&
                   pieces.back().from + pieces.back().length == origin[i]) {
            ++pieces.back().length;
            ++m_literalLength;
        } else {
            pieces.push_back({origin[i], 1, -1});
            ++m_literalLength;
        }
    }

    // Each value with the template text after it, for fill().
    for (const Piece &piece : pieces) {
        if (piece.step >= 0)
            m_runs.push_back({piece.slot, piece.fraction, 0, 0});
        else if (m_runs.empty() || m_runs.back().literalLength > 0)
            m_runs.push_back({-1, -1, piece.from, piece.length});
        else
            m_runs.back().literalFrom = piece.from, m_runs.back().literalLength = piece.length;
    }
}


bool TemplatePlan::holdsFor(const TTelemetryRecord &record)
{
    TemplateStepValues &values = *m_values;
    bool gathered = false;
    for (const int k : m_unbounded) {
        if (!gathered)
            gathered = values.gather(record);
        if (valueTouchesMatch(k, values))
            return false;
    }
    // One slot's words, or two slots' for a two-part value, compared without a branch.
    for (Memo &known : m_memos) {
        const auto key = record.inlineKey(known.slot);
        if (((key[0] ^ known.key[0]) | (key[1] ^ known.key[1])) != 0)
            recheck(known, record);
        if (!known.holds)
            return false;
    }
    for (Memo &known : m_twoPartMemos) {
        const auto whole = record.inlineKey(known.slot);
        const auto fraction = record.inlineKey(known.fraction);
        if (((whole[0] ^ known.key[0]) | (whole[1] ^ known.key[1]) | (fraction[0] ^ known.key[2]) |
             (fraction[1] ^ known.key[3])) != 0)
            recheck(known, record);
        if (!known.holds)
            return false;
    }
    return true;
}

// A bounded value's check reads its own text only.
void TemplatePlan::recheck(Memo &known, const TTelemetryRecord &record)
{
    TemplateStepValues &values = *m_values;
    const auto whole = record.inlineKey(known.slot);
    const auto fraction = known.fraction < 0 ? std::array<quint64, 2>{} : record.inlineKey(known.fraction);
    known.key = {whole[0], whole[1], fraction[0], fraction[1]};
    const QLatin1StringView text = record.inlineText(known.slot);
    // Fixed-size copies, as gather() makes them.
    char joined[3 * TTelemetryRecord::InlineCapacity];
    if (known.fraction >= 0 && !record.isEmpty(known.fraction)) {
        const QLatin1StringView rest = record.inlineText(known.fraction);
        std::memcpy(joined, text.data(), TTelemetryRecord::InlineCapacity);
        std::memcpy(joined + text.size(), rest.data(), TTelemetryRecord::InlineCapacity);
        values.text[known.value] = QLatin1StringView(joined, text.size() + rest.size());
    } else {
        values.text[known.value] = text;
    }
    known.holds = !valueTouchesMatch(known.value, values);
    values.text[known.value] = {};
}

bool TemplatePlan::valueTouchesMatch(int k, const TemplateStepValues &values) const
{
    quint16 steps = m_stepsFinding[k];
    // A match that takes in a value needs one of the value's characters;
    // an empty value can still join the text on its two sides.
    if (steps != 0 && !values.text[k].isEmpty()) {
        quint16 sharing = 0;
        for (const char c : values.text[k])
            sharing |= m_stepsWithChar[uchar(c) & 0x7F];
        steps &= sharing;
    }
    for (; steps != 0; steps &= quint16(steps - 1)) {
        const Step &step = m_steps[qCountTrailingZeroBits(steps)];
        for (const qsizetype mark : m_marks[k][qCountTrailingZeroBits(steps)]) {
            if (touchesMatch(step, mark, values))
                return true;
        }
    }
    return false;
}

// True when a match of step j's tag that takes in the value at `mark` can
// reach no other value: on each side, before the next mark, the text holds a
// character the tag does not, or the tag's length less one characters.
bool TemplatePlan::boundedAt(int j, qsizetype mark) const
{
    const Step &step = m_steps[j];
    const qsizetype reach = step.tag.size() - 1;
    const auto inTag = [&](char16_t c) { return c < 0x80 && (m_stepsWithChar[c] >> j) & 1; };
    qsizetype run = 0;
    for (qsizetype i = mark - 1; i >= 0 && run < reach; --i, ++run) {
        const char16_t c = step.text[size_t(i)];
        if (c >= FirstMark)
            return false;
        if (!inTag(c))
            break;
    }
    run = 0;
    for (size_t i = size_t(mark) + 1; i < step.text.size() && run < reach; ++i, ++run) {
        const char16_t c = step.text[i];
        if (c >= FirstMark)
            return false;
        if (!inTag(c))
            break;
    }
    return true;
}

// True when the tag matches a window of the step's real text that overlaps the
// value at `mark`, or spans it when it is empty.
bool TemplatePlan::touchesMatch(const Step &step, qsizetype mark, const TemplateStepValues &values) const
{
    const qsizetype m = step.tag.size();
    char buffer[2 * MaxTagLength + 2 * TTelemetryRecord::InlineCapacity];
    char *const valueStart = buffer + (m - 1);
    const auto textOf = [&](char16_t c) { return values.text[c - FirstMark]; };

    // Up to m - 1 characters on the left, written backwards.
    char *left = valueStart;
    for (qsizetype i = mark - 1; i >= 0 && left > buffer; --i) {
        const char16_t c = step.text[size_t(i)];
        if (c < FirstMark) {
            *--left = char(c);
            continue;
        }
        const QLatin1StringView v = textOf(c);
        for (qsizetype q = v.size() - 1; q >= 0 && left > buffer; --q)
            *--left = v[q].toLatin1();
    }
    const QLatin1StringView value = textOf(step.text[size_t(mark)]);
    std::memcpy(valueStart, value.data(), size_t(value.size()));
    char *const valueEnd = valueStart + value.size();
    char *right = valueEnd;
    char *const rightLimit = valueEnd + (m - 1);
    for (size_t i = size_t(mark) + 1; i < step.text.size() && right < rightLimit; ++i) {
        const char16_t c = step.text[i];
        if (c < FirstMark) {
            *right++ = char(c);
            continue;
        }
        for (const char v : textOf(c)) {
            if (right == rightLimit)
                break;
            *right++ = v;
        }
    }

    for (const char *w = left; w < valueEnd && w + m <= right; ++w) {
        qsizetype q = 0;
        while (q < m && AsciiText::lower(w[q]) == step.tag[q])
            ++q;
        if (q == m)
            return true;
    }
    return false;
}

void TemplatePlan::fill(const TTelemetryRecord &record, QString &line) const
{
    // Written as UTF-16 straight into the line, which keeps its buffer from
    // record to record; a two-part value as its two slots' texts one after the
    // other. Every source has room for widen()'s reads: the template's bytes
    // have spare bytes behind them, a slot's inline text fifteen.
    line.resize(m_literalLength + m_valuePieces * 2 * TTelemetryRecord::InlineCapacity + 8);
    char16_t *const start = reinterpret_cast<char16_t *>(line.data());
    char16_t *out = start;
    for (const Run &run : m_runs) {
        if (run.slot >= 0) {
            const QLatin1StringView whole = record.inlineText(run.slot);
            out = widen(out, whole.data(), whole.size());
            if (run.fraction >= 0) {
                const QLatin1StringView fraction = record.inlineText(run.fraction);
                out = widen(out, fraction.data(), fraction.size());
            }
        }
        out = widen(out, m_ascii.data() + run.literalFrom, run.literalLength);
    }
    line.resize(out - start);
}
