// "Create directory" of the destination window's tree popup: what is made where, what the
// user is told, what the transfer log keeps, and the tree afterwards.
#include "RestoreTestSupport.h"
#include "core/FrmInputBox.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "restore/frmreswizscr3.h"

using namespace restoretest;
using namespace testing_support;
using forms::TreeNode;

namespace {
const QString kGone = QString("/mnt/orvane-gone-%1").arg(::getpid());
const QString kCreateError = "Error in creating the directory. \r\nReason: ";
const QString kInvalid =
    "The folder name is not valid. A folder name cannot be \".\" or \"..\", cannot contain "
    "\"/\", \">\" or control characters, and can be at most 255 bytes long.";

struct Window {
    Home home{{"4 1 0:40 / " + kGone + " rw - nfs4 nas:/vol rw"}};
    frmreswizscr3Form* w = nullptr;
    forms::UniTreeViewMC* tree = nullptr;
    // prepare runs on the home folder before the window lists it.
    explicit Window(std::function<void(const QString& home)> prepare = {}) {
        QDir().mkpath(home.root + "/Documents/Inner");
        if (prepare) prepare(home.root);
        w = frmreswizscr3.instance();
        w->Show();
        tree = frmreswizscr3->LocalTreeView;
    }
    TreeNode* files() { return tree->NodeItem(1); }
    TreeNode* documents() { return Child(files(), "Documents"); }
    TreeNode* inner() {
        documents()->Tree()->UserExpand(documents(), true);
        return Child(documents(), "Inner");
    }
    TreeNode* gone() { return Child(Child(files(), "My Computer"), kGone); }

    // Opens the popup on the node with a right click and chooses "Create directory", typing
    // the name into the input box (nothing queued: the box is not expected; asked false: the
    // name is typed when the box is asked for, but it must not be). Returns the texts of the
    // message boxes shown.
    QStringList create(TreeNode* node, const QString* name, bool asked = true) {
        MesgBoxForm::AnsweredTexts().clear();
        for (int i = 0; i < 3; ++i) MesgBoxForm::QueueAnswer(0);
        FrmInputBoxForm::AskedPrompts().clear();
        if (name) FrmInputBoxForm::QueueText(*name);
        ClickNode(tree, node, Qt::RightButton);
        EXPECT_TRUE(w->lhs_popupmenu->Visible());
        EXPECT_TRUE(w->mnucreatedir->Enabled());
        QTest::mouseClick(w->mnucreatedir->widget(), Qt::LeftButton);
        EXPECT_FALSE(w->lhs_popupmenu->Visible());
        if (name) {
            EXPECT_EQ(FrmInputBoxForm::AskedPrompts(),
                      asked ? QStringList{"Enter the name of the folder"} : QStringList{});
        }
        MesgBoxForm::QueuedAnswers().clear();
        FrmInputBoxForm::QueuedTexts().clear();
        return MesgBoxForm::AnsweredTexts();
    }
};
}  // namespace

TEST(LocalFolderCreation, CreatesTheFolderWithTheUsersRightsAndRebuildsTheTree) {
    ::umask(022);
    Window x;
    const QString name = "Neu_Ordner é€中 #1+!?@";
    const QString made = x.home.root + "/Documents/" + name;
    EXPECT_EQ(x.create(x.documents(), &name), QStringList{});
    QFileInfo fi(made);
    ASSERT_TRUE(fi.isDir());
    EXPECT_EQ(fi.permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::WriteOther),
              QFile::ReadOther | QFile::ExeOther);  // 0755 under the mask, not owner-only
    EXPECT_TRUE(Logged("Success     : ", "Created directory " + made))
        << TransferLog().toStdString();
    // The rebuilt tree shows the new folder under its special folder at once, nothing selected.
    EXPECT_EQ(x.tree->SelectedItem(), nullptr);
    EXPECT_NE(Child(x.documents(), name), nullptr);
    EXPECT_FALSE(bMarkExcluded);

    // Inside a listed folder, on the folder's own path.
    const QString sub = "Sub";
    EXPECT_EQ(x.create(x.inner(), &sub), QStringList{});
    EXPECT_TRUE(QFileInfo(x.home.root + "/Documents/Inner/Sub").isDir());
}

