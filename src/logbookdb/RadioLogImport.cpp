/*
 * Copies a radio log into the logbook's own folder. copyIn() checks the source, lets freeName()
 * pick a path by comparing fingerprints, then copies the file and restores its modification time.
 * The error text is written only on failure.
 */
#include "RadioLogImport.h"

#include "CaptureFingerprint.h"
#include "radiolog/RecordingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// "name.csv", else "name-2.csv" and on, past the names another log holds.
QString freeName(const QDir &dir, const QFileInfo &source, const QString &fingerprint, bool *same)
{
    // A second, different "a.b.csv" becomes "a.b-2.csv": only the last suffix is split off.
    const QString suffix = source.suffix().isEmpty() ? QString() : u'.' + source.suffix();
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? source.fileName() : source.completeBaseName() + u'-' + QString::number(n) + suffix;
        const QString path = dir.absoluteFilePath(name);
        if (!QFileInfo::exists(path))
            return path;
        // An unreadable file here cannot pass for the same log, because copyIn() has already
        // refused an empty fingerprint. same is only ever set to true, so the caller must start it
        // as false.
        if (CaptureFingerprint::of(path) == fingerprint) {
            *same = true;
            return path;
        }
    }
}

} // namespace

QString RadioLogImport::folderBeside(const QString &databasePath)
{
    return QFileInfo(databasePath).absoluteDir().absoluteFilePath(QStringLiteral("radio-logs"));
}

QString RadioLogImport::copyIn(const QString &source, const QString &folder, QString *error)
{
    const QFileInfo info(source);
    if (!info.isFile()) {
        *error = QStringLiteral("нет файла ") + source;
        return {};
    }
    if (!RecordingFile::isRadioLog(source)) {
        *error = source + QStringLiteral(": не журнал пульта EdgeTX или OpenTX");
        return {};
    }
    const QString fingerprint = CaptureFingerprint::of(source);
    if (fingerprint.isEmpty() || !QDir().mkpath(folder)) {
        *error = QStringLiteral("не удалось скопировать ") + source + QStringLiteral(" в ") + folder;
        return {};
    }
    bool same = false;
    const QString target = freeName(QDir(folder), info, fingerprint, &same);
    if (same)
        return target;
    QFile copy(source);
    if (!copy.copy(target)) {
        *error = QStringLiteral("не удалось скопировать ") + source + QStringLiteral(": ") + copy.errorString();
        return {};
    }
    QFile made(target);
    // ReadWrite does not truncate, so the copied content stays.
    if (!made.open(QIODevice::ReadWrite) || !made.setFileTime(info.lastModified(), QFileDevice::FileModificationTime)) {
        *error = target + QStringLiteral(": ") + made.errorString();
        // A copy left with the wrong time would be found by its fingerprint at the next import and
        // returned as good.
        made.remove();
        return {};
    }
    return target;
}
