/*
 * Keeps two engine instances, one for browsing and remote operations and one for restores, each
 * made on first use. Most Cont_ methods forward one call to an instance; on failure they copy the
 * engine's error text into strEngineError, and on an exception they trace it with the procedure
 * name and return false, 0 or an empty text. Cont_login replaces both instances and signs them in;
 * Cont_DisConnect and Cont_Exit drop them. The user name and password kept by Cont_login are
 * passed on later by Cont_Restore. Store-changing operations run under a WindowStoreWaits and
 * report their outcome through StepEnded.
 */
#include "signin/clsController.h"

#include "browser/Ruzud.h"
#include "components/engine/LocalStore.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/ServiceSettings.h"
#include "signin/WindowStoreWaits.h"
#include "signin/clsMonitor.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "core/modGeneralTray.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "restore/frmProgressDisplay.h"

Global<clsControllerClass> clsController;
// Only failing calls overwrite this text and success never clears it, so it may still hold the
// text of an earlier failure.
QString strEngineError;

namespace {
// Ends every traced location: where("Cont_Exit") gives "in procedure Cont_Exit of Class Module
// clsController".
const QString kOwner = QStringLiteral(" of Class Module clsController");

// A factory that gives nothing becomes VbError 429; the callers' catch blocks turn it into a trace
// and a failed result.
std::unique_ptr<IServiceEngine> newEngine() {
    auto e = CreateServiceEngine();
    if (!e) throw VbError(429, QStringLiteral("ActiveX component can't create object"));
    return e;
}

QString where(const char* proc) { return QStringLiteral("in procedure ") + QLatin1String(proc) + kOwner; }
}  // namespace

// After a reset, the next call makes a new instance that has not been through Init or Login.
IServiceEngine* clsControllerClass::browse() {
    if (!browse_) browse_ = newEngine();
    return browse_.get();
}

IServiceEngine* clsControllerClass::restoreEngine() {
    if (!restore_) restore_ = newEngine();
    return restore_.get();
}

// Reads only the browse instance; when the call throws, strEngineError keeps its previous text.
void clsControllerClass::GetErrorString() {
    try {
        strEngineError = browse()->GetErrorText();
    } catch (const std::exception& e) {
        TraceError(e, where("GetErrorString"));
    }
}

bool clsControllerClass::Cont_login(const QString& username, const QString& passwd,
                                    bool bNonSSLPort) {
    try {
        // The outermost store-wait scope for the whole sign-in, so both logins' waits for the
        // store keep the windows painted.
        const WindowStoreWaits storeWaits;
        // Both old instances are destroyed before the store folder is set, so the new ones are
        // made after SetEngineStoreFolder.
        browse_.reset();
        restore_.reset();
        SetEngineStoreFolder(StoreFolderSetting());
        RegisterEngineMonitor();
        // Kept for the restore call whatever the outcome.
        user_ = username;
        password_ = passwd;
        // Init gets variables rather than the parameters; they are set again before the second
        // Init, so both instances start from the same values.
        QString folder = AppPath();
        QString user = username;
        QString appType = QStringLiteral("OrvaneQM");
        int mode = 1;
        browse()->Init(folder, mode, user, appType);
        // The restore instance is signed in even when this login failed; only then is the error
        // text chosen.
        bool browseOk = browse()->Login(username, passwd, bNonSSLPort);
        folder = AppPath();
        mode = 1;
        user = username;
        appType = QStringLiteral("OrvaneQM");
        restoreEngine()->Init(folder, mode, user, appType);
        bool restoreOk = restoreEngine()->Login(username, passwd, bNonSSLPort);
        // Signed in means both instances are: a browse instance that was refused would fail
        // every listing later.
        if (!browseOk)
            GetErrorString();
        else if (!restoreOk)
            strEngineError = restoreEngine()->GetErrorText();
        // The lookup and both instances have checked the password: the sign-in is over, and
        // the store forgets that it matched.
        LocalStore::ForgetVerifiedPasswords();
        // For example, browse accepted and restore refused gives false, with the restore
        // instance's error text.
        return browseOk && restoreOk;
    } catch (const std::exception& e) {
        // Runs on the exception path too, so an aborted sign-in leaves no matched password in the
        // store.
        LocalStore::ForgetVerifiedPasswords();
        TraceError(e, where("Cont_login"));
        // Service settings that cannot be read leave the store unknown: the sign-in says so.
        if (IsServiceSettingsUnreadable(e)) strEngineError = ErrDescription(e);
        return false;
    }
}

