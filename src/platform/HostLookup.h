#pragma once
// Host name and IPv4 address lookups through the system's resolver (getaddrinfo, getnameinfo),
// behind a seam that tests replace. Names outside ASCII are looked up in their IDNA form.
#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

using IPv4Address = std::array<unsigned char, 4>;  // network order

class HostResolver {
  public:
    virtual ~HostResolver() = default;
    // Starting and releasing the lookup service around each lookup: false when it does not
    // start, or when the release fails. The system's resolver needs neither and answers true.
    virtual bool Startup() { return true; }
    virtual bool Cleanup() { return true; }
    // The IPv4 addresses of an ASCII host name, in the resolver's order; none when the name does
    // not resolve.
    virtual std::vector<IPv4Address> AddressesOf(const QByteArray& asciiName) = 0;
    // The name registered for an address; nothing when it has none.
    virtual std::optional<QByteArray> NameOf(const IPv4Address& address) = 0;
};

// The resolver lookups go through: the system's unless a test set another.
HostResolver& CurrentHostResolver();
// Test seam; nullptr returns to the system's resolver.
void SetHostResolver(std::shared_ptr<HostResolver> resolver);

// The form of a host name that a resolver is asked with: the name itself when it is ASCII, its
// IDNA form otherwise; nothing when it has no such form or holds a NUL.
std::optional<QByteArray> HostNameToAscii(const QString& name);
// A name as a resolver gave it, IDNA labels shown in their own letters.
QString HostNameFromAscii(const QByteArray& name);
// A dotted IPv4 address in the forms the system's address parser takes ("10.0.0.1", and the
// shorter and hexadecimal forms of inet_aton); 255.255.255.255 included. Nothing otherwise.
std::optional<IPv4Address> ParseIPv4(const QString& text);

}  // namespace platform
