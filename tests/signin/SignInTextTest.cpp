#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "signin/SignIn.h"

TEST(SignInText, URLEncodeKeepsLettersAndDigitsAndCodesTheRest) {
    struct Case {
        QString in, out;
    } cases[] = {
        {"abcXYZ019", "abcXYZ019"},
        {"  demo  ", "demo"},
        {"", ""},
        {"   ", ""},
        {"a b", "a%20b"},
        {"ann@example.com", "ann%40example%2Ecom"},
        {"p&w=1+2", "p%26w%3D1%2B2"},
        {QString(QChar(0xE9)), "%E9"},  // e with acute accent
        {QString(QChar(5)), "%05"},     // below 16: two digits
        {"a\tb", "a%09b"},
        {QString(QChar(0x20AC)), "%80"},            // the euro sign's code page position
        {QString(QChar(0x4E2D)), "%3F"},            // no code in the code page: "?"
        {QString::fromUcs4(U"\U0001F600"), "%3F"},  // one character, one "?"
        {"%", "%25"},
        {"_-.~", "%5F%2D%2E%7E"},
    };
    for (const Case& c : cases) EXPECT_EQ(URLEncode(c.in), c.out) << c.in.toStdString();
}

TEST(SignInText, IsValidEmailCases) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"ann@example.com", true},
        {"@example.com", true},  // nothing before the at sign is tested
        {"ann@example.", true},  // a dot as the last character counts
        {"ann@b.c", true},
        {"ann@example", false},       // no dot after the at sign
        {"ann@.example.com", false},  // a dot right after the at sign
        {"ann.example.com", false},   // no at sign
        {"ann@", false},
        {"ann@b", false},
        {"ann@b.", true},
        {"a.b@c", false},  // the dot before the at sign does not count
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidEmail(c.text), c.valid) << c.text;
}

TEST(SignInText, SafeNameComponents) {
    for (const QString& ok :
         {QString("demo"), QString(" demo "), QString("ann@example.com"), QString("a\\b"),
          QString("a b"), QString("..a"), QString("Zoë € 漢字")})
        EXPECT_TRUE(IsSafeNameComponent(ok)) << ok.toStdString();
    for (const QString& bad :
         {QString(""), QString("  "), QString("."), QString(".."), QString(" .. "), QString("a/b"),
          QString("/"), QString("a") + QChar(0) + "b", QString("demo\r"), QString("de\rmo"),
          QString("de\nmo"), QString("de\tmo"), QString("\tdemo"), QString("de\x1bmo"),
          QString("de\x7fmo"), QString("de") + QChar(0x85) + "mo"})
        EXPECT_FALSE(IsSafeNameComponent(bad)) << bad.toStdString();
}
