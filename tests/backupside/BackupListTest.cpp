// The backup-set list of a schedule form: rows for paths and from trees, duplicates, the text
// orders and the string sort.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <map>
#include <tuple>

#include "FixtureForms.h"
#include "TestHelpers.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Scheduler.h"
#include "core/modGeneral.h"
#include "platform/Drives.h"
#include "restore/wizard.h"

namespace {

// Shared by every test in this fixture and unloaded in TearDown.
forms::FormRef<BackupSetFixtureForm> frmSet;

// The row's text and sub-items 1 to 4, in column order: kind, date, size and kind code.
struct Row {
    QString text, kind, date, size, code;
};

// Items are numbered from 1.
Row rowOf(forms::UniListView* lv, int i) {
    forms::ListItem* r = lv->Item(i);
    return {r->Text(), r->SubItems(1), r->SubItems(2), r->SubItems(3), r->SubItems(4)};
}

QStringList textsOf(forms::UniListView* lv) {
    QStringList out;
    for (int i = 1; i <= lv->Count(); ++i) out << lv->Item(i)->Text();
    return out;
}

class BackupList : public testing::Test {
  protected:
    // docs/f.txt is 3 bytes, which is why a later case expects GetProperSizeValue(3). The
    // mountinfo lines make "/" and dir/mnt mount points, so both list as drives.
    void SetUp() override {
        dir = testing_support::NewTempFolder();
        QDir().mkpath(dir + "/docs");
        QDir().mkpath(dir + "/mnt");
        testing_support::WriteFile(dir + "/docs/f.txt", "abc");
        // The drive layer sees "/" and the fixture's "mnt" folder as mount points.
        const QString info = dir + "/mountinfo";
        testing_support::WriteFile(info, QString("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                 "2 1 8:2 / %1/mnt rw - ext4 /dev/sdb1 rw\n")
                                             .arg(dir)
                                             .toUtf8());
        // Points the drive layer at the fake mountinfo; TearDown resets it with an empty string.
        platform::SetMountInfoFile(info);
    }
    void TearDown() override {
        platform::SetMountInfoFile(QString());
        frmSet.Unload();
    }
    forms::UniListView* list() { return frmSet->Sch_LV_bkset; }
    QString dir;
};

}  // namespace

// Each case gives whether a row is added, the kind text, the kind code, the size text, whether a
// date shows, and the icon. In this table, drives use code 2, folders 3, files 4 and the wizard
// row 1. A missing folder still lists as a Folder with no date, and a missing file shows "0 B".
// Only " Automatic Selection " with its blanks adds a row; the bare text in either letter case,
// and empty or blank paths, add nothing.
TEST_F(BackupList, EachPathClassGivesItsRow) {
    struct Case {
        QString path;
        bool adds;
        QString kind, code, size;
        bool dated;
        const char* icon;
    };
    const QList<Case> cases = {
        {"/", true, "Drive", "2", "", false, "drive1"},
        {dir + "/mnt/", true, "Drive", "2", "", false, "drive1"},
        {dir + "/docs/", true, "Folder", "3", "", true, "folder"},
        {dir + "/missing/", true, "Folder", "3", "", false, "folder"},
        {dir + "/docs/f.txt", true, "File", "4", GetProperSizeValue(3), true, "file"},
        {dir + "/docs/gone.txt", true, "File", "4", "0 B", false, "file"},
        {" Automatic Selection ", true, "", "1", "", false, "wizard"},
        {"Automatic Selection", false, "", "", "", false, nullptr},
        {"aUTOMATIC sELECTION", false, "", "", "", false, nullptr},
        {"", false, "", "", "", false, nullptr},
        {"   ", false, "", "", "", false, nullptr},
    };
    for (const Case& c : cases) {
        // The list is cleared so each case checks a single row at index 1.
        list()->Clear();
        Scheduler->AddToBkSetItemList(c.path, frmSet.operator->());
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_EQ(list()->Count(), c.adds ? 1 : 0);
        if (!c.adds) continue;
        const Row r = rowOf(list(), 1);
        EXPECT_EQ(r.text, c.path);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(!r.date.isEmpty(), c.dated);
        EXPECT_EQ(list()->Item(1)->SmallIcon(), TreeViewControl->iconIndex(c.icon));
    }
    // Without a key the same path makes a second row.
    list()->Clear();
    Scheduler->AddToBkSetItemList(dir + "/docs/", frmSet.operator->());
    Scheduler->AddToBkSetItemList(dir + "/docs/", frmSet.operator->());
    EXPECT_EQ(list()->Count(), 2);
}

// The form has no Sch_LV_bkset. Adding does nothing and does not fail, while ordering traces an
// error; the trace is checked on a second call.
TEST_F(BackupList, AFormWithoutTheListGetsNoRowAndNoFailure) {
    forms::FormRef<EmptyFixtureForm> empty;
    Scheduler->AddToBkSetItemList("/x/", empty.operator->());
    Scheduler->FnOderListData(empty.operator->());
    EXPECT_TRUE(TracedBy([&] { Scheduler->FnOderListData(empty.operator->()); })
                    .first()
                    .startsWith("Error in FnOderListData(), Reason :  "));
    empty.Unload();
}

// The answer is true when the path is already listed. A false answer with a higher count means a
// row was added; a false answer with the same count means a marker was skipped.
TEST_F(BackupList, DuplicateCheckAddsEachPathOnceAndSkipsMarkers) {
    // Paths under strRemoteRoot are listed as remote, like the Docs row below.
    strRemoteRoot = "/users/ann/Files/";
    forms::UniListView* lv = frmSet->lvwOther;
    struct Case {
        QString path;
        bool answer;
        int rows;
    };
    // The "//" case matches the first path, and "F.txt" is a separate row. The four markers,
    // including a backslash form and a lower-case form, add nothing.
    const QList<Case> cases = {
        {dir + "/docs/f.txt", false, 1},      {dir + "/docs/f.txt", true, 1},
        {dir + "//docs/f.txt", true, 1},  // the same path once "//" collapses
        {dir + "/docs/F.txt", false, 2},  // another file: letter case counts
        {"No Path Found\\", false, 2},        {"no path found/", false, 2},
        {"GrayFolderLogic", false, 2},        {" Automatic Selection", false, 2},
        {"/users/ann/Files/Docs/", false, 3}, {dir + "/docs/", false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(Scheduler->AvoidDuplicateListEntry(lv, c.path), c.answer);
        EXPECT_EQ(lv->Count(), c.rows);
    }
    // A remote folder row carries only its kind code; a local folder its kind and date.
    const Row remote = rowOf(lv, 3), local = rowOf(lv, 4);
    EXPECT_EQ(remote.code, "3");
    EXPECT_EQ(remote.kind, "");
    EXPECT_EQ(local.kind, "Folder");
    EXPECT_FALSE(local.date.isEmpty());

    // The duplicate check behind the tree walk passes the same way; markers end it early.
    Scheduler->CheckDuplicateBkSetData(lv, dir + "/docs/f.txt");
    Scheduler->BuildDataDuplicate(lv, "Automatic Selection");
    Scheduler->BuildDataDuplicate(lv, "  ");
    EXPECT_EQ(lv->Count(), 4);
}

// Runs of slashes collapse before comparing and the collapsed form is stored, so "/a//b/" is kept
// as "/a/b/" and "/a///b/" is dropped. "/a/B/" stays because letter case counts.
TEST_F(BackupList, RemoveDuplicateKeepsTheFirstOfEachPath) {
    StringCollection c;
    for (const char* p : {"/a//b/", "/a/b/", "/a/B/", "/a///b/", "/ab/"})
        Scheduler->RemoveDuplicate(c, p);
    EXPECT_EQ(c.items(), QStringList({"/a/b/", "/a/B/", "/ab/"}));
}

// Text is compared without regard to case, so "A" sorts before "b". "Automatic Selection" stays
// put only when it is already first; in the third case it is sorted with the rest, between "a" and
// "x".
TEST_F(BackupList, TextOrdersKeepTheAutomaticSelectionFirst) {
    struct Case {
        QStringList rows;
        QStringList ordered;
    };
    const QList<Case> cases = {
        {{"b", "A", "c"}, {"A", "b", "c"}},
        {{"Automatic Selection", "b", "A"}, {"Automatic Selection", "A", "b"}},
        {{"x", "Automatic Selection", "a"}, {"a", "Automatic Selection", "x"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.join(",").toStdString());
        // Pass 0 orders the schedule list through its form, and pass 1 orders lvwOther directly.
        for (int pass = 0; pass < 2; ++pass) {
            forms::UniListView* lv = pass == 0 ? list() : frmSet->lvwOther;
            lv->Clear();
            for (const QString& t : c.rows) lv->AddItem(QString(), t);
            if (pass == 0)
                Scheduler->FnOderListData(frmSet.operator->());
            else
                Scheduler->OrderDuplicateListData(lv);
            EXPECT_EQ(textsOf(lv), c.ordered);
        }
    }
}

TEST_F(BackupList, TextOrdersMoveWholeRows) {
    // Rows of every kind, out of order: after ordering each row still shows its own kind, code,
    // date, size, icon, key, check mark and tag.
    const QStringList paths = {dir + "/docs/f.txt", dir + "/docs/", "/", dir + "/mnt/",
                               dir + "/Docs/gone.txt"};
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        forms::UniListView* lv = pass == 0 ? list() : frmSet->lvwOther;
        std::map<QString, std::pair<Row, int>> before;
        for (const QString& p : paths) {
            if (pass == 0)
                Scheduler->AddToBkSetItemList(p, frmSet.operator->());
            else
                Scheduler->AvoidDuplicateListEntry(lv, p);
            // The newest row is always the last one.
            forms::ListItem* r = lv->Item(lv->Count());
            r->Tag = "tag " + p;
            r->setChecked(p.endsWith(".txt"));
            before[p] = {rowOf(lv, lv->Count()), r->SmallIcon()};
        }
        if (pass == 0)
            Scheduler->FnOderListData(frmSet.operator->());
        else
            Scheduler->OrderDuplicateListData(lv);
        // The expected order compares upper-cased text. These five paths have no equal upper-cased
        // pair, so the order is fixed even though std::sort is not stable.
        QStringList sorted = paths;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.toUpper() < b.toUpper(); });
        ASSERT_EQ(textsOf(lv), sorted);
        for (int i = 1; i <= lv->Count(); ++i) {
            forms::ListItem* r = lv->Item(i);
            const auto& [row, icon] = before.at(r->Text());
            const Row now = rowOf(lv, i);
            EXPECT_EQ(std::tie(now.kind, now.date, now.size, now.code),
                      std::tie(row.kind, row.date, row.size, row.code))
                << r->Text().toStdString();
            EXPECT_EQ(r->SmallIcon(), icon);
            EXPECT_EQ(r->Tag, "tag " + r->Text());
            EXPECT_EQ(r->Checked(), r->Text().endsWith(".txt"));
            // Rows added through AvoidDuplicateListEntry are keyed by their path, while rows in
            // the schedule list have no key.
            EXPECT_EQ(r->Key(), pass == 0 ? QString() : r->Text());
        }
        if (pass == 1) {
            // The keys moved with their rows: a path already listed is still refused.
            EXPECT_EQ(lv->ItemByKey(dir + "/docs/")->Text(), dir + "/docs/");
            EXPECT_TRUE(Scheduler->AvoidDuplicateListEntry(lv, dir + "/docs/f.txt"));
            EXPECT_EQ(lv->Count(), paths.size());
        }
    }
}

