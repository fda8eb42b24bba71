#include "remoteops/Deleteremotefrm.h"

#include "core/Globals.h"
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
