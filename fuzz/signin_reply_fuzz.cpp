// The replies of the sign-in's web lookups: the line end taken off, the account lookup's fields
// read, and every name that may become a folder or file name checked.
#include "FuzzSupport.h"
#include "components/webclient/WebClient.h"
#include "platform/VbStrings.h"
#include "signin/SignIn.h"

namespace {
// A web client whose every reply is the fuzzer's input.
class ReplyClient : public IWebClient {
  public:
    QString reply;
    QString Request(const QString&, const QString&, const QString&, int, QString&, int) override {
        return reply;
    }
    long SendMail(const QString&, const QString&, const QString&, const QString&, int) override {
        return 0;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ReplyClient client;
    client.reply = fuzzsupport::Text(data, size);
    QString err;
    const QString reply = LookupRequest(&client, QStringLiteral("local"), QStringLiteral("/x?"),
                                        QStringLiteral("user=a"), err);
    QString name = QStringLiteral("typed"), password = QStringLiteral("typed-pw"), quota;
    ReadAccountLookupReply(reply, name, password, quota);
    // A name taken from a reply is one path component or refused; a refused one is never used.
    if (IsSafeNameComponent(name)) {
        const QString n = platform::Trim(name);
        if (n.contains(QLatin1Char('/')) || n == QLatin1String("..") || n == QLatin1String("."))
            std::abort();
        for (QChar c : n)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) std::abort();
    }
    IsValidEmail(reply.toLower());
    for (const QString& field : reply.split(QLatin1Char(' '))) IsSafeNameComponent(field);
    return 0;
}