// Five rows, one of them a repeat of f.txt, plus a stale entry in colDupListItems. Afterwards
// "Automatic Selection" is first even though it started second. docs/ and Docs/ keep their input
// order, the repeat stays in the list, and colDupListItems holds each distinct text once, in input
// order, without the stale entry.
TEST_F(BackupList, OrderListViewDataRebuildsTheRowsInOrder) {
    for (const QString& t : {dir + "/docs/f.txt", QString("Automatic Selection"), dir + "/docs/",
                             dir + "/Docs/", dir + "/docs/f.txt"})
        list()->AddItem(QString(), t);
    colDupListItems.Add("left over");
    Scheduler->OrderListViewData(list(), frmSet.operator->(), true);
    EXPECT_EQ(textsOf(list()), QStringList({"Automatic Selection", dir + "/docs/", dir + "/Docs/",
                                            dir + "/docs/f.txt", dir + "/docs/f.txt"}));
    // The rebuilt rows carry fresh kind codes: 1 for the wizard row and 4 for the file.
    EXPECT_EQ(rowOf(list(), 1).code, "1");
    EXPECT_EQ(rowOf(list(), 2).kind, "Folder");
    EXPECT_EQ(rowOf(list(), 4).code, "4");
    EXPECT_EQ(colDupListItems.items(), QStringList({dir + "/docs/f.txt", "Automatic Selection",
                                                    dir + "/docs/", dir + "/Docs/"}));
    // An empty list stays empty.
    list()->Clear();
    Scheduler->OrderListViewData(list(), frmSet.operator->(), true);
    EXPECT_EQ(list()->Count(), 0);
    EXPECT_EQ(colDupListItems.Count(), 0);
}

