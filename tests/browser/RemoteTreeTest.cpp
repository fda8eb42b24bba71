/*
 * Tests how the remote tree is built from engine listings and how its Name, Size and Date cells
 * are filled. A stub engine serves listings from a map keyed by folder path and records each path
 * it is asked for, so a test can check what was listed and how often. The fixture installs that
 * engine, fills the listings for the root and two folders, and sets up the columns before each
 * test. Tests then build the tree, expand folders, and compare node names, images, cells and trace
 * lines against values worked out from the listings.
 */
#include <gtest/gtest.h>

#include "../support/NullEngine.h"
#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "components/strutil/StrUtil.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/Locale.h"
#include "platform/VbStrings.h"
#include "signin/clsController.h"

using namespace testing_support;
using forms::TreeNode;

namespace {
// Listings by folder path; a missing path fails with an error text.
QMap<QString, QStringList>* listings = nullptr;
// Each folder path the engine was asked to list, in order, including paths whose listing failed.
QStringList* listed = nullptr;

// Stub engine that answers only directory listings, reading and writing through the two pointers
// SetUp aims at the fixture's members.
class ListingEngine : public NullEngine {
  public:
    // The path is recorded before the lookup, so failed listings are counted too; a path missing
    // from the map returns false, and the tree then reads GetErrorText.
    bool GetDirContents(QString& path, StringCollection& e, StringCollection&) override {
        listed->append(path);
        if (!listings->contains(path)) return false;
        for (const QString& s : listings->value(path)) e.Add(s);
        return true;
    }
    QString GetErrorText() override { return "no such folder"; }
};

// Builds a six-field entry separated by '>': a leading field, date, size, path, an empty field,
// and the path with blanks as %20; a path ending in '/' makes the node a folder.
QString entry(const QString& date, const QString& size, const QString& path) {
    return "x>" + date + ">" + size + ">" + path + ">>" + QString(path).replace(" ", "%20");
}

class RemoteTree : public ::testing::Test {
  protected:
    // Runs before every test, so each test starts from the listings below and may change or remove
    // them freely.
    void SetUp() override {
        listings = &data;
        listed = &calls;
        SetServiceEngineFactory(
            []() -> std::unique_ptr<IServiceEngine> { return std::make_unique<ListingEngine>(); });
        strRemoteRoot = "/users/ann/Files/";
        strShortDateFormat = "M/d/yyyy";
        const QString r = strRemoteRoot;
        // Root listing, in this order: a file, a folder, a file with no date or size, a second
        // folder, and a zero-size file.
        data[r] = {entry("Mon, 15 Mar 2010 10:20:30 GMT", "2048", r + "b.txt"),
                   entry("Tue, 16 Mar 2010 01:00:00 GMT", "", r + "Docs/"),
                   entry("", "", r + "a.txt"),
                   entry("Wed, 31 Mar 2010 23:00:00 GMT", "", r + "Music/"),
                   entry("Thu, 01 Apr 2010 07:59:59 GMT", "0", r + "empty.txt")};
        data[r + "Docs/"] = {entry("Fri, 02 Apr 2010 12:00:00 GMT", "10", r + "Docs/x.txt")};
        // An empty listing, as opposed to a missing one, succeeds with no entries.
        data[r + "Music/"] = {};
        tv = Ruzud->ColumnRemoteTreeView;
        TreeViewControl->setUpColumns(tv, 280, 150, 270);
    }
    // Node indexes are 1-based; item 1 is the root.
    TreeNode* root() { return tv->NodeItem(1); }
    QStringList names(TreeNode* n) {
        QStringList out;
        for (TreeNode* c = n->Child(); c; c = c->Next()) out << c->Text();
        return out;
    }
    QMap<QString, QStringList> data;
    QStringList calls;
    forms::UniTreeViewMC* tv = nullptr;
};
}  // namespace

