#pragma once
// Shared pieces of the restore tests: a store in a temporary folder with one signed-in account,
// a home with the user's special folders, a mount table of our own, and mouse helpers for the
// trees.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "components/engine/LocalStore.h"
#include "components/engine/ServiceEngine.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "platform/Drives.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"
#include "platform/forms/UniTreeViewMC.h"
#include "signin/clsController.h"

namespace restoretest {

inline const QString kAccount = QStringLiteral("ann");
inline const QString kPassword = QStringLiteral("ann-secret-77");

// Bytes that differ from file to file.
inline QByteArray Pattern(qint64 size, int seed) {
    QByteArray b(size, '\0');
    quint32 x = 2463534242u + quint32(seed);
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x & 0xFF);
    }
    return b;
}

// A store in a temporary folder holding the account "ann", whose backup is imported from a
// local folder (relative path -> content), as the store tool imports one.
struct Store {
    QString folder;
    explicit Store(const std::map<QString, QByteArray>& files) {
        folder = testing_support::NewTempFolder() + "/store";
        LocalStore store(folder);
        QString err;
        EXPECT_TRUE(store.Create(&err)) << err.toStdString();
        StoreAccount a;
        a.name = kAccount;
        a.passwordHash = LocalStore::HashPassword(kPassword);
        a.email = "ann@example.org";
        a.quotaBytes = 2LL << 30;
        EXPECT_TRUE(store.AddAccount(a, &err)) << err.toStdString();
        const QString source = testing_support::NewTempFolder() + "/import";
        QDir().mkpath(source);
        for (const auto& [rel, bytes] : files) {
            if (rel.endsWith('/'))
                QDir().mkpath(source + "/" + rel);
            else
                testing_support::WriteFile(source + "/" + rel, bytes);
        }
        ImportReport report;
        EXPECT_TRUE(store.ImportFolder(kAccount, source, {}, report, &err)) << err.toStdString();
        // The client's sign-in reads the store folder from its service settings.
        SetEngineStoreFolder(folder);
        testing_support::WriteFile(DataFolder() + "/service.ini",
                                   ("[Service]\nStoreFolder=" + folder + "\n").toUtf8());
    }
};

// Makes timer a one-shot that, after ms, closes an open pop-up menu and hides a modal
// window: a menu or window that holds a restore up ends the wait, and the case fails instead of
// waiting for ever.
inline void ArmGiveUp(QTimer& timer, int ms) {
    timer.setSingleShot(true);
    timer.setInterval(ms);
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
    });
}

// Signs in as the client's sign-in does and lists the account's root into the main window.
inline void SignIn() {
    strUserName = kAccount;
    strPassword = kPassword;
    strRemoteRoot = "/users/" + kAccount + "/Files/";
    ASSERT_TRUE(clsController->Cont_login(kAccount, kPassword))
        << dav_geterrorstring().toStdString();
    ASSERT_TRUE(TreeViewControl->PopulateRemoteTreeView(
        Ruzud.instance(), Ruzud->ColumnRemoteTreeView, false, true, true, false, false));
}

// A home folder with Desktop, Documents, Music, Pictures and Videos (Favorites has none), and a
// mount table with the root file system only (plus extra lines).
struct Home {
    QString root;
    QString mountinfo;
    explicit Home(const QStringList& extraMounts = {}) {
        root = testing_support::NewTempFolder() + "/home";
        QMap<QString, QString> m;
        for (auto [value, folder] :
             {std::pair{"Desktop", "Desktop"}, std::pair{"Personal", "Documents"},
              std::pair{"My Music", "Music"}, std::pair{"My Pictures", "Pictures"},
              std::pair{"My Video", "Videos"}}) {
            QDir().mkpath(root + "/" + folder);
            m.insert(value, root + "/" + folder);
        }
        m.insert("Favorites", "");
        platform::SetUserFolderOverrides(m);
        mountinfo = testing_support::NewTempFolder() + "/mountinfo";
        QByteArray text = "1 0 8:1 / / rw,relatime - ext4 /dev/vda1 rw\n";
        for (const QString& line : extraMounts) text += line.toUtf8() + "\n";
        testing_support::WriteFile(mountinfo, text);
        platform::SetMountInfoFile(mountinfo);
    }
    QString desktop() const { return root + "/Desktop"; }
};

// The child of a node with that text; nullptr when there is none.
inline forms::TreeNode* Child(forms::TreeNode* parent, const QString& text) {
    for (forms::TreeNode* c = parent ? parent->Child() : nullptr; c; c = c->Next())
        if (c->Text() == text) return c;
    return nullptr;
}

// The view index that shows the node (found by walking the model along the node's ancestors).
inline QModelIndex IndexOf(forms::UniTreeViewMC* tree, forms::TreeNode* node) {
    std::vector<forms::TreeNode*> chain;
    for (forms::TreeNode* n = node; n; n = n->Parent()) chain.insert(chain.begin(), n);
    QAbstractItemModel* model = tree->view()->model();
    QModelIndex at;
    for (forms::TreeNode* n : chain) at = model->index(n->Index() - 1, 0, at);
    return at;
}

