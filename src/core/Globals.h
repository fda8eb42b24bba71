#pragma once
// Process-wide state shared by the windows and classes of the client. Every value starts
// empty, zero or false; the comments say who writes it.
#include <QString>

#include "components/strutil/StrUtil.h"
#include "platform/Collection.h"
#include "platform/Global.h"

// Account and session values.
extern QString strAppType;          // "OrvaneQM"; also the data folder's name
extern QString strProductTitle;     // title of every message box and of the tray tip
extern QString strUserName;         // account name the engine accepted
extern QString strPassword;         // password of the signed-in account (never logged)
extern QString strLoginName;        // the name as typed, trimmed
extern QString strDisplayUserName;  // account name shown in the main window
extern QString strQuotaTotalMB;     // quota in MB from the account lookup
extern QString strQuotaTotal;       // quota as shown ("n MB")
extern QString strQuotaUsed;        // used space as shown ("n MB")
extern QString strRemoteRoot;       // "/users/<account>/Files/"
extern short iLoginCount;           // successful sign-ins in this process
extern bool bLoginAbort;
extern bool bConnected;
extern bool bDisconnected;
extern bool bFirstLogin;
extern QString strLoadingOption;
extern QString strIconFile;

// Job flags and stop requests.
extern bool bRestoreRunning;
extern bool bSearchRunning;
extern bool bSearchStop;
extern bool bDeleteCancel;
extern bool bBackupRunning;
extern bool bSyncDeleteRunning;
extern bool bJobRunning;
extern bool bSyncRunning;

// Item sets.
extern StringCollection colRestoreItemSet;
extern double dRestoreSetSize;
extern StringCollection colSearchItemSet;
extern StringCollection colBackupItemSet;
extern StringCollection colSchBackupItemSet;
// Directory-content sets that nothing fills (their clear procedures exist).
extern StringCollection colLocalDirContent;
extern StringCollection colRemoteDirContent;
// The file name (in the data folder's Session folder) of the open session file, or "" when no
// session is open; while set, the transfer log copies every line into it.
extern QString strSessionFileName;

// Window coordination.
extern bool bSkipActivateRefresh;
extern QString strCurrentScreen;
extern bool bOpeningWizard;
extern bool bRestoreWizardOpen;
extern bool bRestoreFromSearch;
extern bool bDeleteFromSearch;
extern bool bMarkExcluded;
extern QString strInputBoxResult;
extern double dNodeKeyCounter;
extern QString strShortDateFormat;

// Backup exclusion lists read by IsExcluded: full paths in lower case, each followed by "1" and
// a line feed, and name patterns. Nothing in the restore client fills them.
extern QString strExcludedFolderPaths;
extern QString strExcludedFilePaths;
extern StringCollection colExcludedFolderNames;
extern StringCollection colExcludedFileNames;

// Time-stamp prefix of the last transfer-log line.
extern QString strLogTimeStamp;

// Progress record that the engine callback fills and the progress window reads.
struct TransferProgressRecord {
    bool bStopRequested = false;
    bool bTransferView = false;
    bool bEngineStopped = false;
    QString sFileName;
    long sBkStatus = 0;
    double dFileSize = 0;
    QString timeelapsed;
    QString TimeRemaining;
    short iFileProg = 0;
    short iTotalProg = 0;
    QString sTrfRate;
    short engNumber = 0;
    double dTotalBuffer = 0;
    double dTotalFilesize = 0;
    double dTotalSize = 0;
    double dDoneSize = 0;
    double dRateBytes = 0;
    long lRateSeconds = 0;
    long lStartTime = 0;
};
extern TransferProgressRecord TransferProgress;

// Shared helper components, created on first use.
extern Global<StrUtil> objStrUtil;
extern Global<TextConverter> objTextConv;

// The shared web client of the account, e-mail and server lookups, created on first use
// (NewWebClient in signin/WebRequest.h).
class IWebClient;
class WebRequestRef {
public:
    IWebClient* operator->() { return get(); }
    IWebClient* get();
    bool exists() const { return p_ != nullptr; }
    // Drops the instance; the next use creates a new one.
    void reset();

private:
    IWebClient* p_ = nullptr;
};
extern WebRequestRef objWebRequest;

// Storage server names from the server-location lookup, and the backup-set data file of the
// signed-in account (relative to the program folder).
extern QString strWebDavServer;
extern short iWebDavServerLen;
extern QString strBacksetDataFile;

// The program folder (the executable's folder, without a trailing "/").
QString AppPath();
// The data folder: <program folder>/<strAppType>.
QString DataFolder();
// A path that the shared code names relative to the current folder, taken in the program
// folder; absolute paths and "" stay as they are.
QString InProgramFolder(const QString& path);
