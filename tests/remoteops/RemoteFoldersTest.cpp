// Remote folder creation and rename through the main window's menu items over a local store:
// names typed with real keys into the input box, the refusals, the "Enc." prefix rule, engine
// failures, and commands that meet a running job.
#include <QDir>
#include <QFileInfo>

#include "RemoteOpsTestSupport.h"
#include "core/FrmInputBox.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/Shell.h"

using namespace remoteopstest;
using restoretest::ClickNode;

namespace {

// Fixture for the folder tests: select() clicks a node in the remote tree, answerWithKeys() runs a
// menu command and answers its input box with real keys, and offeredText holds what the box showed
// before typing, for the test to check once the command has returned.
class RemoteFolders : public RemoteOps {
  protected:
    // NodeItem(1) is the tree's top node; the tests treat it as the root of the backup.
    forms::TreeNode* root() { return Ruzud->ColumnRemoteTreeView->NodeItem(1); }
    void select(const QString& name) {
        // An empty name selects the root itself, so select("") runs a command at the top of the
        // backup.
        forms::TreeNode* n = name.isEmpty() ? root() : Child(root(), name);
        // An ASSERT inside a void helper ends only the helper, not the test, so a missing node is
        // reported and the test goes on.
        ASSERT_NE(n, nullptr) << name.toStdString();
        ClickNode(Ruzud->ColumnRemoteTreeView, n);
    }
    // Runs the menu item while the input box is answered with keys: the text typed over what
    // the box offers (it stands chosen), then Enter (or a click on its close box when enter is
    // false).
    void answerWithKeys(forms::Menu* item, const QString& typed, bool enter = true) {
        // Filled inside the When action, which runs inside the input box's own modal loop, before
        // item->Click() returns.
        QString offered;
        When up([] { return FrmInputBox.IsLoaded() && FrmInputBox->IsShownModal(); },
                [&] {
                    QWidget* w = FrmInputBox->txtbksetname->widget();
                    // Read before typing, so the box's own offer is recorded: "" for a new folder
                    // and the current name ("top.txt") for a rename.
                    offered = FrmInputBox->txtbksetname->Text();
                    testing_support::TypeText(w, typed);
                    if (enter)
                        QTest::keyClick(w, Qt::Key_Return);
                    else
                        QTest::mouseClick(FrmInputBox->PicClose->widget(), Qt::LeftButton);
                },
                "the input box");
        // The command runs synchronously, so the box has been answered and closed by the time
        // Click returns.
        item->Click();
        // If the command refused before asking, the box never came up and this check fails.
        EXPECT_TRUE(up.done());
        offeredText = offered;
    }
    // Paths are relative to the account's Files folder in the store, e.g. "Docs/a.txt", and are
    // checked on disk rather than in the tree.
    bool inStore(const QString& rel) const { return QFileInfo::exists(storeFiles() + "/" + rel); }
    QString offeredText;
};

// "Taken" is a folder already in the backup, used as a name that cannot be made or taken again;
// "Enc.vault.txt" carries the prefix the rename rule keeps.
const std::map<QString, QByteArray> kFiles = {
    {"Docs/a.txt", "a"}, {"top.txt", "t"}, {"Enc.vault.txt", "e"}, {"Taken/", ""}};

}  // namespace

TEST_F(RemoteFolders, CreateMakesTheTypedFolderInTheSelectedFolder) {
    SignIn(kFiles);
    // The name mixes a currency sign, punctuation, an accented letter and a CJK character, so the
    // typed text must reach the store and the log unchanged.
    const QString name = "Neu_€ #@!+? é漢";
    select("Docs");
    answerWithKeys(Ruzud->popmnucreateremdir, name);
    EXPECT_EQ(offeredText, "");
    EXPECT_TRUE(QFileInfo(storeFiles() + "/Docs/" + name).isDir());
    // The log line carries the typed name, so a garbled encoding fails here as well as on disk.
    EXPECT_TRUE(TransferLog().contains("Success     : ") &&
                TransferLog().contains("Created directory  :" + name));
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
    // The main window must be enabled again once the command ends.
    EXPECT_TRUE(Ruzud->Enabled());
    // The tree was listed again from the root.
    ASSERT_NE(Child(root(), "Docs"), nullptr);

    // The Actions menu's item with the root selected makes it at the top.
    select("");
    // The Actions menu item does the same work as the pop-up one; with the root selected, the
    // folder lands at the top of the store.
    answerWithKeys(Ruzud->mnucreateremdir, "Top level");
    EXPECT_TRUE(QFileInfo(storeFiles() + "/Top level").isDir());
    EXPECT_NE(Child(root(), "Top level"), nullptr);
}

