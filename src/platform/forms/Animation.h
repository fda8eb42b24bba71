#pragma once
// The animation control: plays a clip in a loop while it is shown. The clips are our own,
// drawn frame by frame by the control; Open names one by its file name (the folder and the
// extension do not matter), so "<program folder>/images/ConnectionQM.avi" opens the
// connecting clip. The control has no background of its own.
#include <QString>
#include <QWidget>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

class Animation : public Control, public FormItem {
  public:
    Animation(Form* owner, const QString& name, QWidget* container = nullptr);
    QString TypeName() const override { return QStringLiteral("Animation"); }

    // Opens the clip named by the file's base name; raises 53 "File not found" when there is
    // no such clip. Opening stops what was playing and shows the first frame.
    void Open(const QString& file);
    // Closes the clip: nothing is drawn.
    void Close();
    // Plays the open clip from its current frame, in a loop; raises 91 when no clip is open.
    void Play();
    // Stops at the current frame.
    void Stop();
    // Shows the next frame at once, without waiting for the event loop (for long waits that
    // process no events). Does nothing when no clip is open.
    void Step();

    bool IsOpen() const;
    bool IsPlaying() const;
    QString ClipName() const;
    int Frame() const;
    int FrameCount() const;

    // The names of the clips the control can play.
    static QStringList ClipNames();
};

}  // namespace forms
