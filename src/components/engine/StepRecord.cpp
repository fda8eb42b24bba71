// The record of a step that moves or removes an item together with its earlier versions, kept
// in users/<account>/moves.txt while the step is at work, and its completion by the next step
// when the step was killed (see LocalStore::Move).
//
// One line for each entry the step moves or removes, fields separated by a tab, the names of a
// path percent-encoded and joined by "/", below users/<account>:
//
//   move    <from>  <to>  <device>:<inode>     the item (in Files) first, then each of its
//                                              earlier versions (in Versions)
//   remove  <path>  <device>:<inode>           the folder (in Files) first, then its folder of
//                                              earlier versions (in Versions)
//
// The device and inode are those of the entry when the step recorded it; a rename keeps them,
// so they tell where an entry is whatever else took a name meanwhile. Records of the earlier
// format (lines of "<from>\t<to>", the item's first) are still completed, from what exists.
#include "components/engine/StepRecord.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QUrl>
#include <cerrno>
#include <optional>
#include <vector>

#include "components/engine/LocalStore.h"
#include "components/engine/RemotePath.h"
#include "platform/ReplaceFile.h"
#include "platform/Runtime.h"
#include "platform/WholeFile.h"

using namespace storefs;

namespace steprecord {

Stat StatBelow(int dirfd, const QStringList& parts) {
    Fd dir = OpenDirChain(dirfd, parts.mid(0, parts.size() - 1));
    if (!dir.ok()) {
        Stat none;
        if (errno != ENOENT && errno != ENOTDIR) none.error = errno;
        return none;
    }
    return StatAt(dir.get(), parts.last());
}

bool movesMayBeRecorded(const QString& storeFolder, const QString& account) {
    Fd store = OpenFolder(storeFolder);
    if (!store.ok()) return true;
    const Stat st = StatBelow(store.get(), {QStringLiteral("users"), account, kFileName});
    return st.kind != Kind::Missing || st.error != 0;
}

}  // namespace steprecord

namespace {

using steprecord::kFileName;
using steprecord::StatBelow;

struct Identity {
    quint64 dev = 0;
    quint64 ino = 0;
};

bool isEntry(const Stat& st, const Identity& id) {
    return st.kind != Kind::Missing && st.dev == id.dev && st.ino == id.ino;
}

// One entry of a record: what moves from `from` to `to`, or what is removed at `from` (`to`
// empty).
struct Entry {
    QStringList from, to;
    std::optional<Identity> id;  // none only in a record of the earlier format
};

struct Record {
    bool removals = false;
    std::vector<Entry> entries;  // the item's first, then its earlier versions'
};

QByteArray pathText(const QStringList& parts) {
    QByteArrayList out;
    for (const QString& p : parts) out << QUrl::toPercentEncoding(p);
    return out.join('/');
}

QStringList pathParts(const QByteArray& text) {
    QStringList parts;
    for (const QByteArray& p : text.split('/')) parts << QUrl::fromPercentEncoding(p);
    return parts;
}

std::optional<Identity> parseIdentity(const QByteArray& text) {
    const QByteArrayList f = text.split(':');
    bool devOk = false, inoOk = false;
    Identity id;
    if (f.size() == 2) {
        id.dev = f[0].toULongLong(&devOk);
        id.ino = f[1].toULongLong(&inoOk);
    }
    if (!devOk || !inoOk) return std::nullopt;
    return id;
}

QByteArray recordText(const Record& r) {
    QByteArray text;
    for (const Entry& e : r.entries) {
        QByteArrayList f{r.removals ? QByteArray("remove") : QByteArray("move"), pathText(e.from)};
        if (!r.removals) f << pathText(e.to);
        f << QByteArray::number(e.id->dev) + ':' + QByteArray::number(e.id->ino);
        text += f.join('\t') + '\n';
    }
    return text;
}

// Nothing for a record that is damaged (empty, cut, or naming a path outside its area).
std::optional<Record> parseRecord(const QByteArray& text) {
    if (text.isEmpty() || !text.endsWith('\n')) return std::nullopt;
    Record r;
    bool earlierFormat = false;
    const QByteArrayList lines = text.chopped(1).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArrayList f = lines[i].split('\t');
        Entry e;
        bool removal = false, earlier = false;
        if (f.size() == 4 && f[0] == "move") {
            e.from = pathParts(f[1]);
            e.to = pathParts(f[2]);
            e.id = parseIdentity(f[3]);
        } else if (f.size() == 3 && f[0] == "remove") {
            removal = true;
            e.from = pathParts(f[1]);
            e.id = parseIdentity(f[2]);
        } else if (f.size() == 2) {
            earlier = true;
            e.from = pathParts(f[0]);
            e.to = pathParts(f[1]);
        } else {
            return std::nullopt;
        }
        if (!earlier && !e.id) return std::nullopt;
        if (i == 0) {
            r.removals = removal;
            earlierFormat = earlier;
        } else if (removal != r.removals || earlier != earlierFormat) {
            return std::nullopt;
        }
        // The item is in the files, its earlier versions in the versions, and nothing leaves
        // the account.
        const QString area = i == 0 ? QStringLiteral("Files") : QStringLiteral("Versions");
        for (const QStringList* parts : {&e.from, &e.to}) {
            if (removal && parts == &e.to) continue;
            if (parts->size() < 2 || parts->first() != area) return std::nullopt;
            for (const QString& p : *parts)
                if (!remotepath::IsListableName(p)) return std::nullopt;
        }
        r.entries.push_back(e);
    }
    return r;
}

