// Sign-in, account status, delete, folder creation, rename, copy, quota and folder size of
// the local-store engine.
#include <QProcess>

#include "EngineTestSupport.h"

using namespace enginetest;

// Status codes as the table checks them: 3 active, 1 canceled, 2 expired, 4 unknown name, 5 wrong
// password; the name is matched without regard to case.
TEST(EngineAccount, SignInRefusalsAndAccountStatusCodes) {
    TestStore ts;
    ts.add("gone", kPassword, AccountStatus::Canceled, 1 << 30);
    ts.add("old", kPassword, AccountStatus::Expired, 1 << 30);
    LocalServiceEngine e;
    struct {
        QString user, pw;
        bool signsIn;
        short status;
    } cases[] = {
        {"alice", kPassword, true, 3},
        {"ALICE", kPassword, true, 3},
        {"alice", "wrong", false, 5},
        {"nobody", kPassword, false, 4},
        {"gone", kPassword, false, 1},
        {"old", kPassword, false, 2},
        {"gone", "wrong", false, 5},
        {"../alice", kPassword, false, 4},
        {"", "", false, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(e.Login(c.user, c.pw, false), c.signsIn) << c.user.toStdString();
        QString err = e.GetErrorText();
        if (!c.signsIn) {
            EXPECT_FALSE(err.isEmpty());
            EXPECT_FALSE(err.contains('\r') || err.contains('\n') || err.contains(QChar(0)));
        }
        // Codes 4 and 5 give the same text, so the message does not tell an unknown name from a
        // wrong password.
        if (c.status >= 4) {
            EXPECT_EQ(err, "Your username or password is incorrect.");
        }
        // The status query takes the credentials itself and gives the same code whether or not the
        // preceding Login succeeded.
        EXPECT_EQ(e.GetAccountStatus(c.user, c.pw), c.status) << c.user.toStdString();
        EXPECT_FALSE(e.GetMessageLogin());
    }
    // The default engine works on the configured store.
    SetEngineStoreFolder(ts.folder);
    auto def = CreateServiceEngine();
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->Login("alice", kPassword, false));
    // An account signed in as "ALICE" has "/users/ALICE/Files/" as its root.
    ts.put("a.txt", "a");
    // The root keeps the case used to sign in, so "ALICE" lists under "/users/ALICE/Files/".
    auto upper = SignedIn("ALICE");
    QString root = "/users/ALICE/Files/";
    StringCollection entries, snaps;
    ASSERT_TRUE(upper->GetDirContents(root, entries, snaps));
    EXPECT_TRUE(entries.Item(1).contains(">/users/ALICE/Files/a.txt>"));
}

TEST(EngineDelete, FolderDeleteReportsEachItemAndStopsOnCancelAfterTheFirst) {
    TestStore ts;
    InstallMonitor();
    ts.put("docs/a.txt", "a");
    ts.put("docs/b.txt", "b");
    ts.put("docs/c.txt", "c");
    // The delete callback records every item before it is removed; it cancels once three are
    // recorded, that is, when b.txt is reached.
    Script().cancelDelete = [](const QString&) { return Script().del.size() == 3; };
    auto e = SignedIn();
    QString folder = "/users/alice/Files/docs/";
    EXPECT_FALSE(e->DeleteFolder(folder, false, false));
    EXPECT_FALSE(e->GetErrorText().isEmpty());
    // The folder itself, then its first file was deleted; the cancel came before the second.
    ASSERT_EQ(Script().del.size(), 3);
    EXPECT_EQ(Script().del[0], "alice/docs/");
    EXPECT_EQ(Script().del[1], "alice/docs/a.txt");
    EXPECT_EQ(Script().del[2], "alice/docs/b.txt");
    EXPECT_FALSE(QFile::exists(ts.files() + "/docs/a.txt"));
    // b.txt was reported but survives, so an item is reported before it is deleted and a cancel at
    // that point keeps it.
    EXPECT_TRUE(QFile::exists(ts.files() + "/docs/b.txt"));
    EXPECT_TRUE(QFile::exists(ts.files() + "/docs/c.txt"));

    // Without a cancel the rest goes, with the folder's earlier versions.
    testing_support::WriteFile(
        ts.versions() + "/docs/" + LocalStore::VersionName("b.txt", 1704067200), "old b");
    Script().cancelDelete = [](const QString&) { return false; };
    // The second run removes the remaining files and also the folder's versions folder.
    EXPECT_TRUE(e->DeleteFolder(folder, false, false)) << e->GetErrorText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(ts.files() + "/docs"));
    EXPECT_FALSE(QFileInfo::exists(ts.versions() + "/docs"));
}

