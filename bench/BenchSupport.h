#pragma once
// What the benchmarks share: the trees a restore is timed on, a local store that holds one of
// them, the recursive copies a restore is set beside, the check of every copy after the timed
// part, and the reporter that prints one line "ratio: <case> <value>" per case (our time / the
// peer's time, both from the same run).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "TreeCheck.h"
#include "components/engine/LocalStore.h"
#include "platform/AppPaths.h"

extern char** environ;

namespace bench {

// The files of one tree, written below a folder.
struct Tree {
    qint64 bytes = 0;
    int files = 0;
};

inline void WriteFile(const QString& path, const char* data, qint64 size) {
    int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    while (size > 0) {
        ssize_t n = ::write(fd, data, size_t(size));
        if (n <= 0) break;
        data += n;
        size -= n;
    }
    ::close(fd);
}

// Random bytes the files are cut from.
inline const std::vector<char>& Noise() {
    static std::vector<char> block = [] {
        std::vector<char> b(16 << 20);
        std::mt19937_64 rng(42);
        for (char& c : b) c = char(rng());
        return b;
    }();
    return block;
}

// 20 chains of 30 nested folders, 20 files of 2 KB in each folder: 12,000 files.
inline Tree WriteDeepTree(const QString& root) {
    Tree t;
    const char* data = Noise().data();
    for (int chain = 0; chain < 20; ++chain) {
        QString dir = root + QStringLiteral("/chain %1").arg(chain);
        for (int depth = 0; depth < 30; ++depth) {
            dir += QStringLiteral("/level %1").arg(depth);
            QDir().mkpath(dir);
            for (int f = 0; f < 20; ++f) {
                WriteFile(dir + QStringLiteral("/file %1.dat").arg(f), data + f * 131, 2048);
                t.bytes += 2048;
                ++t.files;
            }
        }
    }
    return t;
}

// 50,000 files of 1 to 8 KB, 500 to a folder, in 10 folders of 10.
inline Tree WriteSmallFilesTree(const QString& root) {
    Tree t;
    std::mt19937 rng(7);
    const char* data = Noise().data();
    for (int i = 0; i < 50000; ++i) {
        const QString dir =
            root + QStringLiteral("/group %1/part %2").arg(i / 5000).arg((i / 500) % 10);
        if (i % 500 == 0) QDir().mkpath(dir);
        const qint64 size = std::uniform_int_distribution<int>(1024, 8192)(rng);
        WriteFile(dir + QStringLiteral("/note %1.txt").arg(i), data + (i % 4096), size);
        t.bytes += size;
        ++t.files;
    }
    return t;
}

// 2,000 files in nested folders, 500 MB in all: 20 files of 10 MB, the rest spread at random
// around the remaining average, the last one taking up the difference.
inline Tree WriteLargeTree(const QString& root) {
    constexpr int kFiles = 2000;
    constexpr qint64 kTotal = 500LL * 1024 * 1024;
    Tree t;
    std::mt19937_64 rng(42);
    std::vector<qint64> sizes;
    qint64 left = kTotal;
    for (int i = 0; i < 20; ++i) sizes.push_back(10LL << 20), left -= 10LL << 20;
    const qint64 avg = left / (kFiles - 20);
    for (int i = 20; i < kFiles - 1; ++i) {
        qint64 sz = std::uniform_int_distribution<qint64>(0, 2 * avg)(rng);
        sizes.push_back(sz);
        left -= sz;
    }
    sizes.push_back(std::max<qint64>(0, left));
    const std::vector<char>& block = Noise();
    for (int i = 0; i < kFiles; ++i) {
        const QString dir =
            QStringLiteral("%1/set %2/part %3").arg(root).arg(i / 200).arg((i / 20) % 10);
        QDir().mkpath(dir);
        int fd = ::open(QFile::encodeName(dir + QStringLiteral("/file %1.bin").arg(i)).constData(),
                        O_WRONLY | O_CREAT | O_TRUNC, 0644);
        qint64 sz = sizes[size_t(i)];
        size_t off = size_t(i) * 4099 % (block.size() / 2);
        while (fd >= 0 && sz > 0) {
            const qint64 n = std::min<qint64>(sz, qint64(block.size() - off));
            if (::write(fd, block.data() + off, size_t(n)) != n) break;
            sz -= n;
            off = 0;
        }
        if (fd >= 0) ::close(fd);
        t.bytes += sizes[size_t(i)];
        ++t.files;
    }
    return t;
}

// The trees by case name.
struct TreeCase {
    const char* name;
    Tree (*write)(const QString& root);
};
inline const std::vector<TreeCase>& TreeCases() {
    static const std::vector<TreeCase> cases = {
        {"deep-12k", WriteDeepTree},
        {"small-50k", WriteSmallFilesTree},
        {"large-500MB", WriteLargeTree},
    };
    return cases;
}

// A local store in a temporary folder with the account "bench" holding one tree.
struct StoreWithTree {
    QTemporaryDir root;
    QString store, files;
    Tree tree;
    static inline const QString kPassword = QStringLiteral("bench-password");

