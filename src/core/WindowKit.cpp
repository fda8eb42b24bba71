/*
 * Shared window helpers: help pages opened through the transfer object's viewer, DPI scaling of a
 * form's controls, skinned picture buttons and title bands laid out in form units, and wrapping of
 * long paths into lines that fit a label. Path measuring reads the progress window's labels only
 * while that window is loaded; otherwise it builds a font from the application's label font, so no
 * helper loads a window. Most steps that touch controls catch their own errors, so one failing
 * control does not stop the rest.
 */
#include "core/WindowKit.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>
#include <cmath>

#include "browser/SkinImageLists.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/HelpViewer.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/UniControls.h"
#include "remoteops/Deleteremotefrm.h"
#include "restore/frmProgressDisplay.h"

// Each constant names one page inside a compiled help file, with the file and the page inside it
// joined by "::".
const QString kHelpRestoreFolders = QStringLiteral(
    "OrvaneQM.chm::/Orvane_for_Quillmere_-_Windows_Restore_Help_Guide/"
    "Working_for_Quillmere_for_Windows_folder_restoe/Restore_folders.htm");
const QString kHelpViewLogs = QStringLiteral(
    "OrvaneQM.chm::/Orvane_for_Quillmere_-_Windows_Restore_Help_Guide/"
    "Working_for_Quillmere_for_Windows_folder_restoe/View_Logs.htm");
const QString kHelpSearch = QStringLiteral(
    "OrvaneQM.chm::/Orvane_for_Quillmere_-_Windows_Restore_Help_Guide/"
    "Working_for_Quillmere_for_Windows_folder_restoe/Search.htm");
const QString kHelpProxySettings = QStringLiteral(
    "OrvaneQM.chm::/Orvane_for_Quillmere_-_Windows_Restore_Help_Guide/"
    "Working_for_Quillmere_for_Windows_folder_restoe/Proxy_Settings.htm");

