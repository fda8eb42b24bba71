// The report-view list: rows and their positions, the user's check marks and their events,
// sorting, and the header, double-click and mouse events, driven with real clicks and keys.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTest>

#include "../support/TestSupport.h"
#include "platform/VbError.h"
#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"
#include "platform/forms/UniListView.h"

using forms::ListItem;
using forms::UniListView;

namespace {
// A form with one list view filling it. The list has a Name column, a right-aligned Size column
// and a zero-width third column, with check boxes on, so every case starts with the same three
// columns and visible boxes.
class ListForm : public forms::Form {
  public:
    ListForm() : Form("ListForm") {}
    // Filled in by Make when CreateControls runs; null before that.
    UniListView* lv = nullptr;

  protected:
    void CreateControls() override {
        Move(0, 0, 9000, 6000);
        Make(lv, "lv");
        lv->Move(0, 0, 9000, 6000);
        lv->AddColumn("name", "Name", 3000);
        lv->AddColumn("size", "Size", 1500, forms::lvwColumnRight);
        lv->AddColumn("hidden", "", 0);
        lv->setCheckboxes(true);
    }
};
// The fixture's destructor unloads it after each case, so no case sees the rows or handlers of
// another.
forms::FormRef<ListForm> F;

// Reads the rows through the 1-based Item positions from 1 to Count, so the texts come out in
// display order.
QStringList texts() {
    QStringList out;
    for (int i = 1; i <= F->lv->Count(); ++i) out << F->lv->Item(i)->Text();
    return out;
}

// Every row's Index matches its position.
void expectPositions() {
    // An ASSERT inside a void helper ends only this helper at the first mismatch; the calling test
    // goes on.
    for (int i = 1; i <= F->lv->Count(); ++i) ASSERT_EQ(F->lv->Item(i)->Index(), i);
}

QRect rowRect(ListItem* item) {
    QTreeView* v = F->lv->view();
    // Index is 1-based and model rows are 0-based, hence the minus one.
    const QModelIndex i = v->model()->index(item->Index() - 1, 0);
    // Scrolling first keeps the rectangle inside the viewport, where a click can reach the row.
    v->scrollTo(i);
    return v->visualRect(i);
}

// Asks the view's own style where it draws the check indicator inside the row's rectangle, so the
// click lands in the box whatever layout the style uses.
QPoint checkBoxCentre(ListItem* item) {
    QTreeView* v = F->lv->view();
    QStyleOptionViewItem opt;
    opt.initFrom(v);
    opt.rect = rowRect(item);
    // Without this flag the style lays out no check indicator for the option.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    return v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, v).center();
}
// Every case starts from a freshly loaded list.
class ListView : public testing::Test {
  protected:
    ~ListView() override { F.Unload(); }
};
}  // namespace

TEST_F(ListView, RowsKeepTheirPositionsThroughInsertsAndRemovals) {
    UniListView* lv = F->lv;
    // Keeping b shows that an item's Index follows it as rows go in and out ahead of it.
    ListItem* b = lv->AddItem("kb", "b");
    lv->AddItem("kd", "d");
    // Position 1 puts "a" ahead of b and d.
    lv->AddItem("ka", "a", -1, 1);
    // With a, b and d in place, position 3 goes between b and d, giving a, b, c, d.
    lv->AddItem("", "c", -1, 3);
    lv->AddItem("", "e");  // empty keys may repeat
    EXPECT_EQ(texts(), QStringList({"a", "b", "c", "d", "e"}));
    EXPECT_EQ(b->Index(), 2);
    // Removing row 1 takes "a" away, so b moves from 2 to 1 and the key "ka" finds nothing.
    lv->Remove(1);
    EXPECT_EQ(b->Index(), 1);
    EXPECT_EQ(lv->ItemByKey("ka"), nullptr);
    EXPECT_EQ(lv->ItemByKey("kd")->Text(), "d");
    expectPositions();
    // Faults: a key twice, positions outside the list.
    struct Case {
        const char* what;
        // Must raise a VbError whose Number equals error.
        std::function<void()> call;
        int error;
    } cases[] = {
        {"duplicate key", [&] { lv->AddItem("kb", "again"); }, 35602},
        {"item 0", [&] { lv->Item(0); }, 35600},
        {"item past the end", [&] { lv->Item(lv->Count() + 1); }, 35600},
        {"insert past the end", [&] { lv->AddItem("", "x", -1, lv->Count() + 2); }, 35600},
        {"remove past the end", [&] { lv->Remove(lv->Count() + 1); }, 35600},
    };
    // A call that returns normally is a failure; a call that raises must carry the listed number.
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << " raised nothing";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number, c.error) << c.what;
        }
    }
    // The refused calls changed nothing: the duplicate key added no row and the out-of-range
    // positions removed none.
    EXPECT_EQ(texts(), QStringList({"b", "c", "d", "e"}));
    // Clear empties the key table as well, so "kb" can be used again below.
    lv->Clear();
    EXPECT_EQ(lv->Count(), 0);
    EXPECT_EQ(lv->ItemByKey("kb"), nullptr);
    lv->AddItem("kb", "b again");  // the key is free after Clear
    EXPECT_EQ(texts(), QStringList({"b again"}));
}