    explicit StoreWithTree(Tree (*write)(const QString&)) {
        store = root.path() + QStringLiteral("/store");
        LocalStore s(store);
        QString err;
        s.Create(&err);
        StoreAccount a;
        a.name = QStringLiteral("bench");
        a.passwordHash = LocalStore::HashPassword(kPassword);
        a.quotaBytes = 4LL << 30;
        s.AddAccount(a, &err);
        files = store + QStringLiteral("/users/bench/Files");
        QDir().mkpath(files);
        tree = write(files);
    }
    // The listing of the tree with every file's digest, read the first time a copy of it is
    // checked.
    const TreeListing& Source() {
        if (!source) source = ListTree(QFile::encodeName(files).toStdString());
        return *source;
    }

  private:
    std::optional<TreeListing> source;
};

inline void RemoveTree(const QString& path) {
    std::error_code ec;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ec);
}

namespace detail {
// Reads the whole of an open file.
inline void readAll(int fd) {
    static std::vector<char> buffer(1 << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
}
// Whether every page of the open file is in the page cache (cachestat, Linux 6.5 and later);
// false where that cannot be asked.
inline bool allCached(int fd, qint64 size) {
#ifdef __NR_cachestat
    struct {
        quint64 off, len;
    } range{0, 0};
    struct {
        quint64 cache, dirty, writeback, evicted, recentlyEvicted;
    } stat{};
    if (::syscall(__NR_cachestat, fd, &range, &stat, 0) == 0)
        return stat.cache >= quint64((size + 4095) / 4096);
#else
    (void)fd;
    (void)size;
#endif
    return false;
}
// Reads every regular file below dirfd whose pages are not all in the page cache.
inline void keepResident(int dirfd) {
    int dupfd = ::dup(dirfd);
    DIR* d = dupfd >= 0 ? ::fdopendir(dupfd) : nullptr;
    if (!d) {
        if (dupfd >= 0) ::close(dupfd);
        return;
    }
    while (struct dirent* e = ::readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        struct stat st {};
        if (::fstatat(dirfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dirfd, e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (sub >= 0) keepResident(sub), ::close(sub);
        } else if (S_ISREG(st.st_mode) && st.st_size > 0) {
            const int fd = ::openat(dirfd, e->d_name, O_RDONLY | O_CLOEXEC);
            if (fd >= 0 && !allCached(fd, st.st_size)) readAll(fd);
            if (fd >= 0) ::close(fd);
        }
    }
    ::closedir(d);
}
}  // namespace detail

// Before every timed run, on every side alike and outside the timed part: what earlier runs
// left dirty on the trees' file system is written back, and every page of the source tree is
// in the page cache. The machine's memory management takes back page-cache pages that stayed
// unread for about a minute; a source tree that had waited that long was partly read from disk
// again by whichever side ran first, which made that side's time swing by a factor of two.
inline void Settle(const QString& source) {
    const int fd =
        ::open(QFile::encodeName(source).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        ::sync();
        return;
    }
    if (::syncfs(fd) != 0) ::sync();
    detail::keepResident(fd);
    ::close(fd);
}

namespace detail {
inline void copyInto(int srcDir, int dstDir) {
    int dupfd = ::dup(srcDir);
    DIR* d = ::fdopendir(dupfd);
    if (!d) return;
    while (struct dirent* e = ::readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        struct stat st {};
        if (::fstatat(srcDir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            ::mkdirat(dstDir, e->d_name, 0755);
            int s = ::openat(srcDir, e->d_name, O_RDONLY | O_DIRECTORY);
            int t = ::openat(dstDir, e->d_name, O_RDONLY | O_DIRECTORY);
            if (s >= 0 && t >= 0) copyInto(s, t);
            if (s >= 0) ::close(s);
            if (t >= 0) ::close(t);
        } else if (S_ISREG(st.st_mode)) {
            int in = ::openat(srcDir, e->d_name, O_RDONLY);
            int out = ::openat(dstDir, e->d_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in >= 0 && out >= 0) {
                while (::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0) > 0) {
                }
            }
            if (in >= 0) ::close(in);
            if (out >= 0) ::close(out);
        }
    }
    ::closedir(d);
}
}  // namespace detail

// The start the benchmark programs share: the offscreen platform unless another is asked for,
// the application object (kept while windows close) and a temporary program folder.
class BenchProgram {
  public:
    BenchProgram(int& argc, char** argv) : app_((choosePlatform(), argc), argv) {
        QApplication::setQuitOnLastWindowClosed(false);
        platform::SetProgramFolder(programFolder_.path());
    }

  private:
    static void choosePlatform() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app_;
    QTemporaryDir programFolder_;
};

// "cp -r" of the tree, the plain recursive copy people know. With keepTimes,
// "cp -r --preserve=timestamps", the peer of every restore: a restore keeps each file's
// modified time, which a plain "cp -r" leaves out, so that copy does the same work on times.
inline void PlainCopy(const QString& from, const QString& to, bool keepTimes = false) {
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    char cp[] = "cp", r[] = "-r", times[] = "--preserve=timestamps";
    char* plain[] = {cp, r, const_cast<char*>(f.constData()), const_cast<char*>(t.constData()),
                     nullptr};
    char* kept[] = {
        cp, r, times, const_cast<char*>(f.constData()), const_cast<char*>(t.constData()), nullptr};
    char** argv = keepTimes ? kept : plain;
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) return;
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// The least a copy can do, for comparison: folders made, each file created and copied in the
// kernel, nothing else (no times or permission bits kept, no temporary names).
inline void BareCopy(const QString& from, const QString& to) {
    ::mkdir(QFile::encodeName(to).constData(), 0755);
    int s = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_DIRECTORY);
    int t = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_DIRECTORY);
    if (s >= 0 && t >= 0) detail::copyInto(s, t);
    if (s >= 0) ::close(s);
    if (t >= 0) ::close(t);
}