// The families after the first are fallbacks, tried in order when the earlier ones are not
// installed.
void UseTahoma(QWidget* w) {
    QFont f = w->font();
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"),
                   QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Liberation Sans")});
    f.setPointSizeF(8.25);
    w->setFont(f);
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
long VbRound(double v) {
    // The default rounding mode rounds halves to even.
    return std::lrint(v);
}

// ButtonState 0, 1 and 2 pick a look; any other value changes only the greying and the picture.
// key takes the look's image key only when the caller passed it empty, and the face is then taken
// from the skin image list by that key. Each step is wrapped on its own, so a failure in one still
// lets the later ones run.
void SetButtonState(forms::PictureBox* picture, short ButtonState, forms::Label* caption,
                    QString& key) {
    platform::Sleep(1);
    auto step = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    struct Look {
        const char* key;
        unsigned colour;
        bool enabled;
    };
    static const Look looks[] = {{"button_enb", kCaptionBlack, true},
                                 {"button_ovr", kCaptionWhite, true},
                                 {"button_enb", kCaptionGrey, false}};
    if (ButtonState >= 0 && ButtonState <= 2) {
        const Look& look = looks[ButtonState];
        step([&] {
            if (key.isEmpty()) key = QString::fromLatin1(look.key);
        });
        step([&] {
            if (caption->ForeColor() != look.colour) caption->setForeColor(look.colour);
        });
        step([&] {
            if (caption->Enabled() != look.enabled) caption->setEnabled(look.enabled);
        });
    }
    // A disabled picture forces a grey caption, whatever look was applied above.
    step([&] {
        if (!picture->Enabled() && caption->ForeColor() != kCaptionGrey)
            caption->setForeColor(kCaptionGrey);
    });
    step([&] {
        // The main window's ImageList4QM hands out these same pictures.
        const forms::StdPicture& face = SkinImageList4().ListImages(key).Picture;
        // Comparing handles keeps an unchanged face from being set again.
        if (picture->Picture().Handle() != face.Handle()) picture->setPicture(face);
    });
}

// The same, for callers that do not need the key chosen.
void SetButtonState(forms::PictureBox* picture, short ButtonState, forms::Label* caption) {
    QString key;
    SetButtonState(picture, ButtonState, caption, key);
}

// With inTwips, each value is multiplied by the screen's twips per pixel on its own axis: a
// 1920-pixel width at 15 twips per pixel gives 28800.
void GetWorkArea(int& left, int& top, int& width, int& height, bool inTwips) {
    QRect wa = forms::Screen::WorkAreaPixels();
    left = wa.left();
    top = wa.top();
    width = wa.width();
    height = wa.height();
    if (inTwips) {
        const int tx = forms::Screen::TwipsPerPixelX(), ty = forms::Screen::TwipsPerPixelY();
        left *= tx;
        width *= tx;
        top *= ty;
        height *= ty;
    }
}

// The form's icon stays as it was when strIconFile is empty, is not a regular file, or does not
// load as an image.
void SetFormIconFromFile(forms::Form* frm) {
    try {
        if (!strIconFile.isEmpty() && QFileInfo(strIconFile).isFile()) {
            QPixmap icon(strIconFile);
            if (!icon.isNull()) frm->setIcon(forms::StdPicture(icon));
        }
    } catch (...) {
    }
}

// Failures, an unknown topic among them, are only traced, and the exit trace is then skipped.
void ShowHelpFile(forms::Form* frm, const QString& topic) {
    Options->WriteTrace(QStringLiteral("Enter ShowHelpFile") + (frm ? frm->Name() : QString()) +
                        topic);
    try {
        const QString page = platform::HelpTopicPage(topic);
        if (page.isEmpty()) throw VbError(5, QStringLiteral("Invalid help topic"));
        Transfer->Trf_ViewFile(frm, page);
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Could not exit normally from ShowHelpFile. Reason: ") +
                            ErrDescription(e));
        return;
    }
    Options->WriteTrace(QStringLiteral("Exit ShowHelpFile"));
}

namespace {
// The design font size of the progress window's file-name label `txtRsyncFileName1`.
constexpr double kFileNameFontSize = 8.25;

// The font of the measuring label `lblTempDummy` at a size. When the progress window is
// loaded it is the label's own font; otherwise the font the label is made with, so that
// measuring never loads a window.
QFont MeasuringFont(double size) {
    QFont font;
    if (frmProgressDisplay.IsLoaded()) {
        font = frmProgressDisplay.instance()->lblTempDummy->label()->font();
    } else {
        font = QApplication::font("QLabel");
        font.setFamily(QStringLiteral("Tahoma"));
    }
    font.setPointSizeF(size);
    return font;
}

// Whether text, fitted on one line in font the way the measuring label fits itself to its
// caption (whole pixels, in twips), is no wider than width twips.
bool FitsIn(const QFont& font, const QString& text, int width) {
    QString shown = text;
    // Each Windows line break becomes a single newline so it is measured as one break; the pixel
    // width is turned into twips before the comparison.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const int twips = forms::PxToTwipsX(forms::NaturalTextSize(font, shown).width());
    return double(twips) <= double(width);
}
}  // namespace

// Uses the measuring label's current size while the progress window is up, and 8.25 points
// otherwise.
bool FitsWidth(const QString& text, int width) {
    const double size = frmProgressDisplay.IsLoaded()
                            ? frmProgressDisplay.instance()->lblTempDummy->FontSize()
                            : kFileNameFontSize;
    return FitsIn(MeasuringFont(size), text, width);
}

