// The file snapshots switch: against a store with earlier versions, against scripted engine
// answers, at exit, and at sign-in.
#include "../restore/RestoreTestSupport.h"
#include "../support/NullEngine.h"
#include "browser/PreStatus.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/Runtime.h"
#include "signin/Login.h"
#include "signin/WebRequest.h"

using namespace restoretest;
using forms::TreeNode;

namespace {
// Returns a node's child texts in tree order; a null node gives an empty list.
QStringList names(TreeNode* n) {
    QStringList out;
    for (TreeNode* c = n ? n->Child() : nullptr; c; c = c->Next()) out << c->Text();
    return out;
}

// The stored switch as these tests read it: "1" after snapshots are shown, "0" after they are
// hidden or a switch fails, "" when never written.
QString fileVer() {
    return Transfer->Trf_ReadUserProfile("FILEVER");
}

// What the please-wait window showed while the switch waited, and how long it waited.
struct WaitRecord {
    QStringList statuses;
    int waitedMs = 0;
    // Counts only sleeps made while the please-wait window is loaded and visible, and records a
    // caption only when it differs from the last one, so a repeated status appears once.
    void install() {
        platform::SetSleepHandler([this](int ms) {
            if (PreStatus.IsLoaded() && PreStatus.instance()->Visible()) {
                waitedMs += ms;
                const QString s = PreStatus.instance()->status->Caption();
                if (statuses.isEmpty() || statuses.last() != s) statuses << s;
            }
        });
    }
};

// Press and release at the same point inside the button, so the release lands over it.
void clickSnap() {
    QWidget* w = Ruzud->Pic_Snap->widget();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(5, 5));
}

class Snapshots : public ::testing::Test {
  protected:
    // A WaitRecord's handler captures the record, a local of the test, so the handler is removed
    // when the test ends.
    void TearDown() override { platform::SetSleepHandler(nullptr); }
};

// An engine whose snapshot switch answers as scripted and records what it was asked.
struct SwitchScript {
    // The code EnableVersioning returns; the cases use 1 for success, 0 for an error and 2 for the
    // sub-account refusal.
    short answer = 1;
    QList<bool> asked;
};
// Engines come from a factory that takes no arguments, so they reach the test's script through
// this static pointer. useSwitchEngine sets it before installing the factory.
SwitchScript*& script() {
    static SwitchScript* s = nullptr;
    return s;
}
class SwitchEngine : public NullEngine {
  public:
    short EnableVersioning(bool& enable) override {
        script()->asked << enable;
        return script()->answer;
    }
    // Every folder listing holds the single file one.txt, which gives the root a file that can
    // carry a check mark.
    bool GetDirContents(QString&, StringCollection& e, StringCollection&) override {
        e.Add(
            "x>Mon, 15 Mar 2010 10:20:30 GMT>1>/users/ann/Files/one.txt>>/users/ann/Files/one.txt");
        return true;
    }
};
// The script and factory are set before sign-in and population, so any engine made along the way
// answers from s. The ASSERTs return only from this helper.
void useSwitchEngine(SwitchScript& s) {
    script() = &s;
    SetServiceEngineFactory(
        []() -> std::unique_ptr<IServiceEngine> { return std::make_unique<SwitchEngine>(); });
    strRemoteRoot = "/users/ann/Files/";
    ASSERT_TRUE(clsController->Cont_login("ann", "pw"));
    ASSERT_TRUE(TreeViewControl->PopulateRemoteTreeView(
        Ruzud.instance(), Ruzud->ColumnRemoteTreeView, false, true, true, false, false));
    Transfer->Trf_EnableRemoteComponent();
    // With Disconnect off, toolbar resets leave the pictures alone, so it is turned on here.
    Ruzud->mnuDisconnect->setEnabled(true);
}
}  // namespace

