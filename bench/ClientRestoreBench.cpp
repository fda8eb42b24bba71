// A restore through the client's own progress path (clsController.Cont_Restore, the engine
// calling the client's clsMonitor, the progress window shown offscreen) beside a plain
// recursive copy of the same tree, in the same run, on the three trees of the engine's
// benchmark. Prints "ratio: client-restore-<tree> <restore time / copy time>".
#include <QApplication>
#include <memory>

#include "BenchSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "platform/AppPaths.h"
#include "platform/TextFile.h"
#include "restore/frmProgressDisplay.h"
#include "signin/clsController.h"

namespace {

std::map<std::string, std::unique_ptr<bench::StoreWithTree>>& Stores() {
    static std::map<std::string, std::unique_ptr<bench::StoreWithTree>> stores;
    return stores;
}

bench::StoreWithTree& StoreFor(const bench::TreeCase& c) {
    auto& slot = Stores()[c.name];
    if (!slot) slot = std::make_unique<bench::StoreWithTree>(c.write);
    return *slot;
}

// Points the client at the case's store and signs both engine instances in.
bool SignIn(bench::StoreWithTree& f) {
    const QString program = f.root.path() + QStringLiteral("/program");
    QDir().mkpath(program + QStringLiteral("/OrvaneQM"));
    platform::SetProgramFolder(program);
    QFile ini(program + QStringLiteral("/OrvaneQM/service.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(QStringLiteral("[Service]\nStoreFolder=%1\n").arg(f.store).toUtf8());
    ini.close();
    return clsController->Cont_login(QStringLiteral("bench"), bench::StoreWithTree::kPassword);
}

void ClientRestore(benchmark::State& state, const bench::TreeCase* c) {
    bench::StoreWithTree& f = StoreFor(*c);
    if (!SignIn(f)) {
        state.SkipWithError("sign-in failed");
        return;
    }
    const QString dest = f.root.path() + QStringLiteral("/restored");
    for (auto _ : state) {
        state.PauseTiming();
        // Between two restores the client is back in its event loop, where the progress
        // window of the last one goes.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        bench::RemoveTree(dest);
        QDir().mkpath(dest);
        bench::Settle();
        colRestoreItemSet.Clear();
        colRestoreItemSet.Add(QStringLiteral("D_/users/bench/Files/"));
        dRestoreSetSize = double(f.tree.bytes);
        state.ResumeTiming();
        const short r = clsController->Cont_Restore(dest, false, false, false);
        if (r != 1) state.SkipWithError(strEngineError.toUtf8().constData());
    }
    state.SetBytesProcessed(state.iterations() * f.tree.bytes);
    state.SetItemsProcessed(state.iterations() * f.tree.files);
    bench::RemoveTree(dest);
}

void PlainCopy(benchmark::State& state, const bench::TreeCase* c, bool bare) {
    bench::StoreWithTree& f = StoreFor(*c);
    const QString dest = f.root.path() + QStringLiteral("/copied");
    for (auto _ : state) {
        state.PauseTiming();
        bench::RemoveTree(dest);
        bench::Settle();
        state.ResumeTiming();
        if (bare)
            bench::BareCopy(f.files, dest);
        else
            bench::PlainCopy(f.files, dest);
    }
    state.SetBytesProcessed(state.iterations() * f.tree.bytes);
    state.SetItemsProcessed(state.iterations() * f.tree.files);
    bench::RemoveTree(dest);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir programFolder;
    platform::SetProgramFolder(programFolder.path());
    strAppType = QStringLiteral("OrvaneQM");
    // The main window is up during a restore, as it is for a user; the progress window takes
    // its skin from it.
    Ruzud->Show();
    QApplication::processEvents();

    std::vector<bench::RatioReporter::Pair> pairs, asides;
    for (const bench::TreeCase& c : bench::TreeCases()) {
        const std::string copy = std::string("cp-r/") + c.name;
        const std::string bare = std::string("bare-copy/") + c.name;
        const std::string ours = std::string("client/") + c.name;
        benchmark::RegisterBenchmark(copy.c_str(), PlainCopy, &c, false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
        benchmark::RegisterBenchmark(ours.c_str(), ClientRestore, &c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
        benchmark::RegisterBenchmark(bare.c_str(), PlainCopy, &c, true)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
        pairs.push_back({std::string("client-restore-") + c.name, ours, copy});
        asides.push_back(
            {std::string("client-restore-") + c.name + " against a bare copy", ours, bare});
    }
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(pairs, asides);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Stores().clear();
    benchmark::Shutdown();
    return 0;
}