// The program ends with code 0 even when a disconnect throws. A missing instance is created just
// to be disconnected.
void clsControllerClass::Cont_Exit() {
    try {
        browse()->Disconnect();
        restoreEngine()->Disconnect();
        restore_.reset();
        browse_.reset();
        RemoveFromTray();
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_Exit"));
    }
    platform::EndProgram(0);
}

// Only the browse instance is disconnected; the restore one is just destroyed. An exception skips
// every later step, leaving bConnected and both instances as they were.
void clsControllerClass::Cont_DisConnect() {
    try {
        browse()->Disconnect();
        Ruzud->ColumnRemoteTreeView->ClearNodes();
        // The temporary folder under the application path is removed at each disconnect.
        Transfer->Trf_RemoveLocalDir(AppPath() + QStringLiteral("/ORVANETEMP"));
        bConnected = false;
        Ruzud->KXDiskPBar->setValue(0);
        Ruzud->KXDiskPBar->setBarColor(909095);
        Ruzud->KXDiskPBar->setToolTipText(QString());
        Ruzud->setMousePointer(0);
        Options->Opt_WriteInto_TransferLog(
            Transfer->Trf_ReadUserProfile(QStringLiteral("UserName"), false) +
                QStringLiteral(" has logged out "),
            0);
        Transfer->Trf_DisableRemoteComponent(false);
        browse_.reset();
        restore_.reset();
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_DisConnect"));
    }
}

short clsControllerClass::Cont_Restore(const QString& destdir, bool UNCompressopt,
                                       bool IncrementalOpt, bool mirroropt, bool, bool, bool,
                                       bool bRestoreOriginal) {
    short status = 0;
    // An empty item set returns 0 before the progress window or the running flag is touched.
    if (colRestoreItemSet.Count() == 0) return 0;
    bool started = false;
    try {
        bRestoreRunning = true;
        // Set only after bRestoreRunning is true, so the clean-up below resets exactly what this
        // call set.
        started = true;
        frmProgressDisplay->Show(forms::vbModeless, Ruzud.instance());
        status = restoreEngine()->Restore(colRestoreItemSet, dRestoreSetSize, user_, password_,
                                          destdir, UNCompressopt, IncrementalOpt, mirroropt, 0,
                                          bRestoreOriginal);
        // Any status other than 1 takes the restore instance's error text, not the browse
        // instance's.
        if (status == 1)
            Options->Opt_WriteInto_TransferLog(QStringLiteral("Completed the Restore."), 0);
        else
            strEngineError = restoreEngine()->GetErrorText();
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_Restore"));
    }
    // The clean-up runs even when the restore call failed, so that a failed restore never
    // leaves the client refusing every command.
    if (started) {
        try {
            // A failing unload is ignored so that the flag and the item set are still reset.
            frmProgressDisplay.Unload();
        } catch (...) {
        }
        bRestoreRunning = false;
        // The item set and its size are cleared after each attempt, so a new restore needs a new
        // set.
        Transfer->Trf_ClearEnumRestoreItemSet();
        dRestoreSetSize = 0;
    }
    return status;
}

bool clsControllerClass::Cont_GetRemoteDirContents(QString& sServPath, StringCollection& EnumItem,
                                                   StringCollection& EnumSnapshotItem) {
    try {
        bool ok = browse()->GetDirContents(sServPath, EnumItem, EnumSnapshotItem);
        if (!ok) GetErrorString();
        return ok;
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_GetRemoteDirContents"));
        return false;
    }
}

bool clsControllerClass::Cont_CreateRemDir(QString& sDirPath) {
    try {
        // A running job refuses the call without reaching the engine and without changing
        // strEngineError.
        if (JobProgressCheck()) return false;
        bool ok = browse()->CreateDir(sDirPath);
        if (!ok) GetErrorString();
        return ok;
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_CreateRemDir"));
        return false;
    }
}

