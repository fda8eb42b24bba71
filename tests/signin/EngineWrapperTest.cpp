/*
 * Checks how clsController drives the service engine, using a scripted engine that
 * SetServiceEngineFactory hands out for each instance the controller creates. Each ScriptedEngine
 * takes the next id from Script::created, answers from the loginOk and errorText slot given by id
 * % 2, and logs every call into Script::calls with a "#id" prefix. The fixture points the
 * file-level script at its own Script in SetUp, so engines may only be created while a test runs.
 * The tests cover the sign-in of the two instances, the restore and its cleanup, refusal while a
 * job runs, disconnecting, and the account status and error text helpers.
 */
#include <gtest/gtest.h>

#include "../support/NullEngine.h"
#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "platform/TextFile.h"
#include "restore/frmProgressDisplay.h"
#include "signin/clsController.h"

using namespace testing_support;

namespace {
// A scripted engine: answers as set, records the calls it got.
struct Script {
    // Slot 0 answers the first instance created and slot 1 the second; the tests show the first
    // one browses and the second one restores.
    bool loginOk[2] = {true, true};  // per instance, in creation order
    QString errorText[2] = {"browse error", "restore error"};
    // The value Restore returns; 1 leads to a "Completed the Restore." line in the transfer log,
    // while 0 and 2 do not.
    short restoreStatus = 1;
    bool restoreThrows = false;
    bool listOk = true;
    // Counts instances made so far; it is also the id of the next one, so a test that resets it to
    // 0 gets ids 0 and 1 for the next pair.
    int created = 0;
    QStringList calls;
    // Set from inside Restore, so it records whether the progress window was loaded and
    // bRestoreRunning was set while the engine worked.
    bool windowShownDuringRestore = false;
};
Script* script = nullptr;

class ScriptedEngine : public NullEngine {
public:
    // The id is taken before the counter goes up, so the first instance is #0, the second #1, and
    // so on.
    ScriptedEngine() : id_(script->created++) {}
    bool Login(const QString& u, const QString&, bool) override {
        log("Login " + u);
        // Ids wrap by two: a third instance (#2) answers from slot 0, like the first.
        return script->loginOk[id_ % 2];
    }
    void Disconnect() override { log("Disconnect"); }
    void Init(QString&, int&, QString& user, QString& app) override { log("Init " + user + " " + app); }
    short Restore(StringCollection& items, double& total, const QString& user, const QString& pw,
                  const QString& dest, bool, bool, bool, int, bool&) override {
        log(QString("Restore %1 items %2 bytes to %3 as %4").arg(items.Count()).arg(total).arg(dest, user));
        // Recorded before the possible throw below, so the check holds in the exception case as
        // well.
        script->windowShownDuringRestore = frmProgressDisplay.IsLoaded() && bRestoreRunning;
        (void)pw;
        // Makes the engine fail by throwing, so the test can check that the controller's cleanup
        // still runs.
        if (script->restoreThrows) throw VbError(5, "engine failed");
        return script->restoreStatus;
    }
    bool GetDirContents(QString& path, StringCollection& e, StringCollection&) override {
        log("GetDirContents " + path);
        // Adds one entry built from the path, so a successful listing never comes back empty.
        e.Add("x>d>1>" + path + "f>y>z");
        return script->listOk;
    }
    QString GetErrorText() override {
        log("GetErrorText");
        return script->errorText[id_ % 2];
    }
    bool CreateDir(QString& p) override { log("CreateDir " + p); return true; }
    bool RenameItem(QString&, QString&, bool) override { log("RenameItem"); return true; }
    QString GetQuotaInfo() override { return "10/100"; }
    short GetAppType() override { return 3; }
    QString GetRemoteSize(const QString&, const QString&, long&) override { return "1.00 MB"; }
    short GetAccountStatus(const QString&, const QString&) override { return 4; }

private:
    // The "#id" prefix lets the tests tell which instance got a call, for example "#1 Restore
    // ...".
    void log(const QString& s) { script->calls << QString("#%1 %2").arg(id_).arg(s); }
    int id_;
};

class EngineWrapper : public ::testing::Test {
protected:
    void SetUp() override {
        script = &s;
        // From here on, every instance the controller creates is a new ScriptedEngine bound to s.
        SetServiceEngineFactory([]() -> std::unique_ptr<IServiceEngine> {
            return std::make_unique<ScriptedEngine>();
        });
    }
    Script s;
};
}  // namespace

TEST_F(EngineWrapper, LoginIsTrueOnlyWhenBothInstancesSignIn) {
    struct Case {
        bool browse, restore, result;
        QString error;
    } cases[] = {{true, true, true, ""},
                 {false, true, false, "browse error"},
                 {true, false, false, "restore error"},
                 {false, false, false, "browse error"}};
    for (const Case& c : cases) {
        s.loginOk[0] = c.browse;
        s.loginOk[1] = c.restore;
        // Resetting the counter makes each Cont_login pair get ids 0 and 1, which lines the
        // loginOk slots up with the case.
        s.created = 0;
        strEngineError.clear();
        EXPECT_EQ(clsController->Cont_login("ann", "pw", false), c.result);
        EXPECT_EQ(dav_geterrorstring(), c.error);
    }
    // Both instances are fresh and initialised with the program folder's application type.
    EXPECT_TRUE(s.calls.contains("#0 Init ann OrvaneQM"));
    EXPECT_TRUE(s.calls.contains("#1 Init ann OrvaneQM"));
}

