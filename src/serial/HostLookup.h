#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <sys/socket.h>
#include <vector>

// The addresses of a host for a TCP connection. A name server may take
// seconds to answer, so a name is looked up on a thread of its own while the
// caller keeps checking whether it should give up; a lookup given up on
// finishes there by itself. An address in digits needs no thread, a name
// under the reserved .invalid no lookup.
class HostLookup
{
public:
    struct Address
    {
        sockaddr_storage address;
        socklen_t length;
        int family;
    };

    static constexpr std::chrono::milliseconds CheckInterval{50};

    // Empty with the reason in `error` when the host has no address, or
    // when `stopRequested` said so first (checked every CheckInterval).
    static std::vector<Address> resolve(const QString &host, quint16 port,
                                        const std::function<bool()> &stopRequested, QString *error);
    // The reason a lookup failed, as the log quotes it.
    static QString failureText(int gaiCode, int errorCode, const QString &host);
};
