// The local side of the tree model: the restore wizard's destination tree. "My Files" holds the
// user's special folders and "My Computer" with one node per drive (mount point); folders are
// listed one level at a time, on first expansion.
//
// A node's key is its LocalTreeEntry, "counter>date>size>path", or for a drive the mount point
// followed by "/". A special folder's path field is its location followed by "//", so the paths
// listed below it hold one doubled separator; every reader of a destination collapses "//".
#include <dirent.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/modGeneral.h"
#include "platform/Drives.h"
#include "platform/LocalFolders.h"
#include "platform/Locale.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/DriveListBox.h"

using forms::TreeNode;
using forms::UniTreeViewMC;

namespace {

QString counterText() {
    return QString::number(static_cast<qint64>(dNodeKeyCounter));
}

QString dateText(time_t mtime) {
    return platform::FormatGeneralDate(QDateTime::fromSecsSinceEpoch(qint64(mtime)));
}

// The drive list of a window, found by its name as the window's member "Drive1".
forms::DriveListBox* driveList(forms::Form* refform) {
    if (!refform) return nullptr;
    for (forms::Control* c : refform->Controls())
        if (c->Name() == QLatin1String("Drive1"))
            if (auto* d = dynamic_cast<forms::DriveListBox*>(c)) return d;
    return nullptr;
}

// A key's fields are joined by ">", so a name holding one cannot be shown in the tree: its
// path would be read back wrongly.
bool fitsKey(const QString& text) {
    return !text.contains(QLatin1Char('>'));
}

// VB-style number and text of a failed system call.
VbError errnoError(int err) {
    if (err == EACCES || err == EPERM) return VbError::PermissionDenied();
    if (err == ENOENT || err == ENOTDIR) return VbError::PathNotFound();
    return VbError(75, QStringLiteral("Path/File access error"));
}

bool matchesPattern(const QString& name, const QString& ftype) {
    if (ftype.isEmpty() || ftype == QLatin1String("*.*") || ftype == QLatin1String("*"))
        return true;
    static thread_local QString lastPattern;
    static thread_local QRegularExpression re;
    if (ftype != lastPattern) {
        lastPattern = ftype;
        re = QRegularExpression(QRegularExpression::wildcardToRegularExpression(ftype),
                                QRegularExpression::CaseInsensitiveOption);
    }
    return re.match(name).hasMatch();
}

// One special folder of "My Files": its display text, the name of its location and, once
// read, its location, date text and whether it exists.
struct FixedFolder {
    QString text;
    QString valueName;
    QString path;
    QString date = QStringLiteral(" ");
    bool exists = false;
};

}  // namespace

void TreeViewControlClass::PopulateLocalTreeView(UniTreeViewMC* TreeView, forms::Form* refform,
                                                 bool bColTree, bool bDoNotAddFile,
                                                 bool bExchnageRestore) {
    try {
        Options->WriteTrace(QStringLiteral("Enter PopulateLocalTreeView"));
        if (bColTree) {
            setUpImageList(TreeView, refform);
            setLocalColTreeRoot(TreeView, refform, bDoNotAddFile, bExchnageRestore);
        } else {
            // The older single-column tree: the fixed and network drives under "My Computer".
            TreeNode* root = TreeView->AddNode(
                QStringLiteral("RDesktop"), QStringLiteral("My Computer"),
                iconIndex(QStringLiteral("mycomp")), iconIndex(QStringLiteral("mycomp")));
            forms::DriveListBox* drives = driveList(refform);
            if (drives) drives->Refresh();
            for (int i = 0; drives && i < drives->ListCount(); ++i) {
                auto drive = platform::GetDrive(drives->List(i));
                if (!drive || !fitsKey(drive->Path)) continue;
                if (drive->DriveType != platform::DriveFixed &&
                    drive->DriveType != platform::DriveNetwork)
                    continue;
                const long img = iconIndex(QStringLiteral("Drive"));
                root->AddChild(drive->Path, drive->Path, img, img, true);
            }
        }
        Options->WriteTrace(QStringLiteral("Exit PopulateLocalTreeView"));
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in PopulateLocalTreeView, Reason : ") +
                            QString::number(ErrNumber(e)) + QLatin1Char(' ') + ErrDescription(e));
    }
}

