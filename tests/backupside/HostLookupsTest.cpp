// Host name and address lookups through the resolver seam, and through the system's resolver
// for localhost.
#include <gtest/gtest.h>

#include <map>

#include "TestHelpers.h"
#include "core/Scheduler.h"
#include "platform/HostLookup.h"

using platform::IPv4Address;

namespace {

// Stands in for the system resolver once installed with SetHostResolver. It answers from two
// tables, records every name it is asked for, and counts startups and cleanups so tests can check
// that they pair up.
class ScriptedResolver : public platform::HostResolver {
  public:
    // A name missing from this map gets an empty list, which the lookups turn into an empty answer
    // and, for addresses, a trace line.
    std::map<QByteArray, std::vector<IPv4Address>> addresses;
    std::map<IPv4Address, QByteArray> names;
    // Names in the order they reached the resolver. This shows which inputs are turned away before
    // any lookup and that a Unicode name arrives in its IDNA form.
    QList<QByteArray> askedNames;
    bool starts = true;
    bool releases = true;
    // started counts only successful startups, while released counts every Cleanup call, even one
    // that fails. started == released therefore means each successful start was released once, and
    // no cleanup followed a failed start.
    int started = 0, released = 0;

    bool Startup() override {
        if (starts) ++started;
        return starts;
    }
    bool Cleanup() override {
        ++released;
        return releases;
    }
    std::vector<IPv4Address> AddressesOf(const QByteArray& name) override {
        askedNames << name;
        auto it = addresses.find(name);
        return it == addresses.end() ? std::vector<IPv4Address>{} : it->second;
    }
    std::optional<QByteArray> NameOf(const IPv4Address& a) override {
        auto it = names.find(a);
        if (it == names.end()) return std::nullopt;
        return it->second;
    }
};

// Builds a resolver with a multi-address name, a name whose reverse entry begins with a dot, the
// broadcast address and an IDNA name, then installs it. The shared pointer is returned so the test
// can still inspect the resolver while the platform holds it.
std::shared_ptr<ScriptedResolver> install() {
    auto r = std::make_shared<ScriptedResolver>();
    r->addresses["multi.example"] = {{10, 0, 0, 1}, {10, 0, 0, 2}};
    r->addresses["edge.example"] = {{0, 0, 0, 255}};
    r->addresses["xn--bcher-kva.example"] = {{192, 0, 2, 7}};
    r->names[{10, 0, 0, 1}] = "host.example.org";
    r->names[{10, 0, 0, 2}] = "plainname";
    r->names[{10, 0, 0, 3}] = ".starts-with-a-dot";
    r->names[{255, 255, 255, 255}] = "broadcast.lan";
    r->names[{192, 0, 2, 7}] = "xn--bcher-kva.example";
    platform::SetHostResolver(r);
    return r;
}

}  // namespace

// Six names go in but only four reach the resolver: the empty name and the name with an embedded
// NUL answer "" without a lookup.
TEST(HostLookups, NamesToAddresses) {
    auto r = install();
    struct Case {
        QString name;
        QString address;
    } cases[] = {
        {"multi.example", "10.0.0.1"},  // the first of several
        {"edge.example", "0.0.0.255"},
        {"bücher.example", "192.0.2.7"},  // asked in its IDNA form
        {"unknown.example", ""},
        {"", ""},
        {QString("multi.example") + QChar(0) + "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // TracedBy returns the trace lines written while the lambda runs. An empty list here means
        // that neither a found nor an unknown name is traced.
        EXPECT_EQ(TracedBy([&] { EXPECT_EQ(Scheduler->GetIPFromHostName(c.name), c.address); }),
                  QStringList{});
    }
    EXPECT_EQ(r->askedNames, (QList<QByteArray>{"multi.example", "edge.example",
                                                "xn--bcher-kva.example", "unknown.example"}));
    EXPECT_EQ(r->started, r->released);
}

// The short name is the reverse name cut at its first dot: "host.example.org" gives "host" and
// "broadcast.lan" gives "broadcast". ".starts-with-a-dot" gives "" because nothing comes before
// the dot. The IDNA name comes back decoded as "bücher".
TEST(HostLookups, AddressesToShortNames) {
    auto r = install();
    struct Case {
        QString address;
        QString name;
        QStringList trace;
    } cases[] = {
        {"10.0.0.1", "host", {}},
        {"10.0.0.2", "plainname", {}},
        {"10.0.0.3", "", {}},
        {"255.255.255.255", "broadcast", {}},
        {"192.0.2.7", "bücher", {}},
        {"10.0.0.9", "", {"Call to gethostbyaddr failed."}},
        {"300.1.1.1", "", {"Invalid IP address"}},
        {"host.example.org", "", {"Invalid IP address"}},
        {"", "", {"Invalid IP address"}},
    };
    // Malformed input (an octet of 300, a host name, an empty string) is refused with "Invalid IP
    // address" before any lookup. A well-formed address with no reverse entry gets the
    // gethostbyaddr trace instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(TracedBy([&] { EXPECT_EQ(Scheduler->GetHostNameFromIP(c.address), c.name); }),
                  c.trace);
    }
    EXPECT_EQ(r->started, r->released);
}

// A failed startup ends both lookups with an empty answer and a trace line. The two messages
// differ only in the final period.
TEST(HostLookups, TheLookupServiceFailsToStartOrToRelease) {
    auto r = install();
    r->starts = false;
    EXPECT_EQ(TracedBy([] { EXPECT_EQ(Scheduler->GetIPFromHostName("multi.example"), ""); }),
              QStringList{"Failed to open Socket."});
    EXPECT_EQ(TracedBy([] { EXPECT_EQ(Scheduler->GetHostNameFromIP("10.0.0.1"), ""); }),
              QStringList{"Failed to open Socket"});
    // Neither lookup asked the resolver anything, and Cleanup was never called after the failed
    // start.
    EXPECT_EQ(r->released, 0);  // nothing started, nothing released
    EXPECT_TRUE(r->askedNames.isEmpty());

    // A failed cleanup does not cost the answer: both lookups still return their result and add
    // one trace line each.
    r->starts = true;
    r->releases = false;
    EXPECT_EQ(
        TracedBy([] { EXPECT_EQ(Scheduler->GetIPFromHostName("multi.example"), "10.0.0.1"); }),
        QStringList{"Error calling apiWSACleanup."});
    EXPECT_EQ(TracedBy([] { EXPECT_EQ(Scheduler->GetHostNameFromIP("10.0.0.1"), "host"); }),
              QStringList{"Error calling apiWSACleanup."});
}

// A null resolver puts the system's resolver back, so this round trip depends only on the host's
// localhost entry.
TEST(HostLookups, LocalhostThroughTheSystemResolver) {
    platform::SetHostResolver(nullptr);
    EXPECT_EQ(Scheduler->GetIPFromHostName("localhost"), "127.0.0.1");
    EXPECT_EQ(Scheduler->GetHostNameFromIP("127.0.0.1"), "localhost");
}
