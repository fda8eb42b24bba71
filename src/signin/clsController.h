#pragma once
// The one place where the client talks to the service engine: two engine instances (one for
// browsing and remote operations, one for restores), each remote operation one call.
#include <QString>
#include <memory>

#include "components/engine/ServiceEngine.h"
#include "platform/Collection.h"
#include "platform/Global.h"

class clsControllerClass {
public:
    bool Cont_login(const QString& username, const QString& passwd, bool bNonSSLPort = false);
    void Cont_Exit();
    void Cont_DisConnect();
    // Returns the engine's status (1 completed); 0 when nothing ran.
    short Cont_Restore(const QString& destdir, bool UNCompressopt, bool IncrementalOpt,
                       bool mirroropt, bool optDelfile = false, bool DragRestore = false,
                       bool WizardRestore = false, bool bRestoreOriginal = false);
    bool Cont_GetRemoteDirContents(QString& sServPath, StringCollection& EnumItem,
                                   StringCollection& EnumSnapshotItem);
    void GetErrorString();
    bool Cont_CreateRemDir(QString& sDirPath);
    bool Cont_DeleteRemItem(QString& sRemPathStr, long* statcode = nullptr);
    bool Cont_SearchRemItem(QString& sRemPathStr, QString& Sch_Username, QString& Sch_Password);
    bool Cont_DeleteRemFolder(QString& sRemPathStr, bool bSyncData = false,
                              bool bIsFileDelete = false);
    bool Cont_RenameRemItem(QString& sFromPathStr, QString& sToPathStr, bool bFolderRename = false);
    bool Cont_CopyRemItem(QString& sFromPathStr, QString& sToPathStr);
    QString Cont_GetQuotaInfo();
    short Cont_CheckKXAcountStatus(QString& Action);
    short Cont_EnableVersioning(bool& bEnable);
    short Cont_AppType();
    QString Cont_GetRemoteSize(const QString& sFolderPath, const QString& sFolderPathDirect);
    bool Cont_GetMessageLogin();

    // Whether an instance exists (tests look at the lifecycle).
    bool HasBrowseInstance() const { return browse_ != nullptr; }
    bool HasRestoreInstance() const { return restore_ != nullptr; }

private:
    IServiceEngine* browse();
    IServiceEngine* restoreEngine();
    std::unique_ptr<IServiceEngine> browse_;
    std::unique_ptr<IServiceEngine> restore_;
    QString user_;
    QString password_;  // held for the restore call only; never written anywhere
};

extern Global<clsControllerClass> clsController;

// The last engine error text, cut at its first CR or NUL.
QString dav_geterrorstring();
// Asks a fresh engine instance for the account's status (1-5); 0 when that fails.
short EngineAccountStatus(const QString& user, const QString& password);

// The last error text fetched from the engine.
extern QString strEngineError;