void TreeViewControlClass::setLocalColTreeRoot(UniTreeViewMC* tree, forms::Form* refform,
                                               bool& bDoNotAddFile, bool) {
    // Every step is skipped when it fails; the build goes on with the next.
    auto step = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    TreeNode* root = nullptr;
    step([&] {
        root = addRootNode(tree, QStringLiteral("My Files"), QStringLiteral("My Files"),
                           QStringLiteral("mydesktop"));
    });
    if (!root) {
        Options->WriteTrace(QStringLiteral(
            "Unable to display the local directory content while populating the local tree "));
        return;
    }

    // The mount points that hold a special folder: those drives are listed at once.
    QStringList specialDrives;
    QString suffix;

    auto read = [&](FixedFolder& f) {
        step([&] {
            f.path = platform::UserFolderLocation(f.valueName);
            if (!fitsKey(f.path)) {
                Options->WriteTrace(
                    QStringLiteral("Special folder not shown, its path holds '>': ") + f.path);
                f.path.clear();
            }
        });
        dNodeKeyCounter += 1;
        step([&] {
            struct stat st;
            f.exists = !f.path.isEmpty() &&
                       ::stat(QFile::encodeName(f.path).constData(), &st) == 0 &&
                       S_ISDIR(st.st_mode);
            if (f.exists) {
                f.date = dateText(st.st_mtime);
                if (auto d = platform::DriveOfPath(f.path)) specialDrives << d->Path;
            } else {
                f.date = QStringLiteral(" ");
            }
        });
    };
    // A special folder that has no location here, or whose folder does not exist, is left
    // out: nothing could be restored into it.
    auto add = [&](const FixedFolder& f) {
        if (!f.exists) return;
        step([&] {
            if (bMarkExcluded) {
                QString p = f.path;
                suffix =
                    IsExcluded(p, QStringLiteral("Folder")) ? QStringLiteral("gray") : QString();
            }
            const QString key = counterText() + QLatin1Char('>') + f.date + QStringLiteral(">0>") +
                                f.path + QStringLiteral("//");
            TreeNode* node = addParentNode(root, f.text, key, QStringLiteral("folder") + suffix);
            if (node) {
                StringCollection listing =
                    GetLocalFolderContents(platform::Trim(objStrUtil->GetKeyField(3, node->Key())),
                                           QStringLiteral("*.*"), false, false);
                addChildNodes(node, listing, false, bDoNotAddFile);
            }
        });
    };

    FixedFolder desktop, documents;
    desktop.valueName = QStringLiteral("Desktop");
    documents.valueName = QStringLiteral("Personal");
    read(desktop);
    read(documents);
    if (getMajorVersion() < 6) {
        desktop.text = QStringLiteral("My Desktop");
        documents.text = QStringLiteral("My Documents");
        add(desktop);
        add(documents);
    } else {
        desktop.text = QStringLiteral("Desktop");
        documents.text = QStringLiteral("Documents");
        add(desktop);
        for (auto [text, value] :
             {std::pair{"Music", "My Music"}, std::pair{"Pictures", "My Pictures"},
              std::pair{"Videos", "My Video"}}) {
            FixedFolder f;
            f.text = QString::fromLatin1(text);
            f.valueName = QString::fromLatin1(value);
            read(f);
            add(f);
        }
        add(documents);
    }
    FixedFolder favorites;
    favorites.text = QStringLiteral("Favorites");
    favorites.valueName = QStringLiteral("Favorites");
    read(favorites);
    add(favorites);

    TreeNode* myComputer = nullptr;
    step([&] {
        myComputer = addParentNode(root, QStringLiteral("My Computer"),
                                   QStringLiteral("My Computer"), QStringLiteral("mycomp"));
    });
    forms::DriveListBox* drives = driveList(refform);
    if (!drives || drives->ListCount() == 0)
        Options->WriteTrace(QStringLiteral("Content of list box is zero in setLocalColTreeRoot"));
    for (int i = 0; myComputer && drives && i < drives->ListCount(); ++i) {
        step([&] {
            auto drive = platform::GetDrive(drives->List(i));
            if (!drive) return;
            if (!fitsKey(drive->Path)) {
                Options->WriteTrace(QStringLiteral("Drive not shown, its path holds '>': ") +
                                    drive->Path);
                return;
            }
            const QString key =
                drive->Path == QLatin1String("/") ? drive->Path : drive->Path + QLatin1Char('/');
            TreeNode* node =
                addParentNode(myComputer, drive->Path, key,
                              QStringLiteral("drive") + QString::number(drive->DriveType));
            if (node && specialDrives.contains(drive->Path)) {
                StringCollection listing =
                    GetLocalFolderContents(platform::Trim(objStrUtil->GetKeyField(3, node->Key())),
                                           QStringLiteral("*.*"), false, false);
                addChildNodes(node, listing, false, bDoNotAddFile);
            }
        });
    }
    step([&] { root->setExpanded(true); });
    step([&] {
        if (myComputer) myComputer->setExpanded(true);
    });
}

