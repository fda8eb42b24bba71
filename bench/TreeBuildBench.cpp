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
//
// Every build, timed or measured, is checked after the timed part against the listing, row by
// row: on the tree, through its view's model, each row's name, Size and Modified Date texts (the
// dates in the profile's display zone, which the program sets to one with minutes), its empty
// check box and whether it shows an expand button (a folder does, a file does not), and through
// its nodes each row's key (the listing entry), its image and that nothing is loaded below it,
// in the client's order (folders first, then files, each in listing order); on the bare model
// each row's name, empty check box, size and date texts in the same order. The expected texts
// are worked out from the listing's own numbers, not by the client's formatting code. A
// difference prints "CHECK FAILED: ..." with the first ones and ends the program with status 1.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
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
#include "core/Transfer.h"
#include "platform/AppPaths.h"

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

// The display zone the program writes into the profile: one with minutes, so that every date
// moves by hours and minutes, and some into the next day.
const QString kZoneName = QStringLiteral("IST");
const QString kZoneOffset = QStringLiteral("+0530");
constexpr qint64 kZoneOffsetSecs = 5 * 3600 + 30 * 60;

// One row of the folder as the client should show it.
struct Expected {
    QString key, name, size, date;
    bool folder = false;
};

// The Size cell of a file, worked out here in integers rather than by the client's formatting:
// the largest unit (B, KB, MB, GB of 1024 each) the count is above, the value in it rounded to
// the nearest hundredth with halves up, written with the en-US separators ("1,234.57 KB").
QString SizeText(qint64 bytes) {
    const char* const units[] = {"B", "KB", "MB", "GB"};
    int u = 0;
    qint64 unit = 1;
    while (u < 3 && bytes > unit * 1024) unit *= 1024, ++u;
    const qint64 hundredths = (bytes * 200 + unit) / (2 * unit);
    QString whole = QString::number(hundredths / 100);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, QLatin1Char(','));
    return QStringLiteral("%1.%2 %3")
        .arg(whole)
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(units[u]));
}

// The Modified Date cell of a listing date ("Mon, 01 Mar 2010 00:20:30 GMT"), worked out here
// rather than by the client's date code: the Greenwich time read from its numbers, moved by the
// zone's offset, in the en-US general form ("3/1/2010 5:50:30 AM"), a blank and the zone's name.
// The listing's times all have 30 seconds, so none falls on midnight (shown without a time).
QString DateText(const QString& listed) {
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QStringList p = listed.split(QLatin1Char(' '));
    const QStringList t = p.value(4).split(QLatin1Char(':'));
    const QDateTime when =
        QDateTime(
            QDate(p.value(3).toInt(), int(months.indexOf(p.value(2))) + 1, p.value(1).toInt()),
            QTime(t.value(0).toInt(), t.value(1).toInt(), t.value(2).toInt()), Qt::UTC)
            .addSecs(kZoneOffsetSecs);
    const QDate d = when.date();
    const int h = when.time().hour();
    return QStringLiteral("%1/%2/%3 %4:%5:%6 %7 %8")
        .arg(d.month())
        .arg(d.day())
        .arg(d.year())
        .arg(h % 12 == 0 ? 12 : h % 12)
        .arg(when.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(when.time().second(), 2, 10, QLatin1Char('0'))
        .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), kZoneName);
}

// The rows the build of the listing of n entries should show, in the client's order: the
// folders, then the files, each in listing order.
const std::vector<Expected>& ExpectedRows(int n) {
    static std::map<int, std::vector<Expected>> made;
    std::vector<Expected>& rows = made[n];
    if (rows.empty()) {
        rows.reserve(size_t(n));
        for (const bool folders : {true, false})
            for (const QString& entry : Listing(n)) {
                // "x", date, size, path, "", path
                const QStringList f = entry.split(QLatin1Char('>'));
                const bool folder = f[3].endsWith(QLatin1Char('/'));
                if (folder != folders) continue;
                const QString path = folder ? f[3].chopped(1) : f[3];
                rows.push_back({entry, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1),
                                folder ? QString() : SizeText(f[2].toLongLong()), DateText(f[1]),
                                folder});
            }
    }
    return rows;
}

