#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <functional>

#include "../support/TestSupport.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Label.h"
#include "platform/forms/MultiLineTextBox.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/UniControls.h"

using namespace forms;

namespace {
class KitForm : public Form {
  public:
    KitForm() : Form("KitForm") {}
    PictureBox* picA = nullptr;
    Label* lblOnPic = nullptr;
    TextBox* txtA = nullptr;
    ComboBox* cboA = nullptr;
    UniLabel* lblMeasure = nullptr;
    ImageList* images = nullptr;
    QStringList log;
    bool swallowKeys = false;
    int resizes = 0;

  protected:
    void CreateControls() override {
        Make(picA, "picA");
        picA->Move(150, 150, 1500, 750);
        Make(lblOnPic, "lblOnPic", picA->container());
        lblOnPic->Move(0, 0, 600, 300);
        Make(txtA, "txtA");
        txtA->Move(150, 1200, 3000, 300);
        Make(cboA, "cboA");
        cboA->Move(150, 1650, 3000, 300);
        Make(lblMeasure, "lblMeasure");
        Make(images, "images");
    }
    void Form_KeyDown(int& KeyCode, int Shift) override {
        log << QString("form down %1 %2").arg(KeyCode).arg(Shift);
        if (swallowKeys) KeyCode = 0;
    }
    void Form_KeyUp(int& KeyCode, int Shift) override {
        log << QString("form up %1 %2").arg(KeyCode).arg(Shift);
    }
    void Form_Resize() override { ++resizes; }
};

QPixmap filled(int w, int h, QColor c) {
    QPixmap p(w, h);
    p.fill(c);
    return p;
}
}  // namespace

TEST(ControlKit, MouseEventsCarryTheRuntimeCodesAndClickFollowsALeftRelease) {
    KitForm f;
    f.Load();
    QStringList log;
    auto record = [&](const char* what) {
        return [&log, what](int b, int s, float x, float y) {
            log << QString("%1 %2 %3 %4 %5").arg(what).arg(b).arg(s).arg(x).arg(y);
        };
    };
    f.picA->onMouseDown = record("down");
    f.picA->onMouseUp = record("up");
    f.picA->onMouseMove = record("move");
    f.picA->onClick = [&] { log << "click"; };
    QWidget* w = f.picA->widget();
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        QStringList expected;
    } cases[] = {
        {Qt::LeftButton, {}, {"down 1 0 30 45", "up 1 0 30 45", "click"}},
        {Qt::RightButton, Qt::ShiftModifier, {"down 2 1 30 45", "up 2 1 30 45"}},
        {Qt::MiddleButton,
         Qt::ControlModifier | Qt::AltModifier,
         {"down 4 6 30 45", "up 4 6 30 45"}},
    };
    for (const Case& c : cases) {
        log.clear();
        QTest::mouseClick(w, c.button, c.mods, QPoint(2, 3));
        EXPECT_EQ(log, c.expected);
    }
    // Pressed inside, released outside: no Click. A move reports the buttons held.
    log.clear();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(2, 3));
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 5), w->mapToGlobal(QPointF(4, 5)), Qt::NoButton,
                     Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(500, 3));
    EXPECT_EQ(log, (QStringList{"down 1 0 30 45", "move 3 0 60 75", "up 1 0 7500 45"}));
    // A label on the picture keeps its events from the picture.
    log.clear();
    QTest::mouseClick(f.lblOnPic->widget(), Qt::LeftButton);
    EXPECT_TRUE(log.isEmpty());
}

