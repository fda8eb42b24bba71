#include "browser/PreStatus.h"

#include <QPushButton>

#include "core/Globals.h"
#include "platform/forms/Screen.h"

forms::FormRef<PreStatusForm> PreStatus;

PreStatusForm::PreStatusForm() : Form(QStringLiteral("PreStatus")) {
    BorderStyle = 0;
    ShowInTaskbar = false;
}

void PreStatusForm::CreateControls() {
    Make(lblStatus, QStringLiteral("lblStatus"));
    lblStatus->Move(240, 240, 4200, 300);
    cancelButton_ = new QPushButton(QStringLiteral("&Cancel"), window());
    cancelButton_->setGeometry(forms::TwipsToPxX(3300), forms::TwipsToPxY(720), 80, 24);
    QObject::connect(cancelButton_, &QPushButton::clicked, [this] { cmdCancel_Click(); });
}

void PreStatusForm::Form_Load() {
    bCancel = false;
    setCaption(strProductTitle);
    Move(0, 0, 4800, 1350);
}

bool PreStatusForm::UpdateProcess(const QString& sItem) {
    lblStatus->setCaption(sItem);
    return bCancel;
}

void PreStatusForm::cmdCancel_Click() { bCancel = true; }
