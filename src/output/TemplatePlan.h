#pragma once

#include "TemplateOutputWriter.h"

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

    bool matches(const QString &templateText) const { return templateText == m_template; }
    bool usable() const { return m_usable; }
    // False when some value of the record would be found by a later step.
    bool holdsFor(const TemplateStepValues &values) const;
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
    std::vector<Piece> m_pieces;
    qsizetype m_literalLength = 0;
};