TEST(ControlKit, KeysReachThePreviewingFormFirst) {
    KitForm f;
    f.KeyPreview = true;
    f.Load();
    f.txtA->onKeyDown = [&](int& k, int s) { f.log << QString("text down %1 %2").arg(k).arg(s); };
    f.txtA->onKeyUp = [&](int& k, int s) { f.log << QString("text up %1 %2").arg(k).arg(s); };
    QTest::keyClick(f.txtA->widget(), Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(f.log,
              (QStringList{"form down 16 1", "text down 16 1", "form down 65 1", "text down 65 1",
                           "form up 65 1", "text up 65 1", "form up 16 0", "text up 16 0"}));
    const QString typed = f.txtA->Text();
    EXPECT_EQ(typed.size(), 1);
    // The form may keep a key from the control.
    f.swallowKeys = true;
    f.log.clear();
    QTest::keyClick(f.txtA->widget(), Qt::Key_B);
    EXPECT_EQ(f.txtA->Text(), typed);
    EXPECT_EQ(f.log, (QStringList{"form down 66 0", "form up 66 0", "text up 66 0"}));
    // Without preview the form hears only keys sent to the window itself.
    f.KeyPreview = false;
    f.swallowKeys = false;
    f.log.clear();
    QTest::keyClick(f.txtA->widget(), Qt::Key_C);
    QTest::keyClick(f.window(), Qt::Key_Return);
    EXPECT_EQ(f.log,
              (QStringList{"text down 67 0", "text up 67 0", "form down 13 0", "form up 13 0"}));
}

// A key that comes while a control's own key handler lets events run is previewed like any
// other: by the same form while the handler pumps messages, and by a window the handler shows
// modally. The key being handled is not previewed a second time.
TEST(ControlKit, KeysThatComeWhileAControlHandlesItsOwnKeyAreStillPreviewed) {
    KitForm f, over;
    f.KeyPreview = over.KeyPreview = true;
    f.Load();
    for (const bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "a modal window over the form" : "messages pumped");
        f.log.clear();
        over.log.clear();
        QStringList heard;
        f.txtA->onKeyDown = [&](int& k, int) {
            heard << QString("text down %1").arg(k);
            if (k != vbKeyF1) return;
            if (modal) {
                over.Load();
                QTimer::singleShot(0, [&] {
                    QTest::keyClick(over.txtA->widget(), Qt::Key_B);
                    over.Hide();
                });
                over.Show(vbModal, &f);
            } else {
                QTimer::singleShot(0, [&] { QTest::keyClick(f.txtA->widget(), Qt::Key_B); });
                while (!heard.contains("text down 66")) platform::DoEvents();
            }
        };
        QTest::keyClick(f.txtA->widget(), Qt::Key_F1);
        if (modal) {
            EXPECT_EQ(f.log, (QStringList{"form down 112 0", "form up 112 0"}));
            EXPECT_EQ(over.log, (QStringList{"form down 66 0", "form up 66 0"}));
            EXPECT_EQ(over.txtA->Text(), "b");
        } else {
            EXPECT_EQ(f.log, (QStringList{"form down 112 0", "form down 66 0", "form up 66 0",
                                          "form up 112 0"}));
            EXPECT_EQ(heard, (QStringList{"text down 112", "text down 66"}));
        }
    }
    over.Unload();
}

TEST(ControlKit, KeysWithoutACodeAreTypedAndStillReachKeyPress) {
    KitForm f;
    f.KeyPreview = true;
    f.swallowKeys = true;  // the form keeps every key that has a code
    f.Load();
    const QString typed = QStringLiteral("@é€用");
    for (Control* box : std::initializer_list<Control*>{f.txtA, f.cboA}) {
        QStringList pressed;
        box->onKeyDown = [&](int& k, int) { k = 0; };
        box->onKeyPress = [&](int& a) { pressed << QString(QChar(a)); };
        f.log.clear();
        testing_support::TypeText(box->widget(), typed);
        EXPECT_EQ(pressed, (QStringList{"@", "é", "€", "用"})) << box->Name().toStdString();
        // Only Shift (for the at sign) has a code among them.
        EXPECT_EQ(f.log, (QStringList{"form down 16 1", "form up 16 0"}));
        // KeyPress may still keep such a key from the control.
        box->onKeyPress = [](int& a) { a = 0; };
        testing_support::TypeText(box->widget(), QStringLiteral("#"));
    }
    EXPECT_EQ(f.txtA->Text(), typed);
    EXPECT_EQ(f.cboA->Text(), typed);
    // Every typing sample reaches both boxes whole.
    f.swallowKeys = false;
    for (Control* box : std::initializer_list<Control*>{f.txtA, f.cboA}) {
        box->onKeyDown = nullptr;
        box->onKeyPress = nullptr;
    }
    for (const QString& sample : testing_support::TypingSamples()) {
        f.txtA->setText({});
        f.cboA->setText({});
        testing_support::TypeText(f.txtA->widget(), sample);
        testing_support::TypeText(f.cboA->widget(), sample);
        EXPECT_EQ(f.txtA->Text(), sample);
        EXPECT_EQ(f.cboA->Text(), sample);
    }
}

