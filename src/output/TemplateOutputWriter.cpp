#include "TemplateOutputWriter.h"

#include "records/TTelemetryRecord.h"

#include <QIODevice>
#include <QSysInfo>
#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The record slots of each tag step, in step order; a two-part value as whole
// and fraction.
struct StepSource
{
    int whole;
    int fraction; // -1 for a single slot
};
constexpr std::array<StepSource, TemplateOutputWriter::TagCount> StepSources{{
    {2, -1},
    {5, -1},
    {16, -1},
    {40, -1},
    {17, 25},
    {19, 27},
    {18, 26},
    {20, 28},
    {3, -1},
    {4, -1},
    {43, -1},
    {44, -1},
    {1, 9},
    {41, -1},
    {42, -1},
}};

QString stepValue(int step, const TTelemetryRecord &r)
{
    const StepSource source = StepSources[step];
    return source.fraction < 0 ? r.slot(source.whole) : r.slot(source.whole) + r.slot(source.fraction);
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Case-insensitive search for ASCII text, where Qt's case folding is plain
// ASCII folding.
qsizetype indexOfAscii(QStringView text, QStringView tag, qsizetype from)
{
    const char16_t first = asciiLower(tag.front().unicode());
    for (qsizetype at = from; at + tag.size() <= text.size(); ++at) {
        if (asciiLower(text[at].unicode()) != first)
            continue;
        qsizetype i = 1;
        while (i < tag.size() && asciiLower(text[at + i].unicode()) == asciiLower(tag[i].unicode()))
            ++i;
        if (i == tag.size())
            return at;
    }
    return -1;
}

// What QString::replace(tag, value, Qt::CaseInsensitive) does. Its general
// folding search was most of the cost of a record, so ASCII text, the usual
// case, is searched here.
void replaceIgnoringCase(QString &line, bool lineIsAscii, const QString &tag, const QString &value)
{
    if (!lineIsAscii || !isAscii(tag)) {
        line.replace(tag, value, Qt::CaseInsensitive);
        return;
    }
    qsizetype at = indexOfAscii(line, tag, 0);
    if (at < 0)
        return;
    QString result;
    result.reserve(line.size() + 2 * value.size());
    qsizetype copied = 0;
    while (at >= 0) {
        result.append(QStringView(line).sliced(copied, at - copied)).append(value);
        copied = at + tag.size();
        at = indexOfAscii(line, tag, copied);
    }
    result.append(QStringView(line).sliced(copied));
    line = std::move(result);
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// One record's step values as ASCII texts.
struct StepValues
{
    std::array<QLatin1StringView, TemplateOutputWriter::TagCount> text;
    char joined[TemplateOutputWriter::TagCount][2 * TTelemetryRecord::InlineCapacity];

    // False when a value holds a wide slot text; such a record takes the general path.
    bool gather(const TTelemetryRecord &r)
    {
        if (!r.isAscii())
            return false;
        for (int step = 0; step < TemplateOutputWriter::TagCount; ++step) {
            const StepSource source = StepSources[step];
            const QAnyStringView whole = r.slotView(source.whole);
            const auto *wholeData = static_cast<const char *>(whole.data());
            if (source.fraction < 0 || r.isEmpty(source.fraction)) {
                text[step] = QLatin1StringView(wholeData, whole.size());
            } else {
                // Fixed-size copies of the whole inline capacity, which `joined` has room for.
                const QAnyStringView fraction = r.slotView(source.fraction);
                char *out = joined[step];
                std::memcpy(out, wholeData, TTelemetryRecord::InlineCapacity);
                std::memcpy(out + whole.size(), fraction.data(), TTelemetryRecord::InlineCapacity);
                text[step] = QLatin1StringView(out, whole.size() + fraction.size());
            }
        }
        return true;
    }
};

} // namespace

// The template replaced once with a mark in place of each step's value. It
// gives the filled text of a record directly, as long as no value of the
// record takes part in a match of a later step; the marks, which match
// nothing, stand in for values that do not. Whether one does is checked per
// record, around each value only.
class TemplateOutputWriter::Plan
{
public:
    static constexpr char16_t FirstMark = 0xE000;
    static constexpr qsizetype MaxTagLength = 64;

    Plan(const QString &templateText, const Tags &tags);

    bool matches(const QString &templateText) const { return templateText == m_template; }
    bool usable() const { return m_usable; }
    // False when some value of the record would be found by a later step.
    bool holdsFor(const StepValues &values) const;
    void fill(const StepValues &values, QString &line) const;

private:
    struct Step
    {
        std::vector<char16_t> text; // the line as this step finds it, earlier values as marks
        QByteArray tag;             // lower case; empty for a step that replaces nothing
    };
    struct Piece
    {
        qsizetype from;
        qsizetype length;
        int step; // the value of this step, or -1 for template text
    };

    bool touchesMatch(const Step &step, qsizetype mark, const StepValues &values) const;

    QString m_template;
    bool m_usable = false;
    std::array<Step, TagCount> m_steps;
    // For each ASCII character, the steps whose tag holds it in either case.
    std::array<quint16, 128> m_stepsWithChar{};
    // For each value, the later steps that find it in their text, and where.
    std::array<quint16, TagCount> m_stepsFinding{};
    std::array<std::array<std::vector<qsizetype>, TagCount>, TagCount> m_marks;
    std::vector<Piece> m_pieces;
    qsizetype m_literalLength = 0;
};

TemplateOutputWriter::Plan::Plan(const QString &templateText, const Tags &tags) : m_template(templateText)
{
    m_usable = isAscii(templateText) && std::all_of(tags.begin(), tags.end(), [](const QString &tag) {
                   return isAscii(tag) && tag.size() <= MaxTagLength;
               });
    if (!m_usable)
        return;

    std::vector<char16_t> text(templateText.utf16(), templateText.utf16() + templateText.size());
    std::vector<qsizetype> origin(text.size()); // template index, or -1 for a mark
    for (size_t i = 0; i < origin.size(); ++i)
        origin[i] = qsizetype(i);

    for (int j = 0; j < TagCount; ++j) {
        Step &step = m_steps[j];
        step.text = text;
        for (const QChar c : tags[j]) {
            const char lower = lowerAscii(char(c.unicode()));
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
                   lowerAscii(char(text[i + q])) == step.tag[qsizetype(q)])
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

    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= FirstMark) {
            m_pieces.push_back({0, 0, int(text[i] - FirstMark)});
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

bool TemplateOutputWriter::Plan::holdsFor(const StepValues &values) const
{
    for (int k = 0; k < TagCount; ++k) {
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
                    return false;
            }
        }
    }
    return true;
}

// True when the tag matches a window of the step's real text that overlaps the
// value at `mark`, or spans it when it is empty.
bool TemplateOutputWriter::Plan::touchesMatch(const Step &step, qsizetype mark,
                                              const StepValues &values) const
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
        while (q < m && lowerAscii(w[q]) == step.tag[q])
            ++q;
        if (q == m)
            return true;
    }
    return false;
}

