// A remote search over a store of 1,000,000 entries (1,000 folders of 999 empty files each,
// below one folder of the account), run as the search window runs it (engine listing into the
// result file, then the file read and every name matched against the key), beside two runs of
// find over the same tree, in the same run, as medians of interleaved repetitions (5 unless
// --benchmark_repetitions says otherwise):
//   "ratio: search-1M <our time / the time of find -iname>" (the search ignores letter case);
//   "ratio: search-1M-cpu <our CPU time / find's>" against find writing every entry's type,
//   size, modified time and path into a file, which is the work the engine's listing must do
//   (a look at every entry's inode, which -iname alone never takes); all our threads against
//   find's process, user and system time;
//   "ratio: search-1M-cpu-vs-find-iname", the CPU time against find -iname, for information;
// and as plain lines the time against the listing find, and the peak memory before and after
// the searches. After the timed part every search's rows are checked against the names that
// hold the key, in the window's order, with their size and date cells (each date exactly as
// worked out from its file's time in the profile's display zone); find -iname's output
// against the same names; and the listing find's file against every entry of the tree. A
// difference ends the program with status 1.
//
// The tree is made in a temporary folder (about 1,000,000 inodes) and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "BenchSupport.h"
#include "browser/Ruzud.h"
#include "components/engine/LocalStore.h"
#include "components/engine/ServiceEngine.h"
#include "core/Globals.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "remoteops/frmSearchRemote.h"
#include "signin/clsController.h"

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 999;
const QString kPassword = QStringLiteral("bench-password");
const QString kKey = QStringLiteral("7777");

// The display zone the bench writes into the profile: one with minutes, so that every date
// moves by hours and minutes, and some into the next day.
const QString kZoneName = QStringLiteral("IST");
const QString kZoneOffset = QStringLiteral("+0530");
constexpr qint64 kZoneOffsetSecs = 5 * 3600 + 30 * 60;

// The modified time given to the k-th file that holds the key: 1 March 2010 00:20:30 UTC and
// then 11 hours 7 minutes apart, so that the times fall on every hour of the day (none on
// midnight, which is shown without a time) over half a year.
qint64 RowTime(int k) {
    return 1267402830 + qint64(k) * (11 * 3600 + 7 * 60);
}

// The Modified Date cell of a file modified at utcSecs, worked out here rather than by the
// client's date code: moved by the zone's offset, in the en-US general form ("3/1/2010
// 5:50:30 AM"), a blank and the zone's name.
QString DateText(qint64 utcSecs) {
    return QDateTime::fromSecsSinceEpoch(utcSecs + kZoneOffsetSecs, Qt::UTC)
               .toString(QStringLiteral("M/d/yyyy h:mm:ss AP ")) +
           kZoneName;
}

struct Fixture {
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/orvane-search-bench-XXXXXX")};
    QString store, scope, program;
    int expected = 0;              // names that hold the key
    QStringList expectedRows;      // their rows, in the window's order
    std::vector<qint64> rowTimes;  // their files' modified times (seconds since 1970, UTC)
    bool ok = false;