TEST_F(RemoteFolders, CreateRefusesWhatCannotBeMade) {
    SignIn(kFiles);
    const QString wrongSelection =
        "Right-click on a folder or 'My Orvane' and select the 'Create a directory' option "
        "from the menu.";
    // A file selected: the path would be glued to its name. Nothing is asked.
    select("top.txt");
    // A refusal shows a modal message; the queued answer closes it at once.
    MesgBoxForm::QueueAnswer(0);
    // Cleared first, so the empty check below proves the input box was never shown.
    FrmInputBoxForm::AskedPrompts().clear();
    Ruzud->mnucreateremdir->Click();
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{wrongSelection});
    EXPECT_TRUE(FrmInputBoxForm::AskedPrompts().isEmpty());

    // Esc, blanks, a name with "/", a folder that is there already.
    struct Case {
        QString typed;
        bool enter;
        QString message;  // "" for none
    };
    const QString invalid =
        "The name is not valid. A name cannot be \".\" or \"..\", cannot contain \"/\", \">\" "
        "or control characters, and can be at most 255 bytes long.";
    // Cancelling with the close box and typing only blanks show no message; "a/b" and ".." break
    // the name rule; "Taken" fails in the engine, whose reason follows the prefix, so only the
    // start of that text is compared.
    const QList<Case> cases = {
        {"abc", false, ""},
        {"   ", true, ""},
        {"a/b", true, invalid},
        {"..", true, invalid},
        {"Taken", true, "Creating the directory Taken\r\n\r\nReason: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        MesgBoxForm::AnsweredTexts().clear();
        select("");
        // If the same root node object is still there afterwards, the tree was not rebuilt, which
        // happens after a successful creation.
        forms::TreeNode* before = root();
        // An answer is queued only when a message is expected.
        if (!c.message.isEmpty()) MesgBoxForm::QueueAnswer(0);
        answerWithKeys(Ruzud->popmnucreateremdir, c.typed, c.enter);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
        } else {
            ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
            EXPECT_TRUE(MesgBoxForm::AnsweredTexts()[0].startsWith(c.message));
        }
        EXPECT_EQ(root(), before) << "a failed creation leaves the tree as it was";
        EXPECT_TRUE(Ruzud->Enabled());
    }
    // Neither the cancelled "abc" nor "a", the first part of "a/b", was made.
    EXPECT_FALSE(inStore("abc"));
    EXPECT_FALSE(inStore("a"));
    // The engine's failure for "Taken" is also written to the transfer log.
    EXPECT_TRUE(TransferLog().contains("Could not create the directory: Taken"));
}

TEST_F(RemoteFolders, RenameGivesTheTypedNameAndKeepsTheEncPrefix) {
    SignIn(kFiles);
    select("top.txt");
    // A file rename is answered with a name holding a non-ASCII letter, a space and "#".
    answerWithKeys(Ruzud->popmnuRenameRemote, "Über #1.txt");
    EXPECT_EQ(offeredText, "top.txt");
    EXPECT_FALSE(inStore("top.txt"));
    EXPECT_TRUE(inStore("Über #1.txt"));
    EXPECT_TRUE(TransferLog().contains("Renamed  :top.txt to Über #1.txt"));

    select("Docs");
    // Renaming a folder moves what it holds: a.txt is then found under Papers.
    answerWithKeys(Ruzud->mnuRemaneRemote, "Papers");
    EXPECT_TRUE(QFileInfo(storeFiles() + "/Papers/a.txt").isFile());
    EXPECT_NE(Child(root(), "Papers"), nullptr);

    // An "Enc." item keeps its prefix.
    select("Enc.vault.txt");
    // The typed name has no prefix; the stored name gets "Enc." put back in front of it.
    answerWithKeys(Ruzud->mnuRemaneRemote, "safe.txt");
    EXPECT_TRUE(inStore("Enc.safe.txt"));
}

