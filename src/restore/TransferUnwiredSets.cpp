// Item-set procedures of Transfer that no window calls: they empty the directory-content sets,
// copy a backup set into the scheduled-backup item set, walk an older single-column tree into
// the item sets, and open or close the session file of the transfer log.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "backupside/BackupSets.h"
#include "backupside/clsProgressDisplay.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/Runtime.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "restore/LegacyTreeView.h"

namespace {

QString errorLine(const std::exception& e) {
    return QString::number(ErrNumber(e)) + QStringLiteral("  ") + ErrDescription(e);
}

// Removes the first item as many times as the collection held items at the start.
void clearSet(StringCollection& col, const QString& enter, const QString& exit) {
    try {
        Options->WriteTrace(enter);
        const int n = col.Count();
        for (int i = 0; i < n; ++i) col.Remove(1);
    } catch (const std::exception& e) {
        Options->WriteTrace(errorLine(e));
    }
    Options->WriteTrace(exit);
}

// The item of a checked node of the local tree: "D_" and the path with "/" for folders and
// drives, "F_" and the path for files, "" for any other image.
QString localItem(const QString& image, const QString& path) {
    if (image == QLatin1String("folder") || image == QLatin1String("open") ||
        image == QLatin1String("Drive"))
        return QStringLiteral("D_") + path + QLatin1Char('/');
    if (image == QLatin1String("file")) return QStringLiteral("F_") + path;
    return QString();
}

}  // namespace

void TransferClass::Trf_ClearEnumLocalDirContent() {
    clearSet(colLocalDirContent, QStringLiteral("Enter Trf_ClearEnumLocalDirContent"),
             QStringLiteral("Exit Trf_ClearEnumLocalDirContent"));
}

void TransferClass::Trf_ClearEnumRemoteDirContent() {
    clearSet(colRemoteDirContent, QStringLiteral("Enter Trf_ClearEnumRemoteDirContent "),
             QStringLiteral("Exit Trf_ClearEnumRemoteDirContent "));
}

bool TransferClass::Trf_FillBackupSetEnum(const QString& sSetName) {
    Options->WriteTrace(QStringLiteral("Enter Trf_FillBackupSetEnum ") + sSetName);
    try {
        Trf_ClearEnumSchBackupItemSet();
        Trf_ClearEnumBackupItemSet();
        int found = 0;
        for (int i = 1; i <= colBacksetData.Count() && found == 0; ++i)
            if (GetBackSetName(colBacksetData.Item(i)) == sSetName) found = i;
        if (found == 0) return false;
        QStringList fields = colBacksetData.Item(found).split(QChar(8));
        fields.removeFirst();
        int key = 0;
        for (const QString& field : fields) {
            const QString item = field.endsWith(QLatin1Char('/'))
                                     ? QStringLiteral("D_") + field.chopped(1)
                                     : QStringLiteral("F_") + field;
            colSchBackupItemSet.Add(item, QString::number(++key));
        }
        Options->WriteTrace(QStringLiteral("Exit Trf_PutTransferSetAsBackupSet "));
        return true;
    } catch (const std::exception& e) {
        MesgBox->MessageBox(
            QStringLiteral("Unable to read the Backup set contents, Reason: ") + ErrDescription(e),
            3, 0, strProductTitle);
        return false;
    }
}

void TransferClass::Trf_TraverseTree(forms::Form* reffrm, LegacyTreeView& Tree, int nodeindex) {
    try {
        // A copy: the walk may not change the tree, but a child list is read while recursing.
        const std::vector<int> children = Tree.node(nodeindex).Children;
        for (int index : children) {
            LegacyTreeView::Node& child = Tree.node(index);
            if (child.Checked) {
                // A checked node stands for its whole subtree: it is not descended.
                if (Tree.Name == QLatin1String("LocalTreeView")) {
                    // The full path starts with the root's text "My Computer" and a separator.
                    const QString p = child.FullPath.mid(12);
                    const QString item = localItem(child.Image, p);
                    if (item.isEmpty()) continue;
                    const QString key = p + QString::number(child.Index);
                    if (!JobProgressCheck()) colBackupItemSet.Add(item, key);
                    colSchBackupItemSet.Add(item, key);
                } else if (Tree.Name == QLatin1String("RemoteTreeView")) {
                    const int hash = platform::Trim(child.Key).indexOf(QLatin1Char('#'));
                    const QString p = child.Key.mid(hash + 1).mid(qMax<int>(iWebDavServerLen, 0));
                    QString item;
                    if (child.Image == QLatin1String("folder") ||
                        child.Image == QLatin1String("open")) {
                        item = QStringLiteral("D_") + p;
                    } else if (child.Image == QLatin1String("file")) {
                        item = QStringLiteral("F_") + p;
                        clsProgressDisplay->time_getremotetrfsetsize(platform::Trim(child.Key));
                    }
                    if (!item.isEmpty())
                        colRestoreItemSet.Add(item, p + QString::number(child.Index));
                }
            } else if (child.Image != QLatin1String("file")) {
                Trf_TraverseTree(reffrm, Tree, child.Index);
            }
        }
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Traverse tree ") + errorLine(e));
    }
}

void TransferClass::Trf_CreateSession(const QString& LogEventType) {
    try {
        Options->WriteTrace(QStringLiteral("Enter Trf_CreateSession()"));
        strSessionFileName.clear();
        // The type becomes part of one file name in the Session folder.
        if (LogEventType.contains(QLatin1Char('/')) || LogEventType.contains(QLatin1String("..")) ||
            LogEventType.contains(QChar(0))) {
            Options->WriteTrace(QStringLiteral(
                "Trf_CreateSession: the session type cannot be part of a file name; no session "
                "file was opened"));
            return;
        }
        const QDateTime now = platform::Now();
        const QString name = LogEventType + QLatin1Char(' ') +
                             now.toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral("  ") +
                             now.toString(QStringLiteral("HH-mm-ss")) + QStringLiteral(".txt");
        strSessionFileName = name;
        const QString folder = DataFolder() + QStringLiteral("/Session");
        const QString path = folder + QLatin1Char('/') + name;
        if (!QFile::exists(path)) {
            if (!platform::FolderExists(DataFolder()))
                platform::CreateOwnerOnlyFolder(DataFolder());
            if (!platform::FolderExists(folder)) platform::CreateOwnerOnlyFolder(folder);
            // Created empty; the transfer log gives it its byte-order mark with the first line.
            const int fd = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) throw VbError::PermissionDenied();
            ::close(fd);  // nothing was written: a failed close loses no content
        }
        Options->WriteTrace(QStringLiteral("exit Trf_CreateSession()") + name);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure Trf_CreateSession of Class Module Transfer"));
    }
}

void TransferClass::Trf_ResetSession() {
    try {
        Options->WriteTrace(QStringLiteral("Enter Trf_ResetSession()"));
        strSessionFileName.clear();
        Options->WriteTrace(QStringLiteral("Exit Trf_ResetSession()"));
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure Trf_ResetSession of Class Module Transfer"));
    }
}