TEST_F(EngineWrapper, RestoreRunsWithTheProgressWindowAndAlwaysCleansUp) {
    ASSERT_TRUE(clsController->Cont_login("ann", "pw"));
    struct Case {
        short status;
        bool throws;
        bool completedLine;
    } cases[] = {{1, false, true}, {0, false, false}, {2, false, false}, {1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Deletes the log first, so each case reads only the lines its own run wrote.
        if (platform::FileExists(TransferLogPath())) platform::DeleteFile(TransferLogPath());
        s.restoreStatus = c.status;
        s.restoreThrows = c.throws;
        colRestoreItemSet.Add("F_/users/ann/Files/a.txt");
        dRestoreSetSize = 12;
        clsController->Cont_Restore("/tmp/dest", false, false, false);
        EXPECT_TRUE(s.windowShownDuringRestore);
        EXPECT_FALSE(frmProgressDisplay.IsLoaded());
        EXPECT_FALSE(bRestoreRunning);
        EXPECT_EQ(colRestoreItemSet.Count(), 0);
        EXPECT_EQ(dRestoreSetSize, 0);
        QString log = platform::FileExists(TransferLogPath()) ? platform::ReadAllText(TransferLogPath()) : "";
        EXPECT_EQ(log.contains("Completed the Restore."), c.completedLine);
    }
    // The restore went to instance #1 with the item count and dRestoreSetSize, 12, passed through
    // unchanged.
    EXPECT_TRUE(s.calls.contains("#1 Restore 1 items 12 bytes to /tmp/dest as ann"));
    // A stopped restore leaves the restore instance's reason for the caller to show.
    s.restoreThrows = false;
    s.restoreStatus = 0;
    colRestoreItemSet.Add("F_/x");
    // Status 0 is returned to the caller, and the error text is left as the restore instance's,
    // not the browse one's.
    EXPECT_EQ(clsController->Cont_Restore("/tmp/dest", false, false, false), 0);
    EXPECT_EQ(dav_geterrorstring(), "restore error");
}

TEST_F(EngineWrapper, EmptyRestoreSetShowsNothingAndCallsNothing) {
    ASSERT_TRUE(clsController->Cont_login("ann", "pw"));
    s.calls.clear();
    EXPECT_EQ(clsController->Cont_Restore("/tmp/dest", false, false, false), 0);
    EXPECT_TRUE(s.calls.isEmpty());
    // An empty restore set returns 0 before any engine call, and the progress form is never even
    // created, not just unloaded.
    EXPECT_FALSE(frmProgressDisplay.exists());
}

TEST_F(EngineWrapper, CreateRenameRefusedDuringAJob) {
    ASSERT_TRUE(clsController->Cont_login("ann", "pw"));
    strEngineError = "before";
    s.calls.clear();
    // bRestoreRunning alone makes both calls fail without reaching the engine or touching
    // strEngineError; once it is cleared, the same create succeeds.
    bRestoreRunning = true;
    QString a = "/users/ann/Files/new/", b = "/users/ann/Files/b";
    EXPECT_FALSE(clsController->Cont_CreateRemDir(a));
    EXPECT_FALSE(clsController->Cont_RenameRemItem(a, b));
    EXPECT_TRUE(s.calls.isEmpty());
    EXPECT_EQ(strEngineError, "before");
    bRestoreRunning = false;
    EXPECT_TRUE(clsController->Cont_CreateRemDir(a));
}

TEST_F(EngineWrapper, DisconnectThenListingUsesAFreshUnsignedInstance) {
    ASSERT_TRUE(clsController->Cont_login("ann", "pw"));
    Ruzud->ColumnRemoteTreeView->AddNode("/users/ann/Files/", "My Orvane");
    bConnected = true;
    clsController->Cont_DisConnect();
    EXPECT_FALSE(bConnected);
    EXPECT_EQ(Ruzud->ColumnRemoteTreeView->NodeCount(), 0);
    EXPECT_FALSE(clsController->HasBrowseInstance());
    EXPECT_TRUE(platform::ReadAllText(TransferLogPath()).contains("has logged out\r\n"));
    s.calls.clear();
    QString path = "/users/ann/Files/";
    StringCollection e, snap;
    EXPECT_TRUE(clsController->Cont_GetRemoteDirContents(path, e, snap));
    // After a disconnect, a listing creates a third instance (#2) and calls only GetDirContents,
    // with no Init or Login first.
    EXPECT_EQ(s.calls, QStringList({"#2 GetDirContents /users/ann/Files/"}));
    s.listOk = false;
    EXPECT_FALSE(clsController->Cont_GetRemoteDirContents(path, e, snap));
    // Instance #2 answers from slot 0 by id % 2, hence "browse error".
    EXPECT_EQ(dav_geterrorstring(), "browse error");
}

TEST_F(EngineWrapper, AccountStatusAndErrorTextCut) {
    EXPECT_EQ(EngineAccountStatus("ann", "pw"), 4);
    SetServiceEngineFactory([]() -> std::unique_ptr<IServiceEngine> { return nullptr; });
    // When the factory returns no engine, the account status comes back as 0.
    EXPECT_EQ(EngineAccountStatus("ann", "pw"), 0);
    strEngineError = QString("first line\r\nsecond") + QChar(0);
    // The error text is cut at the first CR LF, so the second line and the trailing NUL character
    // are dropped.
    EXPECT_EQ(dav_geterrorstring(), "first line");
}
