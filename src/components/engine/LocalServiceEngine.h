/*
 * Declares a storage engine that fulfils the IServiceEngine interface by overriding its sign-in,
 * listing, file, quota, versioning and account calls. All of its working state lives in one
 * engine::EngineState reached through a shared pointer, so this header does not depend on that
 * state's layout.
 */
#pragma once
// The engine over the local store (see LocalStore.h): the default ServiceEngine.
#include <memory>

#include "components/engine/ServiceEngine.h"

namespace engine {
// Declared without its members so that the header can hold a pointer to it while the definition
// stays in the implementation.
struct EngineState;
}

class LocalServiceEngine : public IServiceEngine {
public:
    // Works on EngineStoreFolder() as it stands at each sign-in.
    LocalServiceEngine();
    // Works on the given store folder.
    explicit LocalServiceEngine(const QString& storeFolder);
    ~LocalServiceEngine() override;

    bool Login(const QString& user, const QString& password, bool bNonSSLPort) override;
    void Disconnect() override;
    void Init(QString& programFolder, int& mode, QString& user, QString& appType) override;
    short Restore(StringCollection& items, double& totalBytes, const QString& user,
                  const QString& password, const QString& destination, bool uncompress,
                  bool incremental, bool mirror, int reserved, bool& bRestoreOriginal) override;
    bool GetDirContents(QString& path, StringCollection& entries,
                        StringCollection& snapshotEntries) override;
    QString GetErrorText() override;
    bool CreateDir(QString& path) override;
    bool DeleteItem(QString& path, long& status) override;
    bool SearchItem(QString& path, QString& user, QString& password) override;
    bool DeleteFolder(QString& path, bool bSyncData, bool bIsFileDelete) override;
    bool RenameItem(QString& from, QString& to, bool bFolderRename) override;
    bool CopyItem(QString& from, QString& to) override;
    QString GetQuotaInfo() override;
    short AccountAction(QString& action) override;
    short EnableVersioning(bool& enable) override;
    short GetAppType() override;
    QString GetRemoteSize(const QString& path, const QString& secondPath, long& reserved) override;
    bool GetMessageLogin() override;
    short GetAccountStatus(const QString& user, const QString& password) override;

private:
    // Because this is a shared_ptr, any copy of an engine would share this one state object rather
    // than get its own.
    std::shared_ptr<engine::EngineState> s_;
};
