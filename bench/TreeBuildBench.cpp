// Building one folder of listing entries into the remote tree (TreeViewControl's
// addChildNodes into the main window's UniTreeViewMC, shown in an offscreen window), beside
// inserting the same rows (name, size and date texts) into a bare Qt tree model
// (QStandardItemModel with three columns in a QTreeView), in the same run, for 100,000 and
// 1,000,000 entries. Both follow the client's pattern: rows go under a collapsed folder, which
// is then expanded and shown. The timed part on both sides is the build and its showing; what
// was built before is torn down outside it. The teardown is timed on its own, on both sides.
// Prints, from medians of interleaved repetitions (5 unless --benchmark_repetitions says
// otherwise):
//   ratio: tree-build-100k / tree-build-1M   tree build time / bare model time
//   ratio: tree-build-growth-1M              (tree time for 1M / for 100k) / 10: 1.0 is linear
//   ratio: tree-teardown-100k                tree teardown / bare model teardown
//   ratio: tree-build-100k-peak-memory, tree-build-1M-peak-memory
//                                            memory the tree build takes / the bare model's
// Each memory figure is measured in a process of its own (this program started again with
// --memory=<tree|bare>:<entries>), from its resident size before the build to its peak.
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
#include <map>
#include <optional>

#include "BenchSupport.h"
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/Locale.h"

