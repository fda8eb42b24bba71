#include "core/ServiceSettings.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include "core/Globals.h"
#include "platform/TextFile.h"

namespace {
const QHash<QString, QString>& defaults() {
    static const QHash<QString, QString> d = {
        {QStringLiteral("accountserver"), QStringLiteral("local")},
        {QStringLiteral("lookuphost"), QStringLiteral("local")},
        {QStringLiteral("webhost"), QStringLiteral("www.orvane-quillmere.example")},
        {QStringLiteral("smtpserver"), QStringLiteral("smtp.orvane-quillmere.example")},
        {QStringLiteral("supportmailbox"), QStringLiteral("support@orvane-quillmere.example")},
        {QStringLiteral("scramblerkey"), QStringLiteral("QUILMRE")},
        {QStringLiteral("cafile"), QString()},
    };
    return d;
}

// Reads "key=value" lines of the [Service] section; names are case-insensitive.
QHash<QString, QString> readServiceIni() {
    QHash<QString, QString> values;
    // A file that cannot be read, or anything but a regular file in its place (never waited
    // on), gives the defaults, as a missing one does.
    QFile f;
    if (!platform::OpenRegularFileForReading(f, DataFolder() + QStringLiteral("/service.ini")))
        return values;
    const QByteArray bytes = f.readAll();
    // A read that fails, at once or part way, ends the reading as a file that cannot be opened
    // does: part of the file is not taken for the whole of it.
    if (f.error() != QFileDevice::NoError) return values;
    // UTF-8, or the encoding a byte-order mark names (the mark itself is dropped).
    QStringDecoder decoder(
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    bool inService = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            inService = line.mid(1, line.size() - 2)
                            .trimmed()
                            .compare(QLatin1String("Service"), Qt::CaseInsensitive) == 0;
            continue;
        }
        int eq = line.indexOf('=');
        if (!inService || eq <= 0 || line.startsWith(';')) continue;
        values.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    return values;
}
}  // namespace

QString ServiceSetting(const QString& key) {
    const QString k = key.toLower();
    QHash<QString, QString> values = readServiceIni();
    if (values.contains(k)) return values.value(k);
    if (k == QLatin1String("storefolder")) return AppPath() + QStringLiteral("/OrvaneStore");
    return defaults().value(k);
}

QString AccountServerHost() {
    return ServiceSetting(QStringLiteral("AccountServer"));
}

QString AccountWebSiteHost() {
    return ServiceSetting(QStringLiteral("WebHost"));
}

QString LookupHostName() {
    return ServiceSetting(QStringLiteral("LookupHost"));
}

QString StoreFolderSetting() {
    const QString folder = ServiceSetting(QStringLiteral("StoreFolder"));
    if (folder.isEmpty()) return AppPath() + QStringLiteral("/OrvaneStore");
    return QDir::isAbsolutePath(folder) ? folder : AppPath() + QLatin1Char('/') + folder;
}
