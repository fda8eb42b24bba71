/*
 * Builds the borderless version window and fills its version list. CreateControls lays out the
 * labels in twips over the background artwork. Form_Load paints the artwork and sets the title and
 * the program's own version. It then starts the list with the release-date head and appends one
 * padded line per file through DisplayVersion, which asks GetVersionInfo for the version and
 * VersionListLine for the columns. A file whose version is "N/A", or which has no row in the
 * column table, adds nothing. The OK button, the close mark, Escape and Alt+O each unload the
 * window.
 */
#include "reports/AboutKXWIN.h"

#include <QFileInfo>

#include "browser/Ruzud.h"
#include "components/engine/EngineVersion.h"
#include "core/ArtworkReports.h"
#include "core/Globals.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/Clipboard.h"
#include "platform/LocalFolders.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/VersionInfo.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"
#include "reports/SessionLogs.h"

forms::FormRef<AboutKXWINForm> AboutKXWIN;
const QString kClientProgramName = QStringLiteral("OrvaneQMRestore_100");

namespace {
using vb::step;

// GetVersionInfo answers this for any file without a readable version, and VersionListLine drops
// such a file from the list entirely.
const QString kNotAvailable = QStringLiteral("N/A");
// The engine's name in the list; it is linked into the client and answers its own version.
const QString kEngineName = QStringLiteral("OrvaneSrv.dll");

struct NamedColumns {
    const char* name;
    VersionColumns columns;
};
// The client's executable stands where the list has the program's row.
const NamedColumns kColumns[] = {
    {"OrvaneQMRestore_100", {32, 8}},   {"OrvaneSrv.dll", {25, 24}}, {"Flowgate.ocx", {25, 8}},
    {"KXBackground_100.exe", {23, 16}}, {"KXMonitor.exe", {23, 24}},
};

// Sizes in the artwork are in pixels and the controls are placed in twips, so 5700 by 4050 twips
// makes a window of 380 by 270 pixels.
constexpr int kTwips = 15;  // per pixel of the design
}  // namespace

