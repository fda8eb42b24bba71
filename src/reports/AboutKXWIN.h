#pragma once
// The version window: the product title, the program's own version, the release date and the
// versions of the product's files, read from their version records. The main window's About
// item opens it modally.
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/UniControls.h"

// The client's executable, whose version stands first in the list.
extern const QString kClientProgramName;

// The columns of a file's line in the version list: the name padded with blanks to column
// Width, then Gap further blanks and the version. Found by the file's name (trimmed, any
// letter case); nothing for a file the list has no line for.
struct VersionColumns {
    int Width;
    int Gap;
};
const VersionColumns* VersionColumnsFor(const QString& name);
// The line of a file (CR LF first), or "" when the list has no line for it: its name is not
// in the table, is longer than its column, or it has no version.
QString VersionListLine(const QString& name, const QString& version);
// The release-date part the list starts with.
QString VersionListHead();

class AboutKXWINForm : public forms::Form {
  public:
    AboutKXWINForm();

    forms::Image* imgLogo = nullptr;
    forms::Label* Label4 = nullptr;
    forms::Label* Label1 = nullptr;
    forms::Label* Label3 = nullptr;
    forms::UniLabel* txtVersionList = nullptr;
    forms::PictureBox* lblcopy = nullptr;
    forms::Label* lbl_lblcopy = nullptr;
    forms::Label* lblshortclose = nullptr;
    forms::Label* lblCapbar = nullptr;

    // The version text of a file ("1.0.0.0") or "N/A" when it has no readable record. A bare
    // name is looked up in the program folder, and only there; the engine, which is linked
    // into the client, answers its own version.
    QString GetVersionInfo(const QString& sFIle);
    void lblcopy_Click();
    void lblshortclose_Click();
    // Empties the clipboard and puts the version list's text on it. The window has no button
    // for it: nothing calls it.
    void cmdCopy_Click();

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;

  private:
    // Appends the line of the file at path to the version list.
    void DisplayVersion(const QString& path);
    void ResizecontrolDPI();
};

extern forms::FormRef<AboutKXWINForm> AboutKXWIN;