void TemplateOutputWriter::Plan::fill(const StepValues &values, QString &line) const
{
    qsizetype length = m_literalLength;
    for (const Piece &piece : m_pieces) {
        if (piece.step >= 0)
            length += values.text[piece.step].size();
    }
    line.resize(length);
    char16_t *out = reinterpret_cast<char16_t *>(line.data());
    const auto *source = reinterpret_cast<const char16_t *>(m_template.utf16());
    for (const Piece &piece : m_pieces) {
        if (piece.step < 0) {
            std::memcpy(out, source + piece.from, size_t(piece.length) * sizeof(char16_t));
            out += piece.length;
        } else {
            for (const char c : values.text[piece.step])
                *out++ = char16_t(quint8(c));
        }
    }
}

const TemplateOutputWriter::Tags &TemplateOutputWriter::defaultTags()
{
    static const Tags tags{
        QStringLiteral("temp1"),         QStringLiteral("temp2"),     QStringLiteral("altitude"),
        QStringLiteral("ampere"),        QStringLiteral("gpsspeed"),  QStringLiteral("gpslatitude"),
        QStringLiteral("gpslongtitude"), QStringLiteral("gpscourse"), QStringLiteral("rpm"),
        QStringLiteral("fuel"),          QStringLiteral("A1"),        QStringLiteral("A2"),
        QStringLiteral("gpsa_ltitude"),  QStringLiteral("rssitx"),    QStringLiteral("rssirx"),
    };
    return tags;
}

TemplateOutputWriter::TemplateOutputWriter() = default;
TemplateOutputWriter::~TemplateOutputWriter() = default;

void TemplateOutputWriter::setTags(const Tags &tags)
{
    m_tags = tags;
    m_plan.reset();
}

QString TemplateOutputWriter::fill(const QString &templateText, const TTelemetryRecord &record) const
{
    QString line;
    fill(templateText, record, line);
    return line;
}

void TemplateOutputWriter::fill(const QString &templateText, const TTelemetryRecord &record,
                                QString &line) const
{
    if (!m_plan || !m_plan->matches(templateText))
        m_plan = std::make_shared<const Plan>(templateText, m_tags);
    if (m_plan->usable()) {
        StepValues values;
        if (values.gather(record) && m_plan->holdsFor(values)) {
            m_plan->fill(values, line);
            return;
        }
    }
    line = fillStepByStep(templateText, record);
}

QString TemplateOutputWriter::fillStepByStep(const QString &templateText,
                                             const TTelemetryRecord &record) const
{
    QString line = templateText;
    bool lineIsAscii = isAscii(line);
    for (int step = 0; step < TagCount; ++step) {
        const QString &tag = m_tags[step];
        // An empty tag would match everywhere; it stands for nothing.
        if (tag.isEmpty())
            continue;
        // Every occurrence is found first, so the value just inserted is not
        // searched again by the same step.
        const QString value = stepValue(step, record);
        replaceIgnoringCase(line, lineIsAscii, tag, value);
        lineIsAscii = lineIsAscii && isAscii(value);
    }
    return line;
}

bool TemplateOutputWriter::write(QIODevice &device, const QString &text, QString *error)
{
    const qint64 size = text.size() * 2;
    qint64 written;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        written = device.write(reinterpret_cast<const char *>(text.utf16()), size);
    } else {
        QByteArray bytes(size, Qt::Uninitialized);
        qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
        written = device.write(bytes);
    }
    if (written == size)
        return true;
    if (error)
        *error = device.errorString();
    return false;
}