// With letters equal apart from case, the input order holds for both directions: b A a B ascending
// gives A a b B. A case-sensitive sort puts capitals first, as in A B a b.
TEST_F(BackupList, StringSortOrdersEveryRangeSize) {
    struct Case {
        QStringList in;
        bool ascending, caseSensitive;
        QStringList out;
    };
    const QList<Case> cases = {
        {{"b", "A", "a", "B"}, true, false, {"A", "a", "b", "B"}},
        {{"b", "A", "a", "B"}, true, true, {"A", "B", "a", "b"}},
        {{"b", "A", "a", "B"}, false, false, {"b", "B", "A", "a"}},
        {{"b", "A", "a", "B"}, false, true, {"b", "a", "B", "A"}},
        {{"only"}, true, true, {"only"}},
        {{}, true, true, {}},
    };
    for (const Case& c : cases) {
        QStringList a = c.in;
        Scheduler->QuickSortStringsStart(a, c.ascending, c.caseSensitive);
        EXPECT_EQ(a, c.out) << c.in.join(",").toStdString();
    }
    // Around the insertion-sort limit and well beyond it, with repeats, both directions.
    QRandomGenerator rng(7);
    for (int n : {2, 60, 61, 62, 63, 500, 5000}) {
        QStringList a;
        for (int i = 0; i < n; ++i) a << QString::number(rng.bounded(n / 2 + 1)) + "x";
        for (bool asc : {true, false}) {
            QStringList expected = a;
            std::sort(expected.begin(), expected.end());
            if (!asc) std::reverse(expected.begin(), expected.end());
            QStringList got = a;
            Scheduler->QuickSortStringsStart(got, asc, true);
            EXPECT_EQ(got, expected) << n << (asc ? " ascending" : " descending");
        }
    }
}

