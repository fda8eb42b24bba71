/*
 * Deletes a local folder and everything below it, depth first, without following links. Each
 * folder's entries are listed in full before any is deleted, subfolders go through this same
 * method, and the emptied folder goes last. A failure on one entry is kept and the run goes on,
 * and only the last failure kept here reaches the trace. The result is false only when the path is
 * refused or a step before the entry loop throws.
 */
#include <QDir>
#include <optional>

#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/LocalFolders.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"

bool TransferClass::Trf_RemoveLocalDir(const QString& sPath) {
    Options->WriteTrace(QStringLiteral("Enter Trf_RemoveLocalDir ") + sPath);
    bool result = false;
    // Holds only the most recent failure: each call of keep overwrites the one before.
    std::optional<VbError> lastError;
    auto keep = [&](const std::exception& e) {
        lastError = VbError(ErrNumber(e), ErrDescription(e));
    };
    try {
        QString path = sPath;
        // Dropping the slash keeps child paths built below to a single separator.
        if (path.endsWith(QLatin1Char('/'))) path.chop(1);
        // A relative path is taken from the program folder.
        if (!path.isEmpty() && !QDir::isAbsolutePath(path))
            path = AppPath() + QLatin1Char('/') + path;
        // This check runs after a relative path has been made absolute, and cleanPath folds forms
        // such as "//" or "/." to "/", so those are refused too.
        if (path.isEmpty() || QDir::cleanPath(path) == QLatin1String("/"))
            throw VbError(5, QStringLiteral("The root folder is never removed"));

        if (platform::EntryTypeNoFollow(path) == platform::EntryType::Link) {
            // A link in place of the folder goes itself; what it points to stays.
            platform::DeleteEntry(path);
            result = true;
        } else {
            platform::MakeOwnerWritable(path);
            // Every name is collected before the first deletion, so the folder is never listed
            // while it is changing.
            StringCollection entries;
            for (const QString& name : platform::ListFolderEntries(path)) {
                entries.Add(path + QLatin1Char('/') + name);
                DoEvents();
            }
            // From here on a failure is noted and the rest goes on.
            for (const QString& entry : entries) {
                try {
                    if (platform::EntryTypeNoFollow(entry) == platform::EntryType::Folder)
                        Trf_RemoveLocalDir(entry);
                    else
                        platform::DeleteEntry(entry);
                } catch (const std::exception& e) {
                    keep(e);
                }
                DoEvents();
            }
            try {
                // The folder is looked at again because it may be gone or replaced by now; if it
                // is no longer a folder nothing is removed and the result stays true.
                if (platform::EntryTypeNoFollow(path) == platform::EntryType::Folder)
                    platform::RemoveEmptyFolder(path);
            } catch (const std::exception& e) {
                keep(e);
            }
            result = true;
        }
    } catch (const std::exception& e) {
        keep(e);
        result = false;
    }
    if (lastError)
        Options->WriteTrace(QString::number(lastError->Number) + QStringLiteral("  ") +
                            lastError->Description);
    Options->WriteTrace(QStringLiteral("Exit Trf_RemoveLocalDir ") +
                        (result ? QStringLiteral("True") : QStringLiteral("False")));
    return result;
}
