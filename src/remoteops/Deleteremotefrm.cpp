#include "remoteops/Deleteremotefrm.h"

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
