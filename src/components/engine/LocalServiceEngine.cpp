#include "components/engine/LocalServiceEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSet>
#include <QUrl>
#include <QtMath>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "components/engine/EngineCore.h"

using namespace engine;
using namespace storefs;

LocalServiceEngine::LocalServiceEngine() : s_(std::make_shared<EngineState>()) {}

LocalServiceEngine::LocalServiceEngine(const QString& storeFolder) : LocalServiceEngine() {
    s_->storeFolderOverride = storeFolder;
}

LocalServiceEngine::~LocalServiceEngine() {
    // An operation still on the stack (the engine was released from inside a callback) keeps
    // the state alive and sees this.
    s_->destroyed = true;
    s_->EndSession();
}

void LocalServiceEngine::Init(QString& programFolder, int& mode, QString& user, QString& appType) {
    if (!programFolder.trimmed().isEmpty()) s_->programFolder = programFolder;
    s_->mode = mode;
    if (remotepath::ComponentProblem(appType).isEmpty())
        s_->appType = appType;
    else
        s_->Log(QStringLiteral(
                    "Init: the application type \"%1\" cannot name a folder; \"%2\" is used.")
                    .arg(remotepath::Printable(appType), s_->appType));
}

bool LocalServiceEngine::Login(const QString& user, const QString& password, bool) {
    return SignIn(*s_, user, password);
}

void LocalServiceEngine::Disconnect() {
    s_->EndSession();
    if (s_->signedIn) s_->Log(QStringLiteral("Signed out of %1.").arg(s_->loginName));
    s_->signedIn = false;
    s_->snapshots = false;
}

QString LocalServiceEngine::GetErrorText() {
    return s_->lastError;
}

bool LocalServiceEngine::GetMessageLogin() {
    return s_->certFailure;
}

short LocalServiceEngine::GetAppType() {
    return short(s_->mode);
}

short LocalServiceEngine::GetAccountStatus(const QString& user, const QString& password) {
    LocalStore store(s_->StoreFolder());
    QString err;
    if (!store.Load(&err)) {
        s_->Log(err);
        return 3;
    }
    std::optional<StoreAccount> a =
        LocalStore::IsValidAccountName(user) ? store.Find(user) : std::nullopt;
    if (!a) return 4;
    if (!LocalStore::VerifyPassword(password, a->passwordHash)) return 5;
    if (a->status == AccountStatus::Canceled) return 1;
    if (a->status == AccountStatus::Expired) return 2;
    return 3;
}

// ---------------------------------------------------------------------------------------
// Listing

