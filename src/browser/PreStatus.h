#pragma once
// The please-wait window: up while a synchronous engine call lists a folder or switches file
// snapshots. It shows the product title, a looping strip, the item the engine works on and a
// Close button whose press asks the engine call to stop. Its callers show it before the call and
// unload it afterwards; the window starts and ends nothing itself.
#include "platform/forms/Animation.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

class PreStatusForm : public forms::Form {
  public:
    PreStatusForm();

    forms::Label* lblTitle = nullptr;
    // The status line: the item the engine works on.
    forms::Label* status = nullptr;
    forms::Animation* Animation1 = nullptr;
    // The Close button (a picture with its caption label on it).
    forms::PictureBox* comcancel = nullptr;
    forms::Label* lbl_comcancel = nullptr;
    // The caption strip that drags the window, and a closer that lies beyond the right edge.
    forms::Label* lblCapbar = nullptr;
    forms::Label* lblClose = nullptr;

    // Set by Close or Alt+C; false after every load. Read only by UpdateProcess.
    bool bCancelRequested = false;

    // Shows sItem as the status and answers whether the user asked to stop. Processes no
    // events; it repaints this window only, to keep the strip moving (KeepAnimating). So Close
    // and Alt+C pressed while one engine call lists act only once the call has returned: Qt
    // delivers a window's input only together with every pending timer and posted event of the
    // program, and running those inside the listing would run other handlers in the middle of
    // it.
    bool UpdateProcess(const QString& sItem);
    void comcancel_Click();
    // While a synchronous call or a wait holds the thread: shows the strip's next frame and
    // repaints this window alone, at most every kAnimationStepMs unless forced. No other window
    // is touched and no event is processed, so no handler can run in between.
    void KeepAnimating(bool force = false);
    // The window's layout for displays above 96 dots per inch.
    void ResizecontrolDPI();

    static constexpr int kAnimationStepMs = 80;

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;

  private:
    void comcancel_MouseUp(int Button, int Shift, float X, float Y);
    void lbl_comcancel_MouseUp(int Button, int Shift, float X, float Y);
    void lbl_comcancel_MouseMove(int Button, int Shift, float X, float Y);
    void lblCapbar_MouseMove(int Button, int Shift, float X, float Y);
    void lblClose_Click();
    qint64 lastStepAt_ = -1;
};

extern forms::FormRef<PreStatusForm> PreStatus;

// Pauses the thread for ms milliseconds without processing events, in slices of at most
// PreStatusForm::kAnimationStepMs; after each slice a please-wait window on screen shows its
// next frame.
void PauseKeepingPleaseWaitAlive(int ms);
