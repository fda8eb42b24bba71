#pragma once
// The service engine as the client drives it: every operation the client calls, and the
// callback the engine calls during long operations. Calls are synchronous; the engine calls
// the monitor inside the call, on the same thread.
#include <QString>
#include <memory>

#include "platform/Collection.h"

// The callback object the engine creates for itself (the client's clsMonitor implements it).
class IEngineMonitor {
public:
    virtual ~IEngineMonitor() = default;
    // Restore progress. preCall is 1 for a preparation update and 0 for a transfer update;
    // sBkStatus is the job-kind code. Returns 1 to go on, 0 to stop.
    virtual int UpdateMonitor(QString& sFileName, double& dFileSize, double& dTotalFilesize,
                              double& dfileBuff, double& dTotalBuffer, QString& sTrfRate,
                              short& iFileProg, short& iTotalProg, float& StartTime,
                              QString& timeelapsed, QString& TimeRemaining, short& engNumber,
                              short& preCall, long sBkStatus) = 0;
    // Delete, search and listing progress; each answers True to cancel.
    virtual bool updateDelProgress(const QString& sItem) = 0;
    virtual bool updateSearchProgress(const QString& sItem) = 0;
    virtual bool updateRefresh(const QString& sItem) = 0;
};

// Creates the monitor an engine instance calls back; the client registers its own.
using EngineMonitorFactory = std::unique_ptr<IEngineMonitor> (*)();

class IServiceEngine {
public:
    virtual ~IServiceEngine() = default;

    virtual bool Login(const QString& user, const QString& password, bool bNonSSLPort) = 0;
    virtual void Disconnect() = 0;
    virtual void Init(QString& programFolder, int& mode, QString& user, QString& appType) = 0;
    // Returns 1 when completed; items may be replaced by the collection the engine hands back.
    virtual short Restore(StringCollection& items, double& totalBytes, const QString& user,
                          const QString& password, const QString& destination, bool uncompress,
                          bool incremental, bool mirror, int reserved, bool& bRestoreOriginal) = 0;
    virtual bool GetDirContents(QString& path, StringCollection& entries,
                                StringCollection& snapshotEntries) = 0;
    virtual QString GetErrorText() = 0;
    virtual bool CreateDir(QString& path) = 0;
    virtual bool DeleteItem(QString& path, long& status) = 0;
    virtual bool SearchItem(QString& path, QString& user, QString& password) = 0;
    virtual bool DeleteFolder(QString& path, bool bSyncData, bool bIsFileDelete) = 0;
    virtual bool RenameItem(QString& from, QString& to, bool bFolderRename) = 0;
    virtual bool CopyItem(QString& from, QString& to) = 0;
    // "used/total" in megabytes.
    virtual QString GetQuotaInfo() = 0;
    virtual short AccountAction(QString& action) = 0;
    // 0 failed, 1 done, 2 sub-account.
    virtual short EnableVersioning(bool& enable) = 0;
    virtual short GetAppType() = 0;
    virtual QString GetRemoteSize(const QString& path, const QString& secondPath, long& reserved) = 0;
    // True when the last sign-in failed on a certificate-revocation check.
    virtual bool GetMessageLogin() = 0;
    // 1 to 5; needs no Init.
    virtual short GetAccountStatus(const QString& user, const QString& password) = 0;
};

// Creates a new engine instance. The default creates the local-store engine; tests install
// a scripted one.
using ServiceEngineFactory = std::unique_ptr<IServiceEngine> (*)();
std::unique_ptr<IServiceEngine> CreateServiceEngine();
void SetServiceEngineFactory(ServiceEngineFactory factory);
// The monitor factory the engine uses to create its callback object.
void SetEngineMonitorFactory(EngineMonitorFactory factory);
std::unique_ptr<IEngineMonitor> CreateEngineMonitor();

// The folder of the local store that the default engine works on. The client passes its
// service setting here; until then it is <program folder>/OrvaneStore. Engines read it when
// they sign in.
void SetEngineStoreFolder(const QString& folder);
QString EngineStoreFolder();
// Whether the folder is that store's folder or lies inside it, whatever path reaches it: a
// link, or a mount that shows a folder of the store somewhere else (a bind mount). A restore
// never writes there, so a caller asks before it writes anything into a destination. The
// folder need only be reached, not read (its owner may enter it and not read it). False for a
// folder that cannot be reached.
bool IsInsideEngineStore(const QString& folder);