TEST_F(ListView, ManyRowsPrunedFromTheEndKeepTheirPositions) {
    UniListView* lv = F->lv;
    const int n = 100000;
    // Key and text are both i, so row i holds the text i - 1.
    for (int i = 0; i < n; ++i) lv->AddItem(QString::number(i), QString::number(i));
    // Every row whose position is a multiple of 3 is checked: 33333 of the 100000.
    for (int i = 1; i <= n; ++i) lv->Item(i)->setChecked(i % 3 == 0);
    // Removing from the end downward keeps the positions not yet visited from shifting while the
    // loop runs.
    for (int i = n; i >= 1; --i)
        if (lv->Item(i)->Checked()) lv->Remove(i);
    // 100000 - 33333 leaves 66667 rows.
    ASSERT_EQ(lv->Count(), n - n / 3);
    expectPositions();
    // Row i held the text i - 1; every third row went.
    EXPECT_EQ(QStringList({lv->Item(3)->Text(), lv->Item(4)->Text(), lv->Item(5)->Text()}),
              QStringList({"3", "4", "6"}));
    // Key "99999" was row 100000, which 3 does not divide, so it stayed and is now the last row.
    EXPECT_EQ(lv->ItemByKey("99999")->Index(), lv->Count());
    // Key "99998" was row 99999, a multiple of 3, so it went and its key finds nothing.
    EXPECT_EQ(lv->ItemByKey("99998"), nullptr);
}

TEST_F(ListView, SpaceTogglesTheCurrentRowWhicheverCellWasClicked) {
    F->Show();
    UniListView* lv = F->lv;
    ListItem* a = lv->AddItem("a", "a");
    // Gives the row a Size cell, so that column 1 has something to click.
    a->setSubItems(1, "12");
    int events = 0;
    lv->onItemCheck = [&](ListItem*) { ++events; };
    // Clicking a cell makes its row current; Space must toggle that row whether the Name or the
    // Size cell was clicked.
    for (int column : {1, 0}) {
        const QModelIndex i = lv->view()->model()->index(0, column);
        QTest::mouseClick(lv->view()->viewport(), Qt::LeftButton, {},
                          lv->view()->visualRect(i).center());
        // The state carries over from the first pass, so each pass compares with the state just
        // before its own key press.
        const bool before = a->Checked();
        QTest::keyClick(lv->view(), Qt::Key_Space);
        EXPECT_NE(a->Checked(), before) << column;
    }
    // One onItemCheck per toggle, two in all.
    EXPECT_EQ(events, 2);
}

TEST_F(ListView, UserChecksRaiseBeforeAndAfterEventsCodeRaisesNone) {
    F->Show();
    UniListView* lv = F->lv;
    ListItem* a = lv->AddItem("a", "a");
    ListItem* b = lv->AddItem("b", "b");
    QStringList events;
    bool refuse = false;
    // Records the row and the state it is about to take (1 or 0), and refuses the change while
    // refuse is set.
    lv->onBeforeItemCheck = [&](ListItem* it, bool next, bool& cancel) {
        events << QString("before %1 %2").arg(it->Text()).arg(next);
        cancel = refuse;
    };
    lv->onItemCheck = [&](ListItem* it) {
        events << QString("after %1 %2").arg(it->Text()).arg(it->Checked());
    };
    // A click in the box.
    QTest::mouseClick(lv->view()->viewport(), Qt::LeftButton, {}, checkBoxCentre(a));
    EXPECT_TRUE(a->Checked());
    // Space on the current row.
    lv->setSelectedItem(b);
    lv->view()->setFocus();
    QTest::keyClick(lv->view(), Qt::Key_Space);
    EXPECT_TRUE(b->Checked());
    // A refused change leaves the box as it was.
    refuse = true;
    // The before event still fires, as "before a 0", but no after event follows and a stays
    // checked.
    QTest::mouseClick(lv->view()->viewport(), Qt::LeftButton, {}, checkBoxCentre(a));
    EXPECT_TRUE(a->Checked());
    // Code changes raise nothing.
    b->setChecked(false);
    // Two events for each accepted user change, one for the refused click, none for setChecked.
    EXPECT_EQ(events,
              QStringList({"before a 1", "after a 1", "before b 1", "after b 1", "before a 0"}));
    // Without check boxes there is nothing to toggle.
    lv->setCheckboxes(false);
    // With the boxes off, a user toggle raises no event at all, so the count stays at five.
    lv->UserToggleCheck(a);
    EXPECT_EQ(events.size(), 5);
}

