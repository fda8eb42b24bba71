/*
 * Serves IPv4 host lookups through the system resolver and converts host names between Unicode and
 * their ASCII IDNA form. CurrentHostResolver returns the resolver installed through
 * SetHostResolver while one is set, or else a function-local SystemResolver. The installed one is
 * held in a static shared_ptr, so it stays alive until it is replaced.
 */
#include "platform/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QUrl>
#include <cstring>

namespace platform {
namespace {

class SystemResolver : public HostResolver {
  public:
    std::vector<IPv4Address> AddressesOf(const QByteArray& asciiName) override {
        std::vector<IPv4Address> out;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;  // one entry per address
        addrinfo* list = nullptr;
        // A failed lookup gives an empty list, and the list is freed only after getaddrinfo
        // succeeded.
        if (::getaddrinfo(asciiName.constData(), nullptr, &hints, &list) != 0) return out;
        for (addrinfo* a = list; a; a = a->ai_next) {
            if (a->ai_family != AF_INET || !a->ai_addr) continue;
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            IPv4Address bytes;
            std::memcpy(bytes.data(), &in->sin_addr.s_addr, 4);
            out.push_back(bytes);
        }
        ::freeaddrinfo(list);
        return out;
    }

    std::optional<QByteArray> NameOf(const IPv4Address& address) override {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        std::memcpy(&in.sin_addr.s_addr, address.data(), 4);
        char host[NI_MAXHOST];
        // NI_NAMEREQD makes an address with no registered name fail, so it does not come back as
        // its dotted text.
        if (::getnameinfo(reinterpret_cast<const sockaddr*>(&in), sizeof in, host, sizeof host,
                          nullptr, 0, NI_NAMEREQD) != 0)
            return std::nullopt;
        return QByteArray(host);
    }
};

std::shared_ptr<HostResolver>& installed() {
    static std::shared_ptr<HostResolver> r;
    return r;
}

}  // namespace

HostResolver& CurrentHostResolver() {
    static SystemResolver system;
    if (installed()) return *installed();
    return system;
}

void SetHostResolver(std::shared_ptr<HostResolver> resolver) {
    installed() = std::move(resolver);
}

std::optional<QByteArray> HostNameToAscii(const QString& name) {
    if (name.contains(QChar(0))) return std::nullopt;
    bool ascii = true;
    for (QChar c : name)
        if (c.unicode() > 0x7F) ascii = false;
    // Every character is at most 0x7F here, so the Latin-1 bytes are the ASCII ones.
    if (ascii) return name.toLatin1();
    const QByteArray ace = QUrl::toAce(name);
    if (ace.isEmpty()) return std::nullopt;
    return ace;
}

QString HostNameFromAscii(const QByteArray& name) {
    const QString shown = QUrl::fromAce(name, QUrl::IgnoreIDNWhitelist);
    // When fromAce gives an empty string, the bytes are shown as Latin-1 text instead.
    return shown.isEmpty() ? QString::fromLatin1(name) : shown;
}

std::optional<IPv4Address> ParseIPv4(const QString& text) {
    // NUL and non-ASCII are refused first: a NUL would end the C string early, and toLatin1 would
    // change characters above 0x7F.
    if (text.isEmpty() || text.contains(QChar(0))) return std::nullopt;
    for (QChar c : text)
        if (c.unicode() > 0x7F) return std::nullopt;
    in_addr a{};
    if (::inet_aton(text.toLatin1().constData(), &a) == 0) return std::nullopt;
    IPv4Address bytes;
    // s_addr is already in network order, so the bytes are copied as they stand.
    std::memcpy(bytes.data(), &a.s_addr, 4);
    return bytes;
}

}  // namespace platform