StringCollection TreeViewControlClass::GetLocalFolderContents(const QString& Path,
                                                              const QString& ftype, bool, bool) {
    StringCollection out;
    DIR* dir = ::opendir(QFile::encodeName(Path).constData());
    if (!dir) return out;  // the search cannot start: an empty listing
    using Raw = platform::RawFolderEntry;
    std::vector<Raw> raw;
    const bool whole = platform::ReadAllEntries(dir, raw);
    ::closedir(dir);  // opened for reading only: its close cannot lose anything
    // A listing that ends with an error has not named every entry: as one that cannot start.
    if (!whole) return out;
    // The file system's own order is arbitrary here; names come sorted, as a listing on the
    // original platform's file system does.
    std::stable_sort(raw.begin(), raw.end(), [](const Raw& a, const Raw& b) {
        return QString::compare(QFile::decodeName(a.name), QFile::decodeName(b.name),
                                Qt::CaseInsensitive) < 0;
    });

    for (const Raw& r : raw) {
        dNodeKeyCounter += 1;
        if (r.name == "." || r.name == "..") continue;
        const QString name = QFile::decodeName(r.name);
        if (!matchesPattern(name, ftype)) continue;
        const QString full = Path + name;
        if (!fitsKey(name)) {
            Options->WriteTrace(QStringLiteral("item not added to tree, its name holds '>': ") +
                                full);
            continue;
        }
        const QByteArray fullName = QFile::encodeName(full);
        struct stat st;
        const bool statOk = ::stat(fullName.constData(), &st) == 0;
        const int statErr = statOk ? 0 : errno;
        // A folder: what the directory says, or for links and unknown kinds what they lead to.
        bool folder = r.type == DT_DIR;
        if ((r.type == DT_LNK || r.type == DT_UNKNOWN) && statOk) folder = S_ISDIR(st.st_mode);
        QString date = QStringLiteral("0");
        QString size = QStringLiteral("0");
        const QString c = counterText();
        if (folder) {
            if (statOk) {
                date = dateText(st.st_mtime);
            } else if (statErr != ENOENT) {
                const VbError err = errnoError(statErr);
                Options->WriteTrace(QStringLiteral("Error in retrieving details for the folder: ") +
                                    full + QString::number(err.Number) + err.Description);
                out.Add(c + QStringLiteral(">>>") + full + QLatin1Char('/'));
                continue;
            }
            out.Add(c + QLatin1Char('>') + date + QStringLiteral(">>") + full + QLatin1Char('/'));
        } else {
            if (statOk) {
                size = QString::number(qint64(st.st_size));
                date = dateText(st.st_mtime);
            } else if (statErr != ENOENT) {
                const VbError err = errnoError(statErr);
                Options->WriteTrace(QStringLiteral("Error in retrieving details for the file: ") +
                                    full + QString::number(err.Number) + err.Description);
                out.Add(c + QStringLiteral(">>>") + full);
                continue;
            }
            out.Add(c + QLatin1Char('>') + date + QLatin1Char('>') + size + QLatin1Char('>') +
                    full);
        }
    }
    return out;
}

void TreeViewControlClass::PopulateLocalFolder(TreeNode* node, bool bDoNotAddFile,
                                               bool bExchangeRestore, bool bDoNotExpand) {
    try {
        if (!node)
            throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        if (node->ChildCount() > 0) return;
        node->setExpanded(false);
        const QString path = platform::Trim(objStrUtil->GetKeyField(3, node->Key()));
        StringCollection listing =
            GetLocalFolderContents(path, QStringLiteral("*.*"), false, bExchangeRestore);
        addChildNodes(node, listing, false, bDoNotAddFile);
        if (node->ChildCount() == 0)
            node->setHasChildren(false);
        else if (!bDoNotExpand)
            node->setExpanded(true);
    } catch (const std::exception& e) {
        TraceError(
            e, QStringLiteral("in procedure PopulateLocalFolder of Class Module TreeViewControl"));
    }
}
