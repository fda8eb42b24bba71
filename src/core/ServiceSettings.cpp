#include "core/ServiceSettings.h"

#include <QDir>
#include <QHash>
#include <QStringDecoder>
#include <cerrno>

#include "core/Globals.h"
#include "core/Options.h"
#include "platform/VbError.h"
#include "platform/WholeFile.h"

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

// Reads "key=value" lines of the [Service] section; names are case-insensitive. A file that
// exists but cannot be read whole raises (see ServiceSettings.h).
QHash<QString, QString> readServiceIni() {
    QHash<QString, QString> values;
    // The file is read whole or not at all: a read that fails, at once or part way, or gives
    // fewer bytes than the file holds, gives no value from it (part of a line may be part of a
    // value), and neither do the defaults, which may not be what the file says.
    const QString path = DataFolder() + QStringLiteral("/service.ini");
    const platform::WholeFile file = platform::ReadWholeFile(path);
    if (!file.ok()) {
        if (file.error == ENOENT) return values;
        const QString why = path + QStringLiteral(" could not be read: ") + file.ErrorText();
        Options->WriteTrace(QStringLiteral("Error reading the service settings: ") + why);
        throw VbError(75, kServiceSettingsUnreadableText + QLatin1Char(' ') + why);
    }
    const QByteArray& bytes = file.bytes;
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

const QString kServiceSettingsUnreadableText =
    QStringLiteral("The service settings (service.ini) cannot be read.");

bool IsServiceSettingsUnreadable(const QString& errorText) {
    return errorText.startsWith(kServiceSettingsUnreadableText);
}

bool IsServiceSettingsUnreadable(const std::exception& e) {
    return IsServiceSettingsUnreadable(ErrDescription(e));
}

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
