// Restore throughput of the local-store engine beside a plain copy of the same tree, in the
// same run: 2,000 files in nested folders, 500 MB in all. The figure that counts is the ratio
// printed at the end (engine bytes per second / plain copy bytes per second).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "components/engine/LocalServiceEngine.h"
#include "components/engine/LocalStore.h"
#include "platform/AppPaths.h"

namespace {

constexpr int kFiles = 2000;
constexpr qint64 kTotal = 500LL * 1024 * 1024;
const QString kPassword = QStringLiteral("bench-password");

// Counts progress calls and always goes on, as a client that is not stopped does.
class CountingMonitor : public IEngineMonitor {
public:
    static inline long calls = 0;
    int UpdateMonitor(QString&, double&, double&, double&, double&, QString&, short&, short&,
                      float&, QString&, QString&, short&, short&, long) override {
        ++calls;
        return 1;
    }
    bool updateDelProgress(const QString&) override { return false; }
    bool updateSearchProgress(const QString&) override { return false; }
    bool updateRefresh(const QString&) override { return false; }
};

struct Fixture {
    QTemporaryDir root;
    QString store, files, program;
    qint64 total = 0;

    Fixture() {
        store = root.path() + "/store";
        program = root.path() + "/program";
        QDir().mkpath(program);
        platform::SetProgramFolder(program);
        LocalStore s(store);
        QString err;
        s.Create(&err);
        StoreAccount a;
        a.name = "bench";
        a.passwordHash = LocalStore::HashPassword(kPassword);
        a.quotaBytes = 4 * kTotal;
        s.AddAccount(a, &err);
        files = store + "/users/bench/Files";

        // Sizes: 20 files of 10 MB, the rest spread at random around the remaining average,
        // the last one taking up the difference so that the tree holds exactly kTotal bytes.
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
        std::vector<char> block(16 << 20);
        for (char& c : block) c = char(rng());
        for (int i = 0; i < kFiles; ++i) {
            const QString dir =
                QString("%1/set %2/part %3").arg(files).arg(i / 200).arg((i / 20) % 10);
            QDir().mkpath(dir);
            std::ofstream out(QString("%1/file %2.bin").arg(dir).arg(i).toStdString(),
                              std::ios::binary);
            qint64 sz = sizes[i];
            size_t off = size_t(i) * 4099 % (block.size() / 2);
            while (sz > 0) {
                qint64 n = std::min<qint64>(sz, qint64(block.size() - off));
                out.write(block.data() + off, n);
                sz -= n;
                off = 0;
            }
            total += sizes[i];
        }
        SetEngineStoreFolder(store);
        SetEngineMonitorFactory([]() -> std::unique_ptr<IEngineMonitor> {
            return std::make_unique<CountingMonitor>();
        });
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void freshFolder(const QString& path) {
    std::filesystem::remove_all(path.toStdString());
    QDir().mkpath(path);
}

void BM_EngineRestore(benchmark::State& state) {
    Fixture& f = fixture();
    LocalServiceEngine engine;
    QString program = f.program, user = "bench", app = "OrvaneQM";
    int mode = 1;
    engine.Init(program, mode, user, app);
    if (!engine.Login("bench", kPassword, false)) {
        state.SkipWithError("sign-in failed");
        return;
    }
    const QString dest = f.root.path() + "/restored";
    for (auto _ : state) {
        state.PauseTiming();
        freshFolder(dest);
        StringCollection items;
        items.Add("D_/users/bench/Files/");
        double total = 0;
        bool orig = false;
        state.ResumeTiming();
        short r =
            engine.Restore(items, total, "bench", kPassword, dest, false, false, false, 0, orig);
        if (r != 1) state.SkipWithError(engine.GetErrorText().toUtf8().constData());
    }
    state.SetBytesProcessed(state.iterations() * f.total);
    state.SetItemsProcessed(state.iterations() * kFiles);
    state.counters["progress_calls"] = double(CountingMonitor::calls) / double(state.iterations());
    CountingMonitor::calls = 0;
}

void BM_PlainCopy(benchmark::State& state) {
    Fixture& f = fixture();
    const QString dest = f.root.path() + "/copied";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dest.toStdString());
        state.ResumeTiming();
        std::filesystem::copy(f.files.toStdString(), dest.toStdString(),
                              std::filesystem::copy_options::recursive);
    }
    state.SetBytesProcessed(state.iterations() * f.total);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_EngineRestore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Prints the engine's throughput as a share of the plain copy's after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end()) rates_[r.benchmark_name()] = double(it->second);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double engine = 0, plain = 0;
        for (const auto& [name, rate] : rates_) {
            if (name.rfind("BM_EngineRestore", 0) == 0) engine = rate;
            if (name.rfind("BM_PlainCopy", 0) == 0) plain = rate;
        }
        if (engine > 0 && plain > 0)
            std::printf("\nengine restore %.1f MB/s, plain copy %.1f MB/s, ratio %.2f\n",
                        engine / 1048576.0, plain / 1048576.0, engine / plain);
    }

private:
    std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
