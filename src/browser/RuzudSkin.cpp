// The main window's skin sources (image lists, title-band holders, maximize button), and the
// two procedures the tray and maximize hooks call.
#include <QCursor>

#include "browser/Ruzud.h"
#include "browser/SkinImageLists.h"
#include "core/Options.h"
#include "platform/forms/Screen.h"

void RuzudForm::CreateSkinSources() {
    // The skin's shared pictures, drawn when first painted: those of this window wait until
    // it is shown.
    Make(ImageList1QM, QStringLiteral("ImageList1QM"));
    // ImageList4QM has to be filled before CreateQuotaControls runs, because that code takes the
    // balloon's "kx_tooltip" picture from it.
    ImageList1QM->AddFrom(SkinImageList1());
    Make(ImageList4QM, QStringLiteral("ImageList4QM"));
    ImageList4QM->AddFrom(SkinImageList4());

    Make(piccentre1, QStringLiteral("piccentre1"));
    Make(picleft1, QStringLiteral("picleft1"));
    Make(picright1, QStringLiteral("picright1"));
    Make(piccentre2, QStringLiteral("piccentre2"));
    Make(picleft2, QStringLiteral("picleft2"));
    Make(picright2, QStringLiteral("picright2"));
    // All six title-band holders are created hidden.
    for (forms::PictureBox* holder :
         {piccentre1, picleft1, picright1, piccentre2, picleft2, picright2})
        holder->setVisible(false);
    Make(PicMax, QStringLiteral("PicMax"));
    PicMax->Move(11100, 90, 375, 240);
    PicMax->setToolTipText(QStringLiteral("Maximize"));
    // The button's picture comes from ImageList1QM, which is filled above.
    PicMax->setPicture(ImageList1QM->ListImages(QStringLiteral("kx_max")).Picture);
}

void RuzudForm::SysTrayMouseEventHandler() {
    // Any exception from raising the window or opening the menu is swallowed, so the tray hook
    // never sees one.
    try {
        // The window is raised only when one exists; the tray menu opens at the cursor either way.
        if (window()) {
            window()->raise();
            window()->activateWindow();
        }
        mnuTray->Popup(QCursor::pos());
    } catch (...) {
    }
}

void RuzudForm::GetDesktopRectt() {
    try {
        QRect wa = forms::Screen::WorkAreaPixels();
        const int left = wa.left(), top = wa.top();
        // Right and bottom come from the width and height, so right - left is the width again. A
        // 1920 x 1040 work area at 0,0 gives right 1920 and bottom 1040.
        const int right = wa.left() + wa.width(), bottom = wa.top() + wa.height();
        // The labels run straight into the numbers, for example "Left = 0top = 0Width = 1920Height
        // = 1040".
        Options->WriteTrace(QStringLiteral("Left = %1top = %2Width = %3Height = %4")
                                .arg(left)
                                .arg(top)
                                .arg(right - left)
                                .arg(bottom - top));
        // The pixel values are turned into twips for Move; at 15 twips per pixel, 1920 pixels
        // become 28800 twips.
        const int tx = forms::Screen::TwipsPerPixelX(), ty = forms::Screen::TwipsPerPixelY();
        Move(left * tx, top * ty, (right - left) * tx, (bottom - top) * ty);
        Options->WriteTrace(QStringLiteral("LeftXY = %1topXY = %2WidthXY = %3HeightXY = %4")
                                .arg(left)
                                .arg(top)
                                .arg(right - left)
                                .arg(bottom - top));
    } catch (...) {
    }
}