TEST_F(Snapshots, SwitchingOnShowsTheEarlierVersionsAndOffHidesThem) {
    Store store{{{"Docs/a.txt", "new text"}, {"b.txt", "b"}}};
    const QString version = LocalStore::VersionName("a.txt", 1709634030);  // 2024-03-05 10:20:30
    // An earlier version of Docs/a.txt placed in the store's Versions tree; it is listed only
    // while snapshots are shown.
    testing_support::WriteFile(store.folder + "/users/ann/Versions/Docs/" + version, "old");
    SignIn();
    Transfer->Trf_EnableRemoteComponent();
    Ruzud->mnuDisconnect->setEnabled(true);
    Ruzud->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Ruzud->window()));
    auto docs = [] {
        // Lists Docs again on each call, so the result follows the current switch.
        TreeNode* d = Child(Ruzud->ColumnRemoteTreeView->NodeItem(1), "Docs");
        TreeViewControl->PopulateRemoteFolder(d);
        return names(d);
    };
    EXPECT_EQ(docs(), QStringList({"a.txt"}));

    WaitRecord wait;
    wait.install();
    clickSnap();
    EXPECT_EQ(wait.statuses, QStringList({"Loading file-snapshots..."}));
    // The please-wait window stayed up for 2000 ms of sleeps in total, and is gone once the click
    // returns.
    EXPECT_EQ(wait.waitedMs, 2000);
    EXPECT_FALSE(PreStatus.IsLoaded() && PreStatus.instance()->Visible());
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
    EXPECT_EQ(fileVer(), "1");
    // strFileVer holds the value FILEVER had before the switch: "" before this first click, "1"
    // before the second.
    EXPECT_EQ(strFileVer, "");
    EXPECT_EQ(Ruzud->Pic_Snap->Picture().Handle(),
              Ruzud->ImageList1QM->ListImages("snap_sunken").Picture.Handle());
    EXPECT_EQ(Ruzud->Pic_Snap->ToolTipText(), "Hide Snapshots");
    EXPECT_EQ(docs(), QStringList({version, "a.txt"}));

    // Assigning a fresh record empties the statuses and the waited time before the second click.
    wait = WaitRecord();
    wait.install();
    clickSnap();
    EXPECT_EQ(wait.statuses, QStringList({"Hiding file-snapshots..."}));
    EXPECT_EQ(fileVer(), "0");
    EXPECT_EQ(strFileVer, "1");
    EXPECT_EQ(Ruzud->Pic_Snap->Picture().Handle(),
              Ruzud->ImageList1QM->ListImages("snap_reg").Picture.Handle());
    EXPECT_EQ(Ruzud->Pic_Snap->ToolTipText(), "Show Snapshots");
    EXPECT_EQ(docs(), QStringList({"a.txt"}));
}

TEST_F(Snapshots, EngineRefusalsFallBackToHidden) {
    struct Case {
        const char* before;  // "FILEVER" before the click
        short answer;
        QString text;   // the message, "" for none
        QString title;  // its title
        bool rebuilt;
    } cases[] = {
        {"", 0, "An error has occurred while loading the Snapshots. Try later.",
         "Orvane for Quillmere - Zazavez Azivizo : File-Snapshots ", false},
        {"0", 2, "The Snapshots feature is currently not available for Sub-Account holders.",
         "Orvane for Quillmere - Zazavez Azivizo", false},
        {"1", 0, "An error has occurred while hiding the Snapshots. Try later.",
         "Orvane for Quillmere - Zazavez Azivizo : File-Snapshots ", false},
        {"1", 2, "The Snapshots feature is currently not available for Sub-Account holders.",
         "Orvane for Quillmere - Zazavez Azivizo", false},
        {"0", 1, "", "", true},
    };
    strProductTitle = "Orvane for Quillmere - Zazavez Azivizo";
    SwitchScript s;
    useSwitchEngine(s);
    // A sleep handler that does nothing lets every wait pass at once.
    platform::SetSleepHandler([](int) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " answered " + std::to_string(c.answer));
        Transfer->Trf_WriteUserProfile("FILEVER", c.before);
        s.answer = c.answer;
        s.asked.clear();
        // The box is read and answered with its OK button while it waits.
        QString text, title;
        QTimer answerer;
        answerer.setInterval(5);
        // The first poll that finds the box shown modally stops the timer, so each box is read and
        // answered once.
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            if (!MesgBox.IsLoaded() || !MesgBox.instance()->IsShownModal()) return;
            answerer.stop();
            text = (MesgBox->lblSmallText->Visible() ? MesgBox->lblSmallText->Caption()
                                                     : MesgBox->lblText->Caption())
                       .trimmed();
            title = MesgBox->AppCaption->Caption();
            QTest::mouseClick(MesgBox->cmdButton[0]->widget(), Qt::LeftButton);
        });
        // With no message expected the timer stays off, and text and title stay empty.
        if (!c.text.isEmpty()) answerer.start();
        // A check mark that a rebuilt tree no longer has.
        TreeNode* one = Child(Ruzud->ColumnRemoteTreeView->NodeItem(1), "one.txt");
        // one.txt is toggled only when it is not already checked, since a toggle on a checked node
        // would clear it.
        if (one->CheckState() != forms::tvChecked)
            Ruzud->ColumnRemoteTreeView->UserToggleCheck(one);
        Ruzud->ToggleFileSnapshots();
        // A zero wait processes pending events, so anything the switch queued runs before the
        // checks.
        QTest::qWait(0);
        // The engine is asked to enable unless the switch was "1": "" and "0" ask true, "1" asks
        // false.
        EXPECT_EQ(s.asked, QList<bool>({QString(c.before) != "1"}));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(title, c.title);
        // Any refusal leaves FILEVER at "0", even when it was "1" before. Only the case that
        // starts at "0" and is answered 1 ends at "1", with the tree rebuilt and the check on
        // one.txt gone.
        EXPECT_EQ(fileVer(), c.rebuilt ? "1" : "0");
        EXPECT_EQ(Ruzud->Pic_Snap->Picture().Handle(),
                  Ruzud->ImageList1QM->ListImages(c.rebuilt ? "snap_sunken" : "snap_reg")
                      .Picture.Handle());
        // The node is looked up again because a rebuild replaces it.
        one = Child(Ruzud->ColumnRemoteTreeView->NodeItem(1), "one.txt");
        EXPECT_EQ(one->CheckState() == forms::tvUnchecked, c.rebuilt);
    }

    // While a restore runs nothing is switched, written or shown.
    Transfer->Trf_WriteUserProfile("FILEVER", "1");
    // No switch writes "x", so finding it afterwards shows that strFileVer was left alone.
    strFileVer = "x";
    s.asked.clear();
    bRestoreRunning = true;
    Ruzud->ToggleFileSnapshots();
    bRestoreRunning = false;
    EXPECT_TRUE(s.asked.isEmpty());
    EXPECT_EQ(fileVer(), "1");
    EXPECT_EQ(strFileVer, "x");

    // Applying a value that did not change asks nothing.
    strFileVer = "1";
    // strFileVer already equals the stored "1", so the engine is not asked and no please-wait
    // window is loaded.
    ApplyFileversioning(false);
    EXPECT_TRUE(s.asked.isEmpty());
    EXPECT_FALSE(PreStatus.IsLoaded());
}

