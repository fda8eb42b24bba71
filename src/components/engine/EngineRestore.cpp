// The engine's restore: every item is checked against the signed-in account, the whole set is
// planned first (the preparation view of the progress window), then each folder is made and
// each file copied under a temporary name and renamed when complete. Nothing below the
// destination is reached through a symbolic link, so nothing is written outside it.
#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cmath>

#include "components/engine/EngineCore.h"
#include "components/engine/ServiceEngine.h"
#include "platform/AppPaths.h"
#include "platform/Runtime.h"

using namespace storefs;

namespace engine {
namespace {

constexpr int kMaxDepth = 512;
constexpr qint64 kCallGapMs = 200;  // least time between two preparation-view calls

struct PlanEntry {
    bool folder = false;
    QStringList src;  // below the files root (or the versions root)
    bool inVersions = false;
    QStringList dest;  // below the destination
};

// The session log of one restore: "Restore mm-dd-yyyy  HH-MM-SS.txt" in <data folder>/Session.
class SessionLog {
public:
    bool open(const EngineState& s, QString* error) {
        const QString dir = s.DataFolder() + QStringLiteral("/Session");
        if (!platform::CreateOwnerOnlyFolder(dir)) {
            *error = QStringLiteral("the session folder cannot be created");
            return false;
        }
        QDateTime t = platform::Now();
        // A log of the same second is never overwritten: the next free second names this one.
        for (int i = 0; i < 3600; ++i, t = t.addSecs(1)) {
            const QString name = QStringLiteral("Restore ") +
                                 t.toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral("  ") +
                                 t.toString(QStringLiteral("HH-mm-ss")) + QStringLiteral(".txt");
            const QString full = dir + QLatin1Char('/') + name;
            fd_ = Fd(::open(EncodeName(full).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (fd_.ok()) {
                path_ = full;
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
    void line(const QString& text) {
        if (!fd_.ok()) return;
        QByteArray b = (remotepath::Printable(text) + QLatin1Char('\n')).toUtf8();
        ssize_t n = ::write(fd_.get(), b.constData(), size_t(b.size()));
        (void)n;
    }
    const QString& path() const { return path_; }

private:
    Fd fd_;
    QString path_;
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

    // Preparation view. Returns false to stop.
    bool prepare(const QString& text, bool force) {
        if (!mon_ || !due(force)) return true;
        QString name = text, rate, elapsed, remaining;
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
        const double rate = ms > 0 ? double(allDone) * 1000.0 / double(ms) : 0.0;
        QString name = file;
        double dFileSize = double(fileSize), dTotal = double(total), dFileBuf = double(fileDone),
               dTotalBuf = double(allDone);
        QString sRate = rate > 0 ? SizeText(rate) + QStringLiteral("/sec") : QString();
        short iFile = short(
            finished || fileSize <= 0 ? 100 : std::min<qint64>(100, fileDone * 100 / fileSize));
        short iTotal = short(finished    ? 100
                             : total > 0 ? std::min<qint64>(100, allDone * 100 / total)
                                         : 0);
        if (finished) dFileBuf = dFileSize;
        QString elapsed = ClockText(ms / 1000);
        QString remaining;
        if (rate > 0 && ms >= 1000 && total >= allDone)
            remaining = ClockText(qint64(std::ceil(double(total - allDone) / rate)));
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

    IEngineMonitor* mon_;
    OpGuard& g_;
    QElapsedTimer clock_;
    float startTime_ = 0;
    qint64 lastCall_ = -kCallGapMs;
};

struct Planner {
    EngineState& s;
    const AccountDirs& dirs;
    Progress& progress;
    SessionLog& log;
    std::vector<PlanEntry> plan;
    qint64 total = 0;
    int failures = 0;
    qint64 files = 0;
    QSet<QString> seen;

    void fail(const QString& what, const QString& why) {
        ++failures;
        log.line(QStringLiteral("Failed:    %1  Reason: %2").arg(what, why));
    }

    bool addFolder(int dirFd, const QStringList& parts, int depth) {
        const QString key = QStringLiteral("D/") + parts.join(QLatin1Char('/'));
        if (!seen.contains(key)) {
            seen.insert(key);
            plan.push_back(PlanEntry{true, parts, false, parts});
        }
        if (depth > kMaxDepth) {
            fail(parts.join(QLatin1Char('/')) + QLatin1Char('/'),
                 QStringLiteral("folders nested too deeply"));
            return true;
        }
        std::vector<DirEntry> entries;
        if (!ListDir(dirFd, entries, [&](const QByteArray& raw) {
                fail(parts.join(QLatin1Char('/')) + QLatin1Char('/') +
                         QString::fromLatin1(raw.toPercentEncoding("/")),
                     QStringLiteral("the name is not valid text"));
            })) {
            fail(parts.join(QLatin1Char('/')) + QLatin1Char('/'), ErrnoText(errno));
            return true;
        }
        std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
            if ((a.st.kind == Kind::Dir) != (b.st.kind == Kind::Dir)) return a.st.kind != Kind::Dir;
            return a.name < b.name;
        });
        for (const DirEntry& e : entries) {
            const QStringList sub = parts + QStringList{e.name};
            const QString shown = sub.join(QLatin1Char('/'));
            if (!remotepath::ComponentProblem(e.name).isEmpty()) {
                fail(shown, QStringLiteral("the name holds a control character"));
                continue;
            }
            if (e.st.kind == Kind::Link) {
                fail(shown, QStringLiteral("a symbolic link in the backup is not followed"));
                continue;
            }
            if (e.st.kind == Kind::Other) {
                fail(shown, QStringLiteral("not a regular file or folder"));
                continue;
            }
            if (e.st.kind == Kind::File) {
                addFile(sub, false, e.st.size);
            } else {
                Fd d = OpenDirAt(dirFd, e.name);
                if (!d.ok()) {
                    fail(shown + QLatin1Char('/'), ErrnoText(errno));
                    continue;
                }
                if (!addFolder(d.get(), sub, depth + 1)) return false;
            }
            if (!progress.prepare(
                    QStringLiteral("Preparing the restore: %1 files found").arg(files), false))
                return false;
        }
        return true;
    }

    void addFile(const QStringList& parts, bool inVersions, qint64 size) {
        const QString key = QStringLiteral("F/") + parts.join(QLatin1Char('/'));
        if (seen.contains(key)) return;
        seen.insert(key);
        plan.push_back(PlanEntry{false, parts, inVersions, parts});
        total += size;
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
            addFile(where->parts, where->inVersions, where->st.size);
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

    std::unique_ptr<IEngineMonitor> monitor = CreateEngineMonitor();
    Progress progress(monitor.get(), g);
    Planner planner{s, *dirs, progress, log, {}, 0, 0, 0, {}};
    bool running = progress.prepare(QStringLiteral("Preparing the restore ..."), true);
    for (int i = 1; running && i <= items.Count(); ++i) running = planner.addItem(items.Item(i));
    progress.total = planner.total;
    totalBytes = double(planner.total);

    int failures = planner.failures;
    qint64 restoredFiles = 0;
    QString lastShown;
    Fd destDirCache, srcDirCache;
    QStringList destDirParts, srcDirParts;
    bool srcDirInVersions = false;
    qint64 lastSize = 0;
    if (running)
        running = progress.prepare(
            QStringLiteral("Preparing the restore: %1 files found").arg(planner.files), true);
    for (const PlanEntry& e : planner.plan) {
        if (!running) break;
        const QString shown = e.dest.join(QLatin1Char('/'));
        if (e.folder) {
            Fd d = MakeDirChain(dest.get(), e.dest, 0777);
            if (!d.ok()) {
                ++failures;
                log.line(
                    QStringLiteral("Failed:    %1/  Reason: %2")
                        .arg(shown, errno == ELOOP
                                        ? QStringLiteral(
                                              "a symbolic link in the destination is not followed")
                                        : ErrnoText(errno)));
            }
            continue;
        }
        // Files of one folder come one after the other: keep the folders open between them.
        const QStringList destParts = e.dest.mid(0, e.dest.size() - 1);
        if (!destDirCache.ok() || destParts != destDirParts) {
            destDirCache = MakeDirChain(dest.get(), destParts, 0777);
            destDirParts = destParts;
        }
        Fd& destDir = destDirCache;
        if (!destDir.ok()) {
            ++failures;
            log.line(QStringLiteral("Failed:    %1  Reason: %2")
                         .arg(shown, errno == ELOOP
                                         ? QStringLiteral(
                                               "a symbolic link in the destination is not followed")
                                         : ErrnoText(errno)));
            continue;
        }
        const QStringList srcParts = e.src.mid(0, e.src.size() - 1);
        if (!srcDirCache.ok() || srcParts != srcDirParts || e.inVersions != srcDirInVersions) {
            srcDirCache =
                OpenDirChain(e.inVersions ? dirs->versions.get() : dirs->files.get(), srcParts);
            srcDirParts = srcParts;
            srcDirInVersions = e.inVersions;
        }
        Fd& srcDir = srcDirCache;
        Fd in = srcDir.ok() ? OpenFileAt(srcDir.get(), e.src.last()) : Fd();
        if (!in.ok()) {
            ++failures;
            log.line(QStringLiteral("Failed:    %1  Reason: the backup copy cannot be read: %2")
                         .arg(shown, ErrnoText(errno)));
            continue;
        }
        Stat st = StatFd(in.get());
        lastShown = shown;
        lastSize = st.size;
        if (!progress.transfer(shown, st.size, 0)) {
            running = false;
            break;
        }
        CopyOptions opt;
        opt.replaceFile = true;
        opt.mode = st.mode & 0777;
        QString why;
        CopyResult r = CopyFileInto(
            in.get(), st, destDir.get(), e.dest.last(), opt,
            [&](qint64 fileDone) { return progress.transfer(shown, st.size, fileDone); }, &why);
        if (r == CopyResult::Stopped) {
            running = false;
            break;
        }
        if (r == CopyResult::Failed) {
            ++failures;
            log.line(QStringLiteral("Failed:    %1  Reason: %2").arg(shown, why));
            continue;
        }
        progress.done += st.size;
        ++restoredFiles;
        log.line(QStringLiteral("Restored:  %1  (%2)").arg(shown, SizeText(double(st.size))));
    }

    const QString summary = QStringLiteral("%1 files restored (%2), %3 failed, in %4.")
                                .arg(restoredFiles)
                                .arg(SizeText(double(progress.done)))
                                .arg(failures)
                                .arg(ClockText(progress.elapsedMs() / 1000));
    log.line(QString());
    if (progress.closed) {
        log.line(QStringLiteral("The restore ended because the session was closed. ") + summary);
        s.Fail(QStringLiteral("The session was closed during the restore."));
        return 0;
    }
    if (progress.stopRequested) {
        progress.reportStopped();
        log.line(QStringLiteral("The restore was stopped by the user. ") + summary);
        s.Fail(QStringLiteral("The restore was stopped by the user."));
        s.Log(QStringLiteral("Restore stopped: ") + summary);
        return 0;
    }
    // The closing view shows the whole set done.
    progress.finished = true;
    if (!progress.transfer(lastShown, lastSize, 0) && progress.stopRequested)
        progress.reportStopped();
    log.line(QStringLiteral("Restore finished %1. ")
                 .arg(platform::Now().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"))) +
             summary);
    s.Log(QStringLiteral("Restore finished: ") + summary);
    if (failures > 0) {
        s.Fail(QStringLiteral("%1 item(s) could not be restored; the session log names them.")
                   .arg(failures));
        return 2;
    }
    return 1;
}

}  // namespace engine
