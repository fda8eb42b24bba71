// The local-store engine's restore alone (a monitor that always goes on) beside a
// recursive copy that keeps modified times, as a restore does ("cp -r --preserve=timestamps"),
// in the same run, on three trees: a deep one (20 chains of 30 nested folders, 12,000 files of
// 2 KB), 50,000 small files of 1 to 8 KB, and 2,000 files of 500 MB in all. Prints
// "ratio: engine-restore-<tree> <engine time / copy time>" (the median of the rounds' ratios,
// with their spread), and the same against a plain "cp -r" and a bare copy as plain lines. After
// each timed restore or copy the tree written is compared with the source (names, sizes, the bytes
// of every file, and every file's modified time where the copy keeps them); a difference ends the
// program with status 1.
#include <QCoreApplication>
#include <memory>

#include "BenchSupport.h"
#include "components/engine/LocalServiceEngine.h"
#include "platform/AppPaths.h"

namespace {

// Always goes on, as a client that is not stopped does.
class GoingOnMonitor : public IEngineMonitor {
  public:
    int UpdateMonitor(QString&, double&, double&, double&, double&, QString&, short&, short&,
                      float&, QString&, QString&, short&, short&, long) override {
        return 1;
    }
    bool updateDelProgress(const QString&) override { return false; }
    bool updateSearchProgress(const QString&) override { return false; }
    bool updateRefresh(const QString&) override { return false; }
};

// An engine signed in to the case's store, made at the case's first run and kept for its
// others.
LocalServiceEngine* EngineFor(bench::StoreWithTree& f) {
    static std::unique_ptr<LocalServiceEngine> engine;
    static QString store;
    if (engine && store == f.store) return engine.get();
    engine.reset();
    const QString program = f.root.path() + QStringLiteral("/program");
    QDir().mkpath(program);
    platform::SetProgramFolder(program);
    auto made = std::make_unique<LocalServiceEngine>(f.store);
    QString folder = program, user = QStringLiteral("bench"), app = QStringLiteral("OrvaneQM");
    int mode = 1;
    made->Init(folder, mode, user, app);
    if (!made->Login(user, bench::StoreWithTree::kPassword, false)) return nullptr;
    engine = std::move(made);
    store = f.store;
    return engine.get();
}

void EngineRestore(benchmark::State& state, const bench::TreeCase* c) {
    bench::StoreWithTree& f = bench::StoreFor(*c);
    LocalServiceEngine* engine = EngineFor(f);
    if (!engine) {
        state.SkipWithError("sign-in failed");
        return;
    }
    const QString user = QStringLiteral("bench");
    const QString dest = f.root.path() + QStringLiteral("/restored");
    const std::string name = std::string("engine/") + c->name;
    for (auto _ : state) {
        StringCollection items;
        const bool ok = bench::TimedRun(
            state, f, dest, name, true,
            [&] {
                QDir().mkpath(dest);
                items.Add(QStringLiteral("D_/users/bench/Files/"));
            },
            [&] {
                double total = 0;
                bool orig = false;
                if (engine->Restore(items, total, user, bench::StoreWithTree::kPassword, dest,
                                    false, false, false, 0, orig) == 1)
                    return true;
                state.SkipWithError(engine->GetErrorText().toUtf8().constData());
                return false;
            });
        if (!ok) break;
    }
    bench::RemoveTree(dest);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SetEngineMonitorFactory(
        []() -> std::unique_ptr<IEngineMonitor> { return std::make_unique<GoingOnMonitor>(); });
    return bench::RunRestoreCases(argc, argv, "engine", "engine-restore-", EngineRestore);
}
