// The main window's layout: the design places recorded at load, the pass that places the
// controls for the window's size, the program's own maximize (the window is sized to the work
// area and keeps its normal state), the hidden title bar and the skin painted onto the window.
#include <QEvent>
#include <QSizeGrip>
#include <cmath>
#include <functional>

#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/WindowKit.h"
#include "platform/VbError.h"
#include "platform/forms/Screen.h"

using forms::PictureBox;

namespace {
using vb::step;

// Layout constants (twips).
constexpr int kCaptionButtonMargin = 100;
// The restore image's top is measured up from the bottom of the form's scale area, and above 96
// DPI it is raised a further 50 twips through `lift` in ResizecontrolDPI.
constexpr int kRestoreAboveBottom = 600;
constexpr int kRestoreInsideTree = 50;
constexpr int kTreeRightMargin = 185;
constexpr int kTreeBottomMargin = 1035;
constexpr int kQuotaGap = 100;
// The search box's width is the form's outer width less this amount, so it grows and shrinks
// one-for-one with the window: a 12000-twip window gives a 3030-twip box.
constexpr int kSearchWidthLess = 8970;
constexpr int kSearchGap = 100;
}  // namespace

// Records each control's design place under the same index that Controls() gives it; a skipped
// control keeps a zeroed ControlSize, so ControlSizes always has one entry per control in the
// list.
void RuzudForm::SaveSizes(forms::Form* frm) {
    const std::vector<forms::Control*> controls = frm->Controls();
    // Every entry is reset first, so a second call leaves nothing from an earlier form or control
    // list.
    ControlSizes.assign(controls.size(), ControlSize{});
    for (size_t i = 0; i < controls.size(); ++i) {
        forms::Control* c = controls[i];
        const QString type = c->TypeName();
        if (type == QLatin1String("DriveListBox")) continue;
        if (c->Name().compare(QLatin1String("lblUserQuota"), Qt::CaseInsensitive) == 0 ||
            c->Name().compare(QLatin1String("lblrecalculate"), Qt::CaseInsensitive) == 0)
            continue;
        step([&] {
            ControlSizes[i] = ControlSize{float(c->Left()), float(c->Top()), float(c->Width()),
                                          float(c->Height())};
        });
    }
    // The scale size is read after the loop, so it pairs with the places just recorded.
    step([&] { sngSavedScaleWidth = float(frm->ScaleWidth()); });
    step([&] { sngSavedScaleHeight = float(frm->ScaleHeight()); });
}

