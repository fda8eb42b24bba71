#pragma once
// The sign-in chain after the sign-in window: the account and e-mail lookups on the account
// web server (LoginStep1), the server sign-in with its retries (LoginToServer) and their small
// helpers.
#include <QString>
#include <optional>

#include "components/engine/LocalStore.h"

class IWebClient;

// True when the sign-in window's name and password are both not empty (not trimmed); shows
// message 502 (with the sign-up link) or 503 otherwise.
bool CheckLoginData();

// The address test: an at sign, no dot right after it, and a dot from the second character
// after it on.
bool IsValidEmail(const QString& text);

// Asks the account web server for the account, starts the session (titles, version line,
// current folder, InitApplication), resolves a remaining e-mail address and runs the server
// sign-in. Empty when the sign-in ended before the server sign-in (the caller takes that as
// false).
std::optional<bool> LoginStep1(QString name, QString password, short sslFlag, short rememberFlag);

// Signs both engine instances in and proves it by listing the account's root into the main
// window's tree, with retries; records the account on success, tells why on failure.
bool LoginToServer(const QString& accountName, const QString& password, short sslFlag,
                   short rememberFlag);

// Writes key = value into section "Orvane" of the account's "orvaneserver.ini", creating the
// account folder (not the data folder) when missing.
bool WriteUserServerProfile(const QString& key, const QString& value, const QString& accountName);
void setServername(QString& name);

// The text, trimmed, with everything but ASCII letters and digits as "%" and the character's
// Windows-1252 code in capital hexadecimal ("%0X" below 16); a character without such a code
// is written as "?" ("%3F").
QString URLEncode(const QString& text);

// Reads the account lookup's reply when it holds "kestrix" (in any case): its ":"-separated
// fields 2, 3 and 4, where present, replace the account name, the password and the quota (the
// byte count as megabytes; a field that is not a number as it stands). Any other reply changes
// nothing.
void ReadAccountLookupReply(const QString& reply, QString& name, QString& password,
                            QString& quotaMB);

// Whether a name may become a folder or file name: after trimming one path component (not
// empty, no "/", no control character such as NUL, CR, LF or TAB, not "." or "..").
bool IsSafeNameComponent(const QString& name);

// One lookup request (mode 3, last argument 0) with the caller's error text; a call that
// fails leaves the reply empty. The reply comes without the line end after it (CR LF or LF).
// While it waits for the server the windows repaint, and Esc or a click on the sign-in
// window's Cancel button asks the sign-in to cancel (any other key or click is dropped): the
// request is given up, no further lookup is sent and no message is shown until the sign-in
// has ended, and then the sign-in window's Cancel runs.
QString LookupRequest(IWebClient* client, const QString& host, const QString& path,
                      const QString& query, QString& errorText);
// The "Cache Access Denied." rule after a request: when the error text says so (in any case),
// the request is sent once more with that text going in, its reply replaces the first and the
// error text is cleared. Otherwise the reply stays.
QString ApplyCacheRule(IWebClient* client, const QString& host, const QString& path,
                       const QString& query, const QString& reply, QString& errorText);
bool IsCacheAccessDenied(const QString& errorText);
// After a lookup that gave no reply: when its error text says that the local service could not
// read its account store (it begins with LocalStore::kUnreadableText, followed by the reason),
// traces the whole text, shows LocalStore::kUnreadableText (warning icon) instead of a refusal
// and returns true; a store that cannot be read is never a wrong name or password. The same for
// a lookup of the local service that could not read the service settings (the error text begins
// with kServiceSettingsUnreadableText): ShowSettingsUnreadable's message is shown.
bool ShowStoreUnreadable(const QString& errorText);
// The sign-in's message about service settings that cannot be read (kSignInSettingsUnreadableText,
// warning icon), with the error text in the trace.
void ShowSettingsUnreadable(const QString& errorText);
// Whether the user asked, during a lookup, to cancel the running sign-in.
bool SignInCancelRequested();
void SetSignInCancelRequested(bool requested);
// Whether a wait of the running sign-in for the account store ran out: the store is busy.
bool SignInStoreBusy();
void SetSignInStoreBusy(bool busy);
// A canceled sign-in, and one that found the store busy, sends no further lookup and shows no
// further message until it has ended.
bool SignInStopped();
// For as long as it lives, a wait of this thread for the account store's lock (at most
// LocalStore::kLockWaitMs) is run as a lookup waits: the windows repaint, Esc or the sign-in
// window's Cancel button gives the wait up and cancels the sign-in, and other input is dropped.
// A wait that runs out marks the sign-in's store busy; a stopped sign-in waits no more.
LocalStore::LockWaitScope SignInStoreWaits();

// The fixed sign-in texts shown when the account server refuses (A) or the account belongs to
// the Windows edition (B).
extern const QString kLoginRefusedText;
extern const QString kWindowsAccountText;
// Shown after a sign-in with "Remember" whose password cannot be kept in scrambled form.
extern const QString kPasswordNotRememberedText;
// Shown after a sign-in whose name, flags or remembered password could not be stored, and
// after one without "Remember" whose kept password could not be removed.
extern const QString kPasswordNotStoredText;
extern const QString kPasswordNotRemovedText;
// Shown when a sign-in stopped because another program kept the account store busy.
extern const QString kStoreBusyText;
// Shown when a sign-in stopped because the service settings cannot be read.
extern const QString kSignInSettingsUnreadableText;
