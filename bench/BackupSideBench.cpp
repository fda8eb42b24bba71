// Two backup-side loads against bare Qt doing the same job, in the same run:
// - listing a folder of 4,000 subfolders onto the plain tree (GetLocalTreeStructure), beside
//   reading the same folder with QDir (sorted by name, letter case aside) and adding each name
//   with a placeholder child to a bare QTreeWidget;
// - loading 32,000 backup-set records into a keyed collection (AddKeyedRecords), beside
//   appending them to a QStringList while their case-folded keys go into a QSet.
// Prints "ratio: folder-listing-4000 <ours / bare>" and "ratio: keyed-records-32000 <ours /
// bare>".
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
        if (tv->Item(QStringLiteral("top"))->Children() != kFolders)
            state.SkipWithError("not every folder became a node");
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
        if (top->childCount() != kFolders) state.SkipWithError("not every folder was added");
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
        if (col.Count() != kRecords) state.SkipWithError("not every record was loaded");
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
        if (items.size() != kRecords) state.SkipWithError("not every record was loaded");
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
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(
        {{"folder-listing-4000", "BM_GetLocalTreeStructure", "BM_BareTreeWidgetListing"},
         {"keyed-records-32000", "BM_KeyedRecordLoad", "BM_BareKeyedLoad"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