TEST(ControlKit, KeyCodesOfTheRuntime) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int code;
    } cases[] = {
        {Qt::Key_A, {}, 65},
        {Qt::Key_Z, Qt::ShiftModifier, 90},
        {Qt::Key_5, {}, 53},
        {Qt::Key_3, Qt::KeypadModifier, 99},
        {Qt::Key_Slash, Qt::KeypadModifier, 111},
        {Qt::Key_F1, {}, 112},
        {Qt::Key_F10, {}, 121},
        {Qt::Key_Return, {}, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Escape, {}, 27},
        {Qt::Key_Home, {}, 36},
        {Qt::Key_End, {}, 35},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(VbKeyCode(&e), c.code) << c.key;
    }
    EXPECT_EQ(VbShift(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier), 5);
}

TEST(ControlKit, ImageListsAndPictures) {
    KitForm f;
    f.Load();
    f.images->Add("kx_red", filled(8, 4, Qt::red));
    f.images->Add("kx_blue", filled(16, 16, Qt::blue));
    const StdPicture red = f.images->ListImages("KX_RED").Picture;  // keys ignore case
    EXPECT_NE(red.Handle(), 0);
    EXPECT_EQ(red.Handle(), f.images->ListImages("kx_red").Picture.Handle());
    EXPECT_NE(red.Handle(), f.images->ListImages(2).Picture.Handle());
    try {
        f.images->ListImages("kx_green");
        FAIL() << "a missing key must raise";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number, 35601);
        EXPECT_EQ(e.Description, "Element not found");
    }
    EXPECT_THROW(f.images->Add("kx_red", filled(1, 1, Qt::red)), VbError);

    // A picture drawn when first used: drawn once, on the first ListImages, keeping its place
    // and handle; its key counts as taken before it is drawn.
    int draws = 0;
    f.images->AddDrawnWhenUsed("kx_later", [&] {
        ++draws;
        return filled(4, 2, Qt::green);
    });
    EXPECT_EQ(draws, 0);
    EXPECT_TRUE(f.images->Exists("KX_LATER"));
    EXPECT_EQ(f.images->Count(), 3);
    EXPECT_THROW(f.images->AddDrawnWhenUsed("kx_later", [] { return QPixmap(); }), VbError);
    EXPECT_EQ(draws, 0);
    const ListImage& later = f.images->ListImages(3);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(later.Key, "kx_later");
    EXPECT_EQ(later.Picture.PixelWidth(), 4);
    EXPECT_NE(later.Picture.Handle(), 0);
    EXPECT_EQ(f.images->ListImages("kx_later").Picture.Handle(), later.Picture.Handle());
    EXPECT_EQ(draws, 1);

    // AutoSize fits the picture box to its picture; a copy keeps the handle.
    f.picA->setAutoSize(true);
    f.picA->setPicture(red);
    EXPECT_EQ(f.picA->Picture().Handle(), red.Handle());
    EXPECT_EQ(f.picA->Width(), 8 * 15);
    EXPECT_EQ(f.picA->Height(), 4 * 15);

    // What is painted stays until Cls; the picture stays too.
    f.picA->setAutoSize(false);
    f.picA->Move(150, 150, 600, 600);
    f.picA->setBackColor(0xFFFFFF);
    f.picA->PaintPicture(f.images->ListImages("kx_blue").Picture, 300, 300);
    QImage shot = f.picA->Snapshot();
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(25, 25), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(15, 2), QColor(Qt::white));
    f.picA->widget()->update();
    EXPECT_EQ(f.picA->Snapshot().pixelColor(25, 25), QColor(Qt::blue));
    f.picA->Cls();
    EXPECT_EQ(f.picA->Snapshot().pixelColor(25, 25), QColor(Qt::white));

    // The form's own drawing surface, in twips or pixels.
    f.Move(0, 0, 3000, 3000);
    f.setBackColor(0xFFFFFF);
    f.setScaleMode(vbPixels);
    f.PaintPicture(f.images->ListImages("kx_blue").Picture, 100, 150);
    QImage form = f.window()->grab().toImage();
    EXPECT_EQ(form.pixelColor(105, 155), QColor(Qt::blue));
    f.Cls();
    EXPECT_EQ(f.window()->grab().toImage().pixelColor(105, 155), QColor(Qt::white));
}