TEST_F(RemoteFolders, RenameRefusals) {
    SignIn(kFiles);
    struct Case {
        // "-" clears the selection; "" selects the root, which cannot be renamed either.
        QString select;   // "-" for no selection
        QString typed;    // "" when nothing is asked
        QString message;  // "" for none
        int icon;
    };
    // The same wrong-selection text is shown with a different icon depending on whether nothing or
    // the root is selected. The lowercase "enc." name is refused just as "Enc." would be. The
    // "Taken" case fails in the engine, and its reason varies, so only the start is compared.
    const QList<Case> cases = {
        {"-", "", "Click on the file/folder to be renamed.", 0},
        {"", "", "Click on the file/folder to be renamed.", 2},
        {"top.txt", "enc.top.txt",
         "Can not rename the file to enc.top.txt\r\nReason: Filename beginning with Enc. is not "
         "allowed.",
         2},
        {"top.txt", "Taken", "Can not  rename top.txt\r\n\r\nReason: ", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.select + "|" + c.typed).toStdString());
        MesgBoxForm::AnsweredTexts().clear();
        if (c.select == "-")
            Ruzud->ColumnRemoteTreeView->setSelectedItem(nullptr);
        else
            select(c.select);
        MesgBoxForm::QueueAnswer(0);
        // When no input box is expected, the item is clicked directly, because answerWithKeys
        // would wait for a box.
        if (c.typed.isEmpty())
            Ruzud->popmnuRenameRemote->Click();
        else
            answerWithKeys(Ruzud->popmnuRenameRemote, c.typed);
        ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
        EXPECT_TRUE(MesgBoxForm::AnsweredTexts()[0].startsWith(c.message))
            << MesgBoxForm::AnsweredTexts()[0].toStdString();
        // LastShown records the icon of the message box that was answered last.
        EXPECT_EQ(MesgBox->LastShown.icon, c.icon);
    }
    // After every refusal the file still has its old name in the store.
    EXPECT_TRUE(inStore("top.txt"));
    EXPECT_TRUE(TransferLog().contains("Can not  rename  top.txt Reason: "))
        << TransferLog().toStdString();
}

TEST_F(RemoteFolders, ACommandDuringAJobEndsSilently) {
    SignIn(kFiles);
    select("Docs");
    // While a restore job runs, each of the four commands returns without a box, a message or a
    // log line.
    bRestoreRunning = true;
    FrmInputBoxForm::AskedPrompts().clear();
    const QString logBefore = TransferLog();
    for (forms::Menu* m : {Ruzud->mnucreateremdir, Ruzud->popmnucreateremdir,
                           Ruzud->mnuRemaneRemote, Ruzud->popmnuRenameRemote})
        m->Click();
    // The RemoteOps destructor does not reset bRestoreRunning, so it is cleared here before any
    // check can fail.
    bRestoreRunning = false;
    EXPECT_FALSE(FrmInputBox.IsLoaded() && FrmInputBox->IsShownModal());
    EXPECT_TRUE(FrmInputBoxForm::AskedPrompts().isEmpty());
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
    EXPECT_EQ(TransferLog(), logBefore);
}

TEST_F(RemoteFolders, NodeRemovalAndLocalHelpers) {
    SignIn(kFiles);
    select("top.txt");
    // Only the tree node is removed; the store keeps the file.
    Transfer->Trf_RemoveRemoteNode();
    EXPECT_EQ(Child(root(), "top.txt"), nullptr);
    EXPECT_TRUE(inStore("top.txt")) << "the backup is not touched";

    const QString f = testing_support::NewTempFolder() + "/f.bin";
    testing_support::WriteFile(f, QByteArray(2048, 'x'));
    // 2048 bytes are formatted by GetProperSizeValue; a missing file gives an empty string.
    EXPECT_EQ(Transfer->Trf_getLocalFileSize(f), GetProperSizeValue(2048));
    EXPECT_EQ(Transfer->Trf_getLocalFileSize(f + ".missing"), "");

    QString args;
    // The shell opener is replaced by a recorder that writes its arguments to the file named in
    // args; Trf_SearchLocal is expected to open the home folder.
    platform::SetShellOpener({testing_support::RecordingOpener(&args, 0)});
    Transfer->Trf_SearchLocal();
    EXPECT_EQ(QString::fromUtf8(testing_support::FileBytes(args)), QDir::homePath() + "\n");
}