// The first line is the first 30 characters. Each later line is 30 characters from s plus the
// longest extension that still fits, then a line break. A path shorter than 30 characters comes
// back unchanged. A 40-character path that fits whole comes back as its 40 characters followed by
// "\r\n".
QString WrapPathToWidth(const QString& path, int width) {
    // The measuring label and the delete window's path label take the file-name label's font
    // size where those windows are up; no window is loaded for it.
    double size = kFileNameFontSize;
    try {
        if (frmProgressDisplay.IsLoaded()) {
            frmProgressDisplayForm* progress = frmProgressDisplay.instance();
            size = progress->txtRsyncFileName1->FontSize();
            progress->lblTempDummy->setFontSize(size);
        }
    } catch (...) {
    }
    try {
        // The delete window's label follows the file-name label only when both are up.
        if (Deleteremotefrm.IsLoaded() && frmProgressDisplay.IsLoaded())
            Deleteremotefrm.instance()->Delfilepathtxt->setFontSize(size);
    } catch (...) {
    }
    const QFont font = MeasuringFont(size);
    // Positions are 1-based, as the text functions count them.
    auto mid = [&](int start, int length) { return path.mid(start - 1, std::max(0, length)); };
    const int n = path.size();
    int i = 1, s = 1;
    QString result;
    try {
        while (i <= n) {
            if (result.isEmpty()) {
                result = path.left(30);
                i = 30;
                continue;
            }
            // j := the first of 1 .. n - i for which the 30 + j characters from s do not fit
            // (n - i + 1 when all fit, 1 when the range is empty). A longer run is never
            // narrower, so the first one is found by halving the range.
            int j = 1;
            if (n - i >= 1) {
                int lo = 1, hi = n - i + 1;
                while (lo < hi) {
                    const int m = lo + (hi - lo) / 2;
                    if (FitsIn(font, mid(s, 30 + m), width))
                        lo = m + 1;
                    else
                        hi = m;
                }
                j = lo;
            }
            // The j - 1 characters past the first 30 still fit, so they close this line.
            result += mid(i + 1, j - 1) + QStringLiteral("\r\n");
            s = i + j;
            i = i + j;
            if (i <= n) {
                result += mid(i, 30);
                // i is left on the last character taken, so the next pass measures from s over
                // exactly those 30 characters and beyond.
                i += 29;
            }
        }
    } catch (...) {
    }
    return result;
}

// An inch is 1440 twips, so 15 twips per pixel gives 96 DPI.
double ScreenDpi() {
    return 1440.0 / forms::Screen::TwipsPerPixelX();
}

// At 96 DPI or below nothing changes and 1.0 comes back. Above it, every size and position is
// divided by dpi / 96: at 144 DPI a width of 3000 becomes 2000. skipTypes leaves a control
// untouched, and a failure on one control is ignored.
double ResizecontrolDPI(forms::Form* frm, const DpiRules& rules) {
    const double dpi = ScreenDpi();
    if (dpi <= 96) return 1.0;
    const double factor = dpi / 96.0;
    auto scaled = [factor](int v) { return int(VbRound(v / factor)); };
    if (rules.scaleWindow) {
        try {
            frm->setWidth(scaled(frm->Width()));
            frm->setHeight(scaled(frm->Height()));
        } catch (...) {
        }
    }
    // Controls of these types keep their height in every case.
    static const QStringList fixedHeight = {
        QStringLiteral("ComboBox"), QStringLiteral("UniComboEx"), QStringLiteral("DriveListBox")};
    for (forms::Control* c : frm->Controls()) {
        try {
            if (rules.skipTypes.contains(c->TypeName())) continue;
            if (!fixedHeight.contains(c->TypeName()) && !rules.exemptHeight.contains(c->Name()))
                c->setHeight(scaled(c->Height()));
            c->setLeft(scaled(c->Left()));
            c->setTop(scaled(c->Top()));
            if (!rules.exemptWidth.contains(c->Name())) c->setWidth(scaled(c->Width()));
        } catch (...) {
        }
    }
    return factor;
}

void SetUpButtonCaption(forms::Label* caption, const QString& text) {
    caption->Move(60, 45, 990, 255);
    caption->setFontName(QStringLiteral("Arial"));
    caption->setFontSize(9);
    caption->setFontBold(true);
    caption->setAlignment(2);
    caption->setCaption(text);
}

