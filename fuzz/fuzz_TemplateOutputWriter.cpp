// Checks the template writer, with its per-template plan, against the plain
// rule: fifteen steps in order, each replacing every case-insensitive match of
// its tag left to right without overlaps, the inserted value not searched again
// by the same step.
//
// Input: fields separated by NUL bytes. A leading 0x01 means the next fifteen
// fields are the tags (else the default tags); then the template; then the
// values, twenty per record, in the order of valueSlots. Bytes below 0x80 are
// those ASCII characters, bytes from 0x80 on pick from nonAscii, which holds
// characters whose case folding trips up plain ASCII thinking.

#include "output/TemplateOutputWriter.h"
#include "records/TTelemetryRecord.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// The record slots the values go to, in field order.
constexpr std::array<int, 20> valueSlots{2, 5, 16, 40, 17, 25, 19, 27, 18, 26, 20, 28, 3, 4, 43, 44, 1, 9, 41, 42};
constexpr int MaxRecords = 16;

QString nonAscii(uint8_t b)
{
    static const std::array<char32_t, 20> special{
        0x017F,  // long s, folds to s
        0x212A,  // Kelvin sign, folds to k
        0x00B5,  // micro sign: Latin-1, not ASCII; folds to Greek mu
        0x03BC,  // Greek mu
        0x1E9E,  // capital sharp s, folds to sharp s
        0x00DF,  // sharp s
        0x0130,  // capital I with dot: no simple folding
        0x0131,  // dotless i: no simple folding
        0x10400, // Deseret capital long i, outside the BMP
        0x10428, // its small letter
        0x00E9, 0x00C9,
        0x03A3,  // capital sigma
        0x03C2,  // final sigma, folds to sigma
        0x03C3,
        0x212B,  // Angstrom sign, folds to a with ring
        0x00E5,
        0x01C5,  // titlecase dz with caron, folds to the small one
        0x01C6,
        0xFB00,  // ff ligature: no simple folding
    };
    const int index = b - 0x80;
    const char32_t code = index < int(special.size()) ? special[size_t(index)] : char32_t(0x0410 + index);
    return QString::fromUcs4(&code, 1);
}

QString decodeField(const uint8_t *data, size_t size)
{
    QString text;
    for (size_t i = 0; i < size; ++i)
        text += data[i] < 0x80 ? QString(QChar(data[i])) : nonAscii(data[i]);
    return text;
}

QStringList splitFields(const uint8_t *data, size_t size)
{
    QStringList fields;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            fields << decodeField(data + start, i - start);
            start = i + 1;
        }
    }
    return fields;
}

// Case folding of every code unit as the code point it belongs to, keeping the
// length: every character used here folds to one of the same length.
QString folded(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[i + 1]));
            out[i] = QChar(QChar::highSurrogate(f));
            out[i + 1] = QChar(QChar::lowSurrogate(f));
            ++i;
        } else {
            out[i] = QChar(QChar::toCaseFolded(char32_t(c.unicode())));
        }
    }
    return out;
}

QString replaceStep(const QString &line, const QString &tag, const QString &value)
{
    const QString foldedLine = folded(line);
    const QString foldedTag = folded(tag);
    QString out;
    qsizetype i = 0;
    while (i < line.size()) {
        if (QStringView(foldedLine).sliced(i).startsWith(foldedTag)) {
            out += value;
            i += tag.size();
        } else {
            out += line[i];
            ++i;
        }
    }
    return out;
}

QString referenceFill(QString line, const TemplateOutputWriter::Tags &tags, const TTelemetryRecord &r)
{
    const std::array<QString, TemplateOutputWriter::TagCount> values{
        r.slot(2),  r.slot(5),  r.slot(16),  r.slot(40),  r.slot(17) + r.slot(25),
        r.slot(19) + r.slot(27), r.slot(18) + r.slot(26), r.slot(20) + r.slot(28),
        r.slot(3),  r.slot(4),  r.slot(43),  r.slot(44),  r.slot(1) + r.slot(9),
        r.slot(41), r.slot(42)};
    for (int step = 0; step < TemplateOutputWriter::TagCount; ++step) {
        // An empty tag stands for nothing.
        if (!tags[size_t(step)].isEmpty())
            line = replaceStep(line, tags[size_t(step)], values[size_t(step)]);
    }
    return line;
}

[[noreturn]] void mismatch(const char *what, const QString &templateText, const QString &got,
                           const QString &expected)
{
    std::fprintf(stderr, "%s\ntemplate: %s\ngot:      %s\nexpected: %s\n", what,
                 qUtf8Printable(templateText), qUtf8Printable(got), qUtf8Printable(expected));
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const bool ownTags = size > 0 && data[0] == 0x01;
    QStringList fields = ownTags ? splitFields(data + 1, size - 1) : splitFields(data, size);

    TemplateOutputWriter writer;
    TemplateOutputWriter::Tags tags = TemplateOutputWriter::defaultTags();
    if (ownTags) {
        for (QString &tag : tags)
            tag = fields.isEmpty() ? QString() : fields.takeFirst();
        writer.setTags(tags);
    }
    const QString templateText = fields.isEmpty() ? QString() : fields.takeFirst();

    // Several records per template, so the template's plan is used again, and
    // filled into one string used again while an earlier result is still held.
    QString reused;
    QString held;
    QString heldWas;
    int records = 0;
    do {
        TTelemetryRecord record;
        for (const int slot : valueSlots) {
            if (!fields.isEmpty())
                record.setSlot(slot, fields.takeFirst());
        }
        const QString expected = referenceFill(templateText, tags, record);
        const QString got = writer.fill(templateText, record);
        if (got != expected)
            mismatch("fill differs from the step-by-step replacement", templateText, got, expected);
        writer.fill(templateText, record, reused);
        if (reused != expected)
            mismatch("fill into a used string differs", templateText, reused, expected);
        if (held != heldWas)
            mismatch("a held result changed", templateText, held, heldWas);
        held = reused;
        heldWas = expected;
    } while (!fields.isEmpty() && ++records < MaxRecords);
    return 0;
}
