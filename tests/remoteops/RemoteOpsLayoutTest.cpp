// The search and delete windows' layouts: the minimum size of each screen class, controls
// anchored to the window's size, the search-path tip, and select-all over a long list.
#include "RemoteOpsTestSupport.h"
#include "platform/forms/Screen.h"

using namespace remoteopstest;

namespace {
// Resets the screen scale after each test, so the twips per pixel set by one case does not carry
// into later tests.
class Layout : public RemoteOps {
  protected:
    ~Layout() override { forms::Screen::Reset(); }
};
}  // namespace

TEST_F(Layout, SearchWindowKeepsItsMinimumAndAnchorsItsControls) {
    // tpp is twips per pixel (15 at 96 dpi, 12 at 120 dpi, with 1440 twips to an inch). The other
    // fields are the window's minimum size and how far each control's edge sits from the window's
    // width or height.
    struct Case {
        int tpp;
        int minW, minH;
        int listLess, listHeightLess, searchLess, deleteLess, restoreLess, closeLess, buttonsUp;
    } cases[] = {
        {15, 10245, 7920, 795, 3570, 2000, 4095, 2850, 1620, 800},
        {12, 8400, 6468, 542, 2760, 1538, 3182, 2186, 1202, 540},
    };
    for (const Case& c : cases) {
        // The scale is set before Show, so the window loads and lays out at that scale.
        forms::Screen::SetTwipsPerPixel(c.tpp, c.tpp);
        frmSearchRemote->Show();
        frmSearchRemoteForm* f = frmSearchRemote.instance();
        // Too small in one direction: only that direction grows.
        f->Move(0, 0, 3000, c.minH + 1200);
        EXPECT_EQ(f->Width(), c.minW) << c.tpp;
        EXPECT_EQ(f->Height(), c.minH + 1200) << c.tpp;
        // For example, at 15 tpp, W = 13245 and H = 9120, so the list is 13245 - 795 = 12450 wide
        // and the buttons' top is 9120 - 800 = 8320.
        const int W = c.minW + 3000, H = c.minH + 1200;
        f->Move(0, 0, W, H);
        EXPECT_EQ(f->lvw_SearchResult->Width(), W - c.listLess) << c.tpp;
        EXPECT_EQ(f->lvw_SearchResult->Height(), H - c.listHeightLess) << c.tpp;
        EXPECT_EQ(f->cmdOK->Left(), W - c.searchLess) << c.tpp;
        // Refresh shares the Search button's left edge.
        EXPECT_EQ(f->cmd_Refresh->Left(), f->cmdOK->Left()) << c.tpp;
        EXPECT_EQ(f->CmdDeleteFullpath->Left(), W - c.deleteLess) << c.tpp;
        EXPECT_EQ(f->wiz_res3_next->Left(), W - c.restoreLess) << c.tpp;
        EXPECT_EQ(f->cmd_cancel->Left(), W - c.closeLess) << c.tpp;
        for (forms::Control* b : std::initializer_list<forms::Control*>{
                 f->chkSelectAll, f->CmdDeleteFullpath, f->wiz_res3_next, f->cmd_cancel})
            EXPECT_EQ(b->Top(), H - c.buttonsUp) << c.tpp << " " << b->Name().toStdString();
        // The help and close pictures stay in that order, with both inside the window's width.
        EXPECT_LT(f->PicHelp->Left() + f->PicHelp->Width(), f->PicClose->Left());
        EXPECT_LT(f->PicClose->Left() + f->PicClose->Width(), W);
        // Unloaded so the next case loads the window fresh at its own scale.
        frmSearchRemote.Unload();
    }
    // Above 96 dots per inch the Search button keeps its size, 100 twips taller.
    forms::Screen::SetTwipsPerPixel(12, 12);
    frmSearchRemote->Load();
    EXPECT_EQ(frmSearchRemote->cmdOK->Width(), 1500);
    EXPECT_EQ(frmSearchRemote->cmdOK->Height(), 345 + 100);
    EXPECT_EQ(frmSearchRemote->cmd_Refresh->Width(), 1200);
}