// Peak resident memory of this process so far, in kilobytes.
inline long PeakKb() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
inline std::string LoadAverage() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (!f) return "unknown";
    double a = 0, b = 0, c = 0;
    const int n = std::fscanf(f, "%lf %lf %lf", &a, &b, &c);
    std::fclose(f);
    if (n != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", a, b, c);
    return text;
}

// The arguments with interleaved repetitions added unless the caller chose a count: the ratio
// lines are then of medians, which a busy machine disturbs far less than single runs.
class ArgsWithRepetitions {
  public:
    ArgsWithRepetitions(int argc, char** argv, int repetitions) {
        bool chosen = false;
        for (int i = 0; i < argc; ++i) {
            storage_.emplace_back(argv[i]);
            if (storage_.back().rfind("--benchmark_repetitions", 0) == 0) chosen = true;
        }
        if (!chosen) {
            storage_.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
            storage_.push_back("--benchmark_enable_random_interleaving=true");
        }
        for (std::string& a : storage_) argv_.push_back(a.data());
        argv_.push_back(nullptr);
        argc_ = int(storage_.size());
    }
    int* argc() { return &argc_; }
    char** argv() { return argv_.data(); }

  private:
    std::vector<std::string> storage_;
    std::vector<char*> argv_;
    int argc_ = 0;
};

