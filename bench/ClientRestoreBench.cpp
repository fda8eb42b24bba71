// A restore through the client's own progress path (clsController.Cont_Restore, the engine
// calling the client's clsMonitor, the progress window shown offscreen) beside a recursive
// copy that keeps modified times, as a restore does ("cp -r --preserve=timestamps"), in the
// same run, on the three trees of the engine's benchmark. Prints
// "ratio: client-restore-<tree> <restore time / copy time>", and the same against a plain
// "cp -r" and a bare copy as plain lines. After each timed restore or copy the tree written is
// compared with the source (names, sizes, the bytes of every file, and every file's modified
// time where the copy keeps them); a difference ends the program with status 1.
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

// Points the client at the case's store and signs both engine instances in, at the case's
// first run; its other runs find the client signed in.
bool SignIn(bench::StoreWithTree& f) {
    static QString signedInTo;
    if (signedInTo == f.store) return true;
    signedInTo.clear();
    const QString program = f.root.path() + QStringLiteral("/program");
    QDir().mkpath(program + QStringLiteral("/OrvaneQM"));
    platform::SetProgramFolder(program);
    QFile ini(program + QStringLiteral("/OrvaneQM/service.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(QStringLiteral("[Service]\nStoreFolder=%1\n").arg(f.store).toUtf8());
    ini.close();
    if (!clsController->Cont_login(QStringLiteral("bench"), bench::StoreWithTree::kPassword))
        return false;
    signedInTo = f.store;
    return true;
}

void ClientRestore(benchmark::State& state, const bench::TreeCase* c) {
    bench::StoreWithTree& f = bench::StoreFor(*c);
    if (!SignIn(f)) {
        state.SkipWithError("sign-in failed");
        return;
    }
    const QString dest = f.root.path() + QStringLiteral("/restored");
    const std::string name = std::string("client/") + c->name;
    for (auto _ : state) {
        const bool ok = bench::TimedRun(
            state, f, dest, name, true,
            [&] {
                // Between two restores the client is back in its event loop, where the
                // progress window of the last one goes.
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QApplication::processEvents();
                QDir().mkpath(dest);
                colRestoreItemSet.Clear();
                colRestoreItemSet.Add(QStringLiteral("D_/users/bench/Files/"));
                dRestoreSetSize = double(f.tree.bytes);
            },
            [&] {
                if (clsController->Cont_Restore(dest, false, false, false) == 1) return true;
                state.SkipWithError(strEngineError.toUtf8().constData());
                return false;
            });
        if (!ok) break;
    }
    bench::RemoveTree(dest);
}

}  // namespace

int main(int argc, char** argv) {
    bench::BenchProgram program(argc, argv);
    strAppType = QStringLiteral("OrvaneQM");
    // The main window is up during a restore, as it is for a user; the progress window takes
    // its skin from it.
    Ruzud->Show();
    QApplication::processEvents();

    return bench::RunRestoreCases(argc, argv, "client", "client-restore-", ClientRestore);
}