TEST_F(Layout, ALongSearchPathGetsItsTip) {
    frmSearchRemote->Show();
    struct Case {
        int length;
        bool tip;
    } cases[] = {{109, false}, {110, true}, {200, true}, {10, false}};
    int grow = 0;
    for (const Case& c : cases) {
        // "My Orvane/" is 10 characters, so adding length - 10 x's gives a caption of exactly
        // length characters.
        frmSearchRemote->lblSearchpath->setCaption("My Orvane/" + QString(c.length - 10, 'x'));
        // The width grows by 15, 30, 45 and then 60 twips, so each case is a real resize that
        // checks the tip again.
        frmSearchRemote->setWidth(frmSearchRemote->Width() + (grow += 15));  // a resize
        EXPECT_EQ(frmSearchRemote->lblSearchpath->ToolTipText(),
                  c.tip ? "Resize window to view full searchpath" : "")
            << c.length;
    }
}

TEST_F(Layout, DeleteWindowKeepsItsMinimumAndAnchorsItsControls) {
    struct Case {
        int tpp;
        int minW, minH, listLess, listHeightLess, okLess, okUp, closeLess, frameLess,
            frameHeightLess;
    } cases[] = {
        {15, 6870, 4335, 345, 2445, 2685, 700, 1485, 345, 1000},
        {12, 5405, 3370, 250, 1858, 2057, 525, 1097, 250, 800},
    };
    for (const Case& c : cases) {
        forms::Screen::SetTwipsPerPixel(c.tpp, c.tpp);
        Deleteremotefrm->Show();
        DeleteremotefrmForm* f = Deleteremotefrm.instance();
        // 1000 by 1000 is below both minimums, so both dimensions grow to the minimum.
        f->Move(0, 0, 1000, 1000);
        EXPECT_EQ(f->Width(), c.minW) << c.tpp;
        EXPECT_EQ(f->Height(), c.minH) << c.tpp;
        // At 15 tpp this gives W = 8370 and H = 5235, so OK sits at left 5685 and top 4535.
        const int W = c.minW + 1500, H = c.minH + 900;
        f->Move(0, 0, W, H);
        EXPECT_EQ(f->LstSyncData->Width(), W - c.listLess) << c.tpp;
        EXPECT_EQ(f->LstSyncData->Height(), H - c.listHeightLess) << c.tpp;
        EXPECT_EQ(f->OK->Left(), W - c.okLess) << c.tpp;
        EXPECT_EQ(f->OK->Top(), H - c.okUp) << c.tpp;
        EXPECT_EQ(f->cmdDeleteSync->Left(), f->OK->Left()) << c.tpp;
        EXPECT_EQ(f->Cancel->Left(), W - c.closeLess) << c.tpp;
        EXPECT_EQ(f->Cancel->Top(), f->OK->Top()) << c.tpp;
        EXPECT_EQ(f->Frame2->Width(), W - c.frameLess) << c.tpp;
        EXPECT_EQ(f->Frame2->Height(), H - c.frameHeightLess) << c.tpp;
        // The path text stays 150 twips narrower than its frame, and the caption bar spans the
        // whole window.
        EXPECT_EQ(f->Delfilepathtxt->Width(), f->Frame2->Width() - 150) << c.tpp;
        EXPECT_EQ(f->lblCapbar->Width(), W) << c.tpp;
        Deleteremotefrm.Unload();
    }
}

TEST_F(Layout, SelectAllReachesEveryRowOfALongList) {
    frmSearchRemote->Show();
    forms::UniListView* lv = frmSearchRemote->lvw_SearchResult;
    // 40000 is past 32,767, the largest signed 16-bit number, so an index kept in 16 bits would
    // not reach the last rows.
    const int n = 40000;  // beyond 32,767
    for (int i = 0; i < n; ++i) {
        forms::ListItem* r = lv->AddItem(QString("f%1").arg(i), QString("f%1").arg(i));
        // Every row starts with Tag "0"; select-all must set both the check mark and Tag "1".
        r->Tag = "0";
    }
    frmSearchRemote->chkSelectAll->setEnabled(true);
    QTest::mouseClick(frmSearchRemote->chkSelectAll->widget(), Qt::LeftButton);
    int checked = 0, tagged = 0;
    // List items are numbered from 1 through Count().
    for (int i = 1; i <= n; ++i) {
        checked += lv->Item(i)->Checked();
        tagged += lv->Item(i)->Tag == "1";
    }
    EXPECT_EQ(checked, n);
    EXPECT_EQ(tagged, n);
    EXPECT_TRUE(lv->Item(n)->Checked());
}
