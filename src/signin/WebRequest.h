#pragma once
// The web clients of the sign-in lookups: how they are made and what they start with.
#include <memory>

#include "components/webclient/StandardWebClient.h"

// Sets what every new web client starts with: the host "local" answered from the local store
// of the service settings, and the settings' certificate authority file. Run at start-up.
void InstallWebClientDefaults();
// The settings of a new web client: the defaults, the mail server of the service settings and
// the proxy of the profile ("ProxyName", "ProxyPort", "ProxyUser" and the proxy password's path
// file), when a proxy is set.
WebClientSettings CurrentWebClientSettings();
// A new web client: the installed factory's (tests), else the standard one with the current
// settings.
std::unique_ptr<IWebClient> NewWebClient();