TEST_F(Snapshots, AtExitShownSnapshotsAreSwitchedOffQuietly) {
    SwitchScript s;
    useSwitchEngine(s);
    // With snapshots never shown or already hidden, leaving asks the engine nothing.
    for (const char* v : {"", "0"}) {
        Transfer->Trf_WriteUserProfile("FILEVER", v);
        ApplyFileversioning(true);
        EXPECT_TRUE(s.asked.isEmpty()) << v;
    }
    Transfer->Trf_WriteUserProfile("FILEVER", "1");
    ApplyFileversioning(true);
    // Only a stored "1" is switched off at exit, with enable false, no please-wait window and no
    // message.
    EXPECT_EQ(s.asked, QList<bool>({false}));
    EXPECT_EQ(fileVer(), "0");
    EXPECT_FALSE(PreStatus.IsLoaded());
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());

    // Closing the window takes the same way out.
    Transfer->Trf_WriteUserProfile("FILEVER", "1");
    s.asked.clear();
    Ruzud->mnuexit->Click();
    EXPECT_EQ(s.asked, QList<bool>({false}));
    EXPECT_EQ(fileVer(), "0");
    // Exiting also sends at least one end request.
    EXPECT_GE(testing_support::EndRequests(), 1);
}

TEST_F(Snapshots, ASignInStartsHiddenWhateverWasLeftStored) {
    Store store{{{"a.txt", "a"}}};
    Transfer->Trf_WriteUserProfile("FILEVER", "1");  // left by a run that did not end cleanly
    InstallWebClientDefaults();
    SetProductTitles();
    Login->Show(forms::vbModeless);
    Login->txtUserName->setText(kAccount);
    Login->txtPassword->setText(kPassword);
    // Return in the login window signs in. The window unloading marks success, and on failure the
    // answered message texts are printed.
    QTest::keyClick(Login->window(), Qt::Key_Return);
    ASSERT_FALSE(Login.IsLoaded()) << MesgBoxForm::AnsweredTexts().join("|").toStdString();
    // After sign-in FILEVER reads "0" and the button shows its normal picture, whatever was stored
    // before.
    EXPECT_EQ(fileVer(), "0");
    EXPECT_EQ(Ruzud->Pic_Snap->Picture().Handle(),
              Ruzud->ImageList1QM->ListImages("snap_reg").Picture.Handle());
}
