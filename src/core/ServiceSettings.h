#pragma once
// The service settings: <data folder>/service.ini, section "Service". A missing file or key
// gives the default:
//
//   AccountServer   "local"   host of the account web server (account and e-mail lookups)
//   LookupHost      "local"   host of the server-location and second e-mail lookups
//   WebHost         "www.orvane-quillmere.example"   the service's main web host
//   StoreFolder     <program folder>/OrvaneStore      the local store (a relative path is
//                                                      taken from the program folder)
//   SmtpServer      "smtp.orvane-quillmere.example"   outgoing mail server of the reports
//   SupportMailbox  "support@orvane-quillmere.example"
//   ScramblerKey    "QUILMRE"  the value scrambler's key (seven capital letters)
//   CAFile          ""         an extra certificate authority file (PEM) for the web requests
//
// A file that exists but cannot be read whole (a read that fails at once or part way, one that
// gives fewer bytes than the file holds, or anything but a regular file in its place, which is
// never waited on) is not a missing file: it may name other values than the defaults, so no
// value is given at all. Every reader below then raises VbError 75 whose description begins with
// kServiceSettingsUnreadableText, and the trace names the file and the error.
//
// The host "local" is answered in process from the local store; any other host is reached
// over HTTPS.
#include <QString>
#include <exception>

// What the user is told when the service settings cannot be read.
extern const QString kServiceSettingsUnreadableText;
// Whether an error (or an error text) is that of service settings that could not be read.
bool IsServiceSettingsUnreadable(const std::exception& e);
bool IsServiceSettingsUnreadable(const QString& errorText);

// Keys and their defaults.
QString ServiceSetting(const QString& key);
// The account web server's host name ("local" answers from the local store in process).
QString AccountServerHost();
// The host of the server-location lookup.
QString LookupHostName();
// The host name of the account web site shown in texts.
QString AccountWebSiteHost();
// The local store's folder (absolute).
QString StoreFolderSetting();
