// A remote search over a store of 1,000,000 entries (1,000 folders of 999 empty files each,
// below one folder of the account), run as the search window runs it (engine listing into the
// result file, then the file read and every name matched against the key), beside
// `find <folder> -name <pattern>` over the same tree, in the same run. The figure that counts
// is printed at the end: "ratio: search-1M <our time / find's time>".
//
// The tree is made in a temporary folder (about 1,000,000 inodes) and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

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
    int expected = 0;  // names that hold the key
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
                if (QByteArray::number(n).rightJustified(7, '0').contains("7777")) ++expected;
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

void BM_Find(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("the store could not be made");
        return;
    }
    for (auto _ : state) {
        QProcess find;
        find.start("find", {f.scope, "-name", "*" + kKey + "*"});
        find.waitForFinished(-1);
        const int lines = int(find.readAllStandardOutput().count('\n'));
        if (lines != f.expected) state.SkipWithError("find found another number of names");
    }
    state.SetItemsProcessed(state.iterations() * (kFolders * (kFilesPerFolder + 1) + 1));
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
    for (auto _ : state) {
        frmSearchRemote->RunSearch();
        if (frmSearchRemote->lvw_SearchResult->Count() != f.expected)
            state.SkipWithError("the search found another number of names");
    }
    state.SetItemsProcessed(state.iterations() * (kFolders * (kFilesPerFolder + 1) + 1));
    frmSearchRemote.Unload();
}

// find first: both then run over a tree the system has cached.
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    strAppType = QStringLiteral("OrvaneQM");
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter({{"search-1M", "BM_Search", "BM_Find"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    return 0;
}
