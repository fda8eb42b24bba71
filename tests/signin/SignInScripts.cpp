/*
 * Install points the two globals at a test's WebScript and EngineScript and registers factories,
 * so each web client and service engine created afterwards is a ScriptedWeb or ScriptedEngine that
 * reads those scripts when called. ScriptedWeb records every request and answers with the next
 * queued reply for its path. ScriptedEngine logs each call as a line of text and answers login,
 * listing, quota, error and status from the script. Install must run before the sign-in creates
 * its clients, and it also resets objWebRequest.
 */
#include "../support/NullEngine.h"
#include "SignInScripts.h"

#include <gtest/gtest.h>

#include "core/Globals.h"

namespace signin_test {

// Set only by Install; the scripted classes dereference these pointers on every call.
WebScript* web = nullptr;
EngineScript* engine = nullptr;

namespace {
class ScriptedWeb : public IWebClient {
  public:
    QString Request(const QString& host, const QString& path, const QString& query, int mode,
                    QString& errorText, int last) override {
        // Every request must come with mode 3 and last 0; other values fail the test, but the
        // request is still answered.
        EXPECT_EQ(mode, 3);
        EXPECT_EQ(last, 0);
        // errorText is recorded as it came in, before a scripted error overwrites it.
        web->calls.append({host, path, query, errorText});
        QList<WebAnswer>& queue = web->answers[path];
        // QMap's operator[] inserts an empty list for an unseen path. An empty queue replies ""
        // and leaves errorText as it was.
        if (queue.isEmpty()) return {};
        WebAnswer a = queue.takeFirst();
        if (!a.error.isEmpty()) errorText = a.error;
        return a.reply;
    }
    long SendMail(const QString&, const QString&, const QString&, const QString&, int) override {
        return 0;
    }
};

class ScriptedEngine : public NullEngine {
  public:
    bool Login(const QString& u, const QString& pw, bool nonSsl) override {
        engine->calls
            << QStringLiteral("Login %1 %2 %3").arg(u, pw, nonSsl ? "alternate" : "standard");
        // Counts every call. For example, loginOk {false} makes the first login fail and every
        // later one succeed.
        const int i = engine->logins++;
        return i < engine->loginOk.size() ? engine->loginOk.at(i) : true;
    }
    void Init(QString& folder, int& mode, QString& user, QString& app) override {
        engine->calls << QStringLiteral("Init %1 %2 %3").arg(mode).arg(user, app);
        (void)folder;
    }
    bool GetDirContents(QString& path, StringCollection& e, StringCollection&) override {
        engine->calls << QStringLiteral("List ") + path;
        const int i = engine->listings++;
        // An empty listOk lets every listing succeed. Otherwise the index is clamped, so {true,
        // false} gives true, false, false and so on.
        const bool ok = engine->listOk.isEmpty()
                            ? true
                            : engine->listOk.at(qMin(i, int(engine->listOk.size()) - 1));
        // A successful listing holds one '>'-separated entry for a Documents folder under the
        // listed path.
        if (ok) e.Add("x>01/02/2024 10:00:00>0>" + path + "Documents/>y>" + path + "Documents/");
        return ok;
    }
    QString GetErrorText() override { return engine->errorText; }
    QString GetQuotaInfo() override { return engine->quota; }
    short GetAppType() override { return 1; }
    bool GetMessageLogin() override { return engine->messageLogin; }
    short GetAccountStatus(const QString&, const QString&) override {
        engine->calls << QStringLiteral("Status");
        return engine->accountStatus;
    }
};
}  // namespace

void Install(WebScript* w, EngineScript* e) {
    web = w;
    engine = e;
    // The lambdas capture nothing, so the objects read the globals when called, and later changes
    // to the scripts still apply.
    SetWebClientFactory(
        []() -> std::unique_ptr<IWebClient> { return std::make_unique<ScriptedWeb>(); });
    SetServiceEngineFactory(
        []() -> std::unique_ptr<IServiceEngine> { return std::make_unique<ScriptedEngine>(); });
    objWebRequest.reset();
}

}  // namespace signin_test
