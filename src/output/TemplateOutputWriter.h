#pragma once

#include <QString>

#include <array>
#include <memory>

class QIODevice;
class TemplatePlan;
class TTelemetryRecord;

// Fills the user's template with one record's values. The tags are the texts
// of the fifteen tag edits, replaced in a fixed order.
class TemplateOutputWriter
{
public:
    static constexpr int TagCount = 15;
    using Tags = std::array<QString, TagCount>;

    static const Tags &defaultTags();

    TemplateOutputWriter();
    // A copy makes a plan of its own when it first fills.
    TemplateOutputWriter(const TemplateOutputWriter &other);
    TemplateOutputWriter &operator=(const TemplateOutputWriter &other);
    ~TemplateOutputWriter();

    void setTags(const Tags &tags);
    const Tags &tags() const { return m_tags; }

    // The OutputLine of a record: a copy of the template with every tag
    // replaced, step by step, ignoring case, left to right without overlaps.
    QString fill(const QString &templateText, const TTelemetryRecord &record) const;
    // The same into `line`, whose buffer is used again when nothing shares it.
    void fill(const QString &templateText, const TTelemetryRecord &record, QString &line) const;

    // One write of the text's UTF-16 code units, little-endian, nothing added.
    // Returns false and the device's reason when not every byte was written.
    static bool write(QIODevice &device, const QString &text, QString *error = nullptr);
    // The same straight to a file descriptor, where a short write still tells
    // its reason: returns the bytes that reached the file and, when fewer than
    // all, puts the errno that stopped them into `errorCode`.
    static qint64 write(int fd, const QString &text, int *errorCode = nullptr);

private:
    QString fillStepByStep(const QString &templateText, const TTelemetryRecord &record) const;

    Tags m_tags = defaultTags();
    // Where the values of a record land in the template last seen; rebuilt
    // when the template or the tags change. It keeps what it found for
    // recent values, so it is this writer's own.
    mutable std::unique_ptr<TemplatePlan> m_plan;
};