// Docs is set to state 3, so the folder itself is not added but its state-2 child a.txt is, while
// b.txt is left out. Full is in state 2, so the folder alone is added and its child is not listed
// separately.
TEST_F(BackupList, ColumnTreeWalkAddsFullyCheckedNodesOnly) {
    forms::UniTreeViewMC* t = frmSet->tvwCol;
    const QString R = "/users/ann/Files/";
    forms::TreeNode* root = t->AddNode(R, "My Orvane");
    forms::TreeNode* docs = root->AddChild("1>d>0>" + R + "Docs/>x>Docs/", "Docs");
    docs->AddChild("1>d>5>" + R + "Docs/a.txt>x>Docs/a.txt", "a.txt")->setCheckState(2);
    docs->AddChild("1>d>5>" + R + "Docs/b.txt>x>Docs/b.txt", "b.txt");
    forms::TreeNode* full = root->AddChild("1>d>0>" + R + "Full/>x>Full/", "Full");
    full->AddChild("1>d>5>" + R + "Full/in.txt>x>Full/in.txt", "in.txt")->setCheckState(2);
    full->setCheckState(2);
    docs->setCheckState(3);

    Scheduler->SchTraverseColTree(t, frmSet.operator->(), frmSet->lvwOther, root, true, true);
    EXPECT_EQ(textsOf(list()), QStringList({R + "Docs/a.txt", R + "Full/"}));
    // The duplicate check: a second walk adds nothing more.
    for (int pass = 0; pass < 2; ++pass)
        Scheduler->SchTraverseColTree(t, frmSet.operator->(), frmSet->lvwOther, root, true, true,
                                      true);
    EXPECT_EQ(textsOf(frmSet->lvwOther), QStringList({R + "Docs/a.txt", R + "Full/"}));
    // A local tree without the duplicate check adds nothing.
    list()->Clear();
    Scheduler->SchTraverseColTree(t, frmSet.operator->(), frmSet->lvwOther, root, true, false);
    EXPECT_EQ(list()->Count(), 0);
}

