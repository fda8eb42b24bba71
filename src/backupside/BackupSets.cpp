#include "backupside/BackupSets.h"

#include <QRegularExpression>

#include "core/Globals.h"
#include "core/Options.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

StringCollection colBacksetData;
Global<clsProgressDisplayClass> clsProgressDisplay;

QString GetBackSetName(const QString& record) {
    const int at = record.indexOf(QChar(8));
    return at < 0 ? QString() : record.left(at);
}

void clsProgressDisplayClass::time_getremotetrfsetsize(const QString& sizeKey, QString&) {
    try {
        // 1-based positions as the key's readers count them; a missing "~" starts at the key's
        // beginning, a missing "#" leaves no length to cut.
        const int tilde = sizeKey.indexOf(QLatin1Char('~')) + 1;
        const int hash = sizeKey.indexOf(QLatin1Char('#')) + 1;
        const int length = hash - tilde - 1;
        if (length < 0) throw VbError::InvalidCall();
        const QString size = sizeKey.mid(tilde, length);
        if (platform::Trim(size).isEmpty()) return;
        static const QRegularExpression whole(QStringLiteral("^\\s*[0-9]+\\s*$"));
        if (!whole.match(size).hasMatch()) throw VbError(13, QStringLiteral("Type mismatch"));
        bool ok = false;
        const qint64 bytes = platform::Trim(size).toLongLong(&ok);
        if (!ok) throw VbError::Overflow();
        dRestoreSetSize += double(bytes);
    } catch (const std::exception& e) {
        Options->WriteTrace(QString::number(ErrNumber(e)) + ErrDescription(e));
    }
}
