#pragma once
// The sign-in lookups answered in process from the local store (the web host "local"):
//
//   /cgi-bin/orvanee_get_kestrix_and_orvane?user=NAME&pass=PASSWORD
//       ""                         no such account, or the password does not match
//       "windows_user"             the account belongs to the Windows edition (edition
//                                  "Windows", any case)
//       "kestrix:NAME:PASSWORD:QUOTA"  the stored account name, the password the engine takes
//                                  and the quota in bytes
//     NAME may also be the e-mail address of exactly one account.
//   /cgi-bin/orvanee_get_email_user.cgi?email=ADDRESS
//       the names of the accounts registered with the address, separated by single blanks;
//       "Not found" when there is none
//   /cgi-bin/get_email_user?email=ADDRESS
//       the one account name; "" when there is none; "too many rows" when several share it
//   /cgi-bin/get_location_all_webdav?user=NAME
//       five blank-separated server names (all "local"); "" for an unknown account
//
// Query values are percent-encoded Windows-1252 bytes. Any other path fails with an error text.
#include <QMap>
#include <QString>
#include <functional>

namespace locallookups {

// Answers one request against the store in storeFolder.
QString Answer(const QString& storeFolder, const QString& path, const QString& query,
               QString& errorText);

// The handler the web client calls for the host "local"; the store folder is asked for at
// every request.
std::function<QString(const QString&, const QString&, QString&)> MakeHandler(
    std::function<QString()> storeFolder);

// "a=1&b=2" into its decoded values (the first of repeated names wins; names compare exactly).
QMap<QString, QString> ParseQuery(const QString& query);
// Decodes %XX codes as Windows-1252 bytes; anything else stands as it is.
QString PercentDecodeAnsi(const QString& text);

}  // namespace locallookups