// A picture of a known size is handed out, sized to and compared without being drawn; it is
// drawn once, for all its copies, when it is first painted.
TEST(ControlKit, PicturesOfAKnownSizeAreDrawnWhenFirstPainted) {
    KitForm f;
    f.Load();
    int draws = 0;
    f.images->AddDrawnWhenUsed(
        "kx_sized",
        [&] {
            ++draws;
            return filled(10, 6, Qt::magenta);
        },
        QSize(10, 6));
    const StdPicture pic = f.images->ListImages("kx_sized").Picture;
    EXPECT_EQ(draws, 0);
    EXPECT_FALSE(pic.IsNull());
    EXPECT_FALSE(pic.IsDrawn());
    EXPECT_NE(pic.Handle(), 0);
    EXPECT_EQ(f.images->ListImages(1).Picture.Handle(), pic.Handle());
    EXPECT_EQ(pic.PixelWidth(), 10);
    EXPECT_EQ(pic.PixelHeight(), 6);

    f.picA->setAutoSize(true);
    f.picA->setPicture(pic);
    EXPECT_EQ(f.picA->Width(), 10 * 15);
    EXPECT_EQ(f.picA->Height(), 6 * 15);
    EXPECT_EQ(draws, 0);

    // An icon of it knows its size without drawing it either.
    const QIcon icon = pic.Icon();
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.actualSize(QSize(16, 16)), QSize(10, 6));
    EXPECT_EQ(icon.actualSize(QSize(5, 5)), QSize(5, 3));
    EXPECT_EQ(draws, 0);

    // Shown and painted: drawn now, once, and the copies in the icon and the list share it.
    f.Show();
    EXPECT_EQ(f.picA->Snapshot().pixelColor(5, 3), QColor(Qt::magenta));
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(f.images->ListImages("kx_sized").Picture.IsDrawn());
    EXPECT_EQ(icon.pixmap(QSize(10, 6)).toImage().pixelColor(5, 3), QColor(Qt::magenta));
    EXPECT_EQ(draws, 1);

    // A drawing of another size than promised is fitted to the promised size.
    f.images->AddDrawnWhenUsed(
        "kx_wrong", [] { return filled(20, 20, Qt::cyan); }, QSize(4, 4));
    EXPECT_EQ(f.images->ListImages("kx_wrong").Picture.pixmap().size(), QSize(4, 4));
    // No size, or an empty one: drawn on the first ListImages as before.
    f.images->AddDrawnWhenUsed("kx_unsized", [&] {
        ++draws;
        return filled(3, 3, Qt::red);
    });
    EXPECT_TRUE(f.images->ListImages("kx_unsized").Picture.IsDrawn());
    EXPECT_EQ(draws, 2);
    EXPECT_TRUE(StdPicture(QSize(0, 5), [] { return filled(1, 1, Qt::red); }).IsNull());
    EXPECT_TRUE(StdPicture().Icon().isNull());
}

