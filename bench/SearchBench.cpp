// A remote search over a store of 1,000,000 entries (1,000 folders of 999 empty files each,
// below one folder of the account), run as the search window runs it (engine listing into the
// result file, then the file read and every name matched against the key), beside
// `find <folder> -iname <pattern>` over the same tree (the search ignores letter case), in the
// same run. The figures that count are printed at the end:
//   "ratio: search-1M <our time / find's time>" (medians of the real times),
//   "ratio: search-1M-cpu <our CPU time / find's>" (medians; all our threads against find's
//   process, user and system time),
// beside, for comparison, find writing every entry with its size and date (as the engine's
// listing must, which costs a look at every inode),
// and, as plain lines, the peak memory before and after the searches. After the timed part
// every search's rows are checked against the names that hold the key, in the window's order.
//
// The tree is made in a temporary folder (about 1,000,000 inodes) and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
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
#include "platform/AppPaths.h"
#include "remoteops/frmSearchRemote.h"
#include "signin/clsController.h"

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 999;
const QString kPassword = QStringLiteral("bench-password");
const QString kKey = QStringLiteral("7777");

struct Fixture {
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/orvane-search-bench-XXXXXX")};
    QString store, scope, program;
    int expected = 0;          // names that hold the key
    QStringList expectedRows;  // their rows, in the window's order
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
                ::close(fd);
                if (QByteArray::number(n).rightJustified(7, '0').contains("7777")) {
                    ++expected;
                    expectedRows << "all/" + dir.section('/', -1) + "/" +
                                        QString::fromLatin1(name.mid(name.lastIndexOf('/') + 1));
                }
            }
        }
        // The sign-in reads the store folder from the service settings.
        QDir().mkpath(program + "/OrvaneQM");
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

// Runs find over the bench's folder with the given tests once per iteration, its CPU time
// kept under side; check looks at each run (its output and exit code).
void timeFind(benchmark::State& state, const QStringList& tests, const char* side,
              const std::function<void(QProcess&, const Fixture&)>& check) {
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
        check(find, f);
    }
    state.SetItemsProcessed(state.iterations() * (kFolders * (kFilesPerFolder + 1) + 1));
}

void BM_Find(benchmark::State& state) {
    timeFind(state, {"-iname", "*" + kKey + "*"}, "find", [&](QProcess& find, const Fixture& f) {
        const int lines = int(find.readAllStandardOutput().count('\n'));
        if (lines != f.expected) state.SkipWithError("find found another number of names");
    });
}

// For comparison only: find writing every entry with its size and modified time, as the
// engine's listing does (so it looks at every entry's inode, which -iname alone never does).
void BM_FindWithDetails(benchmark::State& state) {
    timeFind(state, {"-fprintf", "/dev/null", "%s %TY-%Tm-%Td %TT %P\\n"}, "find-details",
             [&](QProcess& find, const Fixture&) {
                 if (find.exitCode() != 0) state.SkipWithError("find failed");
             });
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
    std::vector<QStringList> seen;
    for (auto _ : state) {
        const double cpu = cpuSeconds(RUSAGE_SELF);
        frmSearchRemote->RunSearch();
        cpuTimes("search").push_back(cpuSeconds(RUSAGE_SELF) - cpu);
        state.PauseTiming();
        QStringList rows;
        forms::UniListView* lv = frmSearchRemote->lvw_SearchResult;
        for (int i = 1; i <= lv->Count(); ++i) rows << lv->Item(i)->Text();
        seen.push_back(rows);
        state.ResumeTiming();
    }
    // What the searches found, checked after the timed part.
    for (const QStringList& rows : seen)
        if (rows != f.expectedRows) {
            std::fprintf(stderr, "the search found %lld rows, %lld expected, or another order\n",
                         qlonglong(rows.size()), qlonglong(f.expectedRows.size()));
            state.SkipWithError("the search found other rows than the names that hold the key");
        }
    state.SetItemsProcessed(state.iterations() * (kFolders * (kFilesPerFolder + 1) + 1));
    frmSearchRemote.Unload();
}

// find first: both then run over a tree the system has cached.
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FindWithDetails)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    strAppType = QStringLiteral("OrvaneQM");
    benchmark::Initialize(&argc, argv);
    // The CPU ratio and the memory lines join the time ratio once every run has ended.
    struct Reporter : bench::RatioReporter {
        using RatioReporter::RatioReporter;
        long peakBefore = 0;
        void Finalize() override {
            const double ours = medianOf(cpuTimes("search")), peer = medianOf(cpuTimes("find"));
            if (ours > 0 && peer > 0) AddRatio("search-1M-cpu", ours / peer);
            RatioReporter::Finalize();
            const double details = medianOf(cpuTimes("find-details"));
            if (ours > 0 && details > 0)
                std::printf("for comparison: search-1M-cpu-vs-find-with-sizes-and-dates %.3f\n",
                            ours / details);
            std::printf("cpu seconds (medians): search %.3f, find %.3f, find with details %.3f\n",
                        ours, peer, details);
            std::printf("peak memory: %ld MB before the searches, %ld MB after\n",
                        peakBefore / 1024, bench::PeakKb() / 1024);
        }
    } reporter({{"search-1M", "BM_Search", "BM_Find"}},
               {{"search-1M-vs-find-with-sizes-and-dates", "BM_Search", "BM_FindWithDetails"}});
    fixture();
    reporter.peakBefore = bench::PeakKb();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    return 0;
}