// Prints the usual table, then for every case whose two sides both ran one line
// "ratio: <case> <ours / peer>" from the real times.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    struct Pair {
        std::string caseName, ours, peer;
        // The ratio of the medians is divided by this (a growth figure: 10 for ten times the
        // entries gives 1.0 when the time grows in proportion).
        double scale = 1;
    };
    // pairs give the "ratio:" lines; asides are printed after them as plain comparisons.
    explicit RatioReporter(std::vector<Pair> pairs, std::vector<Pair> asides = {})
        : pairs_(std::move(pairs)), asides_(std::move(asides)), loadAtStart_(LoadAverage()) {}
    // Extra lines (figures that are not times, such as memory) printed with the ratios.
    void AddRatio(const std::string& caseName, double value) { extra_[caseName] = value; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n");
        for (const Pair& p : pairs_)
            if (const double r = ratio(p); r > 0)
                std::printf("ratio: %s %.3f\n", p.caseName.c_str(), r);
        for (const auto& [name, value] : extra_)
            std::printf("ratio: %s %.3f\n", name.c_str(), value);
        for (const Pair& p : asides_)
            if (const double r = ratio(p); r > 0)
                std::printf("for comparison: %s %.3f\n", p.caseName.c_str(), r);
        std::printf("load average: %s at the start, %s at the end\n", loadAtStart_.c_str(),
                    LoadAverage().c_str());
        std::fflush(stdout);
    }

  private:
    // With --benchmark_repetitions=N (best with --benchmark_enable_random_interleaving=true)
    // each side has N times: the ratio is of their medians. 0 when a side did not run.
    double ratio(const Pair& p) const {
        const double ours = median(p.ours), peer = median(p.peer);
        return ours > 0 && peer > 0 ? ours / peer / p.scale : 0;
    }
    double median(const std::string& name) const {
        auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::vector<Pair> pairs_, asides_;
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> extra_;
    std::string loadAtStart_;
};

// The stores of the tree cases, each made at its case's first run and removed after the case.
inline std::map<std::string, std::unique_ptr<StoreWithTree>>& Stores() {
    static std::map<std::string, std::unique_ptr<StoreWithTree>> stores;
    return stores;
}
inline StoreWithTree& StoreFor(const TreeCase& c) {
    auto& slot = Stores()[c.name];
    if (!slot) slot = std::make_unique<StoreWithTree>(c.write);
    return *slot;
}

// Differences found by the benchmarks' checks; a program that found any ends with status 1.
inline std::vector<std::string>& CheckFailures() {
    static std::vector<std::string> failures;
    return failures;
}
// Checks a copy or restore against the listing of its source (outside the timed part): every
// name, and every file's size, bytes and, with keepsTimes, modified time. A difference is
// printed at once and kept for the end. Returns the first difference, "" when there is none.
inline std::string CheckCopy(const TreeListing& source, const QString& copy, bool keepsTimes,
                             const std::string& caseName) {
    const std::vector<TreeDifference> differences =
        TreeDifferences(source, ListTree(QFile::encodeName(copy).toStdString()), keepsTimes);
    if (differences.empty()) return {};
    const std::string text = caseName + ": the copy differs from its source in " +
                             std::to_string(differences.size()) +
                             " places, the first: " + differences.front().Text();
    std::fprintf(stderr, "CHECK FAILED: %s\n", text.c_str());
    for (size_t i = 1; i < differences.size() && i < 10; ++i)
        std::fprintf(stderr, "  and %s\n", differences[i].Text().c_str());
    CheckFailures().push_back(text);
    return text;
}
// The wall time of every timed restore or copy, in milliseconds, by benchmark name
// ("engine/large-500MB") and round: RunRestoreCases sets the round before each run.
struct RunRecord {
    int round = 0;
    double ms = 0;
};
inline int& CurrentRound() {
    static int round = 0;
    return round;
}
inline std::map<std::string, std::vector<RunRecord>>& RunTimes() {
    static std::map<std::string, std::vector<RunRecord>> times;
    return times;
}