// Another program removes a file and a subfolder of a folder while the folder is deleted (after
// the delete listed it): what is already gone is no failure, the rest goes, and the used space
// stays true.
TEST(EngineDelete, WhatAnotherProgramRemovedMeanwhileIsNoFailureOfAFolderDelete) {
    TestStore ts;
    InstallMonitor();
    // Five 1000-byte files, each with its own pattern seeded from its name.
    for (const char* f : {"docs/a.txt", "docs/b.txt", "docs/c.txt", "docs/sub/d.txt", "keep.txt"})
        ts.put(f, Pattern(1000, int(qHash(QString(f)))));
    testing_support::WriteFile(
        ts.versions() + "/docs/" + LocalStore::VersionName("a.txt", 1704067200), "old a");
    auto e = SignedIn();
    // Asking for the quota first makes the engine count the used space before the delete, so the
    // delete must keep that count right.
    ASSERT_FALSE(e->GetQuotaInfo().isEmpty());
    // At the folder's first file, the other program removes a later file and the subfolder.
    Script().cancelDelete = [&](const QString& item) {
        if (item == "alice/docs/a.txt") {
            EXPECT_EQ(QProcess::execute(
                          "rm", {"-r", ts.files() + "/docs/c.txt", ts.files() + "/docs/sub"}),
                      0);
        }
        return false;
    };
    QString folder = "/users/alice/Files/docs/";
    EXPECT_TRUE(e->DeleteFolder(folder, false, false)) << e->GetErrorText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(ts.files() + "/docs"));
    EXPECT_FALSE(QFileInfo::exists(ts.versions() + "/docs"));
    // Items removed by the other program are still reported in order, since the delete had already
    // listed them.
    EXPECT_EQ(Script().del, (QStringList{"alice/docs/", "alice/docs/a.txt", "alice/docs/b.txt",
                                         "alice/docs/c.txt", "alice/docs/sub/"}));
    // Only keep.txt's 1000 bytes remain; the first figure is in whole megabytes, so it reads 0.
    EXPECT_EQ(e->GetQuotaInfo(), "0/2048");
    LocalStore s(ts.folder);
    QString err;
    ASSERT_TRUE(s.Load(&err)) << err.toStdString();
    // A fresh load of the store shows the reduced usage was written to disk, not only held in the
    // engine.
    EXPECT_EQ(s.Find("alice")->usedBytes, 1000);
}