// A minimized window is not laid out. The window's current size drives the layout: the caption
// buttons are chained leftward from the close button, the tree fills the window less fixed
// margins, and the bottom row is chained rightward from the tree's left edge.
void RuzudForm::ResizecontrolDPI(forms::Form* frm) {
    if (frm->WindowState() == forms::vbMinimized) return;
    int lift = 0;
    forms::Control* quota = ControlNamed(QStringLiteral("lblUserQuota"));
    // Above 96 DPI the header row is given fixed tops and `lift` raises the restore image 50
    // twips; at 96 DPI or less the design places stand and `lift` stays 0.
    if (ScreenDpi() > 96) {
        step([&] { imgLogo->Move(60, 60); });
        step([&] {
            if (forms::Control* version = ControlNamed(QStringLiteral("lblVersionDisp")))
                version->Move(imgLogo->Left() + imgLogo->Width() + 75, 75);
        });
        step([&] { ColumnRemoteTreeView->setTop(1900); });
        for (forms::Control* c :
             std::initializer_list<forms::Control*>{lblrecalculate, Pic_Rem_Delete, Pic_Rem_search})
            step([&] { c->setTop(1380); });
        step([&] { KXDiskPBar->setTop(1440); });
        step([&] { txtSearchText->setTop(1440); });
        step([&] {
            if (quota) quota->setTop(1470);
        });
        lift = -50;
    }
    step([&] { PaintSkinWhenShown(frm); });

    step([&] { lblCapbar->setWidth(frm->Width()); });
    // For example, with a scale width of 12000 and a 300-twip close button, the close button sits
    // at 11600 and a 300-twip maximize button sits at 11300.
    step([&] { PicClose->setLeft(frm->ScaleWidth() - PicClose->Width() - kCaptionButtonMargin); });
    step([&] { PicMax->setLeft(PicClose->Left() - PicMax->Width()); });
    step([&] { PicMin->setLeft(PicMax->Left() - PicMin->Width()); });
    // For example, with a scale height of 8000 above 96 DPI, the top is 8000 - 600 - 50 = 7350.
    step([&] { Trf_ImgRestore->setTop(frm->ScaleHeight() - kRestoreAboveBottom + lift); });

    forms::UniTreeViewMC* tree = ColumnRemoteTreeView;
    step([&] { tree->setWidth(frm->Width() - tree->Left() - kTreeRightMargin); });
    step([&] { tree->setHeight(frm->Height() - tree->Top() - kTreeBottomMargin); });
    // Read after the tree's width is set, so everything aligned to it uses the new width. A tree
    // at left 200 in a 12000-twip window gets width 11615, so treeRight is 11815.
    const int treeRight = tree->Left() + tree->Width();
    step(
        [&] { Trf_ImgRestore->setLeft(treeRight - Trf_ImgRestore->Width() - kRestoreInsideTree); });

    step([&] { lblrecalculate->setLeft(tree->Left()); });
    // The progress bar starts 100 twips past the right edge of lblrecalculate, and the quota label
    // (when it exists) starts another 100 past the bar.
    step(
        [&] { KXDiskPBar->setLeft(lblrecalculate->Left() + lblrecalculate->Width() + kQuotaGap); });
    step([&] {
        if (quota) quota->setLeft(KXDiskPBar->Left() + KXDiskPBar->Width() + kQuotaGap);
    });
    step([&] { Pict_Delete->setLeft(treeRight - Pict_Delete->Width()); });
    step([&] { Pic_Rem_search->setLeft(treeRight - Pic_Rem_search->Width()); });
    step([&] { txtSearchText->setWidth(frm->Width() - kSearchWidthLess); });
    // The left depends on the width set just above, so the width has to be set first.
    step([&] {
        txtSearchText->setLeft(Pic_Rem_search->Left() - txtSearchText->Width() - kSearchGap);
    });

    // The resize grip sits on the corner image.
    step([&] {
        // Unlike the twip places above, the grip is placed in the window's pixels, 2 pixels inside
        // the bottom-right corner; raise() keeps it above the other children.
        if (sizeGrip_ && window()) {
            sizeGrip_->move(window()->width() - sizeGrip_->width() - 2,
                            window()->height() - sizeGrip_->height() - 2);
            sizeGrip_->raise();
        }
    });
}

namespace {
// Calls `shown` whenever the watched window is about to be shown.
class ShowWatcher : public QObject {
  public:
    ShowWatcher(QObject* parent, std::function<void()> shown)
        : QObject(parent), shown_(std::move(shown)) {}
    // Returns false so the show event still reaches the window. It fires only for the object given
    // as parent at construction.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show && watched == parent()) shown_();
        return false;
    }

  private:
    std::function<void()> shown_;
};
}  // namespace

// A visible form, or one with no top-level widget, is painted at once. A hidden main form waits:
// one watcher is installed the first time, and on a show it paints only while skinStale_ is set,
// clearing the flag first so later shows do not repaint. Any other form is painted at once even
// when hidden.
void RuzudForm::PaintSkinWhenShown(forms::Form* frm) {
    QWidget* w = frm->window();
    if (!w || w->isVisible()) {
        skinStale_ = false;
        PaintSkin(frm);
        return;
    }
    // Hidden (as at start-up, behind the sign-in window): the skin waits for the show, which
    // paints it once at the size the window has then.
    skinStale_ = true;
    if (frm == this && !showWatcher_) {
        // The watcher is parented to the window, so it lives exactly as long as the window does.
        auto* watcher = new ShowWatcher(w, [this] {
            if (!skinStale_) return;
            skinStale_ = false;
            step([&] { PaintSkin(this); });
        });
        w->installEventFilter(watcher);
        showWatcher_ = watcher;
    } else if (frm != this) {
        skinStale_ = false;
        PaintSkin(frm);
    }
}

