// The sign-in lookups answered in process from the local store.
#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "components/engine/LocalStore.h"
#include "components/webclient/LocalLookups.h"
#include "components/webclient/StandardWebClient.h"

using namespace testing_support;

namespace {
// Request paths that Answer tells apart; the query is passed on its own, separate from the path.
const QString kAccount = "/cgi-bin/orvanee_get_kestrix_and_orvane?";
const QString kEmailNames = "/cgi-bin/orvanee_get_email_user.cgi?";
const QString kEmailUser = "/cgi-bin/get_email_user?";
const QString kLocation = "/cgi-bin/get_location_all_webdav?";

class LocalLookups : public ::testing::Test {
  protected:
    // Each test gets a fresh store with four accounts: Ann, whose password holds é; bob, whose
    // address differs from Ann's only in case; carl, canceled; and win, of edition WINDOWS. Every
    // quota is 1073741824, which the account replies repeat.
    void SetUp() override {
        store = NewTempFolder() + "/store";
        LocalStore s(store);
        QString err;
        ASSERT_TRUE(s.Create(&err)) << err.toStdString();
        auto add = [&](const QString& name, const QString& pw, const QString& email,
                       const QString& edition, AccountStatus status = AccountStatus::Active) {
            StoreAccount a;
            a.name = name;
            a.passwordHash = LocalStore::HashPassword(pw);
            a.email = email;
            a.edition = edition;
            a.quotaBytes = 1073741824;
            a.status = status;
            // This ASSERT returns from the lambda only, so after a failure SetUp goes on adding
            // the other accounts.
            ASSERT_TRUE(s.AddAccount(a, &err)) << err.toStdString();
        };
        add("Ann", QString("s\u00E9cret pw"), "shared@example.com", "Standard");
        add("bob", "bob-pw", "Shared@Example.com", "Standard");
        add("carl", "carl-pw", "carl@example.com", "Standard", AccountStatus::Canceled);
        add("win", "win-pw", "win@example.com", "WINDOWS");
    }
    QString ask(const QString& path, const QString& query, QString* error = nullptr) {
        QString err;
        // Answer fills err; a caller that passes no pointer ignores it.
        QString r = locallookups::Answer(store, path, query, err);
        if (error) *error = err;
        return r;
    }
    QString store;
};
}  // namespace

TEST_F(LocalLookups, AccountLookupVerifiesThePassword) {
    struct Case {
        QString query, reply;
    } cases[] = {
        // Percent codes are Windows-1252 bytes; the stored name comes back in its own case.
        {"user=ann&pass=s%E9cret%20pw", "kestrix:Ann:s\u00E9cret pw:1073741824"},
        {"user=ANN&pass=s%E9cret%20pw", "kestrix:Ann:s\u00E9cret pw:1073741824"},
        {"user=ann&pass=secret%20pw", ""},
        {"user=ann&pass=", ""},
        {"user=nobody&pass=x", ""},
        {"user=&pass=x", ""},
        {"user=win&pass=win-pw", "windows_user"},
        {"user=win&pass=wrong", ""},
        // A canceled account still answers: the engine refuses it and says why.
        {"user=carl&pass=carl-pw", "kestrix:carl:carl-pw:1073741824"},
        // The address of exactly one account stands for it; a shared address does not.
        {"user=carl%40example%2Ecom&pass=carl-pw", "kestrix:carl:carl-pw:1073741824"},
        {"user=shared%40example%2Ecom&pass=bob-pw", ""},
        {"user=..%2F..%2Fx&pass=x", ""},
    };
    // The query is printed with each failure so the failing case can be told apart.
    for (const Case& c : cases) EXPECT_EQ(ask(kAccount, c.query), c.reply) << c.query.toStdString();
}

TEST_F(LocalLookups, EmailLookups) {
    // Addresses match whatever their case; several accounts with one address come back as their
    // names, separated by a blank.
    EXPECT_EQ(ask(kEmailNames, "email=shared%40example%2Ecom"), "Ann bob");
    EXPECT_EQ(ask(kEmailNames, "email=CARL%40EXAMPLE%2ECOM"), "carl");
    EXPECT_EQ(ask(kEmailNames, "email=none%40example%2Ecom"), "Not found");
    EXPECT_EQ(ask(kEmailNames, "email="), "Not found");
    // This lookup wants exactly one account per address: a shared address answers "too many rows"
    // and an unknown one an empty reply.
    EXPECT_EQ(ask(kEmailUser, "email=shared%40example%2Ecom"), "too many rows");
    EXPECT_EQ(ask(kEmailUser, "email=carl%40example%2Ecom"), "carl");
    EXPECT_EQ(ask(kEmailUser, "email=none%40example%2Ecom"), "");
}

TEST_F(LocalLookups, ServerLocationAndUnknownRequests) {
    // A known user gets "local" five times; an unknown one gets an empty reply.
    EXPECT_EQ(ask(kLocation, "user=bob"), "local local local local local");
    EXPECT_EQ(ask(kLocation, "user=nobody"), "");
    QString err;
    // A path that Answer does not know, and a store folder that does not exist, each give an empty
    // reply together with an error text.
    EXPECT_EQ(ask("/cgi-bin/other?", "user=bob", &err), "");
    EXPECT_FALSE(err.isEmpty());
    QString e2;
    EXPECT_EQ(locallookups::Answer(NewTempFolder() + "/none", kLocation, "user=bob", e2), "");
    EXPECT_FALSE(e2.isEmpty());
}

TEST_F(LocalLookups, QueryDecoding) {
    // A repeated key keeps its first value, a key without "=" is still present, and percent codes
    // that are not two hex digits are left as written.
    auto q = locallookups::ParseQuery("a=1&b=x%20y&a=2&c&d=%zz%4");
    EXPECT_EQ(q.value("a"), "1");
    EXPECT_EQ(q.value("b"), "x y");
    EXPECT_TRUE(q.contains("c"));
    EXPECT_EQ(q.value("d"), "%zz%4");
    // Each percent code is one Windows-1252 byte, so %80 becomes the euro sign; "+" stays a plus,
    // not a blank.
    EXPECT_EQ(locallookups::PercentDecodeAnsi("%80%E9+"),
              QString(QChar(0x20AC)) + QChar(0xE9) + "+");
}

TEST_F(LocalLookups, WebClientAnswersTheLocalHostThroughTheHandler) {
    WebClientSettings s;
    // The client hands requests for the host "LOCAL" to this handler, which is built from a
    // function that yields the fixture's store folder.
    s.local = locallookups::MakeHandler([this] { return store; });
    StandardWebClient client(s);
    QString err;
    EXPECT_EQ(client.Request("LOCAL", kEmailUser, "email=carl%40example%2Ecom", 3, err, 0), "carl");
    EXPECT_TRUE(err.isEmpty());
}
