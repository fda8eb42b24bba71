/*
 * Creates the main window's controls in a fixed order: menus, the tree image list, the hidden
 * remote tree, the quota bar and its labels, then the skin sources, frame images, command and
 * frame controls, quota controls, search box and event wiring.
 */
#include "browser/Ruzud.h"

#include "core/Options.h"
#include "core/TreeArtwork.h"

forms::FormRef<RuzudForm> Ruzud;

RuzudForm::RuzudForm() : Form(QStringLiteral("Ruzud")) {}

void RuzudForm::CreateControls() {
    CreateMenus();
    Make(ImageListColTree, QStringLiteral("ImageListColTree"));
    // Each key is captured by value because the drawing lambda runs later, when its image is first
    // used, after the loop variable is gone.
    for (const QString& key : artwork::TreeImageKeys())
        ImageListColTree->AddDrawnWhenUsed(key, [key] { return artwork::DrawTreeImage(key); },
                                           artwork::kTreeImageSize);
    Make(ColumnRemoteTreeView, QStringLiteral("ColumnRemoteTreeView"));
    ColumnRemoteTreeView->Move(225, 1200, 11550, 5800);
    ColumnRemoteTreeView->setVisible(false);
    Make(KXDiskPBar, QStringLiteral("KXDiskPBar"));
    KXDiskPBar->Move(225, 7150, 3000, 195);
    Make(lblUserQuota, QStringLiteral("lblUserQuota"));
    lblUserQuota->Move(3375, 7110, 5000, 255);
    // A placeholder caption; Trf_UpdateKestrixDiskInfo overwrites this one and lblVersionDisp's
    // with the quota figures and the user line.
    lblUserQuota->setCaption(QStringLiteral("Your quota: 00000000MB"));
    Make(lblVersionDisp, QStringLiteral("lblVersionDisp"));
    lblVersionDisp->Move(2700, 480, 7500, 285);
    lblVersionDisp->setFontBold(true);
    lblVersionDisp->setCaption(QStringLiteral("Version: 9.5.4"));
    CreateSkinSources();
    // The frame's images first: the command buttons take their pictures from them.
    CreateFrameImages();
    CreateCommandControls();
    CreateFrameControls();
    CreateQuotaControls();
    CreateSearchBox();
    CreateToolbarEvents();
    CreateTreeEvents();
}