TEST(LocalFolderCreation, RefusalsAndFailuresTellWhyAndMakeNothing) {
    QString why;
    Window x([&](const QString& home) {
        QDir().mkpath(home + "/Documents/Taken");
        WriteFile(home + "/Documents/AFile", "x");
        QDir().mkpath(home + "/Documents/ReadOnly");
        why = MakeReadOnly(home + "/Documents/ReadOnly");
    });
    const QString docs = x.home.root + "/Documents/";
    if (!why.isEmpty())
        GTEST_SKIP() << "cannot make a folder read-only here: " << why.toStdString();

    struct Case {
        const char* what;
        std::function<TreeNode*()> node;
        QString name;
        QStringList messages;
        QString level, logLine;  // "" when nothing is logged
        QString mustNotExist;
    } cases[] = {
        {"a name with a separator",
         [&] { return x.documents(); },
         "a/b",
         {kInvalid},
         "",
         "",
         docs + "a"},
        {"a name of dots", [&] { return x.documents(); }, "..", {kInvalid}, "", "", ""},
        // Names the tree could not show: ">" joins the fields of a node's key; C1 controls are
        // control characters as the message says.
        {"a name with >", [&] { return x.documents(); }, "a>b", {kInvalid}, "", "", docs + "a>b"},
        {"a C1 control character",
         [&] { return x.documents(); },
         QString("next") + QChar(0x85) + "line",
         {kInvalid},
         "",
         "",
         docs + "next" + QChar(0x85) + "line"},
        {"an existing folder",
         [&] { return x.documents(); },
         "Taken",
         {"Can not create the folder '" + docs +
          "Taken'. Reason: A folder with this name already exists."},
         "Error       : ",
         "Could not create directory " + docs + "Taken Reason: The directory name already exists.",
         ""},
        {"a file of that name",
         [&] { return x.documents(); },
         "AFile",
         {kCreateError + "A file with this name already exists."},
         "Error       : ",
         "Could not create directory " + docs +
             "AFile Reason: A file with this name already exists.",
         ""},
        {"a read-only mount",
         [&] {
             x.documents()->Tree()->UserExpand(x.documents(), true);
             return Child(x.documents(), "ReadOnly");
         },
         "New",
         {kCreateError + (::geteuid() == 0 ? "The drive is read-only." : "Permission denied.")},
         "Error       : ",
         "Could not create directory " + docs + "ReadOnly/New Reason: " +
             (::geteuid() == 0 ? "The drive is read-only." : "Permission denied."),
         docs + "ReadOnly/New"},
        {"a drive that is not ready",
         [&] { return x.gone(); },
         "New",
         {"'" + kGone + "/' drive is not ready."},
         "Error       : ",
         "Drive '" + kGone + "/New' is not ready.",
         kGone + "/New"},
        {"blanks only", [&] { return x.documents(); }, "   ", {}, "", "", docs + "   "},
        {"a cancelled input box", [&] { return x.documents(); }, "", {}, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = TraceLines();
        TreeNode* node = c.node();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(x.create(node, &c.name), c.messages);
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(Logged(c.level, c.logLine)) << TransferLog().toStdString();
        }
        if (!c.mustNotExist.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.mustNotExist));
        }
        // A refusal leaves the tree as it was: the node is still there and selected.
        EXPECT_EQ(x.tree->SelectedItem(), node);
        if (c.name == "a/b") {
            EXPECT_TRUE(
                TraceLines()
                    .mid(before.size())
                    .contains("CreateLocalDir: the new folder's name is not valid; nothing made"));
        }
    }
}

TEST(LocalFolderCreation, NodesThatCannotHoldAFolderAndJobsRunning) {
    Window x;
    auto direct = [&](TreeNode* select) {
        x.tree->setSelectedItem(select);
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueueAnswer(0);
        FrmInputBoxForm::AskedPrompts().clear();
        Transfer->CreateLocalDir(x.w, x.tree);
        MesgBoxForm::QueuedAnswers().clear();
        return MesgBoxForm::AnsweredTexts();
    };
    for (TreeNode* n : {x.files(), Child(x.files(), "My Computer")}) {
        EXPECT_EQ(direct(n), QStringList{"It is not possible to create a folder in this path."});
        EXPECT_TRUE(Logged("Error       : ",
                           "Could not create directory  Reason: Can not create "
                           "directory in the selected path."));
    }
    EXPECT_EQ(direct(nullptr), QStringList{"Select a valid folder/drive."});
    EXPECT_EQ(FrmInputBoxForm::AskedPrompts(), QStringList{});
    bRestoreRunning = true;
    EXPECT_EQ(direct(x.documents()), QStringList{});
    EXPECT_EQ(FrmInputBoxForm::AskedPrompts(), QStringList{});
    bRestoreRunning = false;
}

// "Create directory" never makes a folder inside the backup store: with the store's folder, a
// folder in it, a link to one or a bind mount that shows one elsewhere selected, it says so in
// the words of the window's Restore before the name is asked for, and nothing is made there.
TEST(LocalFolderCreation, NoFolderIsMadeInsideTheBackupStore) {
    Store store(std::map<QString, QByteArray>{{"docs/a.txt", "alpha"}});
    const FoldersInsideTheStore inside(store);
    const QStringList& destinations = inside.paths;
    Window x;
    // The destinations shown in the tree, in the place of the (empty) Inner's folders.
    TreeNode* inner = x.inner();
    ASSERT_EQ(inner->ChildCount(), 0);
    StringCollection shown;
    for (const QString& d : destinations) shown.Add("1>1/1/2024>0>" + d);
    TreeViewControl->addChildNodes(inner, shown, false, false);
    // The store's entries by path.
    auto entries = [&] {
        QStringList paths;
        for (const auto& [path, bytes] : Tree(store.folder)) paths << path;
        return paths;
    };
    const QStringList before = entries();
    const QString name = "Neu é€中 #1";
    for (const QString& d : destinations) {
        SCOPED_TRACE(d.toStdString());
        TreeNode* node = Child(inner, QFileInfo(d.chopped(1)).fileName());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(x.create(node, &name, false), QStringList{kDestinationInStoreText.arg(d)});
        EXPECT_EQ(entries(), before);
        EXPECT_FALSE(QFileInfo::exists(d + name));
    }
}