TEST_F(RemoteTree, RootListsFoldersFirstWithCellsInTheDisplayZone) {
    ASSERT_TRUE(TreeViewControl->PopulateRemoteTreeView(Ruzud.instance(), tv, false, true, true,
                                                        false, false));
    EXPECT_TRUE(bConnected);
    EXPECT_EQ(root()->Text(), "My Orvane");
    EXPECT_EQ(root()->Key(), "/users/ann/Files/");
    EXPECT_EQ(root()->Image(), TreeViewControl->iconIndex("kestrix"));
    EXPECT_TRUE(root()->Expanded());
    // Folders come first and everything else keeps listing order: b.txt stays ahead of a.txt.
    EXPECT_EQ(names(root()), QStringList({"Docs", "Music", "b.txt", "a.txt", "empty.txt"}));

    TreeNode* docs = root()->ChildItem(1);
    TreeNode* b = root()->ChildItem(3);
    TreeNode* a = root()->ChildItem(4);
    EXPECT_EQ(docs->Image(), TreeViewControl->iconIndex("folder"));
    // Docs has not been listed yet but still gets an expand button.
    EXPECT_TRUE(docs->HasChildrenFlag());
    EXPECT_EQ(docs->CellText(1), "");  // folders never show a size
    EXPECT_EQ(b->Image(), TreeViewControl->iconIndex("file"));
    // 2048 bytes divided by 1024 is 2, shown with two decimals.
    EXPECT_EQ(b->CellText(1), "2.00 KB");
    EXPECT_EQ(a->CellText(1), "");  // blank size
    // Greenwich times moved eight hours back into PST, across midnight and month ends.
    EXPECT_EQ(b->CellText(2), "3/15/2010 2:20:30 AM PST");
    // Tue 16 Mar 01:00 GMT minus eight hours falls on the previous evening, 15 Mar 5:00 PM.
    EXPECT_EQ(docs->CellText(2), "3/15/2010 5:00:00 PM PST");
    // Wed 31 Mar 23:00 GMT stays on the same day at 3:00 PM.
    EXPECT_EQ(root()->ChildItem(2)->CellText(2), "3/31/2010 3:00:00 PM PST");
    EXPECT_EQ(a->CellText(2), " PST");  // no date: only the zone's name
    // Building the root lists only the root; child folders are listed when expanded.
    EXPECT_EQ(calls, QStringList({"/users/ann/Files/"}));
}

// Names and Size cells of every field layout come out as splitting the entry, taking the path's
// last part and reading the size as a number give them: blanks around the size, forms of
// numbers other than plain digits, more digits than a double holds exactly, doubled and missing
// separators, empty fields.
TEST_F(RemoteTree, NamesAndSizesOfEveryEntryLayoutAsTheGeneralReadingGivesThem) {
    // This listing of 27 entries holds 22 sized files, three folders, a file whose path has no
    // slash, and a file with an empty path.
    const QString r = strRemoteRoot;
    const QString date = "Mon, 15 Mar 2010 10:20:30 GMT";
    const char* sizes[] = {"2048",
                           " 2048 ",
                           "0",
                           "",
                           "   ",
                           "007",
                           "1e3",
                           "12a",
                           "-5",
                           "+5",
                           "1.5",
                           "\t5",
                           "0x10",
                           "1024",
                           "1025",
                           "999999999999999",
                           "1234567890123456",
                           "12345678901234567890",
                           "\u0663",
                           "1,024",
                           "5 ",
                           "9999999999999"};
    QStringList listing;
    for (int i = 0; i < int(std::size(sizes)); ++i)
        listing << entry(date, QString::fromUtf8(sizes[i]), r + QString("f%1.dat").arg(i));
    listing << entry(date, "1", r + "odd//") << entry(date, "", r + "Deep/er/")
            << "x>" + date + ">>>>" + r + "nameless/"  // a folder whose path field is empty
            << "x>" + date + ">7>plain name>>plain%20name" << entry(date, "8", "");
    data[r] = listing;
    ASSERT_TRUE(TreeViewControl->PopulateRemoteTreeView(Ruzud.instance(), tv, false, true, true,
                                                        false, false));
    // Every entry becomes a node, including odd or empty ones.
    ASSERT_EQ(root()->ChildCount(), listing.size());
    for (TreeNode* c = root()->Child(); c; c = c->Next()) {
        const QStringList f = c->Key().split('>');
        const bool folder = c->Key().endsWith('/');
        // A folder's path loses its trailing '/' before the last part is taken; the empty path
        // field of the nameless folder stays empty.
        const QString path = folder ? f[3].left(f[3].size() - 1) : f[3];
        EXPECT_EQ(c->Text(), objStrUtil->GetLastPathPart(path, "/")) << c->Key().toStdString();
        const QString size = platform::Trim(f[2]);
        const QString shown =
            folder || size.isEmpty() ? QString() : GetProperSizeValue(size.toDouble());
        EXPECT_EQ(c->CellText(1), shown) << c->Key().toStdString();
    }
    // The three folders head the rows: "odd//" names as "odd", "Deep/er/" as "er", and the
    // nameless folder as an empty name.
    EXPECT_EQ(names(root()).mid(0, 3), QStringList({"odd", "er", ""}));
    EXPECT_EQ(root()->ChildItem(4 + 1)->CellText(1), "2.00 KB");     // " 2048 "
    EXPECT_EQ(root()->ChildItem(4 + 6)->CellText(1), "1,000.00 B");  // "1e3"
    // "12a" fails to convert and counts as 0.
    EXPECT_EQ(root()->ChildItem(4 + 7)->CellText(1), "0.00 B");      // "12a"
    // Folders first: the files from the fourth row on.
    EXPECT_EQ(root()->ChildItem(4 + 13)->CellText(1), "1,024.00 B");       // "1024"
    // 1234567890123456 divided by 1024 three times is about 1,149,780.95.
    EXPECT_EQ(root()->ChildItem(4 + 16)->CellText(1), "1,149,780.95 GB");  // sixteen digits
}

