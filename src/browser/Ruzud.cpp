#include "browser/Ruzud.h"

#include "core/Options.h"
#include "core/TreeArtwork.h"

forms::FormRef<RuzudForm> Ruzud;

RuzudForm::RuzudForm() : Form(QStringLiteral("Ruzud")) {}

void RuzudForm::CreateControls() {
    Make(mnuHelp, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    Make(mnuAboutKestrix, QStringLiteral("mnuAboutKestrix"), QStringLiteral("&About"), mnuHelp);

    Make(mnuFile, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    Make(mnuConnect, QStringLiteral("mnuConnect"), QStringLiteral("&Connect"), mnuFile);
    Make(mnuDisconnect, QStringLiteral("mnuDisconnect"), QStringLiteral("&Disconnect"), mnuFile);
    Make(mnuView, QStringLiteral("mnuView"), QStringLiteral("&View"));
    Make(mnuViewremdirinfo, QStringLiteral("mnuViewremdirinfo"), QStringLiteral("&Refresh"), mnuView);
    Make(popmnuremote, QStringLiteral("popmnuremote"), QStringLiteral("popmnuremote"));
    Make(popmnuViewremdirinfo, QStringLiteral("popmnuViewremdirinfo"), QStringLiteral("&Refresh"),
         popmnuremote);
    Make(ImageListColTree, QStringLiteral("ImageListColTree"));
    for (const QString& key : artwork::TreeImageKeys())
        ImageListColTree->Add(key, artwork::DrawTreeImage(key));
    Make(ColumnRemoteTreeView, QStringLiteral("ColumnRemoteTreeView"));
    ColumnRemoteTreeView->Move(225, 1200, 11550, 5800);
    ColumnRemoteTreeView->setVisible(false);
    Make(KXDiskPBar, QStringLiteral("KXDiskPBar"));
    KXDiskPBar->Move(225, 7150, 3000, 195);
    Make(lblUserQuota, QStringLiteral("lblUserQuota"));
    lblUserQuota->Move(3375, 7110, 5000, 255);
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
    CreateTreeEvents();
    CreateSearchLaunch();
}