// A list filled from another hands out the same pictures: an image still to be drawn is drawn
// once for both lists, whichever is asked first; keys the list has already keep its own image.
TEST(ControlKit, ImageListFilledFromAnotherSharesItsPictures) {
    int draws = 0;
    ImageList source(nullptr, "source");
    source.AddDrawnWhenUsed(
        "kx_sized", [] { return filled(6, 6, Qt::red); }, QSize(6, 6));
    source.AddDrawnWhenUsed("kx_unsized", [&] {
        ++draws;
        return filled(3, 2, Qt::blue);
    });
    source.Add("kx_mine", filled(2, 2, Qt::green));
    ImageList first(nullptr, "first"), second(nullptr, "second");
    first.Add("KX_MINE", filled(5, 5, Qt::black));
    first.AddFrom(source);
    second.AddFrom(source);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(first.Count(), 3);
    EXPECT_EQ(second.Count(), 3);
    EXPECT_EQ(second.ListImages(2).Key, "kx_unsized");
    EXPECT_EQ(first.ListImages(3).Key, "kx_unsized");

    const long long unsized = first.ListImages("kx_unsized").Picture.Handle();
    EXPECT_EQ(draws, 1);
    EXPECT_NE(unsized, 0);
    EXPECT_EQ(second.ListImages("kx_unsized").Picture.Handle(), unsized);
    EXPECT_EQ(source.ListImages("kx_unsized").Picture.Handle(), unsized);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(second.ListImages("kx_unsized").Picture.PixelWidth(), 3);
    EXPECT_EQ(first.ListImages("kx_sized").Picture.Handle(),
              source.ListImages("kx_sized").Picture.Handle());
    EXPECT_EQ(first.ListImages("kx_mine").Picture.PixelWidth(), 5);
    EXPECT_EQ(second.ListImages("kx_mine").Picture.Handle(),
              source.ListImages("kx_mine").Picture.Handle());
}

TEST(ControlKit, UnicodeLabelSizesItselfToItsText) {
    KitForm f;
    f.Load();
    UniLabel* l = f.lblMeasure;
    l->setAutoSize(true);
    const QFontMetrics fm(l->label()->font());
    l->setCaption("Tom & Jerry");  // no access keys: shown as it stands
    EXPECT_EQ(l->label()->text(), "Tom & Jerry");
    const int oneLine = l->Height();
    EXPECT_NEAR(l->Width(), fm.horizontalAdvance("Tom & Jerry") * 15, 30);
    // With word wrap it keeps its width when the text needs wrapping, and shrinks otherwise.
    l->setWordWrap(true);
    l->setWidth(1500);
    l->setCaption(QString(60, 'w'));  // one long word wraps anywhere
    EXPECT_EQ(l->Width(), 1500);
    EXPECT_GE(l->Height(), 3 * oneLine);
    l->setCaption("ok");
    EXPECT_LT(l->Width(), 1500);
    EXPECT_EQ(l->Height(), oneLine);
    l->setCaption("one\r\ntwo");
    EXPECT_EQ(l->Height(), 2 * oneLine);
}

TEST(ControlKit, UnicodeLabelCanWrapAtBlanksOnly) {
    KitForm f;
    f.Load();
    UniLabel* l = f.lblMeasure;
    l->setWordWrap(true);
    l->setWrapAtBlanks(true);
    const QString text =
        "See https://www.orvane-quillmere.example/help/restore-folders.html or "
        "ask support-desk.orvane-quillmere.example today";
    // Wide enough for the widest word: every break is at a blank.
    const int wide = l->WidestWordPx(text) + 1;
    QStringList lines = l->WrappedLines(text, wide);
    EXPECT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(' '), text);
    // Narrower than a word: that word alone is broken, nothing is lost or drawn outside.
    const int narrow = wide / 2;
    lines = l->WrappedLines(text, narrow);
    EXPECT_EQ(lines.join("").remove(' '), QString(text).remove(' '));
    for (const QString& line : lines) EXPECT_LE(l->TextSize(line, 0).width(), narrow);
    EXPECT_EQ(l->TextSize(text, narrow).height(),
              lines.size() * QFontMetrics(l->label()->font()).lineSpacing());
}

