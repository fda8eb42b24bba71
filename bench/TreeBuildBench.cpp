// Building one folder of 100,000 listing entries into the remote tree (TreeViewControl's
// addChildNodes into the main window's UniTreeViewMC, shown in an offscreen window), beside
// inserting the same 100,000 rows (name, size and date texts) into a bare Qt tree model
// (QStandardItemModel with three columns in a QTreeView), in the same run. Both follow the
// client's pattern: rows go under a collapsed folder, which is then expanded and shown.
// Prints "ratio: tree-build-100k <tree build time / bare model time>" and
// "ratio: tree-build-100k-peak-memory <memory the tree build takes / the bare model's>"; each
// memory figure is measured in a process of its own (this program started again with
// --memory=tree or --memory=bare), from its resident size before the build to its peak.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <cstring>
#include <optional>

#include "BenchSupport.h"
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/Locale.h"

namespace {

constexpr int kEntries = 100000;
const QString kRoot = QStringLiteral("/users/bench/Files/");

// The listing: one folder in twenty, the rest files, with dates and sizes.
StringCollection& Listing() {
    static StringCollection entries;
    if (entries.Count() == 0) {
        for (int i = 0; i < kEntries; ++i) {
            const bool folder = i % 20 == 0;
            const QString path =
                kRoot + QStringLiteral("big/") +
                (folder ? QStringLiteral("folder%1/").arg(i, 6, 10, QLatin1Char('0'))
                        : QStringLiteral("file%1.txt").arg(i, 6, 10, QLatin1Char('0')));
            const QString date = QStringLiteral("Mon, %1 Mar 2010 %2:20:30 GMT")
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                     .arg(i % 24, 2, 10, QLatin1Char('0'));
            entries.Add(QStringLiteral("x>") + date + QLatin1Char('>') +
                        (folder ? QString() : QString::number(1000 + i * 37)) + QLatin1Char('>') +
                        path + QStringLiteral(">>") + path);
        }
    }
    return entries;
}

forms::TreeNode* NewFolderNode(forms::UniTreeViewMC* tv) {
    tv->ClearNodes();
    const long img = TreeViewControl->iconIndex(QStringLiteral("folder"));
    forms::TreeNode* root = tv->AddNode(kRoot, QStringLiteral("My Orvane"), img, img);
    return root->AddChild(QStringLiteral("x>d>>") + kRoot + QStringLiteral("big/>>"),
                          QStringLiteral("big"), img, img, true);
}

void BM_RemoteTreeAddChildNodes(benchmark::State& state) {
    forms::UniTreeViewMC* tv = Ruzud->ColumnRemoteTreeView;
    StringCollection& entries = Listing();
    for (auto _ : state) {
        state.PauseTiming();
        forms::TreeNode* folder = NewFolderNode(tv);
        tv->NodeItem(1)->setExpanded(true);
        QApplication::processEvents();
        state.ResumeTiming();
        TreeViewControl->addChildNodes(folder, entries, true, false, QString());
        folder->setExpanded(true);
        QApplication::processEvents();
        if (folder->ChildCount() != kEntries) state.SkipWithError("not every entry became a node");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

// The rows as the remote tree shows them, taken from one build.
struct Rows {
    QStringList name, size, date;
};
const Rows& TreeRows() {
    static Rows rows;
    if (rows.name.isEmpty()) {
        forms::TreeNode* folder = NewFolderNode(Ruzud->ColumnRemoteTreeView);
        TreeViewControl->addChildNodes(folder, Listing(), true, false, QString());
        for (forms::TreeNode* c = folder->Child(); c; c = c->Next()) {
            rows.name << c->Text();
            rows.size << c->CellText(1);
            rows.date << c->CellText(2);
        }
        Ruzud->ColumnRemoteTreeView->ClearNodes();
    }
    return rows;
}

void BM_BareQtModelInsert(benchmark::State& state) {
    const Rows& rows = TreeRows();
    QTreeView view;
    view.resize(760, 460);
    view.show();
    for (auto _ : state) {
        state.PauseTiming();
        QStandardItemModel model(0, 3);
        model.setHorizontalHeaderLabels(
            {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Modified Date")});
        view.setModel(&model);
        auto* root = new QStandardItem(QStringLiteral("My Orvane"));
        model.appendRow(root);
        auto* folder = new QStandardItem(QStringLiteral("big"));
        root->appendRow(folder);
        view.expand(root->index());
        QApplication::processEvents();
        state.ResumeTiming();
        for (int i = 0; i < rows.name.size(); ++i) {
            auto* name = new QStandardItem(rows.name[i]);
            name->setCheckable(true);
            folder->appendRow(
                {name, new QStandardItem(rows.size[i]), new QStandardItem(rows.date[i])});
        }
        view.expand(folder->index());
        QApplication::processEvents();
        state.PauseTiming();
        view.setModel(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(BM_RemoteTreeAddChildNodes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareQtModelInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The resident size and its peak, in kilobytes.
long StatusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ')[0].toLong();
    return 0;
}

// The rows of the listing as text, made without the tree: the bare side's own process.
Rows MadeRows() {
    Rows rows;
    for (const QString& entry : Listing()) {
        const QStringList f = entry.split(QLatin1Char('>'));
        const bool folder = f[3].endsWith(QLatin1Char('/'));
        const QString path = folder ? f[3].left(f[3].size() - 1) : f[3];
        rows.name << path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        rows.size << (folder ? QString() : GetProperSizeValue(f[2].toDouble()));
        const QDateTime when =
            QLocale::c().toDateTime(f[1], QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
        rows.date << platform::FormatGeneralDate(when.addSecs(-8 * 3600)) + QStringLiteral(" PST");
    }
    return rows;
}

// One side's build in this process: prints the kilobytes from before the build to the peak.
int MeasureMemory(const QString& side) {
    std::optional<Rows> rows;
    forms::TreeNode* folder = nullptr;
    QTreeView view;
    QStandardItemModel model(0, 3);
    QStandardItem* bareFolder = nullptr;
    if (side == QLatin1String("tree")) {
        Listing();
        folder = NewFolderNode(Ruzud->ColumnRemoteTreeView);
        Ruzud->ColumnRemoteTreeView->NodeItem(1)->setExpanded(true);
    } else {
        rows = MadeRows();
        view.resize(760, 460);
        view.show();
        view.setModel(&model);
        auto* root = new QStandardItem(QStringLiteral("My Orvane"));
        model.appendRow(root);
        bareFolder = new QStandardItem(QStringLiteral("big"));
        root->appendRow(bareFolder);
        view.expand(root->index());
    }
    QApplication::processEvents();
    // From here the peak counts: clear_refs 5 sets it to the present size.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) return 1;
    clear.close();
    const long before = StatusKb("VmRSS:");
    if (folder) {
        TreeViewControl->addChildNodes(folder, Listing(), true, false, QString());
        folder->setExpanded(true);
    } else {
        for (int i = 0; i < rows->name.size(); ++i) {
            auto* name = new QStandardItem(rows->name[i]);
            name->setCheckable(true);
            bareFolder->appendRow(
                {name, new QStandardItem(rows->size[i]), new QStandardItem(rows->date[i])});
        }
        view.expand(bareFolder->index());
    }
    QApplication::processEvents();
    std::printf("%ld\n", StatusKb("VmHWM:") - before);
    return 0;
}

// The memory one side's build takes, from a process of its own; 0 when it cannot be told.
double MemoryOf(const char* side) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory=") + side});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return 0;
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir programFolder;
    platform::SetProgramFolder(programFolder.path());
    strAppType = QStringLiteral("OrvaneQM");
    strShortDateFormat = QStringLiteral("M/d/yyyy");
    strRemoteRoot = kRoot;
    Ruzud->Show();
    QApplication::processEvents();
    if (argc > 1 && QByteArray(argv[1]).startsWith("--memory="))
        return MeasureMemory(QString::fromLatin1(argv[1] + 9));

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(
        {{"tree-build-100k", "BM_RemoteTreeAddChildNodes", "BM_BareQtModelInsert"}});
    const double tree = MemoryOf("tree"), bare = MemoryOf("bare");
    std::printf("memory of the build: tree %.0f kB, bare Qt model %.0f kB\n", tree, bare);
    if (tree > 0 && bare > 0) reporter.AddRatio("tree-build-100k-peak-memory", tree / bare);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