// What one check found: every difference counted, the first ten kept as text.
struct Differences {
    long count = 0;
    QStringList first;
    void add(const QString& text) {
        if (++count <= 10) first << text;
    }
    void cell(int row, const Expected& e, const char* what, const QString& shown,
              const QString& expected) {
        if (shown != expected)
            add(QStringLiteral("row %1 (%2): %3 \"%4\", not \"%5\"")
                    .arg(row + 1)
                    .arg(e.name, QLatin1String(what), shown, expected));
    }
    void rowCount(const char* side, int shown, int n) {
        if (shown != n)
            add(QStringLiteral("the %1 shows %2 rows, not %3").arg(side).arg(shown).arg(n));
    }
};

// Prints what a check found and keeps it for the end; true when it found nothing.
bool Passed(const QString& what, const Differences& d) {
    if (d.count == 0) return true;
    const QString text = QStringLiteral("%1: %2 differences from the listing, the first: %3")
                             .arg(what)
                             .arg(d.count)
                             .arg(d.first.front());
    std::fprintf(stderr, "CHECK FAILED: %s\n", qPrintable(text));
    for (qsizetype i = 1; i < d.first.size(); ++i)
        std::fprintf(stderr, "  and %s\n", qPrintable(d.first[i]));
    bench::CheckFailures().push_back(text.toStdString());
    return false;
}

// What the tree shows below the folder against the listing of n entries: through the view's
// model every row's name, Size and Modified Date text, empty check box and expand button (a
// folder's, a file has none), in order; through the nodes every row's key, its image (the
// folder's or the file's, as the tree's own icon lookup numbers them) and that nothing is loaded
// below it yet.
Differences CheckTree(forms::UniTreeViewMC* tv, forms::TreeNode* folder, int n) {
    Differences d;
    const std::vector<Expected>& expected = ExpectedRows(n);
    const QAbstractItemModel* model = tv->view()->model();
    const QModelIndex at = model->index(0, 0, model->index(0, 0, {}));
    if (model->data(at).toString() != QLatin1String("big") || folder->Text() != "big")
        d.add(QStringLiteral("the folder \"big\" is not the root's first row"));
    if (!tv->view()->isExpanded(at)) d.add(QStringLiteral("the folder is not expanded"));
    if (model->columnCount(at) != 3) d.add(QStringLiteral("the tree has not three columns"));
    d.rowCount("folder", model->rowCount(at), n);
    const long images[] = {TreeViewControl->iconIndex(QStringLiteral("file")),
                           TreeViewControl->iconIndex(QStringLiteral("folder"))};
    forms::TreeNode* node = folder->Child();
    for (int r = 0; r < n && r < model->rowCount(at) && node; ++r, node = node->Next()) {
        const Expected& e = expected[size_t(r)];
        const QModelIndex name = model->index(r, 0, at);
        d.cell(r, e, "key", node->Key(), e.key);
        d.cell(r, e, "name", model->data(name).toString(), e.name);
        d.cell(r, e, "size", model->index(r, 1, at).data().toString(), e.size);
        d.cell(r, e, "date", model->index(r, 2, at).data().toString(), e.date);
        const QVariant check = model->data(name, Qt::CheckStateRole);
        if (!check.isValid() || check.toInt() != Qt::Unchecked)
            d.add(QStringLiteral("row %1 (%2): no empty check box").arg(r + 1).arg(e.name));
        if (model->hasChildren(name) != e.folder)
            d.add(QStringLiteral("row %1 (%2): %3 expand button")
                      .arg(r + 1)
                      .arg(e.name, e.folder ? QStringLiteral("a folder without an")
                                            : QStringLiteral("a file with an")));
        if (node->ChildCount() != 0)
            d.add(QStringLiteral("row %1 (%2): %3 rows loaded below it")
                      .arg(r + 1)
                      .arg(e.name)
                      .arg(node->ChildCount()));
        if (node->Image() != images[e.folder])
            d.add(QStringLiteral("row %1 (%2): image %3, not %4")
                      .arg(r + 1)
                      .arg(e.name)
                      .arg(node->Image())
                      .arg(images[e.folder]));
    }
    return d;
}