// X and Y are taken relative to the control. The left and top edges count as inside; the right and
// bottom edges do not.
bool MouseOverControl(const forms::Control* c, float X, float Y) {
    return c && X >= 0 && Y >= 0 && X < c->Width() && Y < c->Height();
}

// Only Button 1 starts a drag; any other button, or a null form, does nothing.
void CaptionDrag(forms::Form* frm, int Button) {
    if (Button == 1 && frm) frm->DragWindow();
}

void SetUpPictureButton(forms::PictureBox* face, forms::Label* caption, const QString& text,
                        int width, unsigned backColor) {
    face->Move(face->Left(), face->Top(), width, 345);
    face->setBackColor(backColor);
    face->setMousePointer(forms::vbCustom);
    // The caption is the face width less 105, which leaves 60 on the left and 45 on the right.
    caption->Move(60, 45, width - 105, 255);
    caption->setFontName(QStringLiteral("Arial"));
    caption->setFontSize(9);
    caption->setFontBold(true);
    caption->setAlignment(2);
    caption->setCaption(text);
}

// Both the band and the title start a window drag on mouse move, so the form moves by its title.
// The help and close buttons are placed and then left hidden.
void SetUpWideTitleBand(forms::Form* frm, forms::Label* capbar, forms::Label* title,
                        const QString& text, forms::PictureBox* help, forms::PictureBox* close) {
    capbar->Move(0, 0, 9200, 480);
    capbar->onMouseMove = [frm](int b, int, float, float) { CaptionDrag(frm, b); };
    title->Move(150, 90, 5000, 300);
    title->setFontName(QStringLiteral("Arial"));
    title->setFontSize(9.75);
    title->setFontBold(true);
    title->setCaption(text);
    title->onMouseMove = [frm](int b, int, float, float) { CaptionDrag(frm, b); };
    SetUpTitleButton(help, 9300, 90, 375, 240, QStringLiteral("Help"));
    help->setVisible(false);
    SetUpTitleButton(close, 9705, 90, 375, 240, QStringLiteral("Close"));
    close->setVisible(false);
}

// Returns false when the form already meets both minimums. Otherwise it grows only the short sides
// and returns true, even when resizing threw.
bool EnforceMinimumSize(forms::Form* frm, int minWidth, int minHeight) {
    if (frm->Width() >= minWidth && frm->Height() >= minHeight) return false;
    try {
        if (frm->Width() < minWidth) frm->setWidth(minWidth);
        if (frm->Height() < minHeight) frm->setHeight(minHeight);
    } catch (...) {
    }
    return true;
}

bool IsAltLetter(int KeyCode, int Shift, char letter) {
    // letter is compared in upper case, so 'f' matches the key code of "F". Shift must be exactly
    // 4, so any further modifier held makes it false.
    return Shift == 4 && KeyCode == QChar::fromLatin1(letter).toUpper().unicode();
}

void SelectAllOnFocus(forms::TextBox* box) {
    // Sends Home and then Shift+End, which selects the whole line.
    if (box) forms::SendKeys(box->widget(), QStringLiteral("{home}+{end}"));
}

void SetUpTitleButton(forms::PictureBox* button, int left, int top, int width, int height,
                      const QString& toolTip) {
    button->Move(left, top, width, height);
    button->setBackStyle(0);
    button->setToolTipText(toolTip);
    button->setMousePointer(forms::vbCustom);
}

// Returns whether the picture changed; a box already showing the same handle is left alone.
bool AssignListPicture(forms::PictureBox* box, const forms::ImageList* list, const QString& key) {
    const forms::StdPicture& pic = list->ListImages(key).Picture;
    if (box->Picture().Handle() == pic.Handle()) return false;
    box->setPicture(pic);
    return true;
}
