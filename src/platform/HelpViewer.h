#pragma once
// Help topics. The client names a topic as "<help file>::/<folders>/<page>.htm"; our help is a
// set of HTML pages under <assets>/help/, one per page name, opened in the web browser.
#include <QString>

namespace platform {

// The local page for a topic: <assets>/help/<page>.htm. "" when the topic names no page, or a
// page name with anything but letters, digits, "_", "-" and ".".
QString HelpTopicPage(const QString& topic);
// The page that opens the help file as a whole: <assets>/help/index.htm.
QString HelpIndexPage();

}  // namespace platform
