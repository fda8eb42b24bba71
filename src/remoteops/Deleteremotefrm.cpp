#include "remoteops/Deleteremotefrm.h"

#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "platform/forms/KeyCodes.h"
#include "core/WindowKit.h"
#include "platform/Runtime.h"

#include "core/clsRounder.h"

forms::FormRef<DeleteremotefrmForm> Deleteremotefrm;

DeleteremotefrmForm::DeleteremotefrmForm() : Form(QStringLiteral("Deleteremotefrm")) {
    BorderStyle = 0;
}

void DeleteremotefrmForm::CreateControls() {
    Move(0, 0, 6900, 2700);
    Make(Delfilepathtxt, QStringLiteral("Delfilepathtxt"));
    Delfilepathtxt->Move(360, 900, 6180, 735);
    Delfilepathtxt->setFontName(QStringLiteral("Tahoma"));
    Delfilepathtxt->setFontSize(8.25);
    Delfilepathtxt->setWordWrap(true);

    Make(lblSyncCaption, QStringLiteral("lblSyncCaption"));
    lblSyncCaption->Move(360, 120, 6180, 240);
    Make(LstSyncData, QStringLiteral("LstSyncData"));
    LstSyncData->Move(360, 360, 6180, 1500);
    LstSyncData->setLocked(true);
    Make(cmdDeleteSync, QStringLiteral("cmdDeleteSync"));
    cmdDeleteSync->Move(4020, 2160, 1095, 345);
    Make(cmdCancel, QStringLiteral("cmdCancel"));
    cmdCancel->Move(5445, 2160, 1095, 345);
    cmdCancel->setToolTipText(QStringLiteral("Cancel"));
    cmdCancel->onMouseUp = [this](int b, int, float, float) {
        if (b != forms::vbRightButton) cmdCancel_Click();
    };
    Make(lbl_cmdCancel, QStringLiteral("lbl_cmdCancel"), cmdCancel->container());
    lbl_cmdCancel->Move(60, 45, 990, 255);
    lbl_cmdCancel->setAlignment(2);
    lbl_cmdCancel->setCaption(QStringLiteral("&Cancel"));
    lbl_cmdCancel->onMouseUp = cmdCancel->onMouseUp;
}

void DeleteremotefrmForm::cmdCancel_Click() {
    bDeleteCancel = true;
    try {
        Ruzud->setMousePointer(forms::vbDefault);
    } catch (...) {
    }
    Unload();
}

void DeleteremotefrmForm::Form_Load() {
    try {
        clsRounder().RoundedBorder(this);
    } catch (...) {
    }
}

bool DeleteremotefrmForm::UpdateProgress(const QString& sItem) {
    if (!strUserName.isEmpty()) {
        int at = sItem.indexOf(strUserName);
        if (at >= 0) {
            QString below = sItem.mid(at + strUserName.size());
            Delfilepathtxt->setCaption(
                WrapPathToWidth(QStringLiteral("My Orvane") + below, Delfilepathtxt->Width()));
        }
    }
    DoEvents();
    return bDeleteCancel;
}
