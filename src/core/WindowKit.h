#pragma once
// The shared pieces of the skinned windows: picture-button looks, the desktop work area, window
// icons, help topics, fitting paths into labels, the layout for screens above 96 dots per inch,
// and the patterns every window repeats (caption drag, Alt-key commands, select-all on focus).
#include <QString>
#include <QStringList>

class QWidget;

namespace forms {
class Control;
class Form;
class PictureBox;
class ImageList;
class Label;
class TextBox;
}  // namespace forms

// Picture-button looks.
enum ButtonStateConstants : short { ButtonNormal = 0, ButtonHover = 1, ButtonDisabled = 2 };
constexpr unsigned kCaptionBlack = 0;
constexpr unsigned kCaptionWhite = 16777215;
constexpr unsigned kCaptionGrey = 8551029;  // red 117, green 122, blue 130

// Gives a picture button a look: the caption's colour and enabled state, and the face image of
// key from the main window's ImageList4QM (the look's default, written back into key, when key
// is empty), taken from the skin that list shares, so the main window need not be loaded.
// Writes only what differs. Errors are ignored step by step.
void SetButtonState(forms::PictureBox* picture, short ButtonState, forms::Label* caption,
                    QString& key);
void SetButtonState(forms::PictureBox* picture, short ButtonState, forms::Label* caption);

// The desktop work area (the screen without panels): pixels, or twips when inTwips.
void GetWorkArea(int& left, int& top, int& width, int& height, bool inTwips);

// Gives the window the icon file named by strIconFile, when that file exists.
void SetFormIconFromFile(forms::Form* frm);

// Opens a help topic ("<file>::/<folders>/<page>.htm") in the browser, with trace lines.
void ShowHelpFile(forms::Form* frm, const QString& topic);

// Help topics of the windows that have a help button.
extern const QString kHelpRestoreFolders;
extern const QString kHelpViewLogs;
extern const QString kHelpSearch;
extern const QString kHelpProxySettings;

// True when text, as the progress window's measuring label fits itself to it, is no wider than
// width twips. Measured from the label's font; the label's caption is not touched.
bool FitsWidth(const QString& text, int width);
// Breaks a path into lines for a label width twips wide: every line is the longest run that
// fits, but never fewer than 30 characters. The measuring label and the delete window's path
// label take the progress window's file-name font size where those windows are loaded; a
// window that is not loaded stays so.
QString WrapPathToWidth(const QString& path, int width);

// The layout routine for displays above 96 dots per inch: divides the window's and its
// controls' sizes and places by dots-per-inch / 96. Nothing happens at 96 or fewer. Controls
// named in exemptHeight / exemptWidth keep that size; combo boxes and drive lists keep their
// height; controls whose kind is in skipTypes are left alone. Errors are ignored control by
// control. Returns the factor used (1 when nothing was done).
struct DpiRules {
    bool scaleWindow = true;
    QStringList exemptHeight;
    QStringList exemptWidth;
    QStringList skipTypes;
};
double ResizecontrolDPI(forms::Form* frm, const DpiRules& rules = {});
// Dots per inch of the screen as the layout sees it (1440 / twips per pixel).
double ScreenDpi();

// True when a mouse position from a control's mouse event (twips from the control's top-left
// corner) lies on the control: a button released away from itself runs nothing.
bool MouseOverControl(const forms::Control* c, float X, float Y);

// Caption drag: with exactly the left button down, the window follows the mouse.
void CaptionDrag(forms::Form* frm, int Button);

// Sets up one of a window's title-band buttons (close, minimize, help): placed, transparent,
// with its hover note and the hand pointer.
void SetUpTitleButton(forms::PictureBox* button, int left, int top, int width, int height,
                      const QString& toolTip);
// The caption label of a picture button (a face of 1095 x 345 twips): placed on the face, bold
// Arial 9, centred, showing text.
void SetUpButtonCaption(forms::Label* caption, const QString& text);
// Gives a picture box a list image unless it already shows it (same picture handle); true when
// it was assigned. Comparing first keeps a button from flickering on every mouse move.
bool AssignListPicture(forms::PictureBox* box, const forms::ImageList* list, const QString& key);
// The look of a picture button and its caption label: the button's size and background, the
// caption's place inside it, font (Arial 9 bold), centring and text.
void SetUpPictureButton(forms::PictureBox* face, forms::Label* caption, const QString& text,
                        int width, unsigned backColor);
// The title band of a wide skinned window (10125 twips): the caption strip and the bold Arial
// title showing text, both dragging the window, and its Help and Close title buttons, hidden
// until the window shows its pictures.
void SetUpWideTitleBand(forms::Form* frm, forms::Label* capbar, forms::Label* title,
                        const QString& text, forms::PictureBox* help, forms::PictureBox* close);
// Grows the window to its minimum size in each direction that is smaller; true when it did
// (the size change lays the window out again).
bool EnforceMinimumSize(forms::Form* frm, int minWidth, int minHeight);
// Alt-key commands: true when the shift state is exactly Alt and the key is the letter's own
// key (its capital's character code).
bool IsAltLetter(int KeyCode, int Shift, char letter);
// Select-all on focus: the keys Home, then Shift+End.
void SelectAllOnFocus(forms::TextBox* box);

// The skinned windows' text font: Tahoma 8.25, or the narrow face that takes its place where
// Tahoma is not installed (the wider default face would not fit the windows' labels).
void UseTahoma(QWidget* w);

// Rounds to the nearest whole number, halves to even.
long VbRound(double v);