// The middle of a node's check box in the tree's viewport (the row scrolled into view first).
inline QPoint CheckBoxOf(forms::UniTreeViewMC* tree, forms::TreeNode* node) {
    const QModelIndex i = IndexOf(tree, node);
    tree->view()->scrollTo(i);
    QStyleOptionViewItem opt;
    opt.initFrom(tree->view());
    opt.rect = tree->view()->visualRect(i);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    return tree->view()
        ->style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, tree->view())
        .center();
}

// Clicks a node's row (scrolled into view first) with a mouse button.
inline void ClickNode(forms::UniTreeViewMC* tree, forms::TreeNode* node,
                      Qt::MouseButton button = Qt::LeftButton) {
    const QModelIndex i = IndexOf(tree, node);
    tree->view()->scrollTo(i);
    const QRect r = tree->view()->visualRect(i);
    QTest::mouseClick(tree->view()->viewport(), button, {}, r.center());
}

// Runs f as soon as the event loop runs again (inside a modal window's wait).
inline void Soon(std::function<void()> f) {
    QTimer::singleShot(0, std::move(f));
}

// Puts this test process (alone) into a mount namespace of its own, whose mounts go when the
// process ends. Returns why it could not, or "".
inline QString PrivateMountNamespace() {
    static bool privateNamespace = false;
    if (privateNamespace) return QString();
    if (::unshare(CLONE_NEWNS) != 0) return QString("unshare: ") + strerror(errno);
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QString("mount --make-rprivate: ") + strerror(errno);
    privateNamespace = true;
    return QString();
}

// Makes a folder read-only for real. Root writes anywhere whatever the permissions say, so as
// root a read-only tmpfs is mounted over the folder, in a mount namespace of this test process
// alone (it goes when the process ends); otherwise the folder loses its write permission.
// Returns why it could not, or "".
inline QString MakeReadOnly(const QString& folder) {
    if (::geteuid() != 0)
        return ::chmod(QFile::encodeName(folder).constData(), 0555) == 0 ? QString()
                                                                         : QString(strerror(errno));
    const QString why = PrivateMountNamespace();
    if (!why.isEmpty()) return why;
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY, "size=64k") !=
        0)
        return QString("mount: ") + strerror(errno);
    return QString();
}

// Shows the folder `from` at `to` as well (a bind mount), in a mount namespace of this test
// process alone. Returns why it could not, or "".
inline QString BindMount(const QString& from, const QString& to) {
    const QString why = PrivateMountNamespace();
    if (!why.isEmpty()) return why;
    if (::mount(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), nullptr,
                MS_BIND, nullptr) != 0)
        return QString("mount --bind: ") + strerror(errno);
    return QString();
}

// The ways a chosen folder can lie inside the store: the store's folder, a folder of the
// backup, a link to the backup, and (where this test process may mount) a bind mount that shows
// the backup elsewhere. Each path ends with "/". The mount goes with the object, so that the
// test's folders can be removed without going through it.
struct FoldersInsideTheStore {
    QStringList paths;
    QString bound;
    explicit FoldersInsideTheStore(const Store& store) {
        const QString backup = store.folder + "/users/" + kAccount + "/Files";
        const QString link = testing_support::NewTempFolder() + "/ToStore";
        EXPECT_EQ(
            ::symlink(QFile::encodeName(backup).constData(), QFile::encodeName(link).constData()),
            0);
        paths = {store.folder + "/", backup + "/docs/", link + "/"};
        const QString at = testing_support::NewTempFolder() + "/Bound";
        QDir().mkpath(at);
        const QString noBind = BindMount(backup, at);
        if (noBind.isEmpty()) {
            bound = at;
            paths << at + "/";
        } else {
            std::cerr << "the bind mount case is left out: " << noBind.toStdString() << "\n";
        }
    }
    ~FoldersInsideTheStore() {
        if (!bound.isEmpty()) {
            EXPECT_EQ(::umount2(QFile::encodeName(bound).constData(), 0), 0);
        }
    }
};

inline QString TransferLog() {
    return platform::FileExists(TransferLogPath()) ? platform::ReadAllText(TransferLogPath())
                                                   : QString();
}

// Whether the transfer log has a line of that level text ending in the message.
inline bool Logged(const QString& level, const QString& message) {
    for (const QString& line : TransferLog().split("\r\n"))
        if (line.startsWith(level) && line.endsWith(message)) return true;
    return false;
}

// Every entry below a folder, relative path -> bytes ("x/" for folders).
inline std::map<QString, QByteArray> Tree(const QString& root) {
    std::map<QString, QByteArray> out;
    std::function<void(const QString&)> walk = [&](const QString& rel) {
        QDir d(root + (rel.isEmpty() ? QString() : "/" + rel));
        for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot)) {
            const QString r = rel.isEmpty() ? fi.fileName() : rel + "/" + fi.fileName();
            if (fi.isDir()) {
                out[r + "/"] = QByteArray();
                walk(r);
            } else {
                out[r] = testing_support::FileBytes(fi.filePath());
            }
        }
    };
    walk(QString());
    return out;
}

}  // namespace restoretest