// One timed run of a restore case, done alike for every side inside the benchmark's loop.
// Outside the timed part: the tree the last run wrote is removed, `prepare` readies the side,
// and the machine is settled. Then `run` alone is timed (it returns false after ending the case
// with its error). Outside the timed part again, the tree written is checked against the
// source (times only where the side keeps them); a difference ends the case, and the run's
// time is kept only when the tree passed. False when the case ended.
template <class Prepare, class Run>
bool TimedRun(benchmark::State& state, StoreWithTree& f, const QString& dest,
              const std::string& name, bool keepsTimes, Prepare&& prepare, Run&& run) {
    state.PauseTiming();
    RemoveTree(dest);
    prepare();
    Settle(f.files);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const bool ran = run();
    const auto end = std::chrono::steady_clock::now();
    state.PauseTiming();
    const std::string bad = ran ? CheckCopy(f.Source(), dest, keepsTimes, name) : std::string();
    if (ran && bad.empty())
        RunTimes()[name].push_back(
            {CurrentRound(), std::chrono::duration<double, std::milli>(end - start).count()});
    state.ResumeTiming();
    if (!bad.empty()) state.SkipWithError(bad.c_str());
    return ran && bad.empty();
}

// Prints the failed checks once more at the end; 1 when there were any.
inline int ReportCheckFailures() {
    for (const std::string& f : CheckFailures())
        std::fprintf(stderr, "CHECK FAILED: %s\n", f.c_str());
    return CheckFailures().empty() ? 0 : 1;
}

// How a peer copies a case's tree.
enum class PeerCopy { Plain, KeepingTimes, Bare };

// The peer's side of a restore case: "cp -r" of the case's tree (keeping times or not), or the
// least copy. Its copy passes the same check as our restore (times only where it keeps them):
// a check that failed on it would say more about the check than the restore.
inline void CopyTree(benchmark::State& state, const TreeCase* c, PeerCopy how) {
    const bool bare = how == PeerCopy::Bare, keepsTimes = how == PeerCopy::KeepingTimes;
    StoreWithTree& f = StoreFor(*c);
    const QString dest = f.root.path() + QStringLiteral("/copied");
    const std::string name = std::string(bare         ? "bare-copy/"
                                         : keepsTimes ? "cp-r-times/"
                                                      : "cp-r/") +
                             c->name;
    for (auto _ : state) {
        const bool ok = TimedRun(
            state, f, dest, name, keepsTimes, [] {},
            [&] {
                if (bare)
                    BareCopy(f.files, dest);
                else
                    PlainCopy(f.files, dest, keepsTimes);
                return true;
            });
        if (!ok) break;
    }
    RemoveTree(dest);
}

namespace detail {
// The value at fraction q of sorted values (linear between neighbours).
inline double quantile(const std::vector<double>& sorted, double q) {
    const double pos = q * double(sorted.size() - 1);
    const size_t i = size_t(pos);
    const double rest = pos - double(i);
    return i + 1 < sorted.size() ? sorted[i] * (1 - rest) + sorted[i + 1] * rest : sorted[i];
}
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : quantile(v, 0.5);
}
// The runs of one side in one round.
inline std::vector<double> roundTimes(const std::string& name, int round) {
    std::vector<double> out;
    for (const RunRecord& r : RunTimes()[name])
        if (r.round == round) out.push_back(r.ms);
    return out;
}
}  // namespace detail

