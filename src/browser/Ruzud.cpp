#include "browser/Ruzud.h"

#include "core/Options.h"

forms::FormRef<RuzudForm> Ruzud;

RuzudForm::RuzudForm() : Form(QStringLiteral("Ruzud")) {}

void RuzudForm::CreateControls() {
    Make(mnuHelp, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    Make(mnuAboutKestrix, QStringLiteral("mnuAboutKestrix"), QStringLiteral("&About"), mnuHelp);
    CreateSkinSources();
}

void RuzudForm::Form_Load() {
    // Runs at start-up, before anyone has signed in: nothing here may need an account.
    setCaption(QStringLiteral("Orvane for Quillmere"));
    setWidth(12000);
    setHeight(8000);
}
