#pragma once

#include <QStringList>

#include <functional>

// A file-size limit for tests of a full disk, set only in a child process so
// that it cannot reach the test's own output.
namespace FileSizeLimit {

// Whether this process may set a limit of a megabyte or less and lift it again.
bool canBeLimited();
// Only the soft limit moves, so that it can be raised again up to the hard one.
bool limitTo(qint64 bytes);
bool lift();

// Runs `scenario` in a child process and hands back the lines it reports
// through a pipe. The child asserts nothing; the test compares the report.
void runInChild(const std::function<QStringList()> &scenario, QStringList &report);

} // namespace FileSizeLimit
