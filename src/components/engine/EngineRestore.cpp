// The engine's restore: every item is checked against the signed-in account, the whole set is
// planned first (the preparation view of the progress window), then each folder is made and
// each file copied under a temporary name and renamed when complete. Nothing below the
// destination is reached through a symbolic link, so nothing is written outside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "components/engine/EngineCore.h"
#include "components/engine/ServiceEngine.h"
#include "platform/AppPaths.h"
#include "platform/Runtime.h"

using namespace storefs;

namespace engine {
namespace {

constexpr int kMaxDepth = 512;
constexpr qint64 kCallGapMs = 200;  // least time between two preparation-view calls

// One step of a restore: a folder to make or a file to copy. A file names the folder it is in,
// a folder itself, by its place in the plan's folder list.
struct PlanEntry {
    bool folder = false;
    bool inVersions = false;  // a file kept under the versions root
    int dir = -1;             // index in Planner::dirs
    QString name;             // a file's name
    QString shown;            // the path below the destination, "/"-joined
    Stat st;                  // a file as the walk found it
};

// The session log of one restore: "Restore mm-dd-yyyy  HH-MM-SS.txt" in <data folder>/Session.
class SessionLog {
  public:
    bool open(const EngineState& s, QString* error) {
        const QString dir = s.DataFolder() + QStringLiteral("/Session");
        // The Session folder is reached from the data folder without following a link: a link
        // in its place would send the logs elsewhere.
        Fd data = s.EnsureDataFolder() ? OpenFolder(s.DataFolder()) : Fd();
        if (!data.ok()) {
            *error = QStringLiteral("the data folder cannot be opened");
            return false;
        }
        if (::mkdirat(data.get(), "Session", 0700) != 0 && errno != EEXIST) {
            *error = QStringLiteral("the session folder cannot be created: ") + ErrnoText(errno);
            return false;
        }
        Fd session = OpenDirChain(data.get(), {QStringLiteral("Session")});
        if (!session.ok()) {
            *error = errno == ELOOP ? QStringLiteral(
                                          "the Session folder is a symbolic link, which is not "
                                          "followed")
                                    : QStringLiteral("the session folder cannot be opened: ") +
                                          ErrnoText(errno);
            return false;
        }
        QDateTime t = platform::Now();
        // A log of the same second is never overwritten: the next free second names this one.
        for (int i = 0; i < 3600; ++i, t = t.addSecs(1)) {
            const QString name = QStringLiteral("Restore ") +
                                 t.toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral("  ") +
                                 t.toString(QStringLiteral("HH-mm-ss")) + QStringLiteral(".txt");
            fd_ = Fd(::openat(session.get(), EncodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (fd_.ok()) {
                opened_ = true;
                path_ = dir + QLatin1Char('/') + name;
                startWriter();
                return true;
            }
            if (errno != EEXIST) {
                *error = ErrnoText(errno);
                return false;
            }
        }
        *error = QStringLiteral("no free name");
        return false;
    }
    ~SessionLog() { close(); }
    // Lines are gathered in memory and written by a thread of the log's own every kWriteGap,
    // so that a process killed part-way loses at most the lines of its last moments, also
    // while one long copy adds none (a kill drops no write already made: it is in the
    // system's cache). Lines after the close are dropped.
    void line(const QString& text) {
        if (!fd_.ok()) return;
        const QByteArray bytes = (remotepath::Printable(text) + QLatin1Char('\n')).toUtf8();
        if (!writer_.joinable()) {
            writeAll(bytes);  // no writing thread could be started: each line at once
            return;
        }
        std::lock_guard<std::mutex> hold(mutex_);
        pending_ += bytes;
    }
    // Writes what is pending and ends the writing thread; the log is whole on disk when it
    // returns.
    void close() {
        if (writer_.joinable()) {
            {
                std::lock_guard<std::mutex> hold(mutex_);
                closing_ = true;
            }
            wake_.notify_one();
            writer_.join();
        }
        writeAll(pending_);
        pending_.clear();
        // The close may give the error of a write the system had taken into its cache.
        if (fd_.ok() && ::close(fd_.release()) != 0 && error_ == 0) error_ = errno;
    }
    const QString& path() const { return path_; }
    // Whether every line given so far is in the log: it was made and no write, nor its close,
    // failed. error() tells the first failure.
    bool whole() const { return opened_ && error_ == 0; }
    int error() const { return error_; }

  private:
    void startWriter() {
        try {
            writer_ = std::thread([this] { writeEvery(); });
        } catch (const std::system_error&) {
            // No thread: line() writes each line itself.
        }
    }
    // The writing thread: what is pending goes out every kWriteGap until the close.
    void writeEvery() {
        std::unique_lock<std::mutex> hold(mutex_);
        while (!wake_.wait_for(hold, kWriteGap, [this] { return closing_; })) {
            if (pending_.isEmpty()) continue;
            QByteArray out;
            out.swap(pending_);
            hold.unlock();
            writeAll(out);
            hold.lock();
        }
    }
    // Only one writes at a time: the writing thread, or (when there is none, or once it has
    // ended) the caller.
    void writeAll(const QByteArray& bytes) {
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (fd_.ok() && left > 0) {
            const ssize_t n = ::write(fd_.get(), p, size_t(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (error_ == 0) error_ = n < 0 ? errno : EIO;
                break;
            }
            p += n;
            left -= n;
        }
    }

    static constexpr std::chrono::milliseconds kWriteGap{200};
    Fd fd_;
    bool opened_ = false;
    int error_ = 0;  // written only by whoever writes (see writeAll)
    QString path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool closing_ = false;
    QByteArray pending_;  // guarded by mutex_ while the writer runs
    std::thread writer_;
};

// The calls into the client's progress callback.
class Progress {
  public:
    Progress(IEngineMonitor* mon, OpGuard& g) : mon_(mon), g_(g) {
        clock_.start();
        startTime_ = float(platform::Timer());
    }
    qint64 total = 0;  // bytes of the whole set
    qint64 done = 0;   // bytes of the files completed
    bool stopRequested = false;
    bool closed = false;
    bool finished = false;  // the closing call: everything is done

    // Preparation view; text() is asked only when a call is made. Returns false to stop.
    template <class Text>
    bool prepare(const Text& text, bool force) {
        if (!mon_ || !due(force)) return true;
        QString name = text(), rate, elapsed, remaining;
        double z1 = 0, z2 = 0, z3 = 0, z4 = 0;
        short fp = 0, tp = 0, eng = 0, pre = 1;
        float st = startTime_;
        return answer(mon_->UpdateMonitor(name, z1, z2, z3, z4, rate, fp, tp, st, elapsed,
                                          remaining, eng, pre, 0));
    }

    // Transfer view for the current file (called at its start, after every copied chunk and
    // once at the end). Returns false to stop.
    bool transfer(const QString& file, qint64 fileSize, qint64 fileDone) {
        if (!mon_) return true;
        const qint64 ms = clock_.elapsed();
        const qint64 allDone = done + fileDone;
        // The rate and time texts are made again at most every kTextGapMs (and for the closing
        // call): a call for every small file must cost next to nothing.
        if (textsAt_ < 0 || ms - textsAt_ >= kTextGapMs || finished) {
            textsAt_ = ms;
            const double rate = ms > 0 ? double(allDone) * 1000.0 / double(ms) : 0.0;
            rateText_ = rate > 0 ? SizeText(rate) + QStringLiteral("/sec") : QString();
            elapsedText_ = ClockText(ms / 1000);
            remainingText_ = rate > 0 && ms >= 1000 && total >= allDone
                                 ? ClockText(qint64(std::ceil(double(total - allDone) / rate)))
                                 : QString();
        }
        QString name = file;
        double dFileSize = double(fileSize), dTotal = double(total), dFileBuf = double(fileDone),
               dTotalBuf = double(allDone);
        QString sRate = rateText_;
        short iFile = short(
            finished || fileSize <= 0 ? 100 : std::min<qint64>(100, fileDone * 100 / fileSize));
        short iTotal = short(finished    ? 100
                             : total > 0 ? std::min<qint64>(100, allDone * 100 / total)
                                         : 0);
        if (finished) dFileBuf = dFileSize;
        QString elapsed = elapsedText_;
        QString remaining = remainingText_;
        short eng = 1, pre = 0;
        float st = startTime_;
        return answer(mon_->UpdateMonitor(name, dFileSize, dTotal, dFileBuf, dTotalBuf, sRate,
                                          iFile, iTotal, st, elapsed, remaining, eng, pre, 0));
    }

    // Tells the client once that the engine has stopped.
    void reportStopped() {
        if (!mon_ || closed) return;
        QString name = QStringLiteral("?stop"), rate, elapsed, remaining;
        double z1 = 0, z2 = 0, z3 = 0, z4 = 0;
        short fp = 0, tp = 0, eng = 1, pre = 0;
        float st = startTime_;
        mon_->UpdateMonitor(name, z1, z2, z3, z4, rate, fp, tp, st, elapsed, remaining, eng, pre,
                            0);
        if (!g_.alive()) closed = true;
    }

    qint64 elapsedMs() const { return clock_.elapsed(); }

  private:
    bool due(bool force) {
        const qint64 ms = clock_.elapsed();
        if (!force && ms - lastCall_ < kCallGapMs) return false;
        lastCall_ = ms;
        return true;
    }
    bool answer(int r) {
        if (!g_.alive()) {
            closed = true;
            return false;
        }
        if (r == 0) {
            stopRequested = true;
            return false;
        }
        return true;
    }

    static constexpr qint64 kTextGapMs = 100;
    IEngineMonitor* mon_;
    OpGuard& g_;
    QElapsedTimer clock_;
    float startTime_ = 0;
    qint64 lastCall_ = -kCallGapMs;
    qint64 textsAt_ = -1;
    QString rateText_, elapsedText_, remainingText_;
};

struct Planner {
    Planner(EngineState& state, const AccountDirs& accountDirs, Progress& p, SessionLog& l,
            bool manyItems)
        : s(state), dirs(accountDirs), progress(p), log(l), overlapping(manyItems) {}
    EngineState& s;
    const AccountDirs& dirs;
    Progress& progress;
    SessionLog& log;
    // Items of one set can overlap (a folder and a file in it); a single item cannot.
    bool overlapping = false;
    std::vector<PlanEntry> plan;
    std::vector<QStringList>
        folders;  // parts below the files (or versions) root and the destination
    qint64 total = 0;
    int failures = 0;
    qint64 files = 0;
    QSet<QString> seenFolders, seenFiles;

    void fail(const QString& what, const QString& why) {
        ++failures;
        log.line(QStringLiteral("Failed:    %1  Reason: %2").arg(what, why));
    }

    static QString below(const QString& folderShown, const QString& name) {
        return folderShown.isEmpty() ? name : folderShown + QLatin1Char('/') + name;
    }

    bool preparing() {
        return progress.prepare(
            [this] { return QStringLiteral("Preparing the restore: %1 files found").arg(files); },
            false);
    }

    bool addFolder(int dirFd, const QStringList& parts, int depth) {
        const QString shown = parts.join(QLatin1Char('/'));
        const int dir = int(folders.size());
        folders.push_back(parts);
        if (!overlapping || !seenFolders.contains(shown)) {
            if (overlapping) seenFolders.insert(shown);
            PlanEntry e;
            e.folder = true;
            e.dir = dir;
            e.shown = shown;
            plan.push_back(std::move(e));
        }
        if (depth > kMaxDepth) {
            fail(shown + QLatin1Char('/'), QStringLiteral("folders nested too deeply"));
            return true;
        }
        std::vector<DirEntry> entries;
        if (!ListDir(
                dirFd, entries,
                [&](const QByteArray& raw) {
                    fail(shown + QLatin1Char('/') + QString::fromLatin1(raw.toPercentEncoding("/")),
                         QStringLiteral("the name is not valid text"));
                },
                [&](const QString& name, int err) { fail(below(shown, name), ErrnoText(err)); })) {
            fail(shown + QLatin1Char('/'), ErrnoText(errno));
            return true;
        }
        std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
            if ((a.st.kind == Kind::Dir) != (b.st.kind == Kind::Dir)) return a.st.kind != Kind::Dir;
            return a.name < b.name;
        });
        for (DirEntry& e : entries) {
            if (!remotepath::ComponentProblem(e.name).isEmpty()) {
                fail(below(shown, e.name), QStringLiteral("the name holds a control character"));
                continue;
            }
            if (e.st.kind == Kind::Link) {
                fail(below(shown, e.name),
                     QStringLiteral("a symbolic link in the backup is not followed"));
                continue;
            }
            if (e.st.kind == Kind::Other) {
                fail(below(shown, e.name), QStringLiteral("not a regular file or folder"));
                continue;
            }
            if (e.st.kind == Kind::File) {
                addFile(dir, shown, std::move(e.name), false, e.st);
            } else {
                Fd d = OpenDirAt(dirFd, e.name);
                if (!d.ok()) {
                    fail(below(shown, e.name) + QLatin1Char('/'), ErrnoText(errno));
                    continue;
                }
                QStringList sub = parts;
                sub.append(e.name);
                if (!addFolder(d.get(), sub, depth + 1)) return false;
            }
            if (!preparing()) return false;
        }
        return true;
    }

    void addFile(int dir, const QString& folderShown, QString name, bool inVersions,
                 const Stat& st) {
        PlanEntry e;
        e.shown = below(folderShown, name);
        if (overlapping) {
            if (seenFiles.contains(e.shown)) return;
            seenFiles.insert(e.shown);
        }
        e.dir = dir;
        e.name = std::move(name);
        e.inVersions = inVersions;
        e.st = st;
        plan.push_back(std::move(e));
        total += st.size;
        ++files;
    }

    // One item of the set. Returns false when the run must end (stop or closed session).
    bool addItem(const QString& item) {
        const QString kind = item.left(2);
        const QString path = item.mid(2);
        const QString shown = remotepath::Printable(item);
        if (kind != QLatin1String("D_") && kind != QLatin1String("F_")) {
            fail(shown, QStringLiteral("the item does not start with D_ or F_"));
            return true;
        }
        QString err;
        auto parsed = remotepath::ParseFull(path, s.loginName, &err);
        if (!parsed) {
            fail(shown, err);
            return true;
        }
        auto where = Locate(dirs, *parsed, path, &err);
        if (!where) {
            fail(shown, err);
            return true;
        }
        if (kind == QLatin1String("F_")) {
            if (where->st.kind != Kind::File) {
                fail(shown, QStringLiteral("it is a folder, not a file"));
                return true;
            }
            const QStringList parent = where->parts.mid(0, where->parts.size() - 1);
            folders.push_back(parent);
            addFile(int(folders.size()) - 1, parent.join(QLatin1Char('/')), where->parts.last(),
                    where->inVersions, where->st);
            return true;
        }
        if (where->st.kind != Kind::Dir) {
            fail(shown, QStringLiteral("it is a file, not a folder"));
            return true;
        }
        Fd d = OpenLocatedDir(dirs, *where);
        if (!d.ok()) {
            fail(shown, ErrnoText(errno));
            return true;
        }
        return addFolder(d.get(), where->parts, 0);
    }
};

}  // namespace

short RunRestore(const std::shared_ptr<EngineState>& state, StringCollection& items,
                 double& totalBytes, const QString& destination) {
    OpGuard g(state);
    EngineState& s = g.st();
    auto dirs = OpenAccount(s);
    if (!dirs) return 0;

    SessionLog log;
    QString err;
    if (!log.open(s, &err)) {
        s.Log(QStringLiteral("Error: the session log cannot be written: %1").arg(err));
    } else {
        QString detailsError;
        if (!SetIniValue(s.DataFolder() + QStringLiteral("/OrvaneDetails.ini"),
                         QStringLiteral("Orvane"), QStringLiteral("SessionFileRestore"), log.path(),
                         &detailsError))
            s.Log(
                QStringLiteral("Error: the details file cannot be written: %1").arg(detailsError));
    }
    log.line(QStringLiteral("Restore started %1")
                 .arg(platform::Now().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"))));
    log.line(QStringLiteral("Account:     %1").arg(s.loginName));
    log.line(QStringLiteral("Destination: %1").arg(destination));
    log.line(QString());

    Fd dest = OpenFolder(destination);
    if (destination.trimmed().isEmpty() || !dest.ok()) {
        const QString why = destination.trimmed().isEmpty()
                                ? QStringLiteral("no destination was given")
                                : ErrnoText(errno);
        log.line(QStringLiteral("The destination folder cannot be opened: %1").arg(why));
        s.Fail(QStringLiteral("The destination folder \"%1\" cannot be opened: %2.")
                   .arg(destination, why));
        return 0;
    }
    // A restore never writes into the backup: not into the store's folder or below it, also
    // where a mount shows a folder of the store elsewhere, and not into it through a
    // destination that holds it.
    const std::vector<FolderId> storeRoots = StoreFolderRoots(s.StoreFolder());
    if (IsInsideStore(dest.get(), storeRoots)) {
        log.line(QStringLiteral("The destination folder is inside the backup store."));
        s.Fail(QStringLiteral("The destination folder \"%1\" is inside the backup store; a "
                              "restore never writes into the backup.")
                   .arg(destination));
        return 0;
    }

    std::unique_ptr<IEngineMonitor> monitor = CreateEngineMonitor();
    Progress progress(monitor.get(), g);
    Planner planner(s, *dirs, progress, log, items.Count() > 1);
    int& failures = planner.failures;  // the walk's and the copies' together
    qint64 restoredFiles = 0;
    auto summary = [&] {
        return QStringLiteral("%1 files restored (%2), %3 failed, in %4.")
            .arg(restoredFiles)
            .arg(SizeText(double(progress.done)))
            .arg(failures)
            .arg(ClockText(progress.elapsedMs() / 1000));
    };
    // The log's ending is written once; nothing is restored after it. A session closed while
    // the restore runs (the client's Exit signs out and may end the process inside the
    // callback) ends the restore as a Stop does: the temporary of the file being copied is
    // removed and the log is on disk before the close returns.
    RunningTemp runningCopy;
    bool ended = false;
    // A log that could not be written whole is said in the engine log, once it is closed.
    auto closeLog = [&] {
        log.close();
        if (!log.whole() && log.error() != 0)
            s.Log(QStringLiteral("Error: the session log %1 could not be written: %2")
                      .arg(log.path(), ErrnoText(log.error())));
    };
    auto endStopped = [&] {
        runningCopy.Drop();
        if (ended) return;
        ended = true;
        const QString text = summary();
        log.line(QString());
        log.line(QStringLiteral("The restore was stopped by the user. ") + text);
        closeLog();
        s.Fail(QStringLiteral("The restore was stopped by the user."));
        s.Log(QStringLiteral("Restore stopped: ") + text);
    };
    RunningOperation endOnClose(s, endStopped);

    bool running =
        progress.prepare([] { return QStringLiteral("Preparing the restore ..."); }, true);
    for (int i = 1; running && i <= items.Count(); ++i) running = planner.addItem(items.Item(i));
    progress.total = planner.total;
    totalBytes = double(planner.total);

    QString lastShown;
    // Folders are reached from their parent's open handle, and each is made once.
    FolderChain destChain(dest.get(), true);
    for (const FolderId& id : storeRoots) destChain.Forbid(id.dev, id.ino);
    FolderChain filesChain(dirs->files.get(), false);
    FolderChain versionsChain(dirs->versions.get(), false);
    bool destRefused = false;
    auto destFailure = [&](const QString& shown, int err) {
        ++failures;
        log.line(QStringLiteral("Failed:    %1  Reason: %2")
                     .arg(shown,
                          destRefused ? QStringLiteral("the folder is the backup store, which a "
                                                       "restore never writes into")
                          : err == ELOOP
                              ? QStringLiteral("a symbolic link in the destination is not followed")
                              : ErrnoText(err)));
    };
    // Existing folders that files are written into lose what an interrupted restore left
    // there; each is looked at once.
    QSet<QString> cleanedFolders;
    qint64 lastSize = 0;
    if (running)
        running = progress.prepare(
            [&] {
                return QStringLiteral("Preparing the restore: %1 files found").arg(planner.files);
            },
            true);
    // The folder of the files being copied, on both sides; files of one folder come together.
    int destAt = -1, srcAt = -1;
    bool srcInVersions = false;
    int destDir = -1, destError = 0, srcDir = -1, srcError = 0;
    bool freshFolder = false, cleaned = false;
    for (const PlanEntry& e : planner.plan) {
        if (!running || ended) break;
        const QStringList& parts = planner.folders[size_t(e.dir)];
        if (e.folder || e.dir != destAt) {
            destAt = e.dir;
            destDir = destChain.open(parts);
            destError = errno;
            destRefused = destChain.refused();
            freshFolder = destChain.made();
            cleaned = freshFolder;
        }
        if (e.folder) {
            if (destDir < 0) destFailure(e.shown + QLatin1Char('/'), destError);
            continue;
        }
        if (destDir < 0) {
            destFailure(e.shown, destError);
            continue;
        }
        if (e.dir != srcAt || e.inVersions != srcInVersions) {
            srcAt = e.dir;
            srcInVersions = e.inVersions;
            srcDir = (e.inVersions ? versionsChain : filesChain).open(parts);
            srcError = errno;
        }
        // What is copied is what the open finds: a regular file (anything else put in its
        // place since the walk is refused without waiting), with its size of now.
        Stat st;
        QString why;
        Fd in = srcDir >= 0 ? OpenFileAt(srcDir, e.name, &st, &why) : Fd();
        if (!in.ok()) {
            if (srcDir < 0) why = ErrnoText(srcError);
            ++failures;
            log.line(QStringLiteral("Failed:    %1  Reason: the backup copy cannot be read: %2")
                         .arg(e.shown, why));
            continue;
        }
        if (!cleaned) {
            cleaned = true;
            const QString folderShown = parts.join(QLatin1Char('/'));
            if (!cleanedFolders.contains(folderShown)) {
                cleanedFolders.insert(folderShown);
                if (!RemoveLeftoverCopies(destDir, [&](const QString& name) {
                        log.line(QStringLiteral("Removed:   %1  (left by an interrupted restore)")
                                     .arg(Planner::below(folderShown, name)));
                    }))
                    s.Log(QStringLiteral("Error: what an interrupted restore left in \"%1\" "
                                         "could not all be removed: %2")
                              .arg(folderShown, ErrnoText(errno)));
            }
        }
        lastShown = e.shown;
        lastSize = st.size;
        if (!progress.transfer(e.shown, st.size, 0)) {
            running = false;
            break;
        }
        CopyOptions opt;
        opt.replaceFile = true;
        opt.freshFolder = freshFolder;
        opt.mode = st.mode & 0777;
        opt.running = &runningCopy;
        CopyResult r = CopyFileInto(
            in.get(), st, destDir, e.name, opt,
            [&](qint64 fileDone) { return progress.transfer(e.shown, st.size, fileDone); }, &why);
        if (r == CopyResult::Stopped) {
            running = false;
            break;
        }
        if (r == CopyResult::Failed) {
            ++failures;
            log.line(QStringLiteral("Failed:    %1  Reason: %2").arg(e.shown, why));
            continue;
        }
        progress.done += st.size;
        ++restoredFiles;
        log.line(QStringLiteral("Restored:  %1  (%2)").arg(e.shown, SizeText(double(st.size))));
    }

    if (ended || progress.closed) {
        endStopped();
        return 0;
    }
    if (progress.stopRequested) {
        progress.reportStopped();
        endStopped();
        return 0;
    }
    // Everything is done: the log is complete before the closing view is shown, so that a
    // session closed during that last call finds nothing left to write.
    const QString text = summary();
    ended = true;
    log.line(QString());
    log.line(QStringLiteral("Restore finished %1. ")
                 .arg(platform::Now().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"))) +
             text);
    closeLog();
    s.Log(QStringLiteral("Restore finished: ") + text);
    const short status = failures > 0 ? 2 : 1;
    // The user is pointed to the session log only when it holds the names.
    if (status == 2 && log.whole())
        s.Fail(QStringLiteral("%1 item(s) could not be restored; the session log names them.")
                   .arg(failures));
    else if (status == 2)
        s.Fail(QStringLiteral("%1 item(s) could not be restored; the session log could not be "
                              "written, so it does not name them.")
                   .arg(failures));
    // The closing view shows the whole set done.
    progress.finished = true;
    if (!progress.transfer(lastShown, lastSize, 0) && progress.stopRequested)
        progress.reportStopped();
    return status;
}

}  // namespace engine