QString shownPath(const QStringList& parts) {
    return remotepath::Printable(parts.join(QLatin1Char('/')));
}

enum class Placed { Done, Failed, Taken };

// Moves fromDir/fromName to toDir/toName. A name taken there is settled without losing anything:
// an earlier version takes the next free stamp of its file's name (its own name in *placedAs),
// and a folder of earlier versions joins the folder there, entry by entry, each settled the same
// way (renamed gets "old -> new" for each version that took another name). Taken: what is there
// cannot be settled so (a folder in a file's way, a name that is no version's); Failed: *err.
Placed placeFreely(int fromDir, const QString& fromName, int toDir, const QString& toName,
                   const QString& shownTo, QStringList* renamed, int* err) {
    if (::renameat2(fromDir, EncodeName(fromName).constData(), toDir,
                    EncodeName(toName).constData(), RENAME_NOREPLACE) == 0)
        return Placed::Done;
    if (errno != EEXIST) {
        *err = errno;
        return Placed::Failed;
    }
    const Stat from = StatAt(fromDir, fromName), there = StatAt(toDir, toName);
    if (from.error != 0 || there.error != 0) {
        *err = from.error != 0 ? from.error : there.error;
        return Placed::Failed;
    }
    if (from.kind == Kind::Dir && there.kind == Kind::Dir) {
        Fd sub = OpenDirAt(fromDir, fromName);
        Fd subTo = sub.ok() ? OpenDirAt(toDir, toName) : Fd();
        std::vector<DirEntry> entries;
        if (!subTo.ok() || !ListDir(sub.get(), entries)) {
            *err = errno;
            return Placed::Failed;
        }
        for (const DirEntry& e : entries) {
            const Placed p = placeFreely(sub.get(), e.name, subTo.get(), e.name,
                                         shownTo + QLatin1Char('/') + e.name, renamed, err);
            if (p != Placed::Done) return p;
        }
        if (::unlinkat(fromDir, EncodeName(fromName).constData(), AT_REMOVEDIR) != 0) {
            *err = errno;
            return Placed::Failed;
        }
        return Placed::Done;
    }
    qint64 stamp = 0;
    const std::optional<QString> original =
        from.kind == Kind::Dir ? std::nullopt : LocalStore::OriginalOfVersion(toName, &stamp);
    if (!original) return Placed::Taken;
    for (int i = 1; i <= 1000; ++i) {
        const QString free = LocalStore::VersionName(*original, stamp + i);
        if (!remotepath::IsListableName(free)) return Placed::Taken;
        if (::renameat2(fromDir, EncodeName(fromName).constData(), toDir,
                        EncodeName(free).constData(), RENAME_NOREPLACE) == 0) {
            const QString folder = shownTo.left(shownTo.lastIndexOf(QLatin1Char('/')) + 1);
            *renamed << QStringLiteral("\"%1\" -> \"%2\"")
                            .arg(remotepath::Printable(shownTo),
                                 remotepath::Printable(folder + free));
            return Placed::Done;
        }
        if (errno != EEXIST) {
            *err = errno;
            return Placed::Failed;
        }
    }
    return Placed::Taken;
}

}  // namespace