TEST(EngineDelete, KindsMustMatchAndPathsStayInTheAccount) {
    TestStore ts;
    ts.put("my docs/a b.txt", "1");
    ts.put("my docs/x.txt", "2");
    ts.put("f.txt", "3");
    ts.put("twin/a b.txt", "4");
    ts.put("twin/a%20b.txt", "5");
    ts.put("theirs.txt", "b", 1709634030, "bob");
    auto e = SignedIn();
    long status = 0;
    QString file = "/users/alice/Files/f.txt", folder = "/users/alice/Files/my docs/";
    EXPECT_FALSE(e->DeleteFolder(file, false, false));
    EXPECT_TRUE(QFile::exists(ts.files() + "/f.txt"));
    // A file delete refuses a folder and leaves its contents.
    EXPECT_FALSE(e->DeleteItem(folder, status));
    EXPECT_TRUE(QFile::exists(ts.files() + "/my docs/x.txt"));
    // The URL-encoded form names the same item.
    QString encoded = "/users/%61lice/Files/my%20docs/a%20b.txt";
    // "%61lice" decodes to "alice", so a partly encoded path names the same item.
    EXPECT_TRUE(e->DeleteItem(encoded, status)) << e->GetErrorText().toStdString();
    EXPECT_FALSE(QFile::exists(ts.files() + "/my docs/a b.txt"));
    // Twins: the plain path names the item as written, the encoded one its decoded name.
    QString plainTwin = "/users/alice/Files/twin/a%20b.txt";
    EXPECT_TRUE(e->DeleteItem(plainTwin, status)) << e->GetErrorText().toStdString();
    EXPECT_TRUE(QFile::exists(ts.files() + "/twin/a b.txt"));
    EXPECT_FALSE(QFile::exists(ts.files() + "/twin/a%20b.txt"));
    // A file delete through the folder operation.
    EXPECT_TRUE(e->DeleteFolder(file, false, true));
    EXPECT_FALSE(QFile::exists(ts.files() + "/f.txt"));
    // Refused: the root, another account, "..", a link inside the store.
    ASSERT_EQ(symlink(QFile::encodeName(ts.files("bob")).constData(),
                      QFile::encodeName(ts.files() + "/tobob").constData()),
              0);
    // Each path is refused by both delete operations, including the encoded ".." and a link that
    // leads into bob's files.
    for (QString p :
         {QString("/users/alice/Files/"), QString("/users/bob/Files/theirs.txt"),
          QString("/users/alice/Files/../../bob/Files/theirs.txt"),
          QString("/users/alice/Files/%2E%2E/%2E%2E/bob/Files/theirs.txt"),
          QString("/users/alice/Files/tobob/theirs.txt"), QString("/users/alice/Files/tobob")}) {
        EXPECT_FALSE(e->DeleteItem(p, status)) << p.toStdString();
        EXPECT_FALSE(e->DeleteFolder(p, false, false)) << p.toStdString();
    }
    EXPECT_TRUE(QFile::exists(ts.files("bob") + "/theirs.txt"));
    // The refused link itself is left in place, not deleted.
    EXPECT_TRUE(QFileInfo(ts.files() + "/tobob").isSymLink());
}

TEST(EngineFolders, CreateRenameAndCopy) {
    TestStore ts;
    ts.put("docs/report.txt", "now");
    testing_support::WriteFile(
        ts.versions() + "/docs/" + LocalStore::VersionName("report.txt", 1704067200), "then");
    auto e = SignedIn();
    QString created = "/users/alice/Files/docs/new folder";
    EXPECT_TRUE(e->CreateDir(created)) << e->GetErrorText().toStdString();
    EXPECT_TRUE(QFileInfo(ts.files() + "/docs/new folder").isDir());
    // Creating a folder that already exists fails.
    EXPECT_FALSE(e->CreateDir(created)) << "exists already";
    // Refused: a missing parent, a name with '>', a path under a file, another account, and a ".."
    // step.
    for (QString bad : {QString("/users/alice/Files/missing/x"), QString("/users/alice/Files/a>b"),
                        QString("/users/alice/Files/docs/report.txt/x"),
                        QString("/users/bob/Files/x"), QString("/users/alice/Files/docs/..")})
        EXPECT_FALSE(e->CreateDir(bad)) << bad.toStdString();

    // A file rename takes its earlier versions along.
    QString from = "/users/alice/Files/docs/report.txt", to = "/users/alice/Files/docs/summary.txt";
    // The last argument says whether the item is a folder; a mismatch with the item's kind is
    // refused.
    EXPECT_FALSE(e->RenameItem(from, to, true)) << "a file is not a folder";
    EXPECT_TRUE(e->RenameItem(from, to, false)) << e->GetErrorText().toStdString();
    EXPECT_EQ(testing_support::FileBytes(ts.files() + "/docs/summary.txt"), "now");
    // The earlier version is renamed with the file: its timestamp stays, the base name changes.
    EXPECT_EQ(testing_support::FileBytes(ts.versions() + "/docs/summary (2024-01-01 00-00-00).txt"),
              "then");
    QString folderFrom = "/users/alice/Files/docs/new folder",
            folderTo = "/users/alice/Files/renamed";
    EXPECT_TRUE(e->RenameItem(folderFrom, folderTo, true));
    EXPECT_TRUE(QFileInfo(ts.files() + "/renamed").isDir());
    QString clash = "/users/alice/Files/docs";
    // A rename onto an existing name fails.
    EXPECT_FALSE(e->RenameItem(folderTo, clash, true)) << "the target exists";
    // Never a folder into itself, nor below itself; said as the copy says it.
    ts.mkdir("docs/inner");
    for (QString inside :
         {QString("/users/alice/Files/docs/docs"), QString("/users/alice/Files/docs/inner/docs")}) {
        EXPECT_FALSE(e->RenameItem(clash, inside, true)) << inside.toStdString();
        EXPECT_EQ(e->GetErrorText(), "A folder cannot be moved into itself.");
        // The refused move leaves the folder's file where it was.
        EXPECT_EQ(testing_support::FileBytes(ts.files() + "/docs/summary.txt"), "now");
    }
    ASSERT_TRUE(QDir(ts.files() + "/docs/inner").removeRecursively());

    // Copies: a file, a folder, never a folder into itself, never over the quota.
    QString copyTo = "/users/alice/Files/copy.txt";
    EXPECT_TRUE(e->CopyItem(to, copyTo));
    EXPECT_EQ(testing_support::FileBytes(ts.files() + "/copy.txt"), "now");
    QString docs = "/users/alice/Files/docs", docsCopy = "/users/alice/Files/docs copy";
    EXPECT_TRUE(e->CopyItem(docs, docsCopy));
    EXPECT_EQ(testing_support::FileBytes(ts.files() + "/docs copy/summary.txt"), "now");
    QString inside = "/users/alice/Files/docs/inside";
    // A copy into itself fails before anything is created at the target.
    EXPECT_FALSE(e->CopyItem(docs, inside));
    EXPECT_FALSE(QFileInfo::exists(ts.files() + "/docs/inside"));
    // The tiny account is given a limit of 10 and holds 8 bytes, so a second 8-byte copy would
    // take it past that limit and is refused.
    ts.add("tiny", kPassword, AccountStatus::Active, 10);
    ts.put("eight.txt", "12345678", 1709634030, "tiny");
    auto t = SignedIn("tiny");
    QString a = "/users/tiny/Files/eight.txt", b = "/users/tiny/Files/again.txt";
    EXPECT_FALSE(t->CopyItem(a, b));
    EXPECT_FALSE(QFileInfo::exists(ts.files("tiny") + "/again.txt"));
}

