/*
 * Runs one export from start to end: the template is read, the recording opened, the output
 * checked against it, and then an ExportJob is stepped until it has nothing more to do. Each
 * failure goes to standard error and ends the run with 1.
 */
#include "DecodeCommand.h"

#include "CliOptions.h"
#include "InputFile.h"
#include "TemplateFile.h"
#include "TerminalProgress.h"
#include "core/DefaultTemplate.h"
#include "export/ExportJob.h"

#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int RecordsPerStep = 4096;

int fail(const QString &message)
{
    std::fprintf(stderr, "dtelemetry-cli: %s\n", qUtf8Printable(message));
    return 1;
}

// An output that does not exist yet has an empty canonical path, so it never counts as the same;
// symbolic links and relative spellings of one file do.
bool sameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

int DecodeCommand::run(const CliOptions &options)
{
    QString error;
    QString templateText = DefaultTemplate::outputText();
    if (!options.templateFile().isEmpty() &&
        !TemplateFile::read(options.templateFile(), &templateText, &error))
        return fail(error);
    const QString &input = options.target();
    std::unique_ptr<CaptureReader> reader = InputFile::open(input, &error);
    if (!reader)
        return fail(error);
    InputFile::printWarnings(*reader);

    QString output = options.outputFile();
    if (output.isEmpty() || output == QLatin1String("-"))
        output = ExportJob::StandardOutput;
    else if (sameFile(output, input))
        return fail(output + QStringLiteral(": выходной файл совпадает с входным"));

    ExportJob job(std::move(reader), input, options.format(), templateText);
    if (!job.begin(output, &error))
        return fail(error);
    TerminalProgress progress(QStringLiteral("разбор ") + input);
    // Progress is shown between steps; the end of the loop does not yet mean success, which
    // finish() decides.
    while (job.step(RecordsPerStep))
        progress.update(job.bytesDone(), job.bytesTotal());
    progress.finish();
    if (!job.finish(&error))
        return fail(error);
    return 0;
}
