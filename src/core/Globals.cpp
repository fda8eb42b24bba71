/*
 * Defines the storage for the process-wide values declared in Globals.h, each starting empty, zero
 * or false. It also holds the web client that WebRequestRef creates on first use, and the helpers
 * that build paths from the program folder.
 */
#include "core/Globals.h"

#include <QDir>

#include "components/webclient/WebClient.h"
#include "platform/AppPaths.h"
#include "signin/WebRequest.h"

QString strAppType;
QString strProductTitle;
QString strUserName;
QString strPassword;
QString strLoginName;
QString strDisplayUserName;
QString strQuotaTotalMB;
QString strQuotaTotal;
QString strQuotaUsed;
QString strRemoteRoot;
short iLoginCount = 0;
bool bLoginAbort = false;
bool bConnected = false;
bool bDisconnected = false;
bool bFirstLogin = false;
QString strLoadingOption;
QString strIconFile;

bool bRestoreRunning = false;
bool bSearchRunning = false;
bool bSearchStop = false;
bool bDeleteCancel = false;
bool bBackupRunning = false;
bool bSyncDeleteRunning = false;
bool bJobRunning = false;
bool bSyncRunning = false;

StringCollection colRestoreItemSet;
double dRestoreSetSize = 0;
StringCollection colSearchItemSet;
StringCollection colBackupItemSet;
StringCollection colSchBackupItemSet;
StringCollection colLocalDirContent;
StringCollection colRemoteDirContent;
QString strSessionFileName;

bool bSkipActivateRefresh = false;
QString strCurrentScreen;
bool bOpeningWizard = false;
bool bRestoreWizardOpen = false;
bool bRestoreFromSearch = false;
bool bDeleteFromSearch = false;
bool bMarkExcluded = false;
QString strInputBoxResult;
double dNodeKeyCounter = 0;
QString strShortDateFormat;
QString strLogTimeStamp;
QString strExcludedFolderPaths;
QString strExcludedFilePaths;
StringCollection colExcludedFolderNames;
StringCollection colExcludedFileNames;

TransferProgressRecord TransferProgress;

Global<StrUtil> objStrUtil;
Global<TextConverter> objTextConv;

WebRequestRef objWebRequest;
QString strWebDavServer;
short iWebDavServerLen = 0;
QString strBacksetDataFile;

// Lazy creation: the first call takes ownership of the client NewWebClient returns, and later
// calls return that same pointer until reset.
IWebClient* WebRequestRef::get() {
    if (!p_) p_ = NewWebClient().release();
    return p_;
}

// Deleting and clearing the pointer together means the next get() builds a new client rather than
// using a freed one.
void WebRequestRef::reset() {
    delete p_;
    p_ = nullptr;
}

QString AppPath() { return platform::ProgramFolder(); }

// For example, a program folder "/opt/app" and strAppType "OrvaneQM" give "/opt/app/OrvaneQM".
QString DataFolder() { return AppPath() + QLatin1Char('/') + strAppType; }

// "log.txt" becomes AppPath() + "/log.txt"; an absolute path is returned unchanged, and so is "".
QString InProgramFolder(const QString& path) {
    if (path.isEmpty() || QDir::isAbsolutePath(path)) return path;
    return AppPath() + QLatin1Char('/') + path;
}
