#pragma once

#include "TemplateOutputWriter.h"
#include "records/TTelemetryRecord.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class TemplateStepValues;

// The template replaced once with a mark in place of each step's value. It
// gives the filled text of a record directly, as long as no value of the
// record takes part in a match of a later step; the marks, which match
// nothing, stand in for values that do not. Whether one does is checked per
// record, around each value only.
class TemplatePlan
{
public:
    static constexpr char16_t FirstMark = 0xE000;
    static constexpr qsizetype MaxTagLength = 64;

    TemplatePlan(const QString &templateText, const TemplateOutputWriter::Tags &tags);
    ~TemplatePlan();

    bool matches(const QString &templateText) const
    {
        // The template the plan was made from, or a copy of it, shares its text.
        return (templateText.constData() == m_template.constData() &&
                templateText.size() == m_template.size()) ||
               templateText == m_template;
    }
    bool usable() const { return m_usable; }
    // For an all-ASCII record, whose slots are taken as they are. False when
    // some value of the record would be found by a later step. Not const: it
    // keeps what it found (see Memo), so a plan serves one writer on one thread.
    bool holdsFor(const TTelemetryRecord &record);
    void fill(const TTelemetryRecord &record, QString &line) const;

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
        int slot = -1;     // the record's slot of the value, and of its fraction
        int fraction = -1; // (-1 when it has none)
    };

    bool touchesMatch(const Step &step, qsizetype mark, const TemplateStepValues &values) const;
    // True when a later step's match would take in value k.
    bool valueTouchesMatch(int k, const TemplateStepValues &values) const;
    bool boundedAt(int j, qsizetype mark) const;
    struct Memo;
    void recheck(Memo &known, const TTelemetryRecord &record);

    QString m_template;
    bool m_usable = false;
    std::array<Step, TemplateOutputWriter::TagCount> m_steps;
    // For each ASCII character, the steps whose tag holds it in either case.
    std::array<quint16, 128> m_stepsWithChar{};
    // For each value, the later steps that find it in their text, and where.
    std::array<quint16, TemplateOutputWriter::TagCount> m_stepsFinding{};
    std::array<std::array<std::vector<qsizetype>, TemplateOutputWriter::TagCount>,
               TemplateOutputWriter::TagCount>
        m_marks;
    // What holdsFor found for each value of the last records, where that
    // depends on the value's own text only: the value is bounded on both
    // sides, in every later step that finds it, by template text that no
    // match can cross. Records carry most values forward, so most are found
    // here.
    struct Memo
    {
        int value; // the step whose value this is
        int slot;
        int fraction;
        // The inline keys of the value's slots last checked; none at first
        // (an inline slot is never 0xFF long).
        std::array<quint64, 4> key{~quint64(0), ~quint64(0), ~quint64(0), ~quint64(0)};
        bool holds = false;
    };

    // Values whose check depends on their own text only.
    std::array<bool, TemplateOutputWriter::TagCount> m_bounded{};
    // The values a later step finds: checked afresh, or through their memo.
    std::vector<int> m_unbounded;
    std::vector<Memo> m_memos;        // of one slot
    std::vector<Memo> m_twoPartMemos; // of a whole and a fraction
    struct Run
    {
        int slot; // -1: no value, the template text only
        int fraction;
        qsizetype literalFrom;
        qsizetype literalLength;
    };
    std::vector<Run> m_runs;
    // The values' texts, gathered only when a check needs them.
    std::unique_ptr<TemplateStepValues> m_values;
    std::vector<char> m_ascii; // the template's text as bytes, for fill(), with room for its fixed-size reads
    qsizetype m_literalLength = 0;
    qsizetype m_valuePieces = 0;
};