// A folder is listed only on its first expansion; the second call returns false and asks the
// engine nothing.
TEST_F(RemoteTree, FoldersAreListedOnceAndAnEmptyOneLosesItsButton) {
    ASSERT_TRUE(TreeViewControl->PopulateRemoteTreeView(Ruzud.instance(), tv, false, true, true,
                                                        false, false));
    TreeNode* docs = root()->ChildItem(1);
    TreeNode* music = root()->ChildItem(2);
    EXPECT_TRUE(TreeViewControl->PopulateRemoteFolder(docs));
    EXPECT_FALSE(TreeViewControl->PopulateRemoteFolder(docs));
    EXPECT_EQ(names(docs), QStringList({"x.txt"}));
    EXPECT_EQ(calls.count("/users/ann/Files/Docs/"), 1);
    EXPECT_TRUE(TreeViewControl->PopulateRemoteFolder(music));
    EXPECT_EQ(music->ChildCount(), 0);
    // An empty folder ends with no children, and its expand button is removed.
    EXPECT_FALSE(music->HasChildrenFlag());
}

// Removing Docs from the listings makes its expansion fail.
TEST_F(RemoteTree, FailedListingTellsUnlessSuppressed) {
    data.remove("/users/ann/Files/Docs/");
    ASSERT_TRUE(TreeViewControl->PopulateRemoteTreeView(Ruzud.instance(), tv, false, true, true,
                                                        false, false));
    TreeNode* docs = root()->ChildItem(1);
    // With suppression on, the failure returns false and shows no message box.
    EXPECT_FALSE(TreeViewControl->PopulateRemoteFolder(docs, true));
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
    // Answers the next message box in advance so the modal box returns and the test goes on.
    MesgBoxForm::QueueAnswer(0);
    EXPECT_FALSE(TreeViewControl->PopulateRemoteFolder(docs, false));
    ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts()[0],
              QString("Unable to get the contents of this folder as ") + QChar(0x2026) +
                  ".no such folder");
    // A failed listing also clears the folder's expand button.
    EXPECT_FALSE(docs->HasChildrenFlag());
}

// With no listings at all, building the root fails.
TEST_F(RemoteTree, RootThatCannotBeListedLeavesUsDisconnected) {
    data.clear();
    bConnected = true;
    EXPECT_FALSE(TreeViewControl->PopulateRemoteTreeView(Ruzud.instance(), tv, false, true, true,
                                                         false, false));
    EXPECT_FALSE(bConnected);
    // Only the root node is left in the tree.
    EXPECT_EQ(tv->NodeCount(), 1);
    QStringList trace = TraceLines();
    EXPECT_TRUE(trace.contains("Enter PopulateRemoteTreeViewRuzud"));
    // The procedure is entered but leaves by its error path, so no exit line is traced.
    EXPECT_FALSE(trace.contains("Exit PopulateRemoteTreeViewRuzud"));
}

TEST_F(RemoteTree, ProfileZoneAndShortEntries) {
    // The data folder must exist before the profile can be written.
    platform::CreateOwnerOnlyFolder(DataFolder());
    // Stores a zone name and its offset, separated by QChar(8), which the tree uses in place of
    // PST.
    Transfer->Trf_WriteUserProfile("TimeStamp", QString("CET") + QChar(8) + "+0100");
    const QString r = strRemoteRoot;
    // An entry with too few fields ends the folder's build; what was added stays.
    data[r] = {entry("Mon, 15 Mar 2010 10:20:30 GMT", "1", r + "one.txt"), "broken",
               entry("Mon, 15 Mar 2010 10:20:30 GMT", "1", r + "two.txt")};
    TreeViewControl->PopulateRemoteTreeView(Ruzud.instance(), tv, false, true, true, false, false);
    // 10:20:30 GMT moved one hour forward gives 11:20:30 AM CET.
    EXPECT_EQ(root()->ChildItem(1)->CellText(2), "3/15/2010 11:20:30 AM CET");
    EXPECT_EQ(names(root()), QStringList({"one.txt"}));
    // The short entry is reported once, as an error in addChildNodes.
    EXPECT_TRUE(
        TraceLines().filter("in procedure addChildNodes of Class Module TreeViewControl").size() ==
        1);
}