TEST(EngineAccount, QuotaRecountAndFolderSize) {
    TestStore ts;
    ts.put("docs/one.bin", Pattern(3 << 20, 1));
    ts.put("docs/two.bin", Pattern(1 << 20, 2));
    auto e = SignedIn();
    // Nothing was counted yet: the first quota request counts.
    EXPECT_EQ(e->GetQuotaInfo(), "4/2048");
    ts.put("more.bin", Pattern(2 << 20, 3));
    EXPECT_EQ(e->GetQuotaInfo(), "4/2048") << "the count is kept until a recount";
    QString action = "KXDiskSpaceUpdate";
    // This action recounts the store and returns 1, adding the 2 MB written since: 4 + 2 = 6.
    EXPECT_EQ(e->AccountAction(action), 1);
    EXPECT_EQ(e->GetQuotaInfo(), "6/2048");
    long status = 0;
    QString gone = "/users/alice/Files/more.bin";
    ASSERT_TRUE(e->DeleteItem(gone, status));
    // Deleting more.bin takes its 2 MB off at once, with no recount.
    EXPECT_EQ(e->GetQuotaInfo(), "4/2048");
    QString unknown = "Whatever";
    EXPECT_EQ(e->AccountAction(unknown), 0);

    long reserved = 0;
    // A folder's size is the sum of its files, 3 + 1 MB, shown with two decimals.
    EXPECT_EQ(e->GetRemoteSize("/users/alice/Files/docs/", "/users/alice/Files/docs/", reserved),
              "4.00 MB");
    // With an empty first argument, the second path is measured.
    EXPECT_EQ(e->GetRemoteSize("", "/users/alice/Files/docs/one.bin", reserved), "3.00 MB");
    // Another account's folder gives an empty size and an error text.
    EXPECT_EQ(e->GetRemoteSize("/users/bob/Files/", "", reserved), "");
    EXPECT_FALSE(e->GetErrorText().isEmpty());
    e->Disconnect();
    // After Disconnect the engine reports no quota.
    EXPECT_EQ(e->GetQuotaInfo(), "");
}
