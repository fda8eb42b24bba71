// Building one folder of 100,000 listing entries into the remote tree (TreeViewControl's
// addChildNodes into the main window's UniTreeViewMC, shown in an offscreen window), beside
// inserting the same 100,000 rows (name, size and date texts) into a bare Qt tree model
// (QStandardItemModel with three columns in a QTreeView), in the same run. Both follow the
// client's pattern: rows go under a collapsed folder, which is then expanded and shown. The
// figure that counts is the ratio printed at the end (tree build time / bare model time).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <map>

#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "platform/AppPaths.h"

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

// Prints the tree build's time as a multiple of the bare model's after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double tree = 0, bare = 0;
        for (const auto& [name, t] : times_) {
            if (name.rfind("BM_RemoteTreeAddChildNodes", 0) == 0) tree = t;
            if (name.rfind("BM_BareQtModelInsert", 0) == 0) bare = t;
        }
        if (tree > 0 && bare > 0)
            std::printf("\nremote tree %.0f ms, bare Qt model %.0f ms for %d rows, ratio %.2f\n",
                        tree, bare, kEntries, tree / bare);
    }

  private:
    std::map<std::string, double> times_;
};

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

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