// What the bare model shows below its folder against the listing of n entries: every row's
// name with an empty check box, its size and date texts, in the tree's order.
Differences CheckBare(const QTreeView& view, const QStandardItem* folder, int n) {
    Differences d;
    const std::vector<Expected>& expected = ExpectedRows(n);
    if (view.model() != folder->model() || !view.isExpanded(folder->index()))
        d.add(QStringLiteral("the view does not show the folder expanded"));
    if (folder->columnCount() != 3) d.add(QStringLiteral("the model has not three columns"));
    d.rowCount("bare model", folder->rowCount(), n);
    for (int r = 0; r < n && r < folder->rowCount(); ++r) {
        const Expected& e = expected[size_t(r)];
        const QStandardItem *name = folder->child(r, 0), *size = folder->child(r, 1),
                            *date = folder->child(r, 2);
        if (!name || !size || !date) {
            d.add(QStringLiteral("row %1 (%2): a cell is missing").arg(r + 1).arg(e.name));
            continue;
        }
        d.cell(r, e, "name", name->text(), e.name);
        d.cell(r, e, "size", size->text(), e.size);
        d.cell(r, e, "date", date->text(), e.date);
        if (!name->isCheckable() || name->checkState() != Qt::Unchecked)
            d.add(QStringLiteral("row %1 (%2): no empty check box").arg(r + 1).arg(e.name));
    }
    return d;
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
    ExpectedRows(n);
    // Each build is checked once it is timed, before the next iteration clears it.
    forms::TreeNode* folder = nullptr;
    bool right = true;
    const auto check = [&] {
        if (folder && !teardown)
            right = Passed(QStringLiteral("tree build of %1 entries").arg(n),
                           CheckTree(tv, folder, n)) &&
                    right;
    };
    for (auto _ : state) {
        state.PauseTiming();
        check();
        folder = NewFolderNode(tv);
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
    check();  // the loop's timer has stopped
    tv->ClearNodes();
    if (!right) state.SkipWithError("the tree does not show the listing");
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
    ExpectedRows(n);
    QTreeView& view = BareView();
    std::optional<BareModel> bare;
    // Each build is checked once it is timed, before the next iteration clears it.
    QStandardItem* built = nullptr;
    bool right = true;
    const auto check = [&] {
        if (built)
            right = Passed(QStringLiteral("bare model build of %1 entries").arg(n),
                           CheckBare(view, built, n)) &&
                    right;
    };
    for (auto _ : state) {
        state.PauseTiming();
        check();
        view.setModel(nullptr);
        bare.reset();
        bare.emplace(view);
        if (teardown) bare->build(view, rows);
        built = teardown ? nullptr : bare->folder;
        state.ResumeTiming();
        if (teardown) {
            view.setModel(nullptr);
            bare.reset();
            QApplication::processEvents();
        } else {
            bare->build(view, rows);
        }
    }
    check();  // the loop's timer has stopped
    view.setModel(nullptr);
    bare.reset();
    if (!right) state.SkipWithError("the bare model does not show the listing");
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
    for (const Expected& e : ExpectedRows(n)) {
        rows.name << e.name;
        rows.size << e.size;
        rows.date << e.date;
    }
    return rows;
}

// The status of a memory process whose build differs from the listing.
constexpr int kBuildDiffers = 3;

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
    std::fflush(stdout);
    // The build measured, checked as the timed ones are.
    const QString what =
        QStringLiteral("%1 build of %2 entries for the memory figure").arg(side).arg(n);
    const bool right = folder ? Passed(what, CheckTree(Ruzud->ColumnRemoteTreeView, folder, n))
                              : Passed(what, CheckBare(view, bareFolder, n));
    return right ? 0 : kBuildDiffers;
}

// The memory one side's build takes, from a process of its own; 0 when it cannot be told.
double MemoryOf(const char* side, int n) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // its CHECK FAILED lines
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--memory=%1:%2").arg(QLatin1String(side)).arg(n)});
    const bool ended = p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit;
    if (ended && p.exitCode() == kBuildDiffers)
        bench::CheckFailures().push_back(std::string(side) + " build of " + std::to_string(n) +
                                         " entries for the memory figure: see above");
    if (!ended || p.exitCode() != 0) return 0;
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble();
}

}  // namespace

int main(int argc, char** argv) {
    bench::BenchProgram program(argc, argv);
    strAppType = QStringLiteral("OrvaneQM");
    strShortDateFormat = QStringLiteral("M/d/yyyy");
    strRemoteRoot = kRoot;
    // The profile's display zone, which the Modified Date cells are shown in.
    platform::CreateOwnerOnlyFolder(DataFolder());
    Transfer->Trf_WriteUserProfile(QStringLiteral("TimeStamp"), kZoneName + QChar(8) + kZoneOffset);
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
    return bench::ReportCheckFailures();
}
