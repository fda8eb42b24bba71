#pragma once
// The service settings: <data folder>/service.ini, section "Service". A missing file or key
// gives the default.
#include <QString>

// Keys and their defaults.
QString ServiceSetting(const QString& key);
// The account web server's host name ("local" answers from the local store in process).
QString AccountServerHost();
// The host name of the account web site shown in texts.
QString AccountWebSiteHost();
