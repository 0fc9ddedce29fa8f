#include "TemplatePlan.h"

#include "AsciiText.h"
#include "TemplateStepValues.h"
#include "records/TTelemetryRecord.h"

#include <QVarLengthArray>
#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

TemplatePlan::TemplatePlan(const QString &templateText, const TemplateOutputWriter::Tags &tags)
    : m_template(templateText)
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
    m_ascii.resize(m_ascii.size() + TTelemetryRecord::InlineCapacity);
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
    }

    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= FirstMark) {
            m_pieces.push_back({0, 0, int(text[i] - FirstMark)});
            ++m_valuePieces;
        } else if (!m_pieces.empty() && m_pieces.back().step < 0 &&
                   m_pieces.back().from + m_pieces.back().length == origin[i]) {
            ++m_pieces.back().length;
            ++m_literalLength;
        } else {
            m_pieces.push_back({origin[i], 1, -1});
            ++m_literalLength;
        }
    }
}

namespace {

// Values are a few characters: compared here rather than through a library call.
template <typename Memo> bool sameText(const Memo &known, QLatin1StringView value)
{
    if (known.length != value.size())
        return false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (known.text[i] != value.data()[i])
            return false;
    }
    return true;
}

} // namespace

bool TemplatePlan::holdsFor(const TemplateStepValues &values)
{
    for (int k = 0; k < TemplateOutputWriter::TagCount; ++k) {
        if (m_stepsFinding[k] == 0)
            continue;
        if (!m_bounded[k]) {
            if (valueTouchesMatch(k, values))
                return false;
            continue;
        }
        const QLatin1StringView value = values.text[k];
        Memo &known = m_memo[k];
        if (!sameText(known, value)) {
            known.holds = !valueTouchesMatch(k, values);
            known.length = value.size();
            std::memcpy(known.text, value.data(), size_t(value.size()));
        }
        if (!known.holds)
            return false;
    }
    return true;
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

void TemplatePlan::fill(const TemplateStepValues &values, QString &line) const
{
    // The line is put together as bytes, every piece of up to CopyWidth taken
    // by one fixed-size copy (each source has room for it, and so has the
    // buffer), then widened to UTF-16 at once.
    constexpr qsizetype CopyWidth = TTelemetryRecord::InlineCapacity;
    QVarLengthArray<char, 1024> bytes(m_literalLength + m_valuePieces * 2 * CopyWidth + CopyWidth);
    char *out = bytes.data();
    for (const Piece &piece : m_pieces) {
        const char *from = piece.step < 0 ? m_ascii.data() + piece.from : values.text[piece.step].data();
        const qsizetype length = piece.step < 0 ? piece.length : values.text[piece.step].size();
        if (length <= CopyWidth)
            std::memcpy(out, from, CopyWidth);
        else
            std::memcpy(out, from, size_t(length));
        out += length;
    }
    // Qt widens Latin-1 into the line's own buffer when nothing shares it.
    line = QLatin1StringView(bytes.data(), out - bytes.data());
}