    Fixture() {
        store = root.path() + "/store";
        program = root.path() + "/program";
        QDir().mkpath(program);
        platform::SetProgramFolder(program);
        LocalStore s(store);
        QString err;
        if (!s.Create(&err)) return;
        StoreAccount a;
        a.name = "bench";
        a.passwordHash = LocalStore::HashPassword(kPassword);
        a.quotaBytes = 1LL << 40;
        if (!s.AddAccount(a, &err)) return;
        scope = store + "/users/bench/Files/all";
        QDir().mkpath(scope);
        for (int d = 0; d < kFolders; ++d) {
            const QString dir = scope + QString("/d%1").arg(d, 4, 10, QChar('0'));
            QDir().mkpath(dir);
            const QByteArray base = QFile::encodeName(dir) + "/f";
            for (int f = 0; f < kFilesPerFolder; ++f) {
                const int n = d * kFilesPerFolder + f;
                const QByteArray name =
                    base + QByteArray::number(n).rightJustified(7, '0') + ".dat";
                const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                if (fd < 0) return;
                const bool found = QByteArray::number(n).rightJustified(7, '0').contains("7777");
                const qint64 time = RowTime(expected);
                const timespec times[2] = {{time_t(time), 0}, {time_t(time), 0}};
                if (found && ::futimens(fd, times) != 0) return;
                ::close(fd);
                if (found) {
                    rowTimes.push_back(time);
                    ++expected;
                    expectedRows << "all/" + dir.section('/', -1) + "/" +
                                        QString::fromLatin1(name.mid(name.lastIndexOf('/') + 1));
                }
            }
        }
        // The sign-in reads the store folder from the service settings.
        QDir().mkpath(program + "/OrvaneQM");
        // The profile's display zone, which the Modified Date cells are shown in.
        Transfer->Trf_WriteUserProfile(QStringLiteral("TimeStamp"),
                                       kZoneName + QChar(8) + kZoneOffset);
        QFile settings(program + "/OrvaneQM/service.ini");
        if (!settings.open(QIODevice::WriteOnly)) return;
        settings.write(("[Service]\nStoreFolder=" + store + "\n").toUtf8());
        settings.close();
        SetEngineStoreFolder(store);
        ok = true;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// CPU seconds (user and system) of this process's threads, or of its waited-for children.
double cpuSeconds(int who) {
    struct rusage u {};
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::vector<double>& cpuTimes(const char* side) {
    static std::map<std::string, std::vector<double>> times;
    return times[side];
}

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Whether a check after a timed part failed: the program then ends with status 1.
bool& failed() {
    static bool any = false;
    return any;
}

// What is wrong with the listing find wrote ("" when nothing): one line "<type> <size> <time>
// <path>" for the top folder, every folder and every file of the tree, each exactly once.
QString checkListing(const QString& listing, const Fixture& f) {
    std::FILE* in = std::fopen(QFile::encodeName(listing).constData(), "r");
    if (!in) return QStringLiteral("find wrote no listing");
    const QByteArray top = QFile::encodeName(f.scope);
    std::vector<char> folders(kFolders + 1), files(size_t(kFolders) * kFilesPerFolder);
    QString bad;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t n = 0;
    long lines = 0;
    while (bad.isEmpty() && (n = ::getline(&line, &capacity, in)) > 0) {
        ++lines;
        char type = 0;
        long long size = -1;
        double time = 0;
        int at = 0;
        if (std::sscanf(line, "%c %lld %lf %n", &type, &size, &time, &at) != 3 || at == 0 ||
            time <= 0 || line[n - 1] != '\n') {
            bad = QStringLiteral("a line find wrote is not type, size, time and path: %1")
                      .arg(QString::fromLocal8Bit(line).trimmed());
            break;
        }
        const QByteArray path(line + at, n - at - 1);
        bool known = false;
        if (type == 'd' && path == top) {
            known = folders[kFolders]++ == 0;
        } else if (path.startsWith(top + "/d")) {
            const QByteArray rest = path.mid(top.size());
            int folder = -1, file = -1, used = 0;
            if (type == 'd' && std::sscanf(rest.constData(), "/d%4d%n", &folder, &used) == 1 &&
                used == rest.size() && folder >= 0 && folder < kFolders)
                known = folders[size_t(folder)]++ == 0;
            else if (type == 'f' && size == 0 &&
                     std::sscanf(rest.constData(), "/d%4d/f%7d.dat%n", &folder, &file, &used) ==
                         2 &&
                     used == rest.size() && folder >= 0 && folder < kFolders && file >= 0 &&
                     file / kFilesPerFolder == folder)
                known = files[size_t(file)]++ == 0;
        }
        if (!known)
            bad = QStringLiteral("find listed an entry that is not in the tree, or twice: %1")
                      .arg(QString::fromLocal8Bit(path));
    }
    std::free(line);
    std::fclose(in);
    if (!bad.isEmpty()) return bad;
    if (lines != long(folders.size() + files.size()))
        return QStringLiteral("find listed %1 entries, not the %2 of the tree")
            .arg(lines)
            .arg(qlonglong(folders.size() + files.size()));
    return {};
}

// Runs find over the bench's folder with the given tests once per iteration, its CPU time
// kept under side; check looks at each run (its exit code and output) outside the timed part.
void timeFind(benchmark::State& state, const QStringList& tests, const char* side,
              const std::function<QString(QProcess&, const Fixture&)>& check) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("the store could not be made");
        return;
    }
    for (auto _ : state) {
        const double cpu = cpuSeconds(RUSAGE_CHILDREN);
        QProcess find;
        find.start("find", QStringList{f.scope} + tests);
        find.waitForFinished(-1);
        cpuTimes(side).push_back(cpuSeconds(RUSAGE_CHILDREN) - cpu);
        state.PauseTiming();
        const QString bad = find.exitStatus() != QProcess::NormalExit || find.exitCode() != 0
                                ? QStringLiteral("find failed")
                                : check(find, f);
        state.ResumeTiming();
        if (!bad.isEmpty()) {
            std::fprintf(stderr, "CHECK FAILED: %s: %s\n", side, qPrintable(bad));
            failed() = true;
            state.SkipWithError(qPrintable(bad));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * (kFolders * (kFilesPerFolder + 1) + 1));
}

void BM_Find(benchmark::State& state) {
    timeFind(state, {"-iname", "*" + kKey + "*"}, "find", [](QProcess& find, const Fixture& f) {
        QStringList found = QString::fromLocal8Bit(find.readAllStandardOutput())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        found.sort();
        QStringList expected;
        for (const QString& row : f.expectedRows)
            expected << f.scope.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/') + row;
        expected.sort();
        return found == expected ? QString()
                                 : QStringLiteral(
                                       "find found %1 names, not the %2 that hold the "
                                       "key")
                                       .arg(found.size())
                                       .arg(expected.size());
    });
}

// find writing every entry's type, size, modified time and path into a file, as the engine's
// listing does: the peer of the search's CPU time.
void BM_FindListing(benchmark::State& state) {
    const QString out = fixture().root.path() + QStringLiteral("/find-listing.txt");
    timeFind(state, {"-fprintf", out, "%y %s %T@ %p\\n"}, "find-listing",
             [&out](QProcess&, const Fixture& f) { return checkListing(out, f); });
    QFile::remove(out);
}

// One row of the search's result: path, size and modified date cells.
struct Row {
    QString path, size, date;
};

// What is wrong with the rows a search showed ("" when nothing): every name that holds the key,
// in the window's order, each with the size of its empty file and its file's modified time in
// the profile's display zone, to the second, with the zone's name.
QString checkRows(const std::vector<Row>& rows, const Fixture& f) {
    if (rows.size() != size_t(f.expectedRows.size()))
        return QStringLiteral("the search found %1 rows, not the %2 names that hold the key")
            .arg(rows.size())
            .arg(f.expectedRows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (r.path != f.expectedRows[qsizetype(i)])
            return QStringLiteral("row %1 is %2, not %3")
                .arg(i + 1)
                .arg(r.path, f.expectedRows[qsizetype(i)]);
        if (r.size.isEmpty() || GetSizeinBytes(r.size) != 0)
            return QStringLiteral("the size of %1 is shown as \"%2\"").arg(r.path, r.size);
        const QString date = DateText(f.rowTimes[i]);
        if (r.date != date)
            return QStringLiteral("the date of %1 is shown as \"%2\", not \"%3\"")
                .arg(r.path, r.date, date);
    }
    return {};
}

void BM_Search(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("the store could not be made");
        return;
    }
    strUserName = "bench";
    strPassword = kPassword;
    strRemoteRoot = "/users/bench/Files/";
    if (!clsController->Cont_login("bench", kPassword)) {
        state.SkipWithError("sign-in failed");
        return;
    }
    frmSearchRemote->Load();
    frmSearchRemote->txt_Searchkey->setText(kKey);
    frmSearchRemote->lblSearchpath->setCaption("My Orvane/all/");
    std::vector<std::vector<Row>> seen;
    for (auto _ : state) {
        const double cpu = cpuSeconds(RUSAGE_SELF);
        frmSearchRemote->RunSearch();
        cpuTimes("search").push_back(cpuSeconds(RUSAGE_SELF) - cpu);
        state.PauseTiming();
        std::vector<Row> rows;
        forms::UniListView* lv = frmSearchRemote->lvw_SearchResult;
        for (int i = 1; i <= lv->Count(); ++i)
            rows.push_back(
                {lv->Item(i)->Text(), lv->Item(i)->SubItems(1), lv->Item(i)->SubItems(2)});
        seen.push_back(std::move(rows));
        state.ResumeTiming();
    }
    // What the searches found, checked after the timed part.
    for (const std::vector<Row>& rows : seen)
        if (const QString bad = checkRows(rows, f); !bad.isEmpty()) {
            std::fprintf(stderr, "CHECK FAILED: search: %s\n", qPrintable(bad));
            failed() = true;
            state.SkipWithError(qPrintable(bad));
            break;
        }
    state.SetItemsProcessed(state.iterations() * (kFolders * (kFilesPerFolder + 1) + 1));
    frmSearchRemote.Unload();
}

BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FindListing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    strAppType = QStringLiteral("OrvaneQM");
    bench::ArgsWithRepetitions args(argc, argv, 5);
    benchmark::Initialize(args.argc(), args.argv());
    // The CPU ratios and the memory lines join the time ratio once every run has ended.
    struct Reporter : bench::RatioReporter {
        using RatioReporter::RatioReporter;
        long peakBefore = 0;
        void Finalize() override {
            const double ours = medianOf(cpuTimes("search")),
                         listing = medianOf(cpuTimes("find-listing")),
                         iname = medianOf(cpuTimes("find"));
            if (ours > 0 && listing > 0) AddRatio("search-1M-cpu", ours / listing);
            if (ours > 0 && iname > 0) AddRatio("search-1M-cpu-vs-find-iname", ours / iname);
            RatioReporter::Finalize();
            std::printf(
                "cpu seconds (medians): search %.3f, find listing every entry %.3f, find -iname "
                "%.3f\n",
                ours, listing, iname);
            std::printf("peak memory: %ld MB before the searches, %ld MB after\n",
                        peakBefore / 1024, bench::PeakKb() / 1024);
        }
    } reporter({{"search-1M", "BM_Search", "BM_Find"}},
               {{"search-1M time against find listing every entry with its type, size and date",
                 "BM_Search", "BM_FindListing"}});
    fixture();
    reporter.peakBefore = bench::PeakKb();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    return failed() ? 1 : 0;
}