// The reporter of the restore benchmarks. Google Benchmark's own line for every single run is
// left out; instead each round prints one line per side with its runs, and the end one line
// per case, "ratio: <case> <ours / peer>": the median over the rounds of the round's ratio
// (the median of our runs in that round over the median of the peer's), and beside it the
// spread of those per-round ratios (their interquartile range and their lowest and highest,
// relative to the median). Our runs and the peer's of one round lie seconds apart, so a machine
// that changes speed for a while moves both alike.
class RestoreRatioReporter : public benchmark::ConsoleReporter {
  public:
    using Pair = RatioReporter::Pair;
    RestoreRatioReporter(std::vector<Pair> pairs, std::vector<Pair> asides, int rounds)
        : pairs_(std::move(pairs)),
          asides_(std::move(asides)),
          rounds_(rounds),
          loadAtStart_(LoadAverage()) {}
    bool ReportContext(const Context& context) override {
        if (contextShown_) return true;
        contextShown_ = true;
        const bool ok = ConsoleReporter::ReportContext(context);
        std::printf("%d rounds; load average at the start: %s\n", rounds_, loadAtStart_.c_str());
        return ok;
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.error_occurred)
                std::printf("%s: ERROR: %s\n", r.benchmark_name().c_str(), r.error_message.c_str());
    }
    void Finalize() override {}
    // One line per side that ran in the round.
    void PrintRound(const std::vector<std::string>& names, int round) const {
        for (const std::string& name : names) {
            const std::vector<double> t = detail::roundTimes(name, round);
            if (t.empty()) continue;
            std::string text;
            for (double ms : t) text += " " + std::to_string(long(ms + 0.5));
            std::printf("round %d/%d %-28s%s ms\n", round + 1, rounds_, name.c_str(), text.c_str());
        }
        std::fflush(stdout);
    }
    void PrintRatios() const {
        std::printf("\n");
        for (const Pair& p : pairs_) print("ratio:", p);
        for (const Pair& p : asides_) print("for comparison:", p);
        std::printf("load average: %s at the start, %s at the end\n", loadAtStart_.c_str(),
                    LoadAverage().c_str());
        std::fflush(stdout);
    }

  private:
    void print(const char* head, const Pair& p) const {
        std::vector<double> ratios;
        for (int round = 0; round < rounds_; ++round) {
            const double ours = detail::median(detail::roundTimes(p.ours, round));
            const double peer = detail::median(detail::roundTimes(p.peer, round));
            if (ours > 0 && peer > 0) ratios.push_back(ours / peer);
        }
        if (ratios.empty()) return;
        std::sort(ratios.begin(), ratios.end());
        const double m = detail::quantile(ratios, 0.5);
        std::printf(
            "%s %s %.3f (median of %zu rounds; spread of the rounds: IQR %.1f%%, "
            "min-max %.3f-%.3f of the median)\n",
            head, p.caseName.c_str(), m, ratios.size(),
            100 * (detail::quantile(ratios, 0.75) - detail::quantile(ratios, 0.25)) / m,
            ratios.front() / m, ratios.back() / m);
    }
    std::vector<Pair> pairs_, asides_;
    int rounds_;
    std::string loadAtStart_;
    bool contextShown_ = false;
};

// The number of rounds asked for with --benchmark_repetitions (5 unless given).
inline int RoundsAsked(int argc, char** argv, int rounds) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--benchmark_repetitions=", 0) == 0)
            rounds = std::max(1, std::atoi(a.c_str() + std::strlen("--benchmark_repetitions=")));
    }
    return rounds;
}

