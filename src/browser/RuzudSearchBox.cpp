// The search box of the main window: an empty box shows the placeholder "Search for
// files/folders" in grey; a key or a mouse press in it clears the placeholder and gives the
// typing look; Enter launches the search.
#include "browser/Ruzud.h"
#include "platform/VbError.h"
#include "platform/forms/KeyCodes.h"

namespace {
using vb::step;

const QString kPlaceholder = QStringLiteral("Search for files/folders");
constexpr unsigned kPlaceholderGrey = 0xC0C0C0;
constexpr unsigned kTypingBlack = 0;

void typingLook(forms::TextBox* box) {
    step([&] { box->setForeColor(kTypingBlack); });
    step([&] { box->setFontItalic(false); });
}
}  // namespace

void RuzudForm::CreateSearchBox() {
    txtSearchText->setFontName(QStringLiteral("Tahoma"));
    txtSearchText->setFontSize(8.25);
    txtSearchText->setFontBold(false);
    txtSearchText->setFontItalic(false);
    txtSearchText->setBorderStyle(1);
    // The placeholder in grey, not yet italic: the italic look comes with the first focus loss.
    txtSearchText->setText(kPlaceholder);
    txtSearchText->setForeColor(kPlaceholderGrey);
    txtSearchText->onKeyDown = [this](int& k, int s) { txtSearchText_KeyDown(k, s); };
    txtSearchText->onKeyUp = [this](int& k, int s) { txtSearchText_KeyUp(k, s); };
    // A key without a key code (a letter of another script) raises KeyPress only: it clears the
    // placeholder as KeyDown does for the others, so that it starts a fresh key too.
    txtSearchText->onKeyPress = [this](int&) {
        int none = 0;
        txtSearchText_KeyDown(none, 0);
    };
    txtSearchText->onMouseDown = [this](int b, int s, float x, float y) {
        txtSearchText_MouseDown(b, s, x, y);
    };
    txtSearchText->onLostFocus = [this] { txtSearchText_LostFocus(); };
}

void RuzudForm::txtSearchText_KeyDown(int&, int) {
    // The key itself goes into the box afterwards, as typed.
    step([&] {
        if (txtSearchText->Text() == kPlaceholder) txtSearchText->setText(QString());
    });
    typingLook(txtSearchText);
}

void RuzudForm::txtSearchText_KeyUp(int& KeyCode, int) {
    if (KeyCode == forms::vbKeyReturn) step([&] { LaunchSearch(); });
}

void RuzudForm::txtSearchText_MouseDown(int, int, float, float) {
    step([&] {
        if (txtSearchText->Text().trimmed().toLower() == kPlaceholder.toLower())
            txtSearchText->setText(QString());
    });
    typingLook(txtSearchText);
}

void RuzudForm::txtSearchText_LostFocus() {
    // Blanks count as text here: a box of blanks keeps them, in the typing look.
    if (!txtSearchText->Text().isEmpty()) return;
    step([&] { txtSearchText->setText(kPlaceholder); });
    step([&] { txtSearchText->setForeColor(kPlaceholderGrey); });
    step([&] { txtSearchText->setFontItalic(true); });
}
