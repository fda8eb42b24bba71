/*
 * Gives IServiceEngine an implementation that does nothing: each method ignores its arguments,
 * leaves reference parameters untouched and returns a fixed value. The boolean operations answer
 * true except GetMessageLogin, which answers false. Error text and remote size come back empty and
 * quota comes back as "0/0". A derived test engine overrides only the calls it scripts, and every
 * other call keeps these constants.
 */
#pragma once
// An engine that answers every operation with a plain success and does nothing; scripted
// engines in the tests derive from it and override only what they script.
#include "components/engine/ServiceEngine.h"

class NullEngine : public IServiceEngine {
public:
    bool Login(const QString&, const QString&, bool) override { return true; }
    void Disconnect() override {}
    void Init(QString&, int&, QString&, QString&) override {}
    // The collection, the double and the trailing bool& are left as the caller set them, so a
    // caller learns only the return value 1.
    short Restore(StringCollection&, double&, const QString&, const QString&, const QString&, bool,
                  bool, bool, int, bool&) override {
        return 1;
    }
    bool GetDirContents(QString&, StringCollection&, StringCollection&) override { return true; }
    QString GetErrorText() override { return {}; }
    bool CreateDir(QString&) override { return true; }
    bool DeleteItem(QString&, long&) override { return true; }
    bool SearchItem(QString&, QString&, QString&) override { return true; }
    bool DeleteFolder(QString&, bool, bool) override { return true; }
    bool RenameItem(QString&, QString&, bool) override { return true; }
    bool CopyItem(QString&, QString&) override { return true; }
    QString GetQuotaInfo() override { return "0/0"; }
    short AccountAction(QString&) override { return 0; }
    short EnableVersioning(bool&) override { return 1; }
    short GetAppType() override { return 0; }
    QString GetRemoteSize(const QString&, const QString&, long&) override { return {}; }
    bool GetMessageLogin() override { return false; }
    short GetAccountStatus(const QString&, const QString&) override { return 3; }
};