// Keeps the whole program on the CPU it started on, unless it was started on a set of CPUs
// already (taskset). Both sides then run on the same CPU (the copies are our children, which
// keep it): on a virtual machine the CPUs are not equally fast, and a side that landed on a
// slower one looked up to a third slower.
inline void StayOnOneCpu() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) == 1) return;
    const int cpu = ::sched_getcpu();
    if (cpu < 0) return;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    ::sched_setaffinity(0, sizeof set, &set);
}

// Registers per tree case "cp-r-times/<tree>", "<ours>/<tree>" (restore), "cp-r/<tree>" and
// "bare-copy/<tree>", and runs the cases one after the other, each in rounds (5 unless
// --benchmark_repetitions says otherwise; --benchmark_filter picks sides by name), its store
// made before and removed after. A round times our restore and "cp -r --preserve=timestamps"
// three times each, one after the other in turn (which of them starts changes every time),
// then the plain "cp -r" and the bare copy once each. The ratio lines
// "<ratioPrefix><tree>" are against "cp -r --preserve=timestamps" (a restore keeps modified
// times too); the plain "cp -r" and the bare copy are printed for comparison. Returns the
// program's status: 1 when a copy differed from its source.
inline int RunRestoreCases(int argc, char** argv, const std::string& ours,
                           const std::string& ratioPrefix,
                           void (*restore)(benchmark::State&, const TreeCase*)) {
    std::vector<RatioReporter::Pair> pairs, asides;
    for (const TreeCase& c : TreeCases()) {
        const std::string mine = ours + "/" + c.name;
        pairs.push_back({ratioPrefix + c.name, mine, std::string("cp-r-times/") + c.name});
        asides.push_back(
            {ratioPrefix + c.name + " against cp -r", mine, std::string("cp-r/") + c.name});
        asides.push_back({ratioPrefix + c.name + " against a bare copy", mine,
                          std::string("bare-copy/") + c.name});
    }
    const int rounds = RoundsAsked(argc, argv, 5);
    benchmark::Initialize(&argc, argv);
    const std::string filter = benchmark::GetBenchmarkFilter();
    const std::regex picked(filter.empty() || filter == "all" ? "." : filter);
    StayOnOneCpu();
    RestoreRatioReporter reporter(pairs, asides, rounds);
    for (const TreeCase& c : TreeCases()) {
        const std::string times = std::string("cp-r-times/") + c.name;
        const std::string mine = ours + "/" + c.name;
        const std::string copy = std::string("cp-r/") + c.name;
        const std::string bare = std::string("bare-copy/") + c.name;
        const std::vector<std::string> names = {mine, times, copy, bare};
        for (benchmark::internal::Benchmark* b :
             {benchmark::RegisterBenchmark(times.c_str(), CopyTree, &c, PeerCopy::KeepingTimes),
              benchmark::RegisterBenchmark(mine.c_str(), restore, &c),
              benchmark::RegisterBenchmark(copy.c_str(), CopyTree, &c, PeerCopy::Plain),
              benchmark::RegisterBenchmark(bare.c_str(), CopyTree, &c, PeerCopy::Bare)})
            b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1)->UseRealTime();
        auto run = [&](const std::string& name) {
            if (std::regex_search(name, picked))
                benchmark::RunSpecifiedBenchmarks(&reporter, "^" + name + "/");
        };
        for (int round = 0; round < rounds; ++round) {
            CurrentRound() = round;
            for (int i = 0; i < 3; ++i) {
                const bool oursFirst = (round + i) % 2 == 0;
                run(oursFirst ? mine : times);
                run(oursFirst ? times : mine);
            }
            run(copy);
            run(bare);
            reporter.PrintRound(names, round);
        }
        benchmark::ClearRegisteredBenchmarks();
        Stores().erase(c.name);
    }
    reporter.PrintRatios();
    benchmark::Shutdown();
    return ReportCheckFailures();
}

}  // namespace bench