// Clears the form, then tiles the centre band across the top, lays the left and right end pieces
// over it, and puts the corner image at the bottom right.
void RuzudForm::PaintSkin(forms::Form* frm) {
    frm->Cls();
    const int n = ScreenDpi() > 96 ? 100 : 50;
    // The holders' user scales: the band pieces are 450 twips wide.
    constexpr int kRightScaleWidth = 450;
    // AutoSize makes each holder take its image's size; the corner placement below relies on this
    // through PicturePaintTmp's width and height.
    for (PictureBox* holder : {piccentre, picleft, picright, PicturePaintTmp, imgLogo})
        holder->setAutoSize(true);
    AssignListPicture(piccentre, ImageList1QM, QStringLiteral("kx_cntr_bdr"));
    AssignListPicture(picleft, ImageList1QM, QStringLiteral("kx_left_bdr"));
    AssignListPicture(picright, ImageList1QM, QStringLiteral("kx_right_bdr"));

    const long bound = std::lround(double(frm->ScaleWidth()));
    // With a scale width of 1000, tiles go at x = -50, 275, 600 and 925; the next step, 1250,
    // passes the bound.
    for (long x = -50; x <= bound; x += 325) frm->PaintPicture(piccentre->Picture(), x, -5);
    frm->PaintPicture(picleft->Picture(), -10, -5);
    // At 96 DPI with a scale width of 12000, the right piece goes at 12000 - 450 - 100 + 50 =
    // 11500; above 96 DPI it goes at 11550.
    frm->PaintPicture(picright->Picture(), frm->ScaleWidth() - kRightScaleWidth - 100 + n, -5);

    PicturePaintTmp->setPicture(
        ImageList1QM->ListImages(QStringLiteral("kx_search_botmright_corner")).Picture);
    frm->PaintPicture(PicturePaintTmp->Picture(), frm->Width() - PicturePaintTmp->Width() - 125,
                      frm->Height() - PicturePaintTmp->Height() - 120);
}

// Bounds are kept only while the window is neither flagged nor system-maximized, so the restore in
// ToggleMaximize always returns to a normal-state size.
void RuzudForm::KeepRestoreBounds() {
    if (vbBMaximized || WindowState() == forms::vbMaximized) return;
    lRestoreWidth = Width();
    lRestoreHeight = Height();
    lRestoreTop = Top();
    lRestoreLeft = Left();
}

// A window in the normal state with the flag unset is sized to the work area. A window that is
// flagged or system-maximized is returned to the kept bounds. A minimized, unflagged window
// changes only the two flags set outside the branches.
void RuzudForm::ToggleMaximize() {
    bTreeHover = false;
    const int state = WindowState();
    if (state == forms::vbNormal && !vbBMaximized) {
        step([&] { KeepRestoreBounds(); });
        step([&] { AssignListPicture(PicMax, ImageList1QM, QStringLiteral("kx_max_max")); });
        step([&] { PicMax->setToolTipText(QStringLiteral("Restore down")); });
        // Flagged before the size changes, so that the resize handler they run already sets
        // the tray items of the maximized window.
        vbBMaximized = true;
        int L = 0, T = 0, W = 0, H = 0;
        step([&] { GetWorkArea(L, T, W, H, true); });
        step([&] { setTop(T); });
        step([&] { setHeight(H); });
        step([&] { setLeft(L); });
        step([&] { setWidth(W); });
    } else if (state == forms::vbMaximized || vbBMaximized) {
        step([&] { AssignListPicture(PicMax, ImageList1QM, QStringLiteral("kx_max")); });
        vbBMaximized = false;
        // The window leaves the system's maximized state before the kept bounds are applied.
        step([&] { setWindowState(forms::vbNormal); });
        step([&] { PicMax->setToolTipText(QStringLiteral("Maximize")); });
        step([&] {
            if (window()) window()->showNormal();
        });
        step([&] { setHeight(lRestoreHeight); });
        step([&] { setWidth(lRestoreWidth); });
        step([&] { setTop(lRestoreTop); });
        step([&] { setLeft(lRestoreLeft); });
    }
    // Set on every call, including one where neither branch ran.
    bSkipActivateRefresh = true;
}

// Tag holds the caption while the title bar is hidden: hiding stores the current caption there and
// shows fixed task bar text, and showing puts the stored caption back.
void RuzudForm::SetTitleBarStyle(bool bShow) {
    QWidget* w = window();
    if (!w) return;
    const QRect outer = w->geometry();
    const bool wasVisible = w->isVisible();
    Qt::WindowFlags flags = w->windowFlags();
    if (bShow) {
        setCaption(Tag);
        flags &= ~Qt::FramelessWindowHint;
    } else {
        Tag = Caption();
        // The text the task bar shows.
        setCaption(QStringLiteral("Orvane for Quillmere"));
        flags |= Qt::FramelessWindowHint;
    }
    if (flags != w->windowFlags()) {
        // Changing the flags hides a Qt window, so the outer geometry taken beforehand is put
        // back, and the window is shown again if it had been visible.
        w->setWindowFlags(flags);
        w->setGeometry(outer);
        if (wasVisible) w->show();
    }
}