namespace {

const QString kRoot = QStringLiteral("/users/bench/Files/");

// The listing of n entries: one folder in twenty, the rest files, with dates and sizes.
StringCollection& Listing(int n) {
    static std::map<int, StringCollection> listings;
    StringCollection& entries = listings[n];
    if (entries.Count() == 0) {
        for (int i = 0; i < n; ++i) {
            const bool folder = i % 20 == 0;
            const QString path =
                kRoot + QStringLiteral("big/") +
                (folder ? QStringLiteral("folder%1/").arg(i, 7, 10, QLatin1Char('0'))
                        : QStringLiteral("file%1.txt").arg(i, 7, 10, QLatin1Char('0')));
            const QString date = QStringLiteral("Mon, %1 Mar 2010 %2:20:30 GMT")
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                     .arg(i % 24, 2, 10, QLatin1Char('0'));
            entries.Add(QStringLiteral("x>") + date + QLatin1Char('>') +
                        (folder ? QString() : QString::number(1000 + qint64(i) * 37)) +
                        QLatin1Char('>') + path + QStringLiteral(">>") + path);
        }
    }
    return entries;
}

// Clears the tree (what it held goes here) and adds the root and the collapsed folder.
forms::TreeNode* NewFolderNode(forms::UniTreeViewMC* tv) {
    tv->ClearNodes();
    const long img = TreeViewControl->iconIndex(QStringLiteral("folder"));
    forms::TreeNode* root = tv->AddNode(kRoot, QStringLiteral("My Orvane"), img, img);
    forms::TreeNode* folder =
        root->AddChild(QStringLiteral("x>d>>") + kRoot + QStringLiteral("big/>>"),
                       QStringLiteral("big"), img, img, true);
    root->setExpanded(true);
    QApplication::processEvents();
    return folder;
}

// The build as the client makes it: the entries become nodes, the folder opens and shows.
void BuildTree(forms::TreeNode* folder, StringCollection& entries) {
    TreeViewControl->addChildNodes(folder, entries, true, false, QString());
    folder->setExpanded(true);
    QApplication::processEvents();
}

// teardown: time clearing the built tree instead of building it.
void BM_Tree(benchmark::State& state, int n, bool teardown) {
    forms::UniTreeViewMC* tv = Ruzud->ColumnRemoteTreeView;
    StringCollection& entries = Listing(n);
    for (auto _ : state) {
        state.PauseTiming();
        forms::TreeNode* folder = NewFolderNode(tv);
        if (teardown) BuildTree(folder, entries);
        const bool built = folder->ChildCount() == n;
        state.ResumeTiming();
        if (teardown) {
            tv->ClearNodes();
            QApplication::processEvents();
        } else {
            BuildTree(folder, entries);
        }
        if (teardown ? !built || tv->NodeCount() != 0 : folder->ChildCount() != n) {
            state.SkipWithError("the tree does not hold what was built");
            break;
        }
    }
    tv->ClearNodes();  // the loop's timer has stopped
    state.SetItemsProcessed(state.iterations() * n);
}

// The rows as the remote tree shows them, taken from one build.
struct Rows {
    QStringList name, size, date;
};
const Rows& TreeRows(int n) {
    static std::map<int, Rows> made;
    Rows& rows = made[n];
    if (rows.name.isEmpty()) {
        forms::TreeNode* folder = NewFolderNode(Ruzud->ColumnRemoteTreeView);
        TreeViewControl->addChildNodes(folder, Listing(n), true, false, QString());
        for (forms::TreeNode* c = folder->Child(); c; c = c->Next()) {
            rows.name << c->Text();
            rows.size << c->CellText(1);
            rows.date << c->CellText(2);
        }
        Ruzud->ColumnRemoteTreeView->ClearNodes();
    }
    return rows;
}

// The bare model with its root and the collapsed folder, shown in the view.
struct BareModel {
    std::unique_ptr<QStandardItemModel> model;
    QStandardItem* folder = nullptr;
    explicit BareModel(QTreeView& view) : model(std::make_unique<QStandardItemModel>(0, 3)) {
        model->setHorizontalHeaderLabels(
            {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Modified Date")});
        view.setModel(model.get());
        auto* root = new QStandardItem(QStringLiteral("My Orvane"));
        model->appendRow(root);
        folder = new QStandardItem(QStringLiteral("big"));
        root->appendRow(folder);
        view.expand(root->index());
        QApplication::processEvents();
    }
    void build(QTreeView& view, const Rows& rows) {
        for (int i = 0; i < rows.name.size(); ++i) {
            auto* name = new QStandardItem(rows.name[i]);
            name->setCheckable(true);
            folder->appendRow(
                {name, new QStandardItem(rows.size[i]), new QStandardItem(rows.date[i])});
        }
        view.expand(folder->index());
        QApplication::processEvents();
    }
};

// The bare side's view, shown for the whole run; it goes before the application does.
std::unique_ptr<QTreeView> bareView;
QTreeView& BareView() {
    if (!bareView) {
        bareView = std::make_unique<QTreeView>();
        bareView->resize(760, 460);
        bareView->show();
    }
    return *bareView;
}

void BM_Bare(benchmark::State& state, int n, bool teardown) {
    const Rows& rows = TreeRows(n);
    QTreeView& view = BareView();
    std::optional<BareModel> bare;
    for (auto _ : state) {
        state.PauseTiming();
        view.setModel(nullptr);
        bare.reset();
        bare.emplace(view);
        if (teardown) bare->build(view, rows);
        state.ResumeTiming();
        if (teardown) {
            view.setModel(nullptr);
            bare.reset();
            QApplication::processEvents();
        } else {
            bare->build(view, rows);
        }
    }
    view.setModel(nullptr);  // the loop's timer has stopped
    bare.reset();
    state.SetItemsProcessed(state.iterations() * n);
}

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
Rows MadeRows(int n) {
    Rows rows;
    for (const QString& entry : Listing(n)) {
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

// One side's build of n entries in this process: prints the kilobytes from before the build to
// the peak.
int MeasureMemory(const QString& side, int n) {
    std::optional<Rows> rows;
    forms::TreeNode* folder = nullptr;
    QTreeView view;
    QStandardItemModel model(0, 3);
    QStandardItem* bareFolder = nullptr;
    if (side == QLatin1String("tree")) {
        Listing(n);
        folder = NewFolderNode(Ruzud->ColumnRemoteTreeView);
    } else {
        rows = MadeRows(n);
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
        TreeViewControl->addChildNodes(folder, Listing(n), true, false, QString());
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
double MemoryOf(const char* side, int n) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--memory=%1:%2").arg(QLatin1String(side)).arg(n)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return 0;
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble();
}

}  // namespace

int main(int argc, char** argv) {
    bench::BenchProgram program(argc, argv);
    strAppType = QStringLiteral("OrvaneQM");
    strShortDateFormat = QStringLiteral("M/d/yyyy");
    strRemoteRoot = kRoot;
    Ruzud->Show();
    QApplication::processEvents();
    if (argc > 1 && QByteArray(argv[1]).startsWith("--memory=")) {
        const QStringList how = QString::fromLatin1(argv[1] + 9).split(QLatin1Char(':'));
        return MeasureMemory(how.value(0), how.value(1).toInt());
    }

    struct Size {
        int n;
        const char* name;
        int iterations;
    };
    const Size sizes[] = {{100000, "100k", 3}, {1000000, "1M", 1}};
    const auto add = [](const std::string& name, auto side, int n, bool teardown, int iterations) {
        benchmark::RegisterBenchmark(name.c_str(), side, n, teardown)
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    std::vector<bench::RatioReporter::Pair> pairs, asides;
    for (const Size& z : sizes) {
        const std::string tree = std::string("tree-build/") + z.name;
        const std::string bare = std::string("bare-model-build/") + z.name;
        add(tree, BM_Tree, z.n, false, z.iterations);
        add(bare, BM_Bare, z.n, false, z.iterations);
        pairs.push_back({std::string("tree-build-") + z.name, tree, bare});
    }
    add("tree-teardown/100k", BM_Tree, 100000, true, 3);
    add("bare-model-teardown/100k", BM_Bare, 100000, true, 3);
    pairs.push_back({"tree-teardown-100k", "tree-teardown/100k", "bare-model-teardown/100k"});
    pairs.push_back({"tree-build-growth-1M", "tree-build/1M", "tree-build/100k", 10});
    asides.push_back(
        {"bare model build growth 1M", "bare-model-build/1M", "bare-model-build/100k", 10});

    bench::ArgsWithRepetitions args(argc, argv, 5);
    benchmark::Initialize(args.argc(), args.argv());
    bench::RatioReporter reporter(pairs, asides);
    for (const Size& z : sizes) {
        const double tree = MemoryOf("tree", z.n), bare = MemoryOf("bare", z.n);
        std::printf("memory of the build of %s: tree %.0f kB, bare Qt model %.0f kB\n", z.name,
                    tree, bare);
        if (tree > 0 && bare > 0)
            reporter.AddRatio(std::string("tree-build-") + z.name + "-peak-memory", tree / bare);
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bareView.reset();
    return 0;
}
