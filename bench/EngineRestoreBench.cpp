// The local-store engine's restore alone (a monitor that only counts its calls) beside a
// recursive copy that keeps modified times, as a restore does ("cp -r --preserve=timestamps"),
// in the same run, on three trees: a deep one (20 chains of 30 nested folders, 12,000 files of
// 2 KB), 50,000 small files of 1 to 8 KB, and 2,000 files of 500 MB in all. Prints
// "ratio: engine-restore-<tree> <engine time / copy time>", and the same against a plain
// "cp -r" and a bare copy as plain lines. After each timed restore or copy the tree written is
// compared with the source (names, sizes, the bytes of every file, and every file's modified
// time where the copy keeps them); a difference ends the program with status 1.
#include <QCoreApplication>
#include <memory>

#include "BenchSupport.h"
#include "components/engine/LocalServiceEngine.h"
#include "platform/AppPaths.h"

namespace {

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

void EngineRestore(benchmark::State& state, const bench::TreeCase* c) {
    bench::StoreWithTree& f = bench::StoreFor(*c);
    const QString program = f.root.path() + QStringLiteral("/program");
    QDir().mkpath(program);
    platform::SetProgramFolder(program);
    LocalServiceEngine engine(f.store);
    QString folder = program, user = QStringLiteral("bench"), app = QStringLiteral("OrvaneQM");
    int mode = 1;
    engine.Init(folder, mode, user, app);
    if (!engine.Login(user, bench::StoreWithTree::kPassword, false)) {
        state.SkipWithError("sign-in failed");
        return;
    }
    const QString dest = f.root.path() + QStringLiteral("/restored");
    CountingMonitor::calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::RemoveTree(dest);
        QDir().mkpath(dest);
        bench::Settle();
        StringCollection items;
        items.Add(QStringLiteral("D_/users/bench/Files/"));
        double total = 0;
        bool orig = false;
        state.ResumeTiming();
        const short r = engine.Restore(items, total, user, bench::StoreWithTree::kPassword, dest,
                                       false, false, false, 0, orig);
        if (r != 1) {
            state.SkipWithError(engine.GetErrorText().toUtf8().constData());
            break;
        }
        if (!bench::CheckedOutsideTiming(state, f, dest, true, std::string("engine/") + c->name))
            break;
    }
    state.SetBytesProcessed(state.iterations() * f.tree.bytes);
    state.SetItemsProcessed(state.iterations() * f.tree.files);
    state.counters["progress_calls"] = double(CountingMonitor::calls) / double(state.iterations());
    bench::RemoveTree(dest);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SetEngineMonitorFactory(
        []() -> std::unique_ptr<IEngineMonitor> { return std::make_unique<CountingMonitor>(); });
    return bench::RunRestoreCases(argc, argv, "engine", "engine-restore-", EngineRestore);
}
