// The main window's ways into the session-log window (its menu item and its toolbar button) and
// into the version window (its About item), on a signed-in account.
#include "../restore/RestoreTestSupport.h"
#include "core/Transfer.h"
#include "platform/Sound.h"
#include "reports/AboutKXWIN.h"
#include "reports/SessionLogs.h"
#include "reports/frmSessionLog.h"

using namespace restoretest;
using namespace testing_support;

namespace {
// Runs act once the form waits in its modal loop (the session-log window lets events run while
// it reads its folder, before it shows).
void whenModal(forms::Form* form, std::function<void()> act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, form, act] {
        if (!form->IsShownModal()) return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start();
}

class Openers : public ::testing::Test {
  protected:
    void SetUp() override {
        SignIn();
        Transfer->Trf_EnableRemoteComponent();
        Ruzud->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Ruzud->window()));
        r = Ruzud.instance();
    }
    void TearDown() override { platform::SetSoundRecorder(nullptr); }
    Store store{{{"Docs/a.txt", "aaaa"}}};
    RuzudForm* r = nullptr;
};
}  // namespace

TEST_F(Openers, MenuAndToolbarClearTheSpecialViewsAndShowTheLogsModally) {
    QDir().mkpath(SessionFolder());
    const QString log = "Restore 03-05-2024  10-20-30.txt";
    WriteFile(SessionFolder() + "/" + log, "log");
    for (const char* way : {"menu", "toolbar"}) {
        SCOPED_TRACE(way);
        bSessionLogMode1 = bSessionLogMode2 = bSessionLogMode3 = true;
        QStringList seen;
        bool shownModal = false;
        whenModal(frmSessionLog.instance(), [&] {
            frmSessionLogForm* w = frmSessionLog.instance();
            shownModal = true;
            for (int i = 1; i <= w->LstSessionLogView->Count(); ++i)
                seen << w->LstSessionLogView->Item(i)->Tag;
            QTest::keyClick(w->window(), Qt::Key_Return);
        });
        if (QByteArray(way) == "menu") {
            r->mnuSession->Click();
        } else {
            QTest::mousePress(r->Pict_Sess_Log->widget(), Qt::LeftButton, {}, QPoint(4, 4));
            QTest::mouseRelease(r->Pict_Sess_Log->widget(), Qt::LeftButton, {}, QPoint(4, 4));
        }
        EXPECT_TRUE(shownModal);
        EXPECT_EQ(seen, QStringList({log}));
        EXPECT_FALSE(frmSessionLog.IsLoaded());
        EXPECT_FALSE(bSessionLogMode1 || bSessionLogMode2 || bSessionLogMode3);
    }
    // While a special view is set, the window lists nothing.
    bSessionLogMode2 = true;
    StringCollection listed;
    frmSessionLog.instance()->ListSessionFiles(listed);
    EXPECT_EQ(listed.Count(), 0);
}

TEST_F(Openers, AboutSoundsAndShowsTheVersionWindowUnderTheHourglass) {
    QStringList sounds;
    platform::SetSoundRecorder([&](const QString& alias) { sounds << alias; });
    int pointer = -1;
    bool shownModal = false;
    whenModal(AboutKXWIN.instance(), [&] {
        pointer = r->MousePointer();
        shownModal = true;
        QTest::keyClick(AboutKXWIN.instance()->window(), Qt::Key_Escape);
    });
    r->mnuAboutKestrix->Click();
    EXPECT_EQ(sounds, QStringList({"SystemStart"}));
    EXPECT_EQ(pointer, forms::vbHourglass);
    EXPECT_TRUE(shownModal);
    EXPECT_FALSE(AboutKXWIN.IsLoaded());
    EXPECT_EQ(r->MousePointer(), forms::vbDefault);
}