// Every date is shifted once into the display zone, under the locale's own order of day, month
// and year; a date met again in the listing shows the same cell, and texts the engine does not
// write in its own layout still go the long way.
TEST_F(RemoteTree, ListingDatesUnderEveryDateOrder) {
    // c.txt repeats the date of a.txt; d.txt has a one-digit day and e.txt has a day February
    // lacks.
    const QString r = strRemoteRoot;
    data[r] = {entry("Mon, 15 Mar 2010 10:20:30 GMT", "1", r + "a.txt"),
               entry("Fri, 05 Mar 2010 03:04:05 GMT", "2", r + "b.txt"),
               entry("Mon, 15 Mar 2010 10:20:30 GMT", "3", r + "c.txt"),
               entry("Mon, 5 Mar 2010 10:20:30 GMT", "4", r + "d.txt"),
               entry("Sun, 31 Feb 2010 10:20:30 GMT", "5", r + "e.txt")};
    struct Case {
        QString pattern, time;
        QStringList cells;  // a.txt to e.txt; d.txt and e.txt are no dates
    } cases[] = {
        {"M/d/yyyy",
         "h:mm:ss tt",
         {"3/15/2010 2:20:30 AM PST", "3/4/2010 7:04:05 PM PST", "3/15/2010 2:20:30 AM PST", " PST",
          " PST"}},
        {"dd.MM.yyyy",
         "HH:mm:ss",
         {"15.03.2010 02:20:30 PST", "04.03.2010 19:04:05 PST", "15.03.2010 02:20:30 PST", " PST",
          " PST"}},
        {"yyyy/MM/dd",
         "HH:mm:ss",
         {"2010/03/15 02:20:30 PST", "2010/03/04 19:04:05 PST", "2010/03/15 02:20:30 PST", " PST",
          " PST"}},
    };
    // Each case sets the locale's date and time patterns and the short date format, clears the
    // tree and builds it again.
    for (const Case& c : cases) {
        platform::LocaleSettings l;
        l.shortDatePattern = c.pattern;
        l.timePattern = c.time;
        l.dateSeparator = c.pattern.contains('.') ? "." : "/";
        platform::SetLocale(l);
        strShortDateFormat = c.pattern;
        tv->ClearNodes();
        ASSERT_TRUE(TreeViewControl->PopulateRemoteTreeView(Ruzud.instance(), tv, false, true, true,
                                                            false, false));
        QStringList cells;
        for (TreeNode* n = root()->Child(); n; n = n->Next()) cells << n->CellText(2);
        EXPECT_EQ(cells, c.cells) << c.pattern.toStdString();
    }
    // Puts the default locale back so later tests are not affected.
    platform::SetLocale({});
}

// CalculateDateTime only reads and formats the date; it applies no zone shift, so the GMT time
// comes out unchanged.
TEST(TreeDates, EngineDatesUnderBothDayOrders) {
    struct {
        QString pattern, in, out;
    } cases[] = {
        {"M/d/yyyy", "Mon, 15 Mar 2010 10:20:30 GMT", "3/15/2010 10:20:30 AM"},
        {"M/d/yyyy", "Mon, 15 Mar 2010 10:20:30 XYZ", "3/15/2010 10:20:30 AM"},  // zone unread
        {"M/d/yyyy", "", "00/00/00 00:00:00"},
        {"M/d/yyyy", "garbage", "00/00/00 00:00:00"},
        {"M/d/yyyy", "Mon, 5 Mar 2010 10:20:30 GMT", "00/00/00 00:00:00"},  // month not at 9-11
    };
    for (auto& c : cases) {
        strShortDateFormat = c.pattern;
        TreeViewControl->CalculateDateTime(c.in);
        EXPECT_EQ(TreeViewControl->strDateText, c.out) << c.in.toStdString();
    }
    // An unknown icon key falls back to the folder icon.
    EXPECT_EQ(TreeViewControl->iconIndex("no such key"), TreeViewControl->iconIndex("folder"));
    EXPECT_EQ(TreeViewControl->iconIndex("folder"), 6);
}
