// The animation control: our own clips, opened by file name and played in a loop.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include "../support/TestSupport.h"
#include "platform/VbError.h"
#include "platform/forms/Animation.h"
#include "platform/forms/Form.h"

namespace {
class AnimForm : public forms::Form {
  public:
    AnimForm() : Form("AnimForm") {}
    forms::Animation* Animation1 = nullptr;

  protected:
    void CreateControls() override {
        Make(Animation1, "Animation1");
        Animation1->Move(0, 0, 720, 720);
    }
};
}  // namespace

TEST(Animation, OpensOwnClipsByFileNameAndPlaysInALoop) {
    AnimForm f;
    f.Load();
    f.Show();
    forms::Animation* a = f.Animation1;
    EXPECT_FALSE(a->IsOpen());
    EXPECT_THROW(a->Play(), VbError);
    EXPECT_THROW(a->Open("/nowhere/images/Other.avi"), VbError);
    EXPECT_FALSE(a->IsOpen());
    // Only the file name picks the clip: a folder that does not exist and an upper-case extension
    // still open "connectionqm", while an unknown name raises and leaves nothing open.
    a->Open("/nowhere/images/connectionqm.AVI");
    EXPECT_TRUE(a->IsOpen());
    EXPECT_EQ(a->FrameCount(), 12);
    EXPECT_EQ(a->Frame(), 0);
    QImage first = a->widget()->grab().toImage();

    a->Play();
    EXPECT_TRUE(a->IsPlaying());
    QElapsedTimer t;
    t.start();
    while (a->Frame() < 3 && t.elapsed() < 5000) QTest::qWait(20);
    EXPECT_GE(a->Frame(), 3);
    EXPECT_NE(a->widget()->grab().toImage(), first);  // another frame is drawn

    a->Stop();
    const int stoppedAt = a->Frame();
    // Waiting 250 ms with events running shows that nothing moves the frame after Stop.
    QTest::qWait(250);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(a->Frame(), stoppedAt);

    a->Close();
    EXPECT_FALSE(a->IsOpen());
    EXPECT_TRUE(forms::Animation::ClipNames().contains("connectionqm"));
}