TEST(ControlKit, TextBoxSelectionAndKeys) {
    KitForm f;
    f.Load();
    TextBox* t = f.txtA;
    t->setText("Holiday photos");
    t->setSelStart(8);
    t->setSelLength(100);
    EXPECT_EQ(t->SelStart(), 8);
    EXPECT_EQ(t->SelLength(), 6);
    EXPECT_EQ(t->SelText(), "photos");
    SendKeys(t->widget(), "{home}+{end}");
    EXPECT_EQ(t->SelStart(), 0);
    EXPECT_EQ(t->SelLength(), 14);
    // Alt with a letter is a command, never typed; Locked keeps the text.
    QTest::keyClick(t->widget(), Qt::Key_End);
    QTest::keyClick(t->widget(), Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(t->Text(), "Holiday photos");
    t->setLocked(true);
    QTest::keyClicks(t->widget(), "abc");
    EXPECT_EQ(t->Text(), "Holiday photos");
    t->setPasswordChar("*");
    EXPECT_EQ(t->edit()->displayText().size(), 14);
    EXPECT_NE(t->edit()->displayText(), "Holiday photos");
    EXPECT_EQ(t->Text(), "Holiday photos");
}

namespace {
// One text box of each kind, on a form that previews the keys as the client's windows do.
class BoxesForm : public Form {
  public:
    BoxesForm() : Form("BoxesForm") { KeyPreview = true; }
    TextBox* txtPlain = nullptr;
    UniTextBoxEx* txtUni = nullptr;
    MultiLineTextBox* txtMulti = nullptr;
    QStringList commands;  // the Alt keys (Alt alone held) the form heard go up

  protected:
    void CreateControls() override {
        Make(txtPlain, "txtPlain");
        Make(txtUni, "txtUni");
        Make(txtMulti, "txtMulti");
        txtMulti->Move(150, 1200, 4000, 1500);
    }
    void Form_KeyUp(int& KeyCode, int Shift) override {
        if (Shift == vbAltMask && KeyCode >= '0' && KeyCode <= 'Z')
            commands << QString(QChar(KeyCode));
    }
};
}  // namespace

// Alt with a character key is a command of the window in every kind of text box: the box types
// nothing and the window hears the key. Ctrl+Alt, which AltGr gives on some layouts, still
// types its character, and so does every key typed without Alt.
TEST(ControlKit, AltWithACharacterIsACommandInEveryKindOfTextBox) {
    BoxesForm f;
    f.Load();
    f.Show();
    const QString typed = QString::fromUtf8("Body one. @ _ ! # + ? Élan çà ß € 中");
    struct Kind {
        const char* what;
        QWidget* edit;
        std::function<QString()> text;
    } kinds[] = {
        {"TextBox", f.txtPlain->widget(), [&] { return f.txtPlain->Text(); }},
        {"UniTextBoxEx", f.txtUni->widget(), [&] { return f.txtUni->Text(); }},
        {"MultiLineTextBox", f.txtMulti->widget(), [&] { return f.txtMulti->Text(); }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        f.commands.clear();
        k.edit->setFocus();
        testing_support::TypeText(k.edit, typed);
        QTest::keyClick(k.edit, Qt::Key_S, Qt::AltModifier);
        QTest::keyClick(k.edit, Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(k.edit, Qt::Key_1, Qt::AltModifier);
        // AltGr as Ctrl+Alt: the euro sign (AltGr+E) and the at sign (AltGr+Q).
        QTest::sendKeyEvent(QTest::Click, k.edit, Qt::Key_E, QString::fromUtf8("€"),
                            Qt::ControlModifier | Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Click, k.edit, Qt::Key_Q, QString("@"),
                            Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(k.text(), typed + QString::fromUtf8("€@"));
        EXPECT_EQ(f.commands, (QStringList{"S", "1"}));
    }
}

TEST(ControlKit, FormKeepsTwipsAndHearsOfEverySizeChange) {
    KitForm f;
    f.Load();
    const int before = f.resizes;
    f.Move(100, 200, 7100, 2160);  // 473.33 x 144 pixels
    EXPECT_EQ(f.Width(), 7100);
    EXPECT_EQ(f.Height(), 2160);
    EXPECT_EQ(f.Left(), 100);
    EXPECT_EQ(f.window()->width(), 473);
    EXPECT_GT(f.resizes, before) << "a hidden window's size change reaches Form_Resize";
    f.window()->resize(500, 144);  // changed by someone else: read from the window
    EXPECT_EQ(f.Width(), 7500);

    // Centred on the work area when first shown.
    Screen::SetWorkAreaPixels(QRect(0, 0, 1000, 800));
    KitForm g;
    g.BorderStyle = 0;
    g.StartUpPosition = vbStartUpScreen;
    g.Load();
    g.Move(0, 0, 6000, 3000);
    g.Show();
    EXPECT_EQ(g.window()->frameGeometry().center(), QPoint(499, 399));
    Screen::Reset();
}