TEST_F(ListView, SortedRowsFollowTheSortColumnAndOrder) {
    UniListView* lv = F->lv;
    struct Row {
        const char* text;
        const char* size;
    } rows[] = {{"beta", "2"}, {"Alpha", "3"}, {"gamma", "1"}, {"alpha", "1"}};
    // AddItem returns the new row, so its Size text is set in the same step.
    for (const Row& r : rows) lv->AddItem("", r.text)->setSubItems(1, r.size);
    EXPECT_EQ(texts(), QStringList({"beta", "Alpha", "gamma", "alpha"}));  // arrival order
    // Row 3 is "gamma"; the check after sorting shows that the selection moves with its row.
    lv->setSelectedItem(lv->Item(3));
    lv->setSorted(true);
    // Case is ignored; equal texts keep their order of arrival.
    EXPECT_EQ(texts(), QStringList({"Alpha", "alpha", "beta", "gamma"}));
    EXPECT_EQ(lv->SelectedItem()->Text(), "gamma");
    lv->setSortOrder(forms::lvwDescending);
    // Descending, the two alphas still keep their arrival order: Alpha before alpha.
    EXPECT_EQ(texts(), QStringList({"gamma", "beta", "Alpha", "alpha"}));
    lv->setSortKey(1);
    // Sorting by Size descending: 3, 2, 1, 1 gives Alpha, beta, then gamma before alpha by
    // arrival.
    EXPECT_EQ(texts(), QStringList({"Alpha", "beta", "gamma", "alpha"}));
    // A row added while sorted goes to its place.
    lv->setSortKey(0);
    lv->setSortOrder(forms::lvwAscending);
    // "BETA" equals "beta" ignoring case and arrives later, so it lands just after it.
    lv->AddItem("", "BETA");
    lv->AddItem("", "aaa", -1, 4);  // the position asked for gives way to the order
    EXPECT_EQ(texts(), QStringList({"aaa", "Alpha", "alpha", "beta", "BETA", "gamma"}));
    expectPositions();
    lv->setSorted(false);
    // Unsorted again, the asked-for position 1 is honoured.
    lv->AddItem("", "0 first", -1, 1);
    EXPECT_EQ(texts().first(), "0 first");
}

TEST_F(ListView, HeaderClicksDoubleClicksAndMouseUpAreReported) {
    F->Show();
    UniListView* lv = F->lv;
    ListItem* a = lv->AddItem("a", "a");
    // The text goes into the zero-width column.
    lv->AddItem("b", "b")->setSubItems(2, "hidden text");
    // A column of width 0 is hidden in the view, while its model cells keep their text.
    EXPECT_TRUE(lv->view()->isColumnHidden(2));
    EXPECT_FALSE(lv->view()->isColumnHidden(1));
    EXPECT_EQ(lv->view()->model()->index(1, 2).data().toString(), "hidden text");
    QStringList events;
    lv->onColumnClick = [&](int c) { events << QString("column %1").arg(c); };
    lv->onDblClick = [&] { events << "double"; };
    lv->onItemClick = [&](ListItem* it) { events << "item " + it->Text(); };
    // Receives the button, shift and pointer position; only button and shift are recorded.
    lv->onMouseUp = [&](int button, int shift, int, int) {
        events << QString("up %1 %2").arg(button).arg(shift);
    };
    QHeaderView* header = lv->view()->header();
    // Clicks 5 pixels into header section 1, the Size column, which the event reports as column 2.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    // 40 pixels right of the row's centre, still on row a.
    const QPoint onA = rowRect(a).center() + QPoint(40, 0);
    // The right click with Shift must report button 2 and shift 1 and no item click.
    QTest::mouseClick(lv->view()->viewport(), Qt::RightButton, Qt::ShiftModifier, onA);
    // The left click reports the item before its mouse up.
    QTest::mouseClick(lv->view()->viewport(), Qt::LeftButton, {}, onA);
    QTest::mouseDClick(lv->view()->viewport(), Qt::LeftButton, {}, onA);
    EXPECT_EQ(events.first(), "column 2");
    EXPECT_EQ(events.mid(1, 3), QStringList({"up 2 1", "item a", "up 1 0"}));
    // Only the presence of the double click is checked, not its place in the list.
    EXPECT_TRUE(events.contains("double"));
    EXPECT_EQ(lv->SelectedItem(), a);
    // HitTest takes the point in the units that PxToTwipsX and PxToTwipsY convert pixels to.
    EXPECT_EQ(lv->HitTest(forms::PxToTwipsX(onA.x()), forms::PxToTwipsY(onA.y())), a);
}

TEST_F(ListView, RowsWithAndWithoutAnIconAreAsHighAsTheIcon) {
    UniListView* lv = F->lv;
    F->Show();
    QPixmap tall(16, 16);
    tall.fill(Qt::red);
    // A single 16 by 16 image makes up the list's icon set.
    lv->setImages({QIcon(tall)});
    // The first row, which the list measures its rows by, has no icon.
    ListItem* plain = lv->AddItem("", "plain");
    ListItem* withIcon = lv->AddItem("", "icon");
    // Only the second row shows the icon.
    withIcon->setSmallIcon(0);
    const QRect a = rowRect(plain), b = rowRect(withIcon);
    EXPECT_GE(b.height(), 16);
    // Both rows must be equal in height and at least the icon's 16 pixels.
    EXPECT_EQ(a.height(), b.height());
}