bool clsControllerClass::Cont_DeleteRemItem(QString& sRemPathStr, long* statcode) {
    try {
        const WindowStoreWaits storeWaits;
        // Without a caller's statcode the engine writes its status code into this local.
        long dummy = 0;
        bool ok = browse()->DeleteItem(sRemPathStr, statcode ? *statcode : dummy);
        // Reported before the error text is fetched, so held input is handed on or dropped at the
        // end of the delete itself.
        WindowStoreWaits::StepEnded(ok);
        if (!ok) GetErrorString();
        return ok;
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_DeleteRemItem"));
        return false;
    }
}

bool clsControllerClass::Cont_SearchRemItem(QString& sRemPathStr, QString& Sch_Username,
                                            QString& Sch_Password) {
    try {
        bool ok = browse()->SearchItem(sRemPathStr, Sch_Username, Sch_Password);
        if (!ok) GetErrorString();
        return ok;
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_SearchRemItem"));
        return false;
    }
}

bool clsControllerClass::Cont_DeleteRemFolder(QString& sRemPathStr, bool bSyncData,
                                              bool bIsFileDelete) {
    try {
        const WindowStoreWaits storeWaits;
        bool ok = browse()->DeleteFolder(sRemPathStr, bSyncData, bIsFileDelete);
        WindowStoreWaits::StepEnded(ok);
        if (!ok) GetErrorString();
        return ok;
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_DeleteRemFolder"));
        return false;
    }
}

bool clsControllerClass::Cont_RenameRemItem(QString& sFromPathStr, QString& sToPathStr,
                                            bool bFolderRename) {
    try {
        const WindowStoreWaits storeWaits;
        // Unlike Cont_CreateRemDir, the job check runs inside the wait scope.
        if (JobProgressCheck()) return false;
        bool ok = browse()->RenameItem(sFromPathStr, sToPathStr, bFolderRename);
        WindowStoreWaits::StepEnded(ok);
        if (!ok) GetErrorString();
        return ok;
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_RenameRemItem"));
        return false;
    }
}

bool clsControllerClass::Cont_CopyRemItem(QString& sFromPathStr, QString& sToPathStr) {
    try {
        const WindowStoreWaits storeWaits;
        if (JobProgressCheck()) return false;
        bool ok = browse()->CopyItem(sFromPathStr, sToPathStr);
        WindowStoreWaits::StepEnded(ok);
        if (!ok) GetErrorString();
        return ok;
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_CopyRemItem"));
        return false;
    }
}

QString clsControllerClass::Cont_GetQuotaInfo() {
    try {
        const WindowStoreWaits storeWaits;
        return browse()->GetQuotaInfo();
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_GetQuotaInfo"));
        return {};
    }
}

short clsControllerClass::Cont_CheckKXAcountStatus(QString& Action) {
    try {
        const WindowStoreWaits storeWaits;
        // A failure returns 0, which callers cannot tell apart from an engine status of 0.
        return browse()->AccountAction(Action);
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_CheckKXAcountStatus"));
        return 0;
    }
}

short clsControllerClass::Cont_EnableVersioning(bool& bEnable) {
    try {
        return browse()->EnableVersioning(bEnable);
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_EnableVersioning"));
        return 0;
    }
}

// Has no catch: an engine that cannot be made throws VbError 429 to the caller.
short clsControllerClass::Cont_AppType() { return browse()->GetAppType(); }

QString clsControllerClass::Cont_GetRemoteSize(const QString& sFolderPath,
                                               const QString& sFolderPathDirect) {
    try {
        // Passed as a variable because the third argument is taken by reference; its value
        // afterwards is not used.
        long zero = 0;
        return browse()->GetRemoteSize(sFolderPath, sFolderPathDirect, zero);
    } catch (const std::exception& e) {
        TraceError(e, where("Cont_GetRemoteSize"));
        return {};
    }
}

// Has no catch either; exceptions reach the caller.
bool clsControllerClass::Cont_GetMessageLogin() { return browse()->GetMessageLogin(); }

QString dav_geterrorstring() { return StripNull(strEngineError, false); }

// Uses a separate instance that is destroyed on return, leaving the browse and restore instances
// untouched; any exception gives 0.
short EngineAccountStatus(const QString& user, const QString& password) {
    try {
        const WindowStoreWaits storeWaits;
        auto engine = newEngine();
        return engine->GetAccountStatus(user, password);
    } catch (...) {
        return 0;
    }
}
