/*
 * Keeps one process-wide factory; CreateWebClient returns null until SetWebClientFactory installs
 * one.
 */
#include "components/webclient/WebClient.h"

namespace {
WebClientFactory& factory() {
    static WebClientFactory f = nullptr;
    return f;
}
}  // namespace

std::unique_ptr<IWebClient> CreateWebClient() { return factory() ? factory()() : nullptr; }

void SetWebClientFactory(WebClientFactory f) { factory() = f; }
