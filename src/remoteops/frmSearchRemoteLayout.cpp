// The search window's skin and layout: the title band and corner painted from the main window's
// image lists, the minimum size, the controls anchored to the window's size, and the layout for
// screens above 96 dots per inch.
#include "browser/Ruzud.h"
#include "core/WindowKit.h"
#include "platform/VbError.h"
#include "remoteops/frmSearchRemote.h"

namespace {
using vb::step;
}  // namespace

// Paints the title band, the top-left corner and the bottom-right corner onto the window, in that
// order.
void frmSearchRemoteForm::PaintSkin() {
    step([&] { Cls(); });
    step([&] {
        AssignListPicture(piccentre, Ruzud->ImageList1QM, QStringLiteral("kx_search_topcentre"));
        const int w = piccentre->Width();
        // A width of zero would leave x unchanged and the tiling loop would never end, so a
        // picture without width paints no band.
        if (w <= 0) return;
        // The band picture is repeated from x = -50 until x passes the window's width; for a width
        // of 10245 and a tile 1000 wide the tiles start at -50, 950, … 9950, eleven in all.
        for (int x = -50; x <= Width(); x += w) PaintPicture(piccentre->Picture(), x, -5);
    });
    step([&] {
        AssignListPicture(picleft, Ruzud->ImageList1QM, QStringLiteral("kx_search_topleft"));
        PaintPicture(picleft->Picture(), -10, -5);
    });
    step([&] {
        AssignListPicture(PicturePaintBottomRt, Ruzud->ImageList1QM,
                          QStringLiteral("kx_search_botmright_corner"));
        // Above 96 dots per inch the corner sits 84 units higher than the bottom edge would place
        // it, otherwise 110.
        const int below = ScreenDpi() > 96 ? 84 : 110;
        PaintPicture(PicturePaintBottomRt->Picture(), Width() - PicturePaintBottomRt->Width() - 125,
                     Height() - PicturePaintBottomRt->Height() - below);
    });
}

void frmSearchRemoteForm::Form_Resize() {
    if (!IsLoaded() || !cmd_cancel) return;  // controls still being made
    PaintSkin();
    step([&] {
        // Captions of 110 characters or more get a tooltip asking for a wider window; shorter ones
        // have their tooltip emptied.
        lblSearchpath->setToolTipText(lblSearchpath->Caption().size() >= 110
                                          ? QStringLiteral("Resize window to view full searchpath")
                                          : QString());
    });
    const bool high = ScreenDpi() > 96;
    const int minW = high ? 8400 : 10245, minH = high ? 6468 : 7920;
    // Only the direction that is too small grows; the size change lays the window out.
    if (EnforceMinimumSize(this, minW, minH)) return;
    // Every offset below has a high-DPI value and a 96-DPI value; at 96 DPI and the minimum width
    // of 10245 the result list is 10245 - 795 = 9450 wide.
    const int W = Width(), H = Height();
    step([&] { lblCapbar->setWidth(W - 400); });
    step([&] {
        lvw_SearchResult->setWidth(W - (high ? 542 : 795));
        lvw_SearchResult->setHeight(H - (high ? 2760 : 3570));
    });
    step([&] { txt_Searchkey->setWidth(W - (high ? 3182 : 4095)); });
    step([&] { lblSearchpath->setWidth(W - (high ? 2500 : 4000)); });
    step([&] {
        cmdOK->setLeft(W - (high ? 1538 : 2000));
        cmd_Refresh->setLeft(cmdOK->Left());
    });
    // At 96 DPI and the minimum height of 7920 the bottom button row starts at 7920 - 800 = 7120.
    const int buttonsTop = H - (high ? 540 : 800);
    step([&] { chkSelectAll->setTop(buttonsTop); });
    step([&] { CmdDeleteFullpath->Move(W - (high ? 3182 : 4095), buttonsTop); });
    step([&] { wiz_res3_next->Move(W - (high ? 2186 : 2850), buttonsTop); });
    step([&] { cmd_cancel->Move(W - (high ? 1202 : 1620), buttonsTop); });
    step([&] { lblDispItems->Move(W - (high ? 3590 : 4605), H - (high ? 860 : 1140)); });
    // Above 96 DPI Back and Next share the item label's top; otherwise Back sits at H - 1125 and
    // Next takes Back's top.
    step([&] { lblBack->Move(W - (high ? 698 : 990), high ? lblDispItems->Top() : H - 1125); });
    step([&] {
        lblNext->Move(W - (high ? 494 : 735), high ? lblDispItems->Top() : lblBack->Top());
    });
    step([&] { PicClose->setLeft(W - PicClose->Width() - (high ? 150 : 200)); });
    // Help is placed left of Close, with a gap of 75 or 50.
    step([&] { PicHelp->setLeft(PicClose->Left() - PicHelp->Width() - (high ? 75 : 50)); });
}

void frmSearchRemoteForm::ResizecontrolDPI() {
    step([&] {
        DpiRules rules;
        rules.exemptWidth = {QStringLiteral("cmdOK")};
        rules.exemptHeight = {QStringLiteral("cmdOK")};
        // cmdOK is kept out of the shared scaling in both directions; when the returned factor is
        // 1.0 or less, none of the adjustments below are made.
        if (::ResizecontrolDPI(this, rules) <= 1.0) return;
        lblscrch->Move(txt_Searchkey->Left(), txt_Searchkey->Top() + txt_Searchkey->Height() + 200,
                       lblscrch->Width() + 100);
        lblSearchpath->Move(lblscrch->Left() + lblscrch->Width() + 150, lblscrch->Top(),
                            lblSearchpath->Width(), 392);
        cmdOK->setHeight(cmdOK->Height() + 100);
        picTitleinfo->Move(picTitleinfo->Left() + 100, picTitleinfo->Top() + 100);
        imgTitleinfo->Move(imgTitleinfo->Left() + 100, imgTitleinfo->Top() + 100);
        PicClose->Move(PicClose->Left(), PicClose->Top(), 290, 190);
        PicHelp->Move(PicHelp->Left(), PicHelp->Top(), 290, 190);
        // The label ends up 100 below the key box, still 100 wider than before, and the search
        // path label takes the same top.
        lblscrch->setTop(txt_Searchkey->Top() + txt_Searchkey->Height() + 100);
        lblSearchpath->setTop(lblscrch->Top());
    });
}
