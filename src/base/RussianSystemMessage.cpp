#include "RussianSystemMessage.h"

#include "SystemMessage.h"

#include <cerrno>

QString RussianSystemMessage::text(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
        return QStringLiteral("нет такого файла или устройства");
    case EBUSY:
        return QStringLiteral("устройство занято");
    case EACCES:
        return QStringLiteral("нет прав доступа");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case ENOSPC:
        return QStringLiteral("нет места на диске");
    case EROFS:
        return QStringLiteral("диск только для чтения");
    case ENXIO:
        return QStringLiteral("устройство не отвечает или отключено");
    default:
        return SystemMessage::text(errorCode);
    }
}