// Scans the table in order, matching the trimmed name in any letter case. The pointer it returns
// points into the static table, so it stays valid for the life of the program.
const VersionColumns* VersionColumnsFor(const QString& name) {
    const QString n = platform::Trim(name);
    for (const NamedColumns& c : kColumns)
        if (n.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return &c.columns;
    return nullptr;
}

// Example: for "KXMonitor.exe" (13 characters, Width 23, Gap 24), 23 - 13 + 24 = 34 blanks follow
// the name, so the version starts at character 47 of the line, not counting the CR LF.
QString VersionListLine(const QString& name, const QString& version) {
    const QString n = platform::Trim(name);
    const VersionColumns* c = VersionColumnsFor(n);
    // The width check keeps a name longer than its column from pushing its version out of line;
    // such a file is left out instead.
    if (!c || version == kNotAvailable || n.size() > c->Width) return QString();
    return QStringLiteral("\r\n") + n + QString(c->Width - n.size() + c->Gap, QLatin1Char(' ')) +
           platform::Trim(version);
}

// Starts with CR LF like every list line, so the head and the appended lines join without any
// further separators.
QString VersionListHead() {
    return QStringLiteral("\r\nRelease Date             ") + QString(16, QLatin1Char(' ')) +
           QStringLiteral("     07/09/2010");
}

// KeyPreview lets Form_KeyUp see Escape and Alt+O whichever control has the focus.
AboutKXWINForm::AboutKXWINForm() : Form(QStringLiteral("AboutKXWIN")) {
    BorderStyle = 0;
    ShowInTaskbar = false;
    KeyPreview = true;
    StartUpPosition = forms::vbStartUpOwner;
}

void AboutKXWINForm::CreateControls() {
    Move(Left(), Top(), 5700, 4050);
    setBackColor(0xF6F6F6);

    Make(Label4, QStringLiteral("Label4"));
    Label4->setTitlesWindow(true);  // the window system shows the title the window shows
    Label4->Move(225, 105, 4800, 285);
    Label4->setFontName(QStringLiteral("Arial"));
    Label4->setFontSize(9.75);
    Label4->setFontBold(true);
    Label4->setForeColor(0xFFFFFF);
    Label4->setUseMnemonic(false);

    // Over the title: dragging it moves the window.
    Make(lblCapbar, QStringLiteral("lblCapbar"));
    // The caption bar runs from the left edge to 60 twips (4 pixels) short of the close mark, so a
    // press on the mark never starts a drag.
    lblCapbar->Move(0, 0, artwork::kAboutCloseLeft * kTwips - 60, 495);
    lblCapbar->setBackStyle(0);
    // Every move passes the button state on, and CaptionDrag decides from it whether the window is
    // being dragged.
    lblCapbar->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    // Over the close mark that the background shows.
    Make(lblshortclose, QStringLiteral("lblshortclose"));
    // The artwork's pixel rectangle of the close mark, turned into twips.
    lblshortclose->Move(artwork::kAboutCloseLeft * kTwips, artwork::kAboutCloseTop * kTwips,
                        artwork::kAboutCloseWidth * kTwips, artwork::kAboutCloseHeight * kTwips);
    lblshortclose->setBackStyle(0);
    lblshortclose->setToolTipText(QStringLiteral("Close"));
    lblshortclose->setMousePointer(forms::vbCustom);
    // Closing waits for the release and needs it over the label, so pressing and then moving away
    // cancels the close.
    lblshortclose->onMouseUp = [this](int b, int, float x, float y) {
        if (b == forms::vbLeftButton && MouseOverControl(lblshortclose, x, y))
            lblshortclose_Click();
    };

    Make(imgLogo, QStringLiteral("imgLogo"));
    imgLogo->Move(240, 660, 840, 840);

    Make(Label1, QStringLiteral("Label1"));
    Label1->Move(1260, 780, 4200, 540);
    Label1->setFontName(QStringLiteral("Arial"));
    Label1->setFontSize(9);
    Label1->setFontBold(true);
    Label1->setWordWrap(true);
    Label1->setUseMnemonic(false);
    Label1->setForeColor(0x5F3A1F);

    Make(Label3, QStringLiteral("Label3"));
    Label3->Move(240, 1740, 3000, 255);
    Label3->setFontName(QStringLiteral("Arial"));
    Label3->setFontSize(9);
    Label3->setFontBold(true);
    Label3->setCaption(QStringLiteral("Version Information"));

    Make(txtVersionList, QStringLiteral("txtVersionList"));
    txtVersionList->Move(240, 1980, 5220, 1320);
    UseTahoma(txtVersionList->widget());

    Make(lblcopy, QStringLiteral("lblcopy"));
    lblcopy->Move(4605, 3555, 855, 345);
    lblcopy->setBackColor(0xEEF1F5);
    lblcopy->setMousePointer(forms::vbCustom);
    lblcopy->setToolTipText(QStringLiteral("OK"));
    // Placed inside the button's container, so its position of 45,45 is relative to the button.
    Make(lbl_lblcopy, QStringLiteral("lbl_lblcopy"), lblcopy->container());
    lbl_lblcopy->Move(45, 45, 765, 255);
    lbl_lblcopy->setFontName(QStringLiteral("Arial"));
    lbl_lblcopy->setFontSize(9);
    lbl_lblcopy->setFontBold(true);
    lbl_lblcopy->setAlignment(2);
    lbl_lblcopy->setCaption(QStringLiteral("&OK"));
    lbl_lblcopy->setToolTipText(QStringLiteral("OK"));
    // The caption passes its release on to the button; a left release over it closes.
    auto release = [this](int Button, float X, float Y, forms::Control* at) {
        if (Button == forms::vbLeftButton && MouseOverControl(at, X, Y)) lblcopy_Click();
    };
    lblcopy->onMouseUp = [this, release](int b, int, float x, float y) {
        release(b, x, y, lblcopy);
    };
    lbl_lblcopy->onMouseUp = [this, release](int b, int, float x, float y) {
        release(b, x, y, lbl_lblcopy);
    };
    // Shows the hover look; Form_MouseMove puts the normal look back once the pointer is over the
    // form outside the button.
    lbl_lblcopy->onMouseMove = [this](int, int, float, float) {
        QString key = QStringLiteral("button_mini_ovr");
        SetButtonState(lblcopy, ButtonHover, lbl_lblcopy, key);
    };
}

// The order matters: the list head must be set before the DisplayVersion calls append to it. The
// DPI resize follows the captions, and the rounded border is applied last, to the final size.
void AboutKXWINForm::Form_Load() {
    step([&] {
        PaintPicture(Ruzud->ImageList4QM->ListImages(QStringLiteral("kx_about_us")).Picture, 0, 0);
    });
    step([&] {
        const forms::StdPicture& logo =
            Ruzud->ImageList4QM->ListImages(QStringLiteral("kx_logo")).Picture;
        // The picture is assigned only when the logo's handle differs from the one the control
        // already holds.
        if (imgLogo->Picture().Handle() != logo.Handle()) imgLogo->setPicture(logo);
    });
    step(
        [&] { setIcon(Ruzud->ImageList4QM->ListImages(QStringLiteral("quillmere_ico")).Picture); });
    step([&] {
        Label4->setCaption(QStringLiteral("Orvane for Quillmere - Zazavez Azivizo"));
        // Puts the title back at the left it was given in CreateControls.
        Label4->setLeft(225);
    });
    step([&] {
        QString key = QStringLiteral("button_mini_enb");
        SetButtonState(lblcopy, ButtonNormal, lbl_lblcopy, key);
    });
    step([&] { txtVersionList->setCaption(VersionListHead()); });
    // The client is passed with its full path, which GetVersionInfo accepts only when that folder
    // is the program folder.
    step(
        [&] { DisplayVersion(platform::ProgramFolder() + QLatin1Char('/') + kClientProgramName); });
    step([&] { DisplayVersion(kEngineName); });
    // This name has no row in the column table, so VersionListLine returns "" and nothing is
    // appended.
    step([&] { DisplayVersion(QStringLiteral("KXPatch.dll")); });
    step([&] {
        const platform::VersionWords own = platform::BuildVersion();
        // Example: ms 0x00010002 and ls 0x00030004 give "1.2.3"; the low word of ls is not shown.
        Label1->setCaption(
            strProductTitle + QStringLiteral(" - Version ") +
            QStringLiteral("%1.%2.%3").arg(own.ms >> 16).arg(own.ms & 0xFFFF).arg(own.ls >> 16));
    });
    step([&] { ResizecontrolDPI(); });
    step([&] {
        clsRounder rounder;
        rounder.RoundedBorder(this);
    });
    bSkipActivateRefresh = true;
}

QString AboutKXWINForm::GetVersionInfo(const QString& sFIle) {
    try {
        // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole string as the name.
        const int slash = int(sFIle.lastIndexOf(QLatin1Char('/')));
        const QString name = sFIle.mid(slash + 1);
        // The engine is matched by name alone, whatever folder the path names.
        if (name.compare(kEngineName, Qt::CaseInsensitive) == 0)
            return platform::VersionText(EngineVersion());
        if (!IsPlainFileName(name)) return kNotAvailable;
        const QString folder = platform::ProgramFolder();
        if (slash >= 0) {
            // Only the program folder is looked in.
            const QString given = QFileInfo(sFIle.left(slash)).canonicalFilePath();
            // A folder that does not exist has an empty canonical path, so it gives "N/A".
            if (given.isEmpty() || given != QFileInfo(folder).canonicalFilePath())
                return kNotAvailable;
        }
        const QString path = folder + QLatin1Char('/') + name;
        // A link, a folder or a missing entry in the file's place gives "N/A".
        if (platform::EntryTypeNoFollow(path) != platform::EntryType::File) return kNotAvailable;
        if (std::optional<platform::VersionWords> v = platform::ReadVersionRecord(path))
            return platform::VersionText(*v);
    } catch (...) {
    }
    return kNotAvailable;
}

void AboutKXWINForm::DisplayVersion(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString line = VersionListLine(name, GetVersionInfo(path));
    if (!line.isEmpty()) txtVersionList->setCaption(txtVersionList->Caption() + line);
}

void AboutKXWINForm::lblcopy_Click() {
    step([&] { Unload(); });
}

void AboutKXWINForm::lblshortclose_Click() {
    step([&] { Unload(); });
}

void AboutKXWINForm::cmdCopy_Click() {
    step([&] { platform::ClearClipboard(); });
    step([&] { platform::SetClipboardText(txtVersionList->Caption()); });
}

// KeyCode is set to 0 so the key goes no further once the window unloads.
void AboutKXWINForm::Form_KeyUp(int& KeyCode, int Shift) {
    if (KeyCode == forms::vbKeyEscape || IsAltLetter(KeyCode, Shift, 'o')) {
        KeyCode = 0;
        Unload();
    }
}

void AboutKXWINForm::Form_MouseMove(int, int, float, float) {
    step([&] {
        QString key = QStringLiteral("button_mini_enb");
        SetButtonState(lblcopy, ButtonNormal, lbl_lblcopy, key);
    });
}

void AboutKXWINForm::ResizecontrolDPI() {
    DpiRules rules;
    rules.exemptHeight = {QStringLiteral("lblcopy")};
    rules.exemptWidth = {QStringLiteral("lblcopy")};
    // The button keeps its design size in both directions. The caption colour is set again only
    // when the scale is above 1.
    if (::ResizecontrolDPI(this, rules) <= 1.0) return;
    if (getMajorVersion() >= 6) step([&] { Label4->setForeColor(0xFFFFFF); });
}
