// The server sign-in: both engine instances signed in, the account's root listed into the
// main window's tree with retries, the server-location lookup, and the signed-in account
// recorded or the reason of the failure shown.
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/ServiceSettings.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "core/modGeneralTray.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/Runtime.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "signin/Login.h"
#include "signin/SignIn.h"
#include "signin/clsController.h"

namespace {

const QString kLocationPath = QStringLiteral("/cgi-bin/get_location_all_webdav?");
const QString kBadPassword = QStringLiteral("Your username or password is incorrect.");
const QString kFirewallHint = QStringLiteral(
    "Login may also fail if firewall settings do not allow necessary privileges for the "
    "application to run. If you are behind a proxy server, make sure to set the proxy server "
    "settings under 'Settings'.");
const QString kCertificateText = QStringLiteral(
    "Unable to connect to Orvane. Reason : Security certificate revocation failed : 12057. "
    "Uncheck the option 'Check for server certificate revocation (requires restart)' present on "
    "your internet explorer menu item Tools->Internet Options...->Advanced->'Check for server "
    "certificate revocation (requires restart)' and try connecting again.");

void showMessage(const QString& text) {
    if (SignInStopped()) return;  // a stopped sign-in says nothing more
    MesgBox->MessageBox(text, 3, 0, strProductTitle);
}

// The sign-in window's name and password as typed, trimmed.
QString typedName() {
    return platform::Trim(Login->txtUserName->Text());
}
QString typedPassword() {
    return platform::Trim(Login->txtPassword->Text());
}

// Asks where the account's servers are and keeps the names in its server file. Silent when
// the reply is empty or short, and when the service settings that name the hosts cannot be
// read (the trace says so): no default host is asked in their place.
void serverLookup(const QString& accountName) try {
    const QString account = platform::Trim(accountName);
    IWebClient* web = objWebRequest.get();
    const QString host = LookupHostName();
    const QString query = QStringLiteral("user=") + URLEncode(account);
    QString err;
    QString reply = LookupRequest(web, host, kLocationPath, query, err);
    reply = ApplyCacheRule(web, host, kLocationPath, query, reply, err);
    const QStringList fields = reply.split(QLatin1Char(' '));
    if (fields.size() < 5) return;
    WriteUserServerProfile(QStringLiteral("SERVERNAME"), fields.at(0), account);
    WriteUserServerProfile(QStringLiteral("RSYNCSERVER"), fields.at(1), account);
    WriteUserServerProfile(QStringLiteral("WEBDAVSERVER"), fields.at(4), account);
    const bool mainWebHost =
        platform::Trim(fields.at(0)).compare(AccountWebSiteHost(), Qt::CaseInsensitive) == 0;
    WriteUserServerProfile(QStringLiteral("QUOTASERVER"),
                           mainWebHost ? host : platform::Trim(fields.at(4)), account);
    QString server = platform::Trim(fields.at(4));
    setServername(server);
} catch (const std::exception& e) {
    if (!IsServiceSettingsUnreadable(e)) throw;
}

// Stores the secure value under the name when the user asked to be remembered; otherwise the
// name keeps no secure value at all. False when that could not be done (traced).
bool rememberSecret(const QString& key, const QString& secret, short rememberFlag) {
    if (key.isEmpty()) return true;
    if (rememberFlag == 1) return Transfer->Trf_WriteUserProfile(key, secret, true);
    return RemovePathFile(key, 1);
}

// The other login forms (e-mail addresses) the account was signed in with, kept in the
// account's folder (OrvaneQM/<account>/loginforms.ini), so that a sign-in without "Remember"
// also forgets what was remembered under them.
QString loginFormsFile(const QString& account) {
    return DataFolder() + QLatin1Char('/') + account + QStringLiteral("/loginforms.ini");
}

// *readable is false (with a trace line) when the list exists but could not be read.
QStringList knownLoginForms(const QString& account, bool* readable) {
    QStringList forms;
    *readable = true;
    QString why;
    vb::step([&] {
        const QString text = platform::GetPrivateProfileString(
            QStringLiteral("Orvane"), QStringLiteral("Forms"), QString(), 4096,
            loginFormsFile(account), readable, &why);
        for (const QString& f : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (IsSafeNameComponent(f)) forms << f;
    });
    if (!*readable)
        Options->WriteTrace(QStringLiteral("Error in knownLoginForms: ") + loginFormsFile(account) +
                            QStringLiteral(" could not be read: ") + why);
    return forms;
}

// Remembers (or forgets) the password under the account's name and the typed login form, and
// when forgetting, under every other form the account was signed in with before. A typed form
// that could not be put on the account's list of forms keeps no password. False when a password
// could not be stored or removed as asked.
bool rememberPassword(const QString& account, const QString& password, const QString& loginText,
                      const QString& typedPassword, short rememberFlag) {
    if (!IsSafeNameComponent(account)) {
        const bool ok = rememberSecret(account, password, rememberFlag);
        return rememberSecret(loginText, typedPassword, rememberFlag) && ok;
    }
    bool formsRead = true;
    QStringList forms = knownLoginForms(account, &formsRead);
    const bool otherForm =
        !loginText.isEmpty() && loginText.compare(account, Qt::CaseInsensitive) != 0;
    // Whether the typed form is on the account's list, where a later sign-in without "Remember"
    // finds the password kept under it.
    bool formListed = !otherForm || (formsRead && forms.contains(loginText, Qt::CaseInsensitive));
    // A list that could not be read is not written over with this form alone.
    if (formsRead && !formListed && IsSafeNameComponent(loginText)) {
        forms << loginText;
        QString why;
        vb::step([&] {
            const QString folder = DataFolder() + QLatin1Char('/') + account;
            if (!platform::FolderExists(folder)) platform::CreateOwnerOnlyFolder(folder);
            // Without the list, a later sign-in without "Remember" would not know this form.
            formListed = platform::WritePrivateProfileString(
                QStringLiteral("Orvane"), QStringLiteral("Forms"), forms.join(QLatin1Char(' ')),
                loginFormsFile(account), &why);
        });
        if (!formListed)
            Options->WriteTrace(QStringLiteral("Error in rememberPassword: ") +
                                FileNotChangedText(loginFormsFile(account), why));
    }
    // Forgetting needs the list: without it, passwords kept under other forms may stay.
    const bool accountDone = rememberSecret(account, password, rememberFlag);
    bool ok = accountDone && (formsRead || rememberFlag == 1);
    if (rememberFlag == 1 && !formListed) {
        // Without its place on the list a password kept under this form could never be
        // forgotten: it is not kept (one kept before goes), and the sign-in says that its
        // details were not saved.
        Options->WriteTrace(
            QStringLiteral("Error in rememberPassword: the password is not kept under ") +
            loginText + QStringLiteral(", which is not recorded as a login form of ") + account);
        RemovePathFile(loginText, 1);
        ok = false;
    } else {
        const bool formDone = rememberSecret(loginText, typedPassword, rememberFlag);
        // A login form that is the account's own name is the same file: what its write left is
        // what is kept, whatever the first write of it did.
        ok = formDone && (loginText == account ? formsRead || rememberFlag == 1 : ok);
    }
    if (rememberFlag != 1)
        for (const QString& f : forms)
            if (f.compare(loginText, Qt::CaseInsensitive) != 0) ok = RemovePathFile(f, 1) && ok;
    // A password whose scrambled form cannot be kept is not remembered: the user is told, not
    // left to find it missing at the next sign-in. (Without the scrambler's key no password is
    // kept either; that is told as details that could not be saved.)
    bool noKey = false;
    if (rememberFlag == 1 && !password.isEmpty() &&
        Transfer->EncryptPwd(password, &noKey).isEmpty() && !noKey)
        MesgBox->MessageBox(kPasswordNotRememberedText, 0, 0, strProductTitle);
    return ok;
}

void successSteps(const QString& accountName, const QString& password, short sslFlag,
                  short rememberFlag) {
    // The engine instances are new and show no snapshots: the stored choice follows them, so
    // that a "1" left by an earlier run that did not end cleanly cannot show the wrong state.
    Transfer->Trf_WriteUserProfile(QStringLiteral("FILEVER"), QStringLiteral("0"), false);
    Ruzud->popmnuViewremdirinfo->setEnabled(true);
    Ruzud->mnuViewremdirinfo->setEnabled(true);
    Ruzud->Trf_ImgRestore->setEnabled(true);
    Transfer->Trf_EnableRemoteComponent();
    Transfer->Trf_EnableComponent();

    const QString loginText = typedName();
    const QString account = platform::Trim(accountName);
    // What the sign-in window fills in next time; the user is told when it could not be kept.
    bool saved = Transfer->Trf_WriteUserProfile(QStringLiteral("EmailUserName"), loginText);
    saved = Transfer->Trf_WriteUserProfile(QStringLiteral("UserName"), accountName) && saved;
    saved = Transfer->Trf_WriteUserProfile(QStringLiteral("UserName_View"), loginText) && saved;
    const bool passwordDone = rememberPassword(account, platform::Trim(password), loginText,
                                               typedPassword(), rememberFlag);

    strUserName = accountName;
    strPassword = password;
    strLoginName = loginText;
    if (!loginText.contains(QLatin1Char('@'))) strDisplayUserName = strLoginName;

    Transfer->Trf_UpdateKestrixDiskInfo();

    if (!platform::FolderExists(DataFolder())) platform::CreateOwnerOnlyFolder(DataFolder());
    const QString accountFolder = DataFolder() + QLatin1Char('/') + platform::Trim(strUserName);
    if (!platform::FolderExists(accountFolder)) platform::CreateOwnerOnlyFolder(accountFolder);
    strBacksetDataFile =
        strAppType + QLatin1Char('/') + account + QStringLiteral("/BacksetData.txt");

    saved =
        Transfer->Trf_WriteUserProfile(QStringLiteral("SSLKey"), QString::number(sslFlag)) && saved;
    saved = Transfer->Trf_WriteUserProfile(QStringLiteral("StatusKey"),
                                           QString::number(rememberFlag)) &&
            saved;
    if (!passwordDone && rememberFlag != 1)
        MesgBox->MessageBox(kPasswordNotRemovedText, 0, 0, strProductTitle);
    else if (!saved || !passwordDone)
        MesgBox->MessageBox(kPasswordNotStoredText, 0, 0, strProductTitle);
    Options->Opt_WriteInto_TransferLog(strLoginName + QStringLiteral(" has logged in"), 0);
    Ruzud->mnuDisconnect->setEnabled(true);
    Ruzud->mnuConnect->setEnabled(false);
    if (iLoginCount == 0) AddToTray(Ruzud.instance(), Ruzud->mnuTray);
}

// The message of a canceled (status 1) or expired (status 2) account; False, with nothing
// shown, for any other status.
bool closedAccountMessage(short code) {
    if (code == 1)
        showMessage(GetMessageText(513) + typedName() + GetMessageText(514));
    else if (code == 2)
        showMessage(GetMessageText(515) + typedName() + GetMessageText(516));
    return code == 1 || code == 2;
}

void failureSteps(const QString& accountName, const QString& password) {
    const short code = EngineAccountStatus(accountName, password);
    if (!closedAccountMessage(code)) {
        switch (code) {
            case 3:
                if (clsController->Cont_GetMessageLogin()) {
                    showMessage(GetMessageText(512));
                } else {
                    const QString e = dav_geterrorstring();
                    showMessage(GetMessageText(e.isEmpty() ? 510 : 511) + e +
                                QStringLiteral("\r\n\r\n") + kFirewallHint);
                }
                break;
            case 4:
                showMessage(GetMessageText(568));
                break;
            case 5:
                showMessage(GetMessageText(569));
                break;
            default:
                break;
        }
    }
    Ruzud->ColumnRemoteTreeView->ClearNodes();
}

}  // namespace

bool LoginToServer(const QString& accountName, const QString& password, short sslFlag,
                   short rememberFlag) {
    try {
        bConnected = true;
        if (platform::Trim(accountName).isEmpty()) return false;
        // The account's name and the sign-in name name its folder and files: one plain name
        // each, or the sign-in stops before anything is written.
        const QString loginText = typedName();
        if (!IsSafeNameComponent(accountName) ||
            (!loginText.isEmpty() && !IsSafeNameComponent(loginText))) {
            Options->WriteTrace(
                QStringLiteral("The account or sign-in name cannot be used as a folder name; the "
                               "sign-in stopped."));
            showMessage(kLoginRefusedText);
            return false;
        }
        Transfer->Trf_WriteUserProfile(QStringLiteral("SSLKey"), QString::number(sslFlag));
        strRemoteRoot = QStringLiteral("/users/") + accountName + QStringLiteral("/Files/");
        for (int i = 0; i < 3; ++i) DoEvents();

        if (!clsController->Cont_login(accountName, password, false)) {
            const QString e = dav_geterrorstring();
            // Without the service settings the store is not known: nothing is asked of one.
            if (IsServiceSettingsUnreadable(e)) {
                ShowSettingsUnreadable(e);
                return false;
            }
            // A canceled or expired account is told so, not that its password is wrong.
            if (!closedAccountMessage(EngineAccountStatus(accountName, password)))
                showMessage(e.isEmpty() ? GetMessageText(507) : GetMessageText(506) + e);
            return false;
        }
        bConnected = true;
        const QString proxyName = Transfer->Trf_ReadProxyProfile(QStringLiteral("ProxyName"));

        short tries = 0;
        short limit = 5;
        bool filled = false;
        while (true) {
            ++tries;
            Options->WriteTrace(QStringLiteral("Trying login for the %1 time").arg(tries));
            Ruzud->ColumnRemoteTreeView->ClearNodes();
            filled = TreeViewControl->PopulateRemoteTreeView(
                Ruzud.instance(), Ruzud->ColumnRemoteTreeView, false, true, true, false, false);
            if (!filled) {
                if (tries == 1) serverLookup(accountName);
                const QString e = dav_geterrorstring();
                const bool revocation = e.contains(QLatin1String("12057"));
                if (revocation || tries >= 4) {
                    if (revocation) {
                        Options->WriteTrace(kCertificateText);
                        Options->Opt_WriteInto_TransferLog(kCertificateText, 0);
                    }
                    Options->WriteTrace(
                        QStringLiteral("Trying to connect to Orvane using alternate method."));
                    if (!clsController->Cont_login(accountName, password, true)) {
                        const QString again = dav_geterrorstring();
                        if (IsServiceSettingsUnreadable(again))
                            ShowSettingsUnreadable(again);
                        else
                            showMessage(again.isEmpty() ? GetMessageText(509)
                                                        : GetMessageText(508) + again);
                        return false;
                    }
                }
            }
            DoEvents();
            DoEvents();
            platform::Sleep(1);
            if (bLoginAbort) break;
            const QString e = platform::Trim(dav_geterrorstring());
            if (e == kBadPassword) break;
            if (e.isEmpty()) {
                limit = 2;
                Options->WriteTrace(QStringLiteral("Login IterationNumber  = ") +
                                    QString::number(limit));
            }
            if (!proxyName.isEmpty() || tries >= limit || filled) break;
        }

        if (!filled) {
            failureSteps(accountName, password);
            return false;
        }
        successSteps(accountName, password, sslFlag, rememberFlag);
        ++iLoginCount;
        return true;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error occured while login \r\nReason: ") +
                            ErrDescription(e) + QStringLiteral("  ") +
                            QString::number(ErrNumber(e)));
        return false;
    }
}

