/*
 * Checks the window helpers: rounded region sizes and borders, title band tiling, button looks,
 * the work area, path wrapping to a label width, DPI scaling of layouts, the input box layout,
 * help pages and Alt keys. KitForm is a small window with one control of each kind the helpers
 * walk, laid out in twips. Tests that set twips per pixel call Screen::Reset afterwards so later
 * tests measure at the default scale.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/FrmInputBox.h"
#include "core/Globals.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"
#include "platform/Shell.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"
#include "remoteops/Deleteremotefrm.h"
#include "restore/frmProgressDisplay.h"

using namespace testing_support;

namespace {
// A window of the client's kind with one of each control the kit walks.
class KitForm : public forms::Form {
  public:
    // Sets BorderStyle to 0 for every KitForm.
    explicit KitForm(const QString& name = "KitForm") : Form(name) { BorderStyle = 0; }
    forms::Label* lblA = nullptr;
    forms::PictureBox* picFace = nullptr;
    forms::Label* lblFace = nullptr;
    forms::ComboBox* cmbFrequency = nullptr;
    forms::UniComboEx* cmbDrive = nullptr;
    forms::TextBox* txtName = nullptr;

  protected:
    // Window size and control positions are in twips. lblFace is placed inside picFace's
    // container, so its coordinates are relative to the picture.
    void CreateControls() override {
        Move(0, 0, 6000, 3000);
        Make(lblA, "lblA");
        lblA->Move(300, 600, 1500, 450);
        Make(picFace, "picFace");
        picFace->Move(1200, 1500, 1095, 345);
        Make(lblFace, "lblFace", picFace->container());
        lblFace->Move(60, 45, 990, 255);
        Make(cmbFrequency, "cmbFrequency");
        cmbFrequency->Move(300, 2100, 2400, 315);
        Make(cmbDrive, "cmbDrive");
        cmbDrive->Move(3000, 2100, 2400, 315);
        Make(txtName, "txtName");
        txtName->Move(150, 150, 3000, 300);
    }
};

// The control's rectangle in the units its own accessors report.
QRect geometryOf(forms::Control* c) {
    return QRect(c->Left(), c->Top(), c->Width(), c->Height());
}
}  // namespace

// Each window name adds its own offset to the width and height, and names are matched in exact
// case: "Login" gives one extra row while "LOGIN" adds one to both sides. Names not in the table
// get the same result as "SomeOtherWindow".
TEST(WindowKit, RegionSizeFollowsTheWindowName) {
    struct Case {
        const char* name;
        int W, H, right, bottom;
    } cases[] = {
        {"PreStatus", 100, 50, 102, 52},     {"prestatus", 101, 50, 102, 52},
        {"Login", 100, 50, 100, 51},         {"LOGIN", 101, 51, 102, 52},
        {"MesgBox", 473, 169, 474, 170},     {"frmprogressdisplay", 10, 10, 10, 11},
        {"FrmInputBox", 450, 170, 451, 171}, {"AboutKXWIN", 10, 10, 11, 11},
        {"Proxysetting", 10, 10, 11, 12},    {"Proxysetting", 10, 11, 11, 12},
        {"SomeOtherWindow", 10, 10, 10, 11}, {"Deleteremotefrm", 11, 11, 12, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundedRegionSize(c.name, c.W, c.H), QSize(c.right, c.bottom)) << c.name << c.W;
}

// RoundedBorder must put back whatever scale mode the window had and keeps no region of its own
// once the window has it.
TEST(WindowKit, RoundedBorderCutsTheCornersAndKeepsTheScaleMode) {
    KitForm frm("Login");
    frm.Load();
    for (int mode : {forms::vbTwips, forms::vbPixels}) {
        frm.setScaleMode(mode);
        clsRounder rounder;
        rounder.RoundedBorder(&frm);
        EXPECT_FALSE(rounder.HoldsRegion());
        EXPECT_EQ(frm.ScaleMode(), mode);
    }
    // 6000 x 3000 twips is 400 x 200 pixels; "Login" gives 400 x 201.
    QRegion r = frm.WindowRegion();
    EXPECT_EQ(r.boundingRect(), QRect(0, 0, 400, 201));
    // The corners are cut in steps: the corner pixel and its two neighbours are outside, while (1,
    // 1) and the third pixel along each edge are inside.
    for (QPoint out : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(399, 0), QPoint(0, 200)})
        EXPECT_FALSE(r.contains(out)) << out.x() << "," << out.y();
    for (QPoint in : {QPoint(2, 0), QPoint(1, 1), QPoint(0, 2), QPoint(200, 100), QPoint(397, 0)})
        EXPECT_TRUE(r.contains(in)) << in.x() << "," << in.y();
}

// An offset equal to the width is included when the width is an exact multiple of the tile; a zero
// tile gives no offsets.
TEST(WindowKit, TitleBandsTileAcrossTheWindow) {
    struct Case {
        int tile, width;
        std::vector<int> at;
    } cases[] = {
        {120, 480, {0, 120, 240, 360, 480}},  // an exact multiple paints a tile at the edge
        {120, 479, {0, 120, 240, 360}},
        {120, 60, {0}},
        {0, 480, {}},  // no width: no tiling
    };
    for (const Case& c : cases) EXPECT_EQ(TileOffsets(c.tile, c.width), c.at) << c.width;

    for (bool big : {true, false}) {
        KitForm frm;
        frm.Load();
        frm.setBackColor(0xFFFFFF);
        clsRounder rounder;
        if (big)
            rounder.SetImagetoScreen(&frm);
        else
            rounder.SetImagetoScreenSmall(&frm);
        // Band heights are in pixels; the holder's height is checked in twips at 15 per pixel.
        const int bandHeight = big ? 33 : 24;
        forms::PictureBox* centre = big ? Ruzud->piccentre1 : Ruzud->piccentre2;
        EXPECT_EQ(centre->Picture().Handle(),
                  Ruzud->ImageList1QM->ListImages(big ? "kx_big_cntr_bdr" : "kx_small_cntr_bdr")
                      .Picture.Handle());
        EXPECT_EQ(centre->Height(), bandHeight * 15) << "the holder takes its picture's size";
        QImage shot = frm.window()->grab().toImage();
        // Every seventh pixel of row 5 must be clearly blue, showing the band covers the full
        // width. The row just below the band keeps the white back colour.
        for (int x = 0; x < shot.width(); x += 7) {
            QColor c = shot.pixelColor(x, 5);  // above the text box
            EXPECT_GT(c.blue(), c.red() + 60) << "x " << x;
        }
        EXPECT_EQ(shot.pixelColor(200, bandHeight + 3), QColor(Qt::white));
    }
}

TEST(WindowKit, ButtonLooks) {
    KitForm frm;
    frm.Load();
    auto handle = [](const char* key) {
        return Ruzud->ImageList4QM->ListImages(key).Picture.Handle();
    };
    // The cases run in order on one picture, and later cases rely on that. Looks 7 and the missing
    // key expect the face left by the "button_med_ovr" case.
    struct Case {
        short look;
        bool pictureEnabled;
        QString keyIn, keyOut;
        unsigned colour;
        long long face;
    } cases[] = {
        {0, true, "", "button_enb", kCaptionBlack, handle("button_enb")},
        {1, true, "", "button_ovr", kCaptionWhite, handle("button_ovr")},
        {2, true, "", "button_enb", kCaptionGrey, handle("button_enb")},
        {1, false, "", "button_ovr", kCaptionGrey, handle("button_ovr")},
        {1, true, "button_med_ovr", "button_med_ovr", kCaptionWhite, handle("button_med_ovr")},
        // Another look: only the disabled-picture rule; the empty key finds no image.
        {7, true, "", "", kCaptionWhite, handle("button_med_ovr")},
        {7, false, "", "", kCaptionGrey, handle("button_med_ovr")},
        // A missing image leaves the picture as it was.
        {0, true, "no_such_key", "no_such_key", kCaptionBlack, handle("button_med_ovr")},
    };
    for (const Case& c : cases) {
        frm.picFace->setEnabled(c.pictureEnabled);
        QString key = c.keyIn;
        SetButtonState(frm.picFace, c.look, frm.lblFace, key);
        EXPECT_EQ(key, c.keyOut) << c.look << c.keyIn.toStdString();
        EXPECT_EQ(frm.lblFace->ForeColor(), c.colour) << c.look << c.keyIn.toStdString();
        EXPECT_EQ(frm.picFace->Picture().Handle(), c.face) << c.look << c.keyIn.toStdString();
    }
    // The disabled look also disables the label, and the normal look enables it again.
    frm.picFace->setEnabled(true);
    SetButtonState(frm.picFace, ButtonDisabled, frm.lblFace);
    EXPECT_FALSE(frm.lblFace->Enabled());
    SetButtonState(frm.picFace, ButtonNormal, frm.lblFace);
    EXPECT_TRUE(frm.lblFace->Enabled());
}

TEST(WindowKit, WorkAreaInPixelsOrTwips) {
    // Pixel values are multiplied by twips per pixel when twips are asked for: 8 * 15 = 120 and
    // 1272 * 15 = 19080.
    forms::Screen::SetWorkAreaPixels(QRect(8, 30, 1272, 690));
    struct Case {
        int tpp;
        bool twips;
        QRect expected;
    } cases[] = {
        {15, false, QRect(8, 30, 1272, 690)},
        {15, true, QRect(120, 450, 19080, 10350)},
        {10, true, QRect(80, 300, 12720, 6900)},
    };
    for (const Case& c : cases) {
        forms::Screen::SetTwipsPerPixel(c.tpp, c.tpp);
        int l = -1, t = -1, w = -1, h = -1;
        GetWorkArea(l, t, w, h, c.twips);
        EXPECT_EQ(QRect(l, t, w, h), c.expected) << c.tpp << c.twips;
    }
    forms::Screen::Reset();
}

// FitsWidth is true when the text is exactly as wide as the limit, and it puts the measuring
// label's caption back to a single space.
TEST(WindowKit, PathsAreWrappedToTheLabelWidth) {
    forms::UniLabel* measure = frmProgressDisplay->lblTempDummy;
    auto widthOf = [&](const QString& t) {
        measure->setCaption(t);
        int w = measure->Width();
        measure->setCaption(" ");
        return w;
    };
    const QString a40(40, 'a');
    const int w40 = widthOf(a40);
    EXPECT_TRUE(FitsWidth(a40, w40));  // exactly as wide as the limit
    EXPECT_FALSE(FitsWidth(a40 + "a", w40));
    EXPECT_EQ(measure->Caption(), " ");

    const QString crlf = "\r\n";
    const QString p31 = QString(31, 'b');
    struct Case {
        QString path;
        int width;
        QString expected;
    } cases[] = {
        {"", w40, ""},
        {QString(29, 'a'), w40, QString(29, 'a')},
        {QString(30, 'a'), w40, QString(30, 'a') + crlf},
        {p31, widthOf(p31), p31 + crlf},
        {p31, widthOf(p31.left(30)), p31.left(30) + crlf + "b"},
        // Lines of 40 (the longest that fits), the rest on the last line.
        {QString(100, 'a'), w40, a40 + crlf + a40 + crlf + QString(20, 'a')},
        // Never fewer than 30 characters, however narrow the label.
        {QString(70, 'a'), 1, QString(30, 'a') + crlf + QString(30, 'a') + crlf + QString(10, 'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapPathToWidth(c.path, c.width), c.expected) << c.path.size() << " " << c.width;
    // Wrapping loads no window: a delete window that is not up stays down.
    WrapPathToWidth(QString(70, 'a'), w40);
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
    // The measuring and delete labels take the progress window's file-name font size.
    Deleteremotefrm->Load();
    // The wrap copies the progress window's file-name font size onto the measuring label and the
    // delete window's path text.
    frmProgressDisplay->txtRsyncFileName1->setFontSize(11);
    WrapPathToWidth("x", 100);
    EXPECT_DOUBLE_EQ(measure->FontSize(), 11);
    EXPECT_DOUBLE_EQ(Deleteremotefrm->Delfilepathtxt->FontSize(), 11);
    // Without the progress window, the same font measures the same widths.
    frmProgressDisplay.Unload();
    EXPECT_TRUE(FitsWidth(a40, w40));
    EXPECT_FALSE(FitsWidth(a40 + "a", w40));
    EXPECT_FALSE(frmProgressDisplay.IsLoaded());
}

// The wrap measures with the font alone: it loads no window, and its lines are the ones the
// measuring label gives when it is set to each longer run in turn.
TEST(WindowKit, PathWrappingLoadsNoWindowAndMatchesTheLabel) {
    // The paths mix accented and wide characters, repeated narrow and wide letters, trailing
    // spaces and a bracketed prefix.
    const QStringList paths = {
        "/users/alice/Files/Documents/Reports 2024/Quarter one/summary final (2).docx",
        QString::fromUtf8(
            "/users/ana/Files/Fotos/Año nuevo €/Ünïcödé ñame with spaces/IMG_0001.JPG"),
        QString::fromUtf8(
            "/users/kim/Files/写真/東京 旅行/2019年/さくら 桜の木の下で撮った写真.png"),
        "/users/bob/Files/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/trailing   ",
        QString(200, 'W'),
        "[Full Backup] /users/x/Files/iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii.txt",
    };
    // Widths from 1, which forces 30-character lines, to wide enough for long lines.
    const int widths[] = {1, 1500, 4670, 5070, 9000};
    std::vector<QString> unloaded;
    for (const QString& p : paths)
        for (int w : widths) unloaded.push_back(WrapPathToWidth(p, w));
    EXPECT_FALSE(frmProgressDisplay.IsLoaded());
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());

    // The same lines by setting the measuring label's caption, one more character at a time.
    forms::UniLabel* measure = frmProgressDisplay->lblTempDummy;
    auto fits = [&](const QString& text, int width) {
        measure->setCaption(text);
        const bool fit = measure->Width() <= width;
        measure->setCaption(" ");
        return fit;
    };
    // Reference wrap with 1-based positions. For 100 'a's at the 40-character width: the first 30
    // are taken (i = 30), and the run from s = 1 grows until 41 characters fail at j = 11.
    // Characters 31 to 40 and a break are added, then s = i = 41. Characters 41 to 70 are added
    // and i becomes 70. The next run fails at j = 11, adding 71 to 80 and a break. Characters 81
    // to 100 finish the text.
    auto byLabel = [&](const QString& path, int width) {
        auto mid = [&](int start, int length) { return path.mid(start - 1, std::max(0, length)); };
        const int n = path.size();
        int i = 1, s = 1;
        QString result;
        while (i <= n) {
            if (result.isEmpty()) {
                result = path.left(30);
                i = 30;
                continue;
            }
            int j = 1;
            for (; j <= n - i; ++j)
                if (!fits(mid(s, 30 + j), width)) break;
            result += mid(i + 1, j - 1) + "\r\n";
            s = i + j;
            i = i + j;
            if (i <= n) {
                result += mid(i, 30);
                i += 29;
            }
        }
        return result;
    };
    size_t k = 0;
    for (const QString& p : paths)
        for (int w : widths) {
            EXPECT_EQ(unloaded[k], byLabel(p, w)) << p.toStdString() << " " << w;
            // A second wrap, after the measuring label has been used directly, still gives the
            // same lines.
            EXPECT_EQ(WrapPathToWidth(p, w), unloaded[k]) << p.toStdString() << " " << w;
            ++k;
        }
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
}

// The factor is 15 divided by twips per pixel, and every position and size is divided by it and
// rounded with VbRound. Combo boxes keep their height, the exempt name keeps its width, and
// TextBox controls are not touched at all.
TEST(WindowKit, HighDpiLayoutDividesByTheDpiFactor) {
    struct Case {
        int tpp;
        double factor;
    } cases[] = {{15, 1.0}, {12, 1.25}, {10, 1.5}};
    for (const Case& c : cases) {
        forms::Screen::SetTwipsPerPixel(c.tpp, c.tpp);
        KitForm frm;
        frm.Load();
        DpiRules rules;
        rules.exemptWidth = {"cmbFrequency"};
        rules.skipTypes = {"TextBox"};
        EXPECT_DOUBLE_EQ(ResizecontrolDPI(&frm, rules), c.factor);
        auto d = [&](int v) { return int(VbRound(v / c.factor)); };
        EXPECT_EQ(frm.Width(), d(6000)) << c.tpp;
        EXPECT_EQ(frm.Height(), d(3000)) << c.tpp;
        EXPECT_EQ(geometryOf(frm.lblA), QRect(d(300), d(600), d(1500), d(450))) << c.tpp;
        EXPECT_EQ(geometryOf(frm.lblFace), QRect(d(60), d(45), d(990), d(255))) << c.tpp;
        // Combo boxes keep their height; an exempt name keeps its width; skipped kinds stay.
        EXPECT_EQ(geometryOf(frm.cmbFrequency), QRect(d(300), d(2100), 2400, 315)) << c.tpp;
        EXPECT_EQ(geometryOf(frm.cmbDrive), QRect(d(3000), d(2100), d(2400), 315)) << c.tpp;
        EXPECT_EQ(geometryOf(frm.txtName), QRect(150, 150, 3000, 300)) << c.tpp;
    }
    forms::Screen::Reset();
}

TEST(WindowKit, InputBoxAtHighDpi) {
    struct Case {
        int tpp;
        QRect text, close;
        int titleTop;
        QSize window;
    } cases[] = {
        {15, QRect(300, 1380, 6075, 315), QRect(6255, 87, 375, 240), 110, QSize(6750, 2550)},
        {10, QRect(200, 920, 4050, 210), QRect(4170, 58, 290, 190), 50, QSize(4500, 1700)},
    };
    for (const Case& c : cases) {
        forms::Screen::SetTwipsPerPixel(c.tpp, c.tpp);
        // A queued empty answer lets ShowInputMessage return without anyone typing.
        FrmInputBoxForm::QueueText("");
        FrmInputBox->ShowInputMessage("Enter the name of the folder", "T", "");
        FrmInputBox->Move(0, 0);  // loaded again, for a look at its layout
        EXPECT_EQ(geometryOf(FrmInputBox->txtbksetname), c.text) << c.tpp;
        EXPECT_EQ(geometryOf(FrmInputBox->PicClose), c.close) << c.tpp;
        EXPECT_EQ(FrmInputBox->lblTitle->Top(), c.titleTop) << c.tpp;
        EXPECT_EQ(QSize(FrmInputBox->Width(), FrmInputBox->Height()), c.window) << c.tpp;
        FrmInputBox.Unload();
    }
    forms::Screen::Reset();
}

TEST(WindowKit, HelpTopicsOpenOurOwnPagesInTheBrowser) {
    QString dir = NewTempFolder();
    QString args = dir + "/args";
    // The opener script appends its first argument to the args file, one line per call.
    WriteFile(dir + "/opener.sh",
              QString("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(args).toUtf8());
    QFile::setPermissions(dir + "/opener.sh", QFile::ReadOwner | QFile::ExeOwner);
    platform::SetShellOpener({dir + "/opener.sh"});

    KitForm frm("frmSearchRemote");
    frm.Load();
    QStringList pages;
    for (const QString& topic :
         {kHelpRestoreFolders, kHelpViewLogs, kHelpSearch, kHelpProxySettings}) {
        ShowHelpFile(&frm, topic);
        // Each expected page is the file name in the topic's last '/' section.
        pages << QFileInfo(topic.section('/', -1)).fileName();
    }
    QStringList opened = QString::fromUtf8(FileBytes(args)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(opened.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(opened[i].endsWith("/help/" + pages[i])) << opened[i].toStdString();
        EXPECT_TRUE(QFileInfo(opened[i]).isFile()) << opened[i].toStdString();
    }
    QStringList trace = TraceLines();
    // The enter line joins the window name and the topic with no space between them.
    EXPECT_EQ(trace.first(), "Enter ShowHelpFilefrmSearchRemote" + kHelpRestoreFolders);
    EXPECT_EQ(trace.count("Exit ShowHelpFile"), 4);

    // A topic that climbs out of the help folder with ".." is refused with a trace line and opens
    // nothing, so the record still has four lines.
    ShowHelpFile(&frm, "OrvaneQM.chm::/../../etc/passwd");
    EXPECT_EQ(TraceLines().last(),
              "Could not exit normally from ShowHelpFile. Reason: Invalid help topic");
    EXPECT_EQ(QString::fromUtf8(FileBytes(args)).count('\n'), 4);
}

// True only for Alt alone (shift 4) and a key code equal to the uppercase letter. Shift with Alt
// (5), Ctrl with Alt (6) and other codes are not commands.
TEST(WindowKit, AltLetterAndIconFile) {
    struct Case {
        int code, shift;
        char letter;
        bool command;
    } cases[] = {
        {'C', 4, 'c', true},  {'C', 0, 'c', false}, {'C', 5, 'c', false},
        {'C', 6, 'c', false}, {99, 4, 'c', false},  // numeric keypad 3
        {112, 4, 'p', false},                       // F1
        {'Y', 4, 'y', true},  {'N', 4, 'y', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAltLetter(c.code, c.shift, c.letter), c.command) << c.code << " " << c.shift;

    KitForm frm;
    frm.Load();
    SetFormIconFromFile(&frm);  // no icon file is named
    EXPECT_TRUE(frm.Icon().IsNull());
    strIconFile = NewTempFolder() + "/icon.png";
    // A 16 x 16 PNG gives the form an icon; the global is cleared afterwards so later tests have
    // no icon file.
    QPixmap(16, 16).save(strIconFile);
    SetFormIconFromFile(&frm);
    EXPECT_FALSE(frm.Icon().IsNull());
    strIconFile.clear();
}
