#include "NetworkAddress.h"

#include <algorithm>

namespace {

const QString Scheme = QStringLiteral("tcp://");
const QString Form = QStringLiteral(" (нужно tcp://УЗЕЛ:ПОРТ)");

std::optional<NetworkAddress> refuse(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

// Stricter than toUInt, which also takes a plus sign. Empty text passes, so `parse` rules that out
// first.
bool allDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

bool NetworkAddress::isNetworkName(const QString &portName)
{
    return portName.startsWith(Scheme, Qt::CaseInsensitive);
}

std::optional<NetworkAddress> NetworkAddress::parse(const QString &portName, QString *error)
{
    if (!isNetworkName(portName))
        return refuse(error, QStringLiteral("адрес не начинается с tcp://"));
    const QString rest = portName.mid(Scheme.size());
    QString host;
    qsizetype colon = -1;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return refuse(error, QStringLiteral("адрес IPv6 не закрыт скобкой ]"));
        // For "[::1]:4000" the bracket closes at 4, the host is the 3 characters "::1" and the
        // colon is at 5.
        host = rest.mid(1, close - 1);
        if (close + 1 < rest.size() && rest.at(close + 1) != u':')
            return refuse(error, QStringLiteral("после адреса IPv6 нужно двоеточие и номер порта"));
        colon = close + 1 < rest.size() ? close + 1 : -1;
    } else {
        colon = rest.indexOf(u':');
        // Without a colon this is left(-1), the whole text, so the complaint is about the port and
        // not the host.
        host = rest.left(colon);
        if (colon >= 0 && rest.indexOf(u':', colon + 1) >= 0)
            return refuse(error, QStringLiteral("адрес IPv6 пишется в скобках: tcp://[АДРЕС]:ПОРТ"));
    }
    if (host.isEmpty())
        return refuse(error, QStringLiteral("не указан узел") + Form);
    const QString portText = colon >= 0 ? rest.mid(colon + 1) : QString();
    if (portText.isEmpty())
        return refuse(error, QStringLiteral("не указан номер порта") + Form);
    if (!allDigits(portText))
        return refuse(error, QStringLiteral("номер порта не число: ") + portText);
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // A number too big for uint clears `ok` and gets the same message as 65536.
    if (!ok || port < 1 || port > 65535)
        return refuse(error, QStringLiteral("номер порта вне пределов 1–65535: ") + portText);
    return NetworkAddress(host, quint16(port));
}
