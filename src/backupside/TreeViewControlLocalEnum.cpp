// Local folder enumeration on a plain tree: one level of subfolders under a node, check marks
// carried down, and the two enumeration collections emptied.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "backupside/ObjectRequired.h"
#include "browser/TreeViewControl.h"
#include "core/Options.h"
#include "platform/LocalFolders.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/TreeView.h"

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// "*.*" stands for every name, as it does on the original platform.
bool matches(const QByteArray& name, const QString& ftype) {
    if (ftype.isEmpty() || ftype == QLatin1String("*.*") || ftype == QLatin1String("*"))
        return true;
    return ::fnmatch(QFile::encodeName(ftype).constData(), name.constData(), 0) == 0;
}

void traceFailure(const std::exception& e) {
    Options->WriteTrace(QString::number(ErrNumber(e)) + ErrDescription(e));
}

}  // namespace

void TreeViewControlClass::GetLocalTreeStructure(const QString& Path, const QString& ftype,
                                                 const QString& NodeTo, forms::Form*,
                                                 forms::TreeView* TreeView, bool) {
    szPath = Path + ftype + QChar(0);
    // The search handle is closed on every way out.
    std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(Path).constData()));
    if (!dir) return;
    // The whole listing comes first: one that ends with an error adds nothing, as a folder
    // that cannot be opened.
    std::vector<platform::RawFolderEntry> entries;
    if (!platform::ReadAllEntries(dir.get(), entries)) return;
    dir.reset();
    try {
        forms::TreeViewNode* parent = backupside::Required(TreeView)->Item(NodeTo);
        for (const platform::RawFolderEntry& entry : entries) {
            const QByteArray& raw = entry.name;
            if (raw == "." || raw == "..") continue;
            const QString name = QFile::decodeName(raw);
            if (platform::Trim(name).isEmpty() || !matches(raw, ftype)) continue;
            const QString full = Path + name;
            unsigned char type = entry.type;
            // One that cannot be looked at stays of unknown kind, and only folders are added.
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (::lstat(QFile::encodeName(full).constData(), &st) == 0)
                    type = S_ISLNK(st.st_mode) ? DT_LNK : (S_ISDIR(st.st_mode) ? DT_DIR : DT_REG);
            }
            if (type == DT_LNK) {
                // A folder reached through a link is another folder's second name: left out.
                struct stat target;
                if (::stat(QFile::encodeName(full).constData(), &target) == 0 &&
                    S_ISDIR(target.st_mode))
                    Options->WriteTrace(QStringLiteral("virtual folder not added to tree: ") +
                                        full);
                continue;
            }
            if (type != DT_DIR) continue;
            parent->setSorted(true);
            TreeView->Add(NodeTo, forms::tvwChild, full, name, QStringLiteral("folder"));
            // The placeholder's key ends with "/", which no folder node's key does, so it never
            // meets a sibling's key.
            TreeView->Add(full, forms::tvwChild, full + QLatin1Char('/'), QString());
        }
        parent->setSorted(false);
    } catch (const std::exception& e) {
        traceFailure(e);
    }
}

void TreeViewControlClass::RefreshChildChecks(forms::TreeViewNode* nodx, forms::TreeView* Tree) {
    std::optional<VbError> pending;
    auto step = [&](auto&& f) {
        try {
            f();
        } catch (const VbError& e) {
            pending = e;
        } catch (const std::exception& e) {
            pending = VbError(ErrNumber(e), ErrDescription(e));
        }
    };
    if (!nodx) return;
    for (forms::TreeViewNode* child = nodx->Child(); child; child = child->Next()) {
        step([&] { child->setChecked(nodx->Checked()); });
        step([&] {
            if (child->Image() == QLatin1String("open") ||
                child->Image() == QLatin1String("folder"))
                RefreshChildChecks(child, Tree);
        });
    }
    if (pending) traceFailure(*pending);
}

void TreeViewControlClass::ClearLocalEnum() {
    for (StringCollection* c : {&colLocalEnum1, &colLocalEnum2}) {
        const int n = c->Count();
        for (int i = 0; i < n; ++i) {
            DoEvents();
            try {
                c->Remove(1);
            } catch (const std::exception&) {
            }
        }
    }
}
