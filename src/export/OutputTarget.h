#pragma once

#include <QString>

// Where an export goes and how it gets there. Standard output and special
// files (a device, a FIFO, a socket) are written in place, as the bytes come:
// renaming over them would replace the node itself. A regular file, new or
// old, is written beside itself and renamed into place when whole; a symlink
// is followed, so its target is the file replaced and the link stays.
class OutputTarget
{
public:
    enum class Kind { StandardOutput, InPlace, Replaced, Folder };

    // "-" names standard output.
    static OutputTarget of(const QString &target);

    Kind kind() const { return m_kind; }
    bool isStream() const { return m_kind == Kind::StandardOutput || m_kind == Kind::InPlace; }
    // As the user named it, for messages.
    const QString &name() const { return m_name; }
    // The file that is opened or replaced: the end of any symlinks.
    const QString &path() const { return m_path; }
    // "стандартный вывод" or the name.
    QString displayName() const;

private:
    Kind m_kind = Kind::StandardOutput;
    QString m_name;
    QString m_path;
};
