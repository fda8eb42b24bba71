/*
 * Turns a client help topic into the path of a page file in the assets help folder, keeping only
 * the topic's last path part.
 */
#include "platform/HelpViewer.h"

#include <QRegularExpression>

#include "platform/AppPaths.h"

namespace platform {

QString HelpTopicPage(const QString& topic) {
    int sep = topic.indexOf(QStringLiteral("::"));
    QString inside = sep >= 0 ? topic.mid(sep + 2) : topic;
    QString page = inside.section('/', -1);
    // Only a bare file name ending in .htm or .html passes; it cannot begin with a dot.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]*\\.html?$"));
    if (!safe.match(page).hasMatch()) return {};
    return AssetsFolder() + QStringLiteral("/help/") + page;
}

QString HelpIndexPage() {
    return AssetsFolder() + QStringLiteral("/help/index.htm");
}

}  // namespace platform
