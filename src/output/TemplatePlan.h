#pragma once

#include "TemplateOutputWriter.h"
#include "records/TTelemetryRecord.h"

#include <QByteArray>
#include <QString>

#include <array>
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

    bool matches(const QString &templateText) const
    {
        // The template the plan was made from, or a copy of it, shares its text.
        return (templateText.constData() == m_template.constData() &&
                templateText.size() == m_template.size()) ||
               templateText == m_template;
    }
    bool usable() const { return m_usable; }
    // False when some value of the record would be found by a later step.
    // Not const: it keeps what it found (see Memo), so a plan serves one
    // writer on one thread.
    bool holdsFor(const TemplateStepValues &values);
    void fill(const TemplateStepValues &values, QString &line) const;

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

    bool touchesMatch(const Step &step, qsizetype mark, const TemplateStepValues &values) const;
    // True when a later step's match would take in value k.
    bool valueTouchesMatch(int k, const TemplateStepValues &values) const;
    bool boundedAt(int j, qsizetype mark) const;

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
        qsizetype length = -1; // none yet
        char text[2 * TTelemetryRecord::InlineCapacity];
        bool holds = false;
    };

    // Values whose check depends on their own text only.
    std::array<bool, TemplateOutputWriter::TagCount> m_bounded{};
    std::array<Memo, TemplateOutputWriter::TagCount> m_memo;
    std::vector<Piece> m_pieces;
    std::vector<char> m_ascii; // the template's text as bytes, for fill()
    qsizetype m_literalLength = 0;
    qsizetype m_valuePieces = 0;
};