// The CD child's "//" collapses to "/". The checked docs folder is added as "/data/docs/" without
// its child. Under the unchecked "other", y.txt with icon "file" is added but z.txt with icon
// "File" is not.
TEST_F(BackupList, PlainTreeWalkAddsCheckedNodesAndShowsTheTotal) {
    forms::TreeView* t = frmSet->tvwLocal;
    t->setCheckboxes(true);
    t->Add("root", "Computer", "mycomp");
    t->Add("root", forms::tvwChild, "cd", "CD", "CDROM")->setChecked(true);
    t->Add("cd", forms::tvwChild, "/media/cd//song.ogg", "song.ogg", "file")->setChecked(true);
    t->Add("root", forms::tvwChild, "/data/docs", "docs", "folder")->setChecked(true);
    t->Add("/data/docs", forms::tvwChild, "/data/docs/x.txt", "x.txt", "file")->setChecked(true);
    t->Add("root", forms::tvwChild, "/data/other", "other", "open");
    t->Add("/data/other", forms::tvwChild, "/data/other/y.txt", "y.txt", "file")->setChecked(true);
    t->Add("/data/other", forms::tvwChild, "/data/other/z.txt", "z.txt", "File")->setChecked(true);

    Scheduler->Sch_TraverseLocalTree(1, t, frmSet.operator->());
    EXPECT_EQ(textsOf(list()),
              QStringList({"/media/cd/song.ogg", "/data/docs/", "/data/other/y.txt"}));
    // The walk clears the CD node's check mark.
    EXPECT_FALSE(t->Item("cd")->Checked());
    EXPECT_EQ(frmSet->property("Totalbksetsize").toString(), GetProperSizeValue(0));
    // Ends up holding the last path added.
    EXPECT_EQ(strRestoreDestPath, "/data/other/y.txt");

    // A form without the total is told in the message box.
    forms::FormRef<EmptyFixtureForm> empty;
    // A queued answer lets the message box return at once.
    MesgBoxForm::QueueAnswer(0);
    Scheduler->Sch_TraverseLocalTree(t->Item("/data/other")->Index(), t, empty.operator->());
    ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
    EXPECT_TRUE(
        MesgBoxForm::AnsweredTexts()[0].startsWith("Unable to traverse the tree\r\nReason : "));
    empty.Unload();
}

// With no list, a real path answers true and adds no row, while a marker answers false. The
// duplicate check and the column-tree walk built on it trace nothing, but both orders trace the
// "not set" reason.
TEST_F(BackupList, MissingListsAndTreesAreTrappedErrors) {
    const QString notSet = "Object variable or With block variable not set";
    forms::Form* frm = frmSet.operator->();
    // The row cannot be added: the answer says so, and the duplicate check behind it and the
    // tree walk that runs it go on quietly.
    EXPECT_TRUE(Scheduler->AvoidDuplicateListEntry(nullptr, dir + "/docs/f.txt"));
    EXPECT_FALSE(Scheduler->AvoidDuplicateListEntry(nullptr, "GrayFolderLogic"));
    EXPECT_TRUE(TracedBy([&] {
                    Scheduler->CheckDuplicateBkSetData(nullptr, dir + "/docs/f.txt");
                }).isEmpty());
    forms::UniTreeViewMC* t = frmSet->tvwCol;
    forms::TreeNode* root = t->AddNode("My Computer", "My Computer");
    root->AddChild("1>d>0>/a/", "a")->setCheckState(2);
    root->AddChild("1>d>0>/b/", "b")->setCheckState(2);
    EXPECT_TRUE(TracedBy([&] {
                    Scheduler->SchTraverseColTree(t, frm, nullptr, root, true, false, true);
                }).isEmpty());

    EXPECT_EQ(TracedBy([&] { Scheduler->OrderDuplicateListData(nullptr); }),
              QStringList({"Error in OrderDuplicateListData(), Reason :  " + notSet}));
    EXPECT_EQ(TracedBy([&] { Scheduler->FnOderListData(nullptr); }),
              QStringList({"Error in FnOderListData(), Reason :  " + notSet}));

    // The plain-tree walk without its tree, and without its form once a checked node is met.
    forms::TreeView* tv = frmSet->tvwLocal;
    tv->Add("root", "Computer");
    tv->Add("root", forms::tvwChild, "/data/x.txt", "x.txt", "file")->setChecked(true);
    MesgBoxForm::QueueAnswer(0);
    MesgBoxForm::QueueAnswer(0);
    // The walk with no tree, and the walk with no form once the checked x.txt is met, each show
    // the same message, using one of the two queued answers.
    Scheduler->Sch_TraverseLocalTree(1, nullptr, frm);
    Scheduler->Sch_TraverseLocalTree(1, tv, nullptr);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList(2, "Unable to traverse the tree\r\nReason : " + notSet));
    EXPECT_EQ(list()->Count(), 0);
}

// Only 1 gives "Yes"; 0, 2 and -1 all give "No".
TEST(BackupListFlags, CompressionText) {
    for (auto [v, text] :
         std::vector<std::pair<int, QString>>{{1, "Yes"}, {0, "No"}, {2, "No"}, {-1, "No"}})
        EXPECT_EQ(Scheduler->getCompressionstr(v), text) << v;
}