namespace {

struct ListedItem {
    QString name;
    bool folder = false;
    bool snapshot = false;
    Stat st;
};

QString entryText(const EngineState& s, const QStringList& dirParts, const ListedItem& it) {
    const QStringList parts = dirParts + QStringList{it.name};
    QStringList f;
    f << (it.folder     ? QStringLiteral("folder")
          : it.snapshot ? QStringLiteral("snapshot")
                        : QStringLiteral("file"));
    f << FormatUtc(it.st.mtimeSec, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    f << (it.folder ? QString() : QString::number(it.st.size));
    f << remotepath::FullPath(s.loginName, parts, it.folder);
    f << QString();
    f << remotepath::EncodedFullPath(s.loginName, parts, it.folder);
    return f.join(QLatin1Char('>'));
}

bool byName(const ListedItem& a, const ListedItem& b) {
    int c = a.name.compare(b.name, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.name < b.name;
}

}  // namespace

bool LocalServiceEngine::GetDirContents(QString& path, StringCollection& entries,
                                        StringCollection& snapshotEntries) {
    OpGuard g(s_);
    EngineState& s = g.st();
    s.lastError.clear();
    entries.Clear();
    snapshotEntries.Clear();
    auto dirs = OpenAccount(s);
    if (!dirs) return false;
    auto parsed = ParseAccountPath(s, path);
    if (!parsed) return false;
    QString err;
    auto where = Locate(*dirs, *parsed, path, &err);
    if (!where) {
        s.Fail(err);
        return false;
    }
    if (where->st.kind != Kind::Dir) {
        s.Fail(QStringLiteral("\"%1\" is a file, not a folder.").arg(remotepath::Printable(path)));
        return false;
    }
    Fd dir = OpenLocatedDir(*dirs, *where);
    std::vector<DirEntry> found;
    const QString shownDir = remotepath::Printable(where->parts.join(QLatin1Char('/')));
    auto unaddressable = [&](const QByteArray& raw) {
        s.Log(QStringLiteral("Error: an item of \"/%1\" whose name is not valid text was left out "
                             "of the listing (%2).")
                  .arg(shownDir, QString::fromLatin1(raw.toPercentEncoding())));
    };
    if (!dir.ok() || !ListDir(dir.get(), found, unaddressable)) {
        s.Fail(QStringLiteral("The folder \"%1\" cannot be read: %2.")
                   .arg(remotepath::Printable(path), ErrnoText(errno)));
        return false;
    }
    std::vector<ListedItem> folders, files;
    QSet<QString> fileNames;
    auto leaveOut = [&](const QString& name, const QString& why) {
        s.Log(QStringLiteral("Error: \"/%1%2%3\" was left out of the listing: %4.")
                  .arg(shownDir, shownDir.isEmpty() ? QString() : QStringLiteral("/"),
                       QString::fromLatin1(QUrl::toPercentEncoding(name, "/ ")), why));
    };
    for (const DirEntry& e : found) {
        if (!remotepath::IsListableName(e.name)) {
            leaveOut(e.name, QStringLiteral("its name cannot be carried in a listing"));
            continue;
        }
        if (e.st.kind == Kind::Link) {
            leaveOut(e.name, QStringLiteral("it is a symbolic link"));
            continue;
        }
        if (e.st.kind == Kind::Other) {
            leaveOut(e.name, QStringLiteral("it is not a regular file or folder"));
            continue;
        }
        ListedItem it{e.name, e.st.kind == Kind::Dir, false, e.st};
        fileNames.insert(e.name);
        (it.folder ? folders : files).push_back(it);
    }
    if (s.snapshots) {
        std::vector<DirEntry> versions;
        Fd vdir;
        int err = OpenVersionsDir(*dirs, where->parts, &vdir);
        if (err == 0 && vdir.ok() && !ListDir(vdir.get(), versions)) err = errno;
        if (err != 0) {
            s.Fail(QStringLiteral("The folder \"%1\" cannot be read: %2.")
                       .arg(remotepath::Printable(path), ErrnoText(err)));
            return false;
        }
        for (const DirEntry& e : versions) {
            if (e.st.kind != Kind::File || !LocalStore::OriginalOfVersion(e.name)) continue;
            if (!remotepath::IsListableName(e.name)) {
                leaveOut(e.name, QStringLiteral("its name cannot be carried in a listing"));
                continue;
            }
            if (fileNames.contains(e.name)) {
                leaveOut(e.name,
                         QStringLiteral("an earlier version has the name of a current item"));
                continue;
            }
            files.push_back(ListedItem{e.name, false, true, e.st});
        }
    }
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    folders.insert(folders.end(), files.begin(), files.end());

    std::unique_ptr<IEngineMonitor> monitor = CreateEngineMonitor();
    const QString relPrefix =
        where->parts.isEmpty() ? QString() : where->parts.join(QLatin1Char('/')) + QLatin1Char('/');
    for (const ListedItem& it : folders) {
        if (monitor) {
            bool cancel = monitor->updateRefresh(relPrefix + it.name +
                                                 (it.folder ? QStringLiteral("/") : QString()));
            if (!g.alive()) {
                entries.Clear();
                snapshotEntries.Clear();
                s.Fail(QStringLiteral("The session was closed during the listing."));
                return false;
            }
            if (cancel) {
                entries.Clear();
                snapshotEntries.Clear();
                s.Fail(QStringLiteral("The listing was cancelled."));
                return false;
            }
        }
        const QString text = entryText(s, where->parts, it);
        entries.Add(text);
        if (it.snapshot) snapshotEntries.Add(text);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Folder creation, delete, rename, copy

namespace {

// The folder that will hold a new item named by `path`, and the new name.
struct NewTarget {
    Fd dir;
    QStringList dirParts;
    QString name;
};

std::optional<NewTarget> newTarget(EngineState& s, const AccountDirs& dirs, const QString& path) {
    auto parsed = ParseAccountPath(s, path);
    if (!parsed) return std::nullopt;
    if (parsed->isRoot()) {
        s.Fail(QStringLiteral("The root folder of the account exists already."));
        return std::nullopt;
    }
    const QString name = parsed->parts.last();
    if (!remotepath::IsListableName(name)) {
        s.Fail(QStringLiteral("\"%1\" cannot be used as a name.").arg(remotepath::Printable(name)));
        return std::nullopt;
    }
    QString err;
    auto parent = Locate(dirs, ParentOf(*parsed), path, &err);
    if (!parent) {
        s.Fail(QStringLiteral("The folder that should hold \"%1\" does not exist.")
                   .arg(remotepath::Printable(path)));
        return std::nullopt;
    }
    if (parent->st.kind != Kind::Dir) {
        s.Fail(QStringLiteral("\"%1\" cannot be created: its parent is a file.")
                   .arg(remotepath::Printable(path)));
        return std::nullopt;
    }
    NewTarget t;
    t.dir = OpenLocatedDir(dirs, *parent);
    t.dirParts = parent->parts;
    t.name = name;
    if (!t.dir.ok()) {
        s.Fail(QStringLiteral("\"%1\" cannot be created: %2.")
                   .arg(remotepath::Printable(path), ErrnoText(errno)));
        return std::nullopt;
    }
    Stat exists = StatAt(t.dir.get(), name);
    if (exists.kind != Kind::Missing) {
        s.Fail(QStringLiteral("\"%1\" exists already.").arg(remotepath::Printable(path)));
        return std::nullopt;
    }
    return t;
}

struct Existing {
    Located where;
    QString shown;
};

std::optional<Existing> existing(EngineState& s, const AccountDirs& dirs, const QString& path,
                                 const QString& verb) {
    auto parsed = ParseAccountPath(s, path);
    if (!parsed) return std::nullopt;
    if (parsed->isRoot()) {
        s.Fail(QStringLiteral("The root folder of the account cannot be %1.").arg(verb));
        return std::nullopt;
    }
    QString err;
    auto where = Locate(dirs, *parsed, path, &err);
    if (!where) {
        s.Fail(err);
        return std::nullopt;
    }
    return Existing{std::move(*where), remotepath::Printable(parsed->shown)};
}

}  // namespace

bool LocalServiceEngine::CreateDir(QString& path) {
    OpGuard g(s_);
    EngineState& s = g.st();
    s.lastError.clear();
    auto dirs = OpenAccount(s);
    if (!dirs || !newTarget(s, *dirs, path)) return false;
    // A new folder is a change of the account's files: it waits for a rename or folder delete at
    // work, and what one that was killed left is completed first, so that its earlier versions
    // never go to the new folder.
    LocalStore::FileChange change(s.StoreFolder(), s.accountName);
    if (!BeginFileChange(s, change)) return false;
    // Found again now that the step has begun.
    dirs = OpenAccount(s);
    auto t = dirs ? newTarget(s, *dirs, path) : std::nullopt;
    // A folder made by a run as root in a user's store is given to that user.
    if (!t || !MakeNewDir(t->dir.get(), t->name, 0700, dirs->owner).ok()) {
        const int e = errno;
        FinishFileChange(s, change, 0);
        if (t)
            s.Fail(QStringLiteral("\"%1\" cannot be created: %2.")
                       .arg(remotepath::Printable(path), ErrnoText(e)));
        return false;
    }
    FinishFileChange(s, change, 0);
    s.Log(QStringLiteral("Created folder /%1.")
              .arg((t->dirParts + QStringList{t->name}).join(QLatin1Char('/'))));
    return true;
}

namespace {

bool deleteOneFile(EngineState& s, Existing& item, long& status) {
    if (item.where.st.kind != Kind::File) {
        status = 409;
        s.Fail(
            QStringLiteral("\"%1\" is a folder; it cannot be deleted as a file.").arg(item.shown));
        return false;
    }
    LocalStore::FileChange change(s.StoreFolder(), s.accountName);
    if (!BeginFileChange(s, change)) {
        status = 503;
        return false;
    }
    // The size the file has now that the step has begun is what its delete frees.
    const QByteArray name = EncodeName(item.where.parts.last());
    const Stat now = StatAt(item.where.parent.get(), item.where.parts.last());
    if (::unlinkat(item.where.parent.get(), name.constData(), 0) != 0) {
        const int e = errno;
        FinishFileChange(s, change, 0);
        status = 500;
        s.Fail(QStringLiteral("\"%1\" cannot be deleted: %2.").arg(item.shown, ErrnoText(e)));
        return false;
    }
    // A size that cannot be looked at now is not known: the count is made from disk.
    FinishFileChange(
        s, change,
        now.error != 0
            ? std::nullopt
            : std::optional<qint64>(-(now.kind == Kind::File ? now.size : item.where.st.size)));
    s.Log(QStringLiteral("Deleted %1/%2.")
              .arg(item.where.inVersions ? QStringLiteral("the earlier version ") : QString(),
                   item.where.parts.join(QLatin1Char('/'))));
    status = 200;
    return true;
}

}  // namespace

bool LocalServiceEngine::DeleteItem(QString& path, long& status) {
    OpGuard g(s_);
    EngineState& s = g.st();
    s.lastError.clear();
    status = 400;
    auto dirs = OpenAccount(s);
    if (!dirs) return false;
    auto item = existing(s, *dirs, path, QStringLiteral("deleted"));
    if (!item) return false;
    return deleteOneFile(s, *item, status);
}

bool LocalServiceEngine::DeleteFolder(QString& path, bool, bool bIsFileDelete) {
    OpGuard g(s_);
    EngineState& s = g.st();
    s.lastError.clear();
    auto dirs = OpenAccount(s);
    if (!dirs) return false;
    auto item = existing(s, *dirs, path, QStringLiteral("deleted"));
    if (!item) return false;
    std::unique_ptr<IEngineMonitor> monitor = CreateEngineMonitor();
    const QString rel = item->where.parts.join(QLatin1Char('/'));
    bool closed = false;
    auto before = [&](const QString& below) {
        if (!monitor) return true;
        // below starts with the item's own name; the text is the account name and the path
        // under the files root.
        QString parentRel =
            item->where.parts.mid(0, item->where.parts.size() - 1).join(QLatin1Char('/'));
        QString text = s.loginName + QLatin1Char('/') +
                       (parentRel.isEmpty() ? QString() : parentRel + QLatin1Char('/')) + below;
        bool cancel = monitor->updateDelProgress(text);
        if (!g.alive()) {
            closed = true;
            return false;
        }
        return !cancel;
    };
    if (bIsFileDelete) {
        long status = 0;
        if (item->where.st.kind != Kind::File) {
            s.Fail(QStringLiteral("\"%1\" is a folder; it cannot be deleted as a file.")
                       .arg(item->shown));
            return false;
        }
        if (!before(item->where.parts.last())) {
            s.Fail(closed ? QStringLiteral("The session was closed during the delete.")
                          : QStringLiteral("The delete was cancelled."));
            return false;
        }
        return deleteOneFile(s, *item, status);
    }
    auto notAFolder = [&] {
        s.Fail(
            QStringLiteral("\"%1\" is a file; it cannot be deleted as a folder.").arg(item->shown));
        return false;
    };
    if (item->where.st.kind != Kind::Dir) return notAFolder();
    // A folder and its earlier versions go in two steps. Meanwhile no other step may be at work on
    // the account (the change lock is held exclusively), as during a rename.
    LocalStore::FileChange change(s.StoreFolder(), s.accountName);
    if (!BeginFileChange(s, change, {}, 0, true)) return false;
    // Found again now that the step has begun: nothing moves the folder or its earlier versions
    // until it ends, and one made meanwhile is seen.
    dirs = OpenAccount(s);
    item = dirs ? existing(s, *dirs, path, QStringLiteral("deleted")) : std::nullopt;
    if (!item || item->where.st.kind != Kind::Dir || dirs->versionsError != 0) {
        FinishFileChange(s, change, 0);
        if (!item) return false;
        if (item->where.st.kind != Kind::Dir) return notAFolder();
        // Only a versions folder that does not exist holds no earlier versions.
        s.Fail(QStringLiteral("\"%1\" cannot be deleted: its earlier versions cannot be read: %2.")
                   .arg(item->shown, ErrnoText(dirs->versionsError)));
        return false;
    }
    const QString name = item->where.parts.last();
    // What the delete frees is known only when every part of the folder could be counted.
    bool sizesKnown = true;
    auto sizeOf = [&](int dirfd) {
        qint64 size = 0;
        LocalStore::RunWalk([&] { size = TreeSize(dirfd, &sizesKnown); });
        return size;
    };
    qint64 sizeBefore = 0;
    {
        Fd d = OpenLocatedDir(*dirs, item->where);
        if (d.ok())
            sizeBefore = sizeOf(d.get());
        else
            sizesKnown = false;
    }
    // What the delete removes is recorded first: when it is killed once the folder's files are
    // gone, the next step removes their earlier versions (LocalStore::Move).
    {
        const QStringList files{QStringLiteral("Files")}, versions{QStringLiteral("Versions")};
        QString why;
        if (!change.RecordRemovals({files + item->where.parts, versions + item->where.parts},
                                   &why)) {
            FinishFileChange(s, change, 0);
            s.Fail(QStringLiteral("\"%1\" cannot be deleted: %2.").arg(item->shown, why));
            return false;
        }
    }
    LocalStore::ReachedStepPoint(QStringLiteral("folder delete: the removal is recorded"));
    QString err;
    bool stopped = false;
    bool ok = RemoveTree(item->where.parent.get(), name, before, &err, &stopped);
    // What a delete that stopped part-way left: a folder that is gone holds nothing, one that
    // cannot be looked at holds what nobody knows.
    auto sizeLeft = [&](Fd d) {
        if (d.ok()) return sizeOf(d.get());
        if (errno != ENOENT) sizesKnown = false;
        return qint64(0);
    };
    qint64 freed = sizeBefore - (ok ? 0 : sizeLeft(OpenLocatedDir(*dirs, item->where)));
    if (ok) LocalStore::ReachedStepPoint(QStringLiteral("folder delete: the files are removed"));
    QString versionsError;
    if (ok) {
        // The earlier versions of the folder's files go with it; what is removed of them is
        // freed whatever stays beside it. (A folder without earlier versions has none.)
        Fd vparent;
        const int openError = OpenVersionsDir(
            *dirs, item->where.parts.mid(0, item->where.parts.size() - 1), &vparent);
        const Stat vst = vparent.ok() ? StatAt(vparent.get(), name) : Stat();
        if (openError != 0)
            versionsError = ErrnoText(openError);
        else if (vst.error != 0)
            versionsError = ErrnoText(vst.error);
        if (vst.kind == Kind::Dir) {
            const qint64 vsize = sizeLeft(OpenDirAt(vparent.get(), name));
            if (RemoveTree(vparent.get(), name, {}, &versionsError))
                freed += vsize;
            else
                freed += vsize - sizeLeft(OpenDirAt(vparent.get(), name));
        }
    }
    // A delete that stopped before the folder's files were all gone ends there: the folder keeps
    // what it still holds and all its earlier versions. One whose earlier versions were not all
    // removed keeps its record, and the next step removes the rest of them.
    if (!ok || versionsError.isEmpty()) {
        QString why;
        if (!change.ForgetRecord(&why))
            s.Log(QStringLiteral("Error: the delete of /%1: %2; the next step settles it.")
                      .arg(rel, why));
    }
    FinishFileChange(s, change, sizesKnown ? std::optional<qint64>(-freed) : std::nullopt);
    if (!ok) {
        if (closed)
            s.Fail(QStringLiteral("The session was closed during the delete."));
        else if (stopped)
            s.Fail(QStringLiteral("The delete of \"%1\" was cancelled.").arg(item->shown));
        else
            s.Fail(QStringLiteral("\"%1\" was not deleted completely: %2.").arg(item->shown, err));
        return false;
    }
    if (!versionsError.isEmpty()) {
        s.Fail(QStringLiteral("\"%1\" was not deleted completely: its earlier versions were not "
                              "all removed: %2.")
                   .arg(item->shown, versionsError));
        return false;
    }
    s.Log(QStringLiteral("Deleted folder /%1.").arg(rel));
    return true;
}

namespace {

// The rename itself, made while the step is alone on the account (see RenameItem).
bool renameAlone(EngineState& s, const QString& from, const QString& to, bool bFolderRename,
                 LocalStore::FileChange& change) {
    // Found now that no other step is at work: nothing moves the item or its versions until the
    // step ends.
    auto dirs = OpenAccount(s);
    if (!dirs) return false;
    auto item = existing(s, *dirs, from, QStringLiteral("renamed"));
    if (!item) return false;
    if (item->where.inVersions) {
        s.Fail(QStringLiteral("An earlier version cannot be renamed."));
        return false;
    }
    const bool isDir = item->where.st.kind == Kind::Dir;
    if (isDir != bFolderRename) {
        s.Fail(isDir ? QStringLiteral("\"%1\" is a folder, not a file.").arg(item->shown)
                     : QStringLiteral("\"%1\" is a file, not a folder.").arg(item->shown));
        return false;
    }
    auto t = newTarget(s, *dirs, to);
    if (!t) return false;
    if (isDir && t->dirParts.mid(0, item->where.parts.size()) == item->where.parts) {
        s.Fail(QStringLiteral("A folder cannot be moved into itself."));
        return false;
    }
    const QString oldName = item->where.parts.last();
    const QStringList oldDir = item->where.parts.mid(0, item->where.parts.size() - 1);
    auto refuse = [&](const QString& why) {
        s.Fail(QStringLiteral("\"%1\" cannot be renamed: %2.").arg(item->shown, why));
        return false;
    };
    auto unreadable = [&](int err) {
        return refuse(QStringLiteral("its earlier versions cannot be read: ") + ErrnoText(err));
    };
    // Earlier versions follow the item. Which of them move, and their new names, are known
    // before anything moves: a rename that cannot take them all changes nothing.
    struct Move {
        QString from, to;
    };
    std::vector<Move> moves;
    Fd vfrom;
    if (const int err = OpenVersionsDir(*dirs, oldDir, &vfrom)) return unreadable(err);
    if (vfrom.ok() && isDir) {
        const Stat v = StatAt(vfrom.get(), oldName);
        if (v.error != 0) return unreadable(v.error);
        if (v.kind == Kind::Dir) moves.push_back(Move{oldName, t->name});
    } else if (vfrom.ok()) {
        std::vector<DirEntry> versions;
        if (!ListDir(vfrom.get(), versions)) return unreadable(errno);
        for (const DirEntry& v : versions) {
            qint64 stamp = 0;
            auto original = LocalStore::OriginalOfVersion(v.name, &stamp);
            if (v.st.kind != Kind::File || !original || *original != oldName) continue;
            const QString newName = LocalStore::VersionName(t->name, stamp);
            if (!remotepath::IsListableName(newName))
                return refuse(QStringLiteral("its earlier version \"%1\" cannot take the new name")
                                  .arg(remotepath::Printable(v.name)));
            moves.push_back(Move{v.name, newName});
        }
    }
    // Every name they move to must be free: a rename that would meet a taken one is refused
    // before anything is recorded or moved.
    if (!moves.empty()) {
        Fd vtoNow;
        if (const int err = OpenVersionsDir(*dirs, t->dirParts, &vtoNow)) return unreadable(err);
        for (const Move& m : moves) {
            const Stat taken = vtoNow.ok() ? StatAt(vtoNow.get(), m.to) : Stat();
            if (taken.error != 0) return unreadable(taken.error);
            if (taken.kind == Kind::Missing) continue;
            return refuse(
                isDir ? QStringLiteral("its earlier versions cannot take the new name: the earlier "
                                       "versions hold a folder \"%1\" already")
                            .arg(remotepath::Printable(m.to))
                      : QStringLiteral("its earlier version \"%1\" cannot take the name \"%2\", "
                                       "which another earlier version has")
                            .arg(remotepath::Printable(m.from), remotepath::Printable(m.to)));
        }
    }
    // The moves are recorded before the first of them, so that a rename killed part-way is
    // completed by the next step (LocalStore::Move).
    const QStringList files{QStringLiteral("Files")}, versions{QStringLiteral("Versions")};
    const QStringList newParts = t->dirParts + QStringList{t->name};
    if (!moves.empty()) {
        std::vector<LocalStore::Move> record{
            LocalStore::Move{files + item->where.parts, files + newParts}};
        for (const Move& m : moves)
            record.push_back(LocalStore::Move{versions + oldDir + QStringList{m.from},
                                              versions + t->dirParts + QStringList{m.to}});
        QString err;
        if (!change.RecordMoves(record, &err)) return refuse(err);
        LocalStore::ReachedStepPoint(QStringLiteral("rename: the moves are recorded"));
    }
    auto forget = [&] {
        QString err;
        if (!moves.empty() && !change.ForgetRecord(&err))
            s.Log(QStringLiteral("Error: the rename of /%1: %2; the next step removes it.")
                      .arg(item->where.parts.join(QLatin1Char('/')), err));
    };
    if (::renameat2(item->where.parent.get(), EncodeName(oldName).constData(), t->dir.get(),
                    EncodeName(t->name).constData(), RENAME_NOREPLACE) != 0) {
        const int err = errno;
        forget();
        return refuse(ErrnoText(err));
    }
    LocalStore::ReachedStepPoint(QStringLiteral("rename: the item moved"));
    Fd vto;
    if (!moves.empty()) vto = MakeDirChain(dirs->versions.get(), t->dirParts, 0700, dirs->owner);
    int moveError = vto.ok() || moves.empty() ? 0 : errno;
    size_t moved = 0;
    while (moveError == 0 && moved < moves.size()) {
        if (::renameat2(vfrom.get(), EncodeName(moves[moved].from).constData(), vto.get(),
                        EncodeName(moves[moved].to).constData(), RENAME_NOREPLACE) != 0)
            moveError = errno;
        else if (++moved < moves.size())
            LocalStore::ReachedStepPoint(QStringLiteral("rename: a version moved"));
    }
    if (moveError != 0) {
        // The item and its earlier versions go back under the old name.
        QStringList stuck;
        while (moved > 0) {
            const Move& m = moves[--moved];
            if (::renameat2(vto.get(), EncodeName(m.to).constData(), vfrom.get(),
                            EncodeName(m.from).constData(), RENAME_NOREPLACE) != 0)
                stuck << m.to;
        }
        if (::renameat2(t->dir.get(), EncodeName(t->name).constData(), item->where.parent.get(),
                        EncodeName(oldName).constData(), RENAME_NOREPLACE) != 0)
            stuck << newParts.join(QLatin1Char('/'));
        // What could not be taken back stays recorded: the next step puts the versions where
        // the item is.
        if (stuck.isEmpty())
            forget();
        else
            s.Log(QStringLiteral("Error: the rename of /%1 could not be taken back whole; these "
                                 "keep the new name: %2")
                      .arg(item->where.parts.join(QLatin1Char('/')),
                           remotepath::Printable(stuck.join(QStringLiteral(", ")))));
        return refuse(QStringLiteral("its earlier versions cannot be moved: ") +
                      ErrnoText(moveError));
    }
    forget();
    s.Log(QStringLiteral("Renamed /%1 to /%2.")
              .arg(item->where.parts.join(QLatin1Char('/')), newParts.join(QLatin1Char('/'))));
    return true;
}

}  // namespace

bool LocalServiceEngine::RenameItem(QString& from, QString& to, bool bFolderRename) {
    OpGuard g(s_);
    EngineState& s = g.st();
    s.lastError.clear();
    if (!OpenAccount(s)) return false;
    // An item and its earlier versions move in two steps. Meanwhile no other step may be at work
    // on the account (the change lock is held exclusively): one that found them by their names
    // could put versions under a name the item no longer has, or leave them behind. A move
    // changes no byte of the account, but it takes part in the steps that change its files, so
    // that a count running meanwhile does not store a figure it made while items came or went.
    LocalStore::FileChange change(s.StoreFolder(), s.accountName);
    if (!BeginFileChange(s, change, {}, 0, true)) return false;
    const bool ok = renameAlone(s, from, to, bFolderRename, change);
    FinishFileChange(s, change, 0);
    return ok;
}

bool LocalServiceEngine::CopyItem(QString& from, QString& to) {
    OpGuard g(s_);
    EngineState& s = g.st();
    s.lastError.clear();
    auto dirs = OpenAccount(s);
    if (!dirs) return false;
    auto item = existing(s, *dirs, from, QStringLiteral("copied"));
    if (!item) return false;
    auto t = newTarget(s, *dirs, to);
    if (!t) return false;
    const bool isDir = item->where.st.kind == Kind::Dir;
    if (isDir && t->dirParts.mid(0, item->where.parts.size()) == item->where.parts) {
        s.Fail(QStringLiteral("A folder cannot be copied into itself."));
        return false;
    }
    Fd srcDir = isDir ? OpenLocatedDir(*dirs, item->where) : Fd();
    // What the copy adds: the account's used space allows for exactly this much while it runs.
    bool sizeKnown = srcDir.ok() || !isDir;
    qint64 size = item->where.st.size;
    if (isDir && srcDir.ok())
        LocalStore::RunWalk([&] { size = TreeSize(srcDir.get(), &sizeKnown); });
    if (!sizeKnown) {
        s.Fail(QStringLiteral("\"%1\" cannot be copied: a part of it cannot be read.")
                   .arg(item->shown));
        return false;
    }
    // The quota is checked under the store's lock, against the most the account's used space
    // can reach once the steps at work (other copies too) are done; a store that stays locked
    // fails the copy before anything is copied.
    LocalStore::FileChange change(s.StoreFolder(), s.accountName);
    if (!BeginFileChange(
            s, change,
            [&](const StoreAccount& a, qint64 used, QString* why) {
                if (a.quotaBytes > 0 && AddSizes(used, size) > a.quotaBytes) {
                    *why = QStringLiteral(
                        "There is not enough space left in the account for the copy.");
                    return false;
                }
                return true;
            },
            size))
        return false;
    // The copy is put together in the account's Incoming folder and moved into place whole, so
    // that a copy killed part-way leaves nothing in the account's files. A files folder on
    // another file system (a mount) is copied into directly.
    Fd incoming = dirs->account.ok()
                      ? MakeDirChain(dirs->account.get(), {LocalStore::IncomingFolderName()}, 0700,
                                     dirs->owner)
                      : Fd();
    const std::optional<FolderId> incomingId = incoming.ok() ? IdOf(incoming.get()) : std::nullopt;
    const std::optional<FolderId> targetId = IdOf(t->dir.get());
    const bool staged = incomingId && targetId && incomingId->dev == targetId->dev;
    const int into = staged ? incoming.get() : t->dir.get();
    const QString name = staged ? change.Mark() : t->name;
    const QString grew = QStringLiteral("it grew while it was copied");
    QString err;
    bool ok;
    qint64 added = 0;
    bool addedKnown = true;
    if (isDir) {
        ok = srcDir.ok() && CopyTree(srcDir.get(), into, name, &err, dirs->owner);
        Fd copied = ok ? OpenDirAt(into, name) : Fd();
        // A count of the copy that could not look at all of it is not the copy's size.
        addedKnown = copied.ok();
        if (copied.ok()) LocalStore::RunWalk([&] { added = TreeSize(copied.get(), &addedKnown); });
        // More than was allowed for would take the account past what its quota was checked for.
        if (ok && added > size) {
            ok = false;
            err = grew;
        }
    } else {
        Stat st;
        Fd in = OpenFileAt(item->where.parent.get(), item->where.parts.last(), &st, &err);
        CopyOptions opt;
        opt.replaceFile = false;
        opt.mode = st.mode;
        opt.owner = dirs->owner;
        if (in.ok() && st.size > size) {
            ok = false;
            err = grew;
        } else {
            ok = in.ok() &&
                 CopyFileInto(in.get(), st, into, name, opt, {}, &err) == CopyResult::Done;
        }
        added = st.size;
    }
    if (ok && staged &&
        ::renameat2(into, EncodeName(name).constData(), t->dir.get(),
                    EncodeName(t->name).constData(), RENAME_NOREPLACE) != 0) {
        err = errno == EEXIST ? QStringLiteral("the target exists already") : ErrnoText(errno);
        ok = false;
    }
    bool takenBack = true;
    if (!ok) {
        // Take back what was copied so far.
        takenBack = !isDir || StatAt(into, name).kind == Kind::Missing ||
                    RemoveTree(into, name, {}, nullptr);
        // One that stays in Incoming is not counted, and the next step alone removes it.
        if (!isDir && staged) ::unlinkat(into, EncodeName(name).constData(), 0);
    }
    // What stayed behind in Incoming is not counted; a failed copy in place that could not be
    // taken back whole, and one whose size is not known, are counted from disk.
    FinishFileChange(s, change,
                     ok ? (addedKnown ? std::optional<qint64>(added) : std::nullopt)
                        : (staged || takenBack ? std::optional<qint64>(0) : std::nullopt));
    if (!ok) {
        s.Fail(QStringLiteral("\"%1\" cannot be copied: %2.").arg(item->shown, err));
        return false;
    }
    s.Log(QStringLiteral("Copied /%1 to /%2.")
              .arg(item->where.parts.join(QLatin1Char('/')),
                   (t->dirParts + QStringList{t->name}).join(QLatin1Char('/'))));
    return true;
}

// ---------------------------------------------------------------------------------------
// Account

QString LocalServiceEngine::GetQuotaInfo() {
    EngineState& s = *s_;
    s.lastError.clear();
    if (!s.signedIn) {
        s.Fail(QStringLiteral("Not signed in."));
        return {};
    }
    LocalStore store(s.StoreFolder());
    QString err;
    std::optional<StoreAccount> a;
    if (store.Load(&err)) a = store.Find(s.accountName);
    if (!a) {
        if (store.Busy())
            FailBusy(s, err);
        else
            s.Fail(QStringLiteral("The account cannot be read from the store."));
        return {};
    }
    // A count left unknown is counted now (and kept when no step is changing the files).
    qint64 used = a->usedBytes;
    const bool recounted = used >= 0 || store.RecountUsedBytes(a->name, &used, &err);
    for (const QString& note : store.TakeNotes()) s.Log(note);
    if (!recounted) {
        s.Log(QStringLiteral("The used space was not kept: ") + err);
        bool complete = true;
        used = store.CountUsedBytes(a->name, &complete);
        if (!complete) used = -1;
    }
    // A count that missed a part of the account is no figure of it: none is shown.
    if (used < 0) {
        s.Fail(
            QStringLiteral("The used space of the account is not known: a part of its files "
                           "cannot be read."));
        return {};
    }
    const double mb = 1048576.0;
    return QStringLiteral("%1/%2").arg(qRound64(used / mb)).arg(qRound64(a->quotaBytes / mb));
}

short LocalServiceEngine::AccountAction(QString& action) {
    EngineState& s = *s_;
    s.lastError.clear();
    if (!s.signedIn) {
        s.Fail(QStringLiteral("Not signed in."));
        return 0;
    }
    if (action.trimmed().compare(QLatin1String("KXDiskSpaceUpdate"), Qt::CaseInsensitive) != 0) {
        s.Fail(QStringLiteral("The account action \"%1\" is not known.")
                   .arg(remotepath::Printable(action)));
        return 0;
    }
    LocalStore store(s.StoreFolder());
    QString err;
    qint64 used = 0;
    bool stored = false;
    const bool recounted = store.RecountUsedBytes(s.accountName, &used, &err, &stored);
    for (const QString& note : store.TakeNotes()) s.Log(note);
    if (!recounted) {
        if (store.Busy())
            FailBusy(s, err);
        else
            s.Fail(QStringLiteral("The used space could not be counted: %1").arg(err));
        return 0;
    }
    s.Log(stored     ? QStringLiteral("Used space counted again: %1 bytes.").arg(used)
          : used < 0 ? QStringLiteral("Used space counted again: not known, not kept: %1.").arg(err)
                     : QStringLiteral("Used space counted again: %1 bytes, not kept: %2.")
                           .arg(used)
                           .arg(err));
    return 1;
}

short LocalServiceEngine::EnableVersioning(bool& enable) {
    EngineState& s = *s_;
    s.lastError.clear();
    if (!s.signedIn) {
        s.Fail(QStringLiteral("Not signed in."));
        return 0;
    }
    if (s.subAccount) {
        s.snapshots = false;
        s.Fail(QStringLiteral("File snapshots are not available for sub-accounts."));
        return 2;
    }
    s.snapshots = enable;
    s.Log(enable ? QStringLiteral("File snapshots shown.")
                 : QStringLiteral("File snapshots hidden."));
    return 1;
}

QString LocalServiceEngine::GetRemoteSize(const QString& path, const QString& secondPath,
                                          long& reserved) {
    OpGuard g(s_);
    EngineState& s = g.st();
    s.lastError.clear();
    auto dirs = OpenAccount(s);
    if (!dirs) return {};
    const QString use = path.trimmed().isEmpty() ? secondPath : path;
    auto parsed = ParseAccountPath(s, use);
    if (!parsed) return {};
    QString err;
    auto where = Locate(*dirs, *parsed, use, &err);
    if (!where) {
        s.Fail(err);
        return {};
    }
    qint64 bytes = where->st.size;
    if (where->st.kind == Kind::Dir) {
        Fd d = OpenLocatedDir(*dirs, *where);
        if (!d.ok()) {
            s.Fail(QStringLiteral("\"%1\" cannot be read: %2.")
                       .arg(remotepath::Printable(use), ErrnoText(errno)));
            return {};
        }
        bool whole = true;
        bytes = TreeSize(d.get(), &whole);
        if (!whole) {
            s.Fail(QStringLiteral("The size of \"%1\" is not known: a part of it cannot be read.")
                       .arg(remotepath::Printable(use)));
            return {};
        }
    }
    return SizeText(double(bytes));
}

// ---------------------------------------------------------------------------------------
// Restore and search (EngineRestore.cpp, EngineSearch.cpp)

short LocalServiceEngine::Restore(StringCollection& items, double& totalBytes, const QString& user,
                                  const QString& password, const QString& destination, bool, bool,
                                  bool, int, bool&) {
    std::shared_ptr<EngineState> state = s_;
    state->lastError.clear();
    if (!EnsureSignedInAs(*state, user, password)) return 0;
    return RunRestore(state, items, totalBytes, destination);
}

bool LocalServiceEngine::SearchItem(QString& path, QString& user, QString& password) {
    std::shared_ptr<EngineState> state = s_;
    state->lastError.clear();
    if (!EnsureSignedInAs(*state, user, password)) return false;
    return RunSearch(state, path);
}
