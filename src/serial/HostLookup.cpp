/*
 * Turns a host name and port into socket addresses without letting a slow name server hold up the
 * caller. `resolve` refuses names under .invalid, then tries the text as a numeric address on the
 * calling thread, and only if it is not one starts a detached thread and waits for it in short
 * slices. The two threads share a `Pending` guarded by its mutex and held by shared pointer, so
 * whichever lets go last frees it. A failed lookup ends as a code that `failureText` puts into
 * words.
 */
#include "HostLookup.h"

#include "base/SystemMessage.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <system_error>
#include <thread>

#include <cerrno>
#include <cstring>

namespace {

struct Answer
{
    int gaiCode = 0;
    int errorCode = 0;
    std::vector<HostLookup::Address> addresses;
};

Answer lookUp(const QByteArray &host, const QByteArray &service, int flags)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the same address would come back several times, once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    Answer answer;
    answer.gaiCode = ::getaddrinfo(host.constData(), service.constData(), &hints, &found);
    // Saved before another call can change errno; `failureText` uses it only for EAI_SYSTEM.
    answer.errorCode = errno;
    if (answer.gaiCode != 0)
        return answer;
    for (const addrinfo *at = found; at; at = at->ai_next) {
        HostLookup::Address address = {};
        // sockaddr_storage has room for an address of any family, and the copy outlives
        // freeaddrinfo.
        std::memcpy(&address.address, at->ai_addr, at->ai_addrlen);
        address.length = at->ai_addrlen;
        address.family = at->ai_family;
        answer.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return answer;
}

// Shared by the caller and the lookup's thread, which may outlive the caller's wait.
struct Pending
{
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    Answer answer;
};

std::shared_ptr<Pending> startLookUp(const QByteArray &host, const QByteArray &service)
{
    auto pending = std::make_shared<Pending>();
    std::thread([pending, host, service] {
        // Done before taking the lock: held through the lookup, it would keep the caller from
        // waking to check for a stop.
        Answer answer = lookUp(host, service, 0);
        const std::lock_guard<std::mutex> hold(pending->lock);
        pending->answer = std::move(answer);
        pending->finished = true;
        pending->done.notify_all();
    }).detach();
    return pending;
}

// RFC 6761, 6.4: a name under .invalid never resolves, and a resolver
// library should say so at once instead of asking a name server.
bool isInvalidName(const QString &host)
{
    QString name = host.toLower();
    // A fully qualified "x.invalid." counts too; "myinvalid" does not, having no dot before the
    // suffix.
    if (name.endsWith(u'.'))
        name.chop(1);
    return name == QLatin1String("invalid") || name.endsWith(QLatin1String(".invalid"));
}

} // namespace

std::vector<HostLookup::Address> HostLookup::resolve(const QString &host, quint16 port,
                                                     const std::function<bool()> &stopRequested,
                                                     QString *error)
{
    if (isInvalidName(host)) {
        if (error)
            *error = failureText(EAI_NONAME, 0, host);
        return {};
    }
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    Answer answer = lookUp(name, service, AI_NUMERICHOST);
    // With AI_NUMERICHOST this code means the text is not an address in digits, so the real lookup
    // starts here.
    if (answer.gaiCode == EAI_NONAME) {
        std::shared_ptr<Pending> pending;
        try {
            pending = startLookUp(name, service);
        } catch (const std::system_error &failure) {
            // No thread could be started: reported as a system error, so the log quotes the
            // system's own text.
            answer = Answer{EAI_SYSTEM, failure.code().value(), {}};
        }
        if (pending) {
            std::unique_lock<std::mutex> hold(pending->lock);
            // False means a slice passed with `finished` still unset; the predicate also absorbs
            // spurious wake-ups.
            while (!pending->done.wait_for(hold, CheckInterval, [&] { return pending->finished; })) {
                if (stopRequested && stopRequested()) {
                    if (error)
                        *error = QStringLiteral("подключение прервано");
                    return {};
                }
            }
            answer = std::move(pending->answer);
        }
    }
    if (answer.gaiCode != 0 && error)
        *error = failureText(answer.gaiCode, answer.errorCode, host);
    return answer.addresses;
}

QString HostLookup::failureText(int gaiCode, int errorCode, const QString &host)
{
    switch (gaiCode) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        return QStringLiteral("неизвестный узел ") + host;
    case EAI_AGAIN:
        return QStringLiteral("сервер имён не ответил, узел ") + host + QStringLiteral(" не найден");
    case EAI_SYSTEM:
        return SystemMessage::text(errorCode);
    default:
        return QStringLiteral("не удалось найти узел ") + host + QStringLiteral(": ") +
               QString::fromLocal8Bit(::gai_strerror(gaiCode));
    }
}