bool WriteUserServerProfile(const QString& key, const QString& value, const QString& accountName) {
    try {
        const QString account = platform::Trim(accountName);
        if (!IsSafeNameComponent(account))
            throw VbError(52, QStringLiteral("Bad file name or number"));
        const QString folder = DataFolder() + QLatin1Char('/') + account;
        if (!platform::FolderExists(folder)) platform::CreateFolder(folder);
        const QString file = folder + QStringLiteral("/orvaneserver.ini");
        QString why;
        if (!platform::WritePrivateProfileString(QStringLiteral("Orvane"), platform::Trim(key),
                                                 platform::Trim(value), file, &why))
            throw VbError(75, why.isEmpty() ? QStringLiteral("Path/File access error")
                                            : QStringLiteral("Path/File access error (") +
                                                  FileNotChangedText(file, why) + QLatin1Char(')'));
        return true;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in WriteUserServerProfile ") +
                            QString::number(ErrNumber(e)) + QStringLiteral("  ") +
                            ErrDescription(e));
        return false;
    }
}

void setServername(QString& name) {
    try {
        strWebDavServer = name;
        iWebDavServerLen = short(name.size());
    } catch (const std::exception& e) {
        Options->WriteTrace(
            QStringLiteral("Error %1 (%2) in procedure setServername of Module modGeneral")
                .arg(ErrNumber(e))
                .arg(ErrDescription(e)));
    }
}