int LocalStore::setAsideRecord(const QString& storedName, QString* name) const {
    Fd store = OpenFolder(folder_);
    Fd account =
        store.ok() ? OpenDirChain(store.get(), {QStringLiteral("users"), storedName}) : Fd();
    if (!account.ok()) return errno;
    const QString stamp = platform::Now().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        const QString aside = kFileName + QStringLiteral(".set-aside-") + stamp +
                              (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        if (::renameat2(account.get(), EncodeName(kFileName).constData(), account.get(),
                        EncodeName(aside).constData(), RENAME_NOREPLACE) == 0) {
            *name = aside;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

bool LocalStore::completeMoves(const QString& storedName, QString* error) {
    const QString shown = QStringLiteral("users/%1/%2").arg(storedName, kFileName);
    auto failed = [&](const QString& why) {
        if (error)
            *error = QStringLiteral(
                         "An interrupted rename or folder delete in the account \"%1\" cannot be "
                         "completed: %2. The next step that changes the account's files tries "
                         "again; \"orvane-store set-aside-record %3 %1\" lets the account's steps "
                         "go on without it.")
                         .arg(storedName, why, folder_);
        return false;
    };
    Fd store = OpenFolder(folder_);
    Fd account =
        store.ok() ? OpenDirChain(store.get(), {QStringLiteral("users"), storedName}) : Fd();
    if (!account.ok()) {
        if (error)
            *error = QStringLiteral("The folder of the account \"%1\" cannot be opened: %2.")
                         .arg(storedName, ErrnoText(errno));
        return false;
    }
    const Stat recorded = StatAt(account.get(), kFileName);
    if (recorded.error != 0) {
        if (error)
            *error = QStringLiteral(
                         "Whether a rename or folder delete in the account \"%1\" was interrupted "
                         "cannot be told: %2 cannot be looked at: %3.")
                         .arg(storedName, shown, ErrnoText(recorded.error));
        return false;
    }
    if (recorded.kind == Kind::Missing) return true;
    // A record that cannot be used goes aside, where a person can read it, and the account goes
    // on: what it names that is not in place yet stays where it is.
    auto setAside = [&](const QString& why) {
        QString name;
        if (const int err = setAsideRecord(storedName, &name))
            return failed(QStringLiteral("its record %1 %2, and it cannot be set aside: %3")
                              .arg(shown, why, ErrnoText(err)));
        notes_ << QStringLiteral(
                      "The record of an interrupted rename or folder delete in the account "
                      "\"%1\" %2: it was set aside as %3/users/%1/%4, and what it names that was "
                      "not in place yet stays where it is.")
                      .arg(storedName, why, folder_, name);
        return true;
    };
    std::optional<Record> record;
    if (recorded.kind == Kind::File) {
        QString why;
        Fd in = OpenFileAt(account.get(), kFileName, nullptr, &why);
        if (!in.ok())
            return failed(QStringLiteral("its record %1 cannot be read: %2").arg(shown, why));
        const platform::WholeFile read = platform::ReadFileRange(in.get());
        if (!read.ok())
            return failed(QStringLiteral("its record %1 cannot be read: %2")
                              .arg(shown, ReadFailureText(read)));
        record = parseRecord(read.bytes);
    }
    if (!record) return setAside(QStringLiteral("is damaged"));
    std::optional<ItemOwner> owner;
    if (!NewItemOwner(store.get(), &owner))
        return failed(QStringLiteral("the store folder cannot be looked at: ") + ErrnoText(errno));
    auto lookFailed = [&](const QStringList& parts, int err) {
        return failed(
            QStringLiteral("\"%1\" cannot be looked at: %2").arg(shownPath(parts), ErrnoText(err)));
    };
    const Entry& item = record->entries.front();
    if (record->removals) {
        // The versions of a deleted folder go once its files are gone; a delete that did not
        // get that far stopped there, and the folder keeps what it still holds and all its
        // earlier versions.
        const Stat folder = StatBelow(account.get(), item.from);
        if (folder.error != 0) return lookFailed(item.from, folder.error);
        bool marked = false;
        for (size_t i = 1; i < record->entries.size() && !isEntry(folder, *item.id); ++i) {
            const Entry& e = record->entries[i];
            const Stat here = StatBelow(account.get(), e.from);
            if (here.error != 0) return lookFailed(e.from, here.error);
            if (!isEntry(here, *e.id)) continue;  // removed already
            if (!marked && !markUsedUnknown(storedName, error)) return false;
            marked = true;
            Fd parent = OpenDirChain(account.get(), e.from.mid(0, e.from.size() - 1));
            QString why = ErrnoText(errno);
            bool removed = false;
            if (parent.ok())
                RunWalk([&] { removed = RemoveTree(parent.get(), e.from.last(), {}, &why); });
            if (!removed)
                return failed(
                    QStringLiteral("\"%1\" cannot be removed: %2").arg(shownPath(e.from), why));
            ReachedStepPoint(QStringLiteral("completion: an entry is done"));
        }
    } else {
        // The earlier versions go where the item is: after it when it moved, back when it did
        // not.
        const Stat source = StatBelow(account.get(), item.from);
        const Stat target = StatBelow(account.get(), item.to);
        if (source.error != 0) return lookFailed(item.from, source.error);
        if (target.error != 0) return lookFailed(item.to, target.error);
        bool forward = false;
        if (item.id) {
            if (isEntry(target, *item.id))
                forward = true;
            else if (!isEntry(source, *item.id))
                return setAside(QStringLiteral("names an item that is in neither of its places"));
        } else {
            // A record of the earlier format does not say which item it moves: only a side that
            // alone holds something tells where the item is.
            const bool there = target.kind != Kind::Missing, here = source.kind != Kind::Missing;
            if (there == here)
                return setAside(there ? QStringLiteral("names two items, one in each place")
                                      : QStringLiteral("names an item that is in neither of its "
                                                       "places"));
            forward = there;
        }
        for (size_t i = 1; i < record->entries.size(); ++i) {
            const Entry& e = record->entries[i];
            const QStringList& from = forward ? e.from : e.to;
            const QStringList& to = forward ? e.to : e.from;
            const Stat here = StatBelow(account.get(), from);
            if (here.error != 0) return lookFailed(from, here.error);
            // In place already, or never moved (or, in a record of the earlier format, gone).
            if (here.kind == Kind::Missing || (e.id && !isEntry(here, *e.id))) continue;
            Fd fromDir = OpenDirChain(account.get(), from.mid(0, from.size() - 1));
            Fd toDir = fromDir.ok()
                           ? MakeDirChain(account.get(), to.mid(0, to.size() - 1), 0700, owner)
                           : Fd();
            QStringList renamed;
            int err = errno;
            const Placed placed = toDir.ok() ? placeFreely(fromDir.get(), from.last(), toDir.get(),
                                                           to.last(), shownPath(to), &renamed, &err)
                                             : Placed::Failed;
            if (placed == Placed::Failed)
                return failed(QStringLiteral("\"%1\" cannot be moved: %2")
                                  .arg(shownPath(from), ErrnoText(err)));
            if (placed == Placed::Taken)
                return setAside(
                    QStringLiteral("moves \"%1\" to a name that is taken").arg(shownPath(from)));
            for (const QString& r : renamed)
                notes_ << QStringLiteral(
                              "An earlier version in the account \"%1\" was given a free name "
                              "where an interrupted rename put it, its own being taken: %2.")
                              .arg(storedName, r);
            ReachedStepPoint(QStringLiteral("completion: an entry is done"));
        }
    }
    if (::unlinkat(account.get(), EncodeName(kFileName).constData(), 0) != 0 && errno != ENOENT)
        return failed(
            QStringLiteral("its record %1 cannot be removed: %2").arg(shown, ErrnoText(errno)));
    return true;
}

namespace {

// Writes the record through a temporary in Incoming (which a killed step's leftovers are removed
// from) and a rename.
bool writeRecord(const QString& storeFolder, const QString& account, const QString& mark,
                 const Record& record, QString* error) {
    auto failed = [&](int err) {
        if (error) *error = QStringLiteral("its record cannot be written: ") + ErrnoText(err);
        return false;
    };
    Fd store = OpenFolder(storeFolder);
    std::optional<ItemOwner> owner;
    if (!store.ok() || !NewItemOwner(store.get(), &owner)) return failed(errno);
    Fd folder = OpenDirChain(store.get(), {QStringLiteral("users"), account});
    Fd incoming = folder.ok()
                      ? MakeDirChain(folder.get(), {LocalStore::IncomingFolderName()}, 0700, owner)
                      : Fd();
    if (!incoming.ok()) return failed(errno);
    const QString path = storeFolder + QStringLiteral("/users/") + account;
    platform::ReplaceOptions opt;
    opt.mode = 0600;
    opt.temporary = path + QLatin1Char('/') + LocalStore::IncomingFolderName() + QLatin1Char('/') +
                    mark + QStringLiteral(".moves");
    opt.prepare = [&](int fd) { return GiveNewItem(fd, owner); };
    if (const int err =
            platform::ReplaceFile(path + QLatin1Char('/') + kFileName, recordText(record), opt))
        return failed(err);
    return true;
}

// Gives each entry the identity of what is at its path below the account's folder now; an entry
// that is not there is left out (optional) or fails (*err ENOENT).
bool identify(const QString& storeFolder, const QString& account, std::vector<Entry>& entries,
              bool leaveOutMissing, int* err) {
    Fd store = OpenFolder(storeFolder);
    Fd folder = store.ok() ? OpenDirChain(store.get(), {QStringLiteral("users"), account}) : Fd();
    if (!folder.ok()) {
        *err = errno;
        return false;
    }
    std::vector<Entry> found;
    for (Entry& e : entries) {
        const Stat st = StatBelow(folder.get(), e.from);
        if (st.error != 0 || (st.kind == Kind::Missing && !leaveOutMissing)) {
            *err = st.error != 0 ? st.error : ENOENT;
            return false;
        }
        if (st.kind == Kind::Missing) continue;
        e.id = Identity{st.dev, st.ino};
        found.push_back(e);
    }
    entries = found;
    return true;
}

}  // namespace

bool LocalStore::FileChange::RecordMoves(const std::vector<Move>& moves, QString* error) {
    Record record;
    for (const Move& m : moves) record.entries.push_back(Entry{m.from, m.to, std::nullopt});
    int err = 0;
    if (!identify(store_.folder_, name_, record.entries, false, &err)) {
        if (error) *error = QStringLiteral("its moves cannot be recorded: ") + ErrnoText(err);
        return false;
    }
    return writeRecord(store_.folder_, name_, mark_, record, error);
}

bool LocalStore::FileChange::RecordRemovals(const std::vector<QStringList>& entries,
                                            QString* error) {
    Record record;
    record.removals = true;
    for (const QStringList& e : entries) record.entries.push_back(Entry{e, {}, std::nullopt});
    int err = 0;
    if (!identify(store_.folder_, name_, record.entries, true, &err) || record.entries.empty() ||
        record.entries.front().from != entries.front()) {
        if (error)
            *error = QStringLiteral("its removal cannot be recorded: ") +
                     ErrnoText(err != 0 ? err : ENOENT);
        return false;
    }
    return writeRecord(store_.folder_, name_, mark_, record, error);
}

bool LocalStore::FileChange::ForgetRecord(QString* error) {
    const QByteArray path =
        QFile::encodeName(store_.AccountFolder(name_) + QLatin1Char('/') + kFileName);
    if (::unlink(path.constData()) == 0 || errno == ENOENT) return true;
    if (error) *error = QStringLiteral("its record cannot be removed: ") + ErrnoText(errno);
    return false;
}
