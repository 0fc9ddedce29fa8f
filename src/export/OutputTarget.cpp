#include "OutputTarget.h"

#include <QFileInfo>

namespace {

// Linux gives up on longer chains too.
constexpr int MaxLinks = 40;

// The name a chain of symlinks ends in, existing or not.
QString endOfLinks(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < MaxLinks; ++i) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        if (info.exists())
            return info.canonicalFilePath();
        current = info.symLinkTarget();
    }
    return current;
}

} // namespace

OutputTarget OutputTarget::of(const QString &target)
{
    OutputTarget t;
    t.m_name = target;
    if (target == QLatin1String("-"))
        return t;
    const QFileInfo info(target);
    t.m_path = target;
    if (info.isDir()) {
        t.m_kind = Kind::Folder;
    } else if (info.exists() && !info.isFile()) {
        // Opened by its own name: /dev/stdout and the like are links the kernel resolves.
        t.m_kind = Kind::InPlace;
    } else {
        t.m_kind = Kind::Replaced;
        t.m_path = endOfLinks(target);
    }
    return t;
}

QString OutputTarget::displayName() const
{
    return m_kind == Kind::StandardOutput ? QStringLiteral("стандартный вывод") : m_name;
}
