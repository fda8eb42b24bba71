// Two backup-side loads against bare Qt doing the same job, in the same run:
// - listing a folder of 4,000 subfolders onto the plain tree (GetLocalTreeStructure), beside
//   reading the same folder with QDir (sorted by name, letter case aside) and adding each name
//   with a placeholder child to a bare QTreeWidget;
// - loading 32,000 backup-set records into a keyed collection (AddKeyedRecords), beside
//   appending them to a QStringList while their case-folded keys go into a QSet.
// Prints "ratio: folder-listing-4000 <ours / bare>" and "ratio: keyed-records-32000 <ours /
// bare>", from medians of interleaved repetitions (5 unless --benchmark_repetitions says
// otherwise). After every timed run, outside the timed part, the whole result of both sides is
// checked: every folder a node (key, caption, order, placeholder child), every record in its
// place under its key; a difference ends the program with status 1.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "BenchSupport.h"
#include "backupside/BackupSets.h"
#include "browser/TreeViewControl.h"
#include "platform/AppPaths.h"
#include "platform/forms/Form.h"
#include "platform/forms/TreeView.h"

namespace {

constexpr int kFolders = 4000;
constexpr int kRecords = 32000;

class BenchTreeForm : public forms::Form {
  public:
    BenchTreeForm() : Form(QStringLiteral("frmBenchTree")) {}
    forms::TreeView* tvw = nullptr;

  protected:
    void CreateControls() override { Make(tvw, QStringLiteral("tvw")); }
};
forms::FormRef<BenchTreeForm> frmBenchTree;

// A folder of subfolders, created in an order other than their names'.
const QString& ManyFolders() {
    static QTemporaryDir dir;
    static const QString path = [] {
        for (int i = 0; i < kFolders; ++i)
            QDir().mkpath(dir.path() + QStringLiteral("/sub %1").arg((i * 7919) % kFolders, 5, 10,
                                                                     QLatin1Char('0')));
        return dir.path() + QLatin1Char('/');
    }();
    return path;
}

// The subfolders' names in the order the tree shows them.
const QStringList& FolderNames() {
    static const QStringList names = [] {
        QStringList out;
        for (int i = 0; i < kFolders; ++i)
            out << QStringLiteral("sub %1").arg(i, 5, 10, QLatin1Char('0'));
        return out;
    }();
    return names;
}

// Ends the case with what is wrong, kept for the program's status.
void Fail(benchmark::State& state, const char* what) {
    std::fprintf(stderr, "CHECK FAILED: %s\n", what);
    bench::CheckFailures().push_back(what);
    state.SkipWithError(what);
}

// Whether top holds every folder as a node in name order: key the full path, caption the
// name, and one placeholder child (its key the path and "/", no caption).
bool EveryFolderANode(forms::TreeViewNode* top, const QString& folder) {
    if (!top || top->Children() != kFolders) return false;
    forms::TreeViewNode* node = top->Child();
    for (const QString& name : FolderNames()) {
        const QString full = folder + name;
        if (!node || node->Key() != full || node->Text() != name || node->Children() != 1 ||
            node->Child()->Key() != full + QLatin1Char('/') || !node->Child()->Text().isEmpty())
            return false;
        node = node->Next();
    }
    return true;
}

void BM_GetLocalTreeStructure(benchmark::State& state) {
    const QString& folder = ManyFolders();
    forms::TreeView* tv = frmBenchTree->tvw;
    for (auto _ : state) {
        state.PauseTiming();
        tv->Clear();
        tv->Add(QStringLiteral("top"), QStringLiteral("top"));
        state.ResumeTiming();
        TreeViewControl->GetLocalTreeStructure(folder, QStringLiteral("*.*"), QStringLiteral("top"),
                                               nullptr, tv);
        state.PauseTiming();
        const bool right = EveryFolderANode(tv->Item(QStringLiteral("top")), folder);
        state.ResumeTiming();
        if (!right) {
            Fail(state, "the tree does not hold every folder as a node in name order");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFolders);
}

void BM_BareTreeWidgetListing(benchmark::State& state) {
    const QString& folder = ManyFolders();
    QTreeWidget tree;
    for (auto _ : state) {
        state.PauseTiming();
        tree.clear();
        auto* top = new QTreeWidgetItem(QStringList{QStringLiteral("top")});
        tree.addTopLevelItem(top);
        state.ResumeTiming();
        const QStringList names = QDir(folder).entryList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        for (const QString& n : names) {
            auto* item = new QTreeWidgetItem(QStringList{n});
            item->addChild(new QTreeWidgetItem(QStringList{QString()}));
            top->addChild(item);
        }
        state.PauseTiming();
        bool right = top->childCount() == kFolders;
        for (int i = 0; right && i < kFolders; ++i)
            right = top->child(i)->text(0) == FolderNames()[i] && top->child(i)->childCount() == 1;
        state.ResumeTiming();
        if (!right) {
            Fail(state, "the bare tree does not hold every folder in name order");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFolders);
}

const QStringList& Records() {
    static const QStringList lines = [] {
        QStringList out;
        for (int i = 0; i < kRecords; ++i)
            out << QStringLiteral("Set %1").arg(i) + QChar(8) +
                       QStringLiteral("/home/u/d%1/").arg(i);
        return out;
    }();
    return lines;
}

void BM_KeyedRecordLoad(benchmark::State& state) {
    const QStringList& lines = Records();
    for (auto _ : state) {
        StringCollection col;
        AddKeyedRecords(col, lines, GetBackSetName, [](const std::exception&) {});
        state.PauseTiming();
        bool right = col.Count() == kRecords;
        for (int i = 0; right && i < kRecords; ++i)
            right =
                col.Item(i + 1) == lines[i] && col.Key(i + 1) == QStringLiteral("Set %1").arg(i);
        state.ResumeTiming();
        if (!right) {
            Fail(state, "the collection does not hold every record in its place under its key");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_BareKeyedLoad(benchmark::State& state) {
    const QStringList& lines = Records();
    for (auto _ : state) {
        QStringList items;
        QSet<QString> keys;
        for (const QString& line : lines) {
            const QString key = GetBackSetName(line).toCaseFolded();
            if (keys.contains(key)) continue;
            keys.insert(key);
            items.append(line);
        }
        state.PauseTiming();
        bool right = items == lines && keys.size() == kRecords;
        for (int i = 0; right && i < kRecords; ++i)
            right = keys.contains(QStringLiteral("set %1").arg(i));
        state.ResumeTiming();
        if (!right) {
            Fail(state, "the bare list does not hold every record, or a key is missing");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

BENCHMARK(BM_GetLocalTreeStructure)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareTreeWidgetListing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_KeyedRecordLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareKeyedLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
    bench::BenchProgram program(argc, argv);
    bench::ArgsWithRepetitions args(argc, argv, 5);
    benchmark::Initialize(args.argc(), args.argv());
    bench::RatioReporter reporter(
        {{"folder-listing-4000", "BM_GetLocalTreeStructure", "BM_BareTreeWidgetListing"},
         {"keyed-records-32000", "BM_KeyedRecordLoad", "BM_BareKeyedLoad"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return bench::ReportCheckFailures();
}
