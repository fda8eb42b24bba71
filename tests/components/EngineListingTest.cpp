// Listings of the local-store engine: the six-field entries, their order, names left out,
// the refresh callback and file snapshots.
#include <unistd.h>

#include <QFile>

#include "EngineTestSupport.h"
#include "platform/TextFile.h"

using namespace enginetest;

namespace {
// Entries are split at each '>' into six fields; the tests read 0 as the kind ("snapshot" for a
// version), 1 the GMT date, 2 the size, 3 the plain path and 5 the percent-encoded path.
QStringList fields(const QString& entry) {
    return entry.split('>');
}

// An unreadable or missing log yields an empty string, so a check on its contents fails instead of
// stopping the test.
QString engineLog() {
    QFile f(DataFolder() + "/EngineLog.txt");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

TEST(EngineListing, EntriesFieldByFieldFoldersFirstThenFilesByName) {
    TestStore ts;
    InstallMonitor();
    ts.mkdir("b folder");
    ts.mkdir("A folder");
    // The folder is given a time of its own so that its date field can be checked below; a
    // folder's size field stays blank.
    SetMtime(ts.files() + "/b folder", 1709634030);
    ts.put("zeta.txt", "12345", 1709634030);  // Tue, 05 Mar 2024 10:20:30 GMT
    ts.put("Alpha.txt", "", 1704067200);      // Mon, 01 Jan 2024 00:00:00 GMT
    ts.put("100% done é.txt", "xy", 1704067200);
    auto e = SignedIn();
    QString root = "/users/alice/Files/";
    StringCollection entries, snaps;
    ASSERT_TRUE(e->GetDirContents(root, entries, snaps)) << e->GetErrorText().toStdString();
    // Two folders and three files; no versions exist here, so nothing lands in the snapshot
    // collection.
    ASSERT_EQ(entries.Count(), 5);
    EXPECT_EQ(snaps.Count(), 0);

    QStringList paths;
    for (const QString& en : entries) {
        ASSERT_EQ(fields(en).size(), 6) << en.toStdString();
        paths << fields(en)[3];
    }
    EXPECT_EQ(paths, (QStringList{"/users/alice/Files/A folder/", "/users/alice/Files/b folder/",
                                  "/users/alice/Files/100% done é.txt",
                                  "/users/alice/Files/Alpha.txt", "/users/alice/Files/zeta.txt"}));

    // Item is 1-based: Item(1) is "A folder", Item(2) is "b folder", Item(3) the "100%" file,
    // Item(5) zeta.txt, matching the order of paths above.
    QStringList folder = fields(entries.Item(2));
    EXPECT_EQ(folder[1], "Tue, 05 Mar 2024 10:20:30 GMT");
    EXPECT_EQ(folder[2], "");
    // Every byte of the account name is percent-encoded, while the rest of the path encodes only
    // what needs it, such as the space as %20.
    EXPECT_EQ(folder[5], "/users/%61%6C%69%63%65/Files/b%20folder/");

    QStringList zeta = fields(entries.Item(5));
    EXPECT_EQ(zeta[1], "Tue, 05 Mar 2024 10:20:30 GMT");
    EXPECT_EQ(zeta[2], "5");
    EXPECT_EQ(zeta[5], "/users/%61%6C%69%63%65/Files/zeta.txt");

    QStringList odd = fields(entries.Item(3));
    EXPECT_EQ(odd[1], "Mon, 01 Jan 2024 00:00:00 GMT");
    EXPECT_EQ(odd[2], "2");
    // '%' becomes %25 and the two UTF-8 bytes of é become %C3%A9, so a literal percent sign cannot
    // be read back as an escape.
    EXPECT_EQ(odd[5], "/users/%61%6C%69%63%65/Files/100%25%20done%20%C3%A9.txt");
    EXPECT_EQ(fields(entries.Item(4))[2], "0");  // an empty file has size 0, not blank

    // The refresh callback runs once per listed entry and gets the name relative to the listed
    // folder, with a trailing slash for a folder.
    EXPECT_EQ(Script().refresh.size(), 5);
    EXPECT_EQ(Script().refresh.first(), "A folder/");

    // A sub-folder lists with its own path; the URL-encoded form lists the same folder.
    ts.put("A folder/inner.txt", "in");
    // The encoded path of the first entry is listed directly; the collection is refilled rather
    // than appended to, so its count is the folder's single file.
    QString enc = fields(entries.Item(1))[5];
    ASSERT_EQ(enc, "/users/%61%6C%69%63%65/Files/A%20folder/");
    ASSERT_TRUE(e->GetDirContents(enc, entries, snaps));
    ASSERT_EQ(entries.Count(), 1);
    EXPECT_EQ(fields(entries.Item(1))[3], "/users/alice/Files/A folder/inner.txt");
}

TEST(EngineListing, NamesThatCannotBeCarriedAreLeftOutAndLogged) {
    TestStore ts;
    ts.put("good.txt", "ok");
    ts.put("a>b.txt", "x");
    ts.put("line\nbreak.txt", "x");
    ts.put("cr\rname.txt", "x");
    ts.put("tab\there.txt", "x");
    ts.put("%2e%2e", "x");  // reads as ".." once decoded
    // With the five odd names this link makes six items left out: a>b, line break, carriage
    // return, tab, %2e%2e and the link.
    ASSERT_EQ(symlink("/etc", QFile::encodeName(ts.files() + "/link").constData()), 0);
    auto e = SignedIn();
    QString root = "/users/alice/Files/";
    StringCollection entries, snaps;
    ASSERT_TRUE(e->GetDirContents(root, entries, snaps));
    ASSERT_EQ(entries.Count(), 1);
    EXPECT_EQ(fields(entries.Item(1))[3], "/users/alice/Files/good.txt");
    for (const QString& en : entries) {
        EXPECT_FALSE(en.contains('\n') || en.contains('\r') || en.contains(QChar(0)));
    }
    QString log = engineLog();
    EXPECT_EQ(log.count("left out of the listing"), 6) << log.toStdString();
    // The log names the left-out items without their raw line break, so one name cannot split a
    // log line.
    EXPECT_FALSE(log.contains("line\nbreak"));
}

TEST(EngineListing, RefreshCancelStopsWithAnErrorText) {
    TestStore ts;
    InstallMonitor();
    for (int i = 0; i < 4; ++i) ts.put(QString("f%1.txt").arg(i), "x");
    // The callback cancels as soon as two refresh calls have been recorded.
    Script().cancelRefresh = [](const QString&) { return Script().refresh.size() == 2; };
    auto e = SignedIn();
    QString root = "/users/alice/Files/";
    StringCollection entries, snaps;
    EXPECT_FALSE(e->GetDirContents(root, entries, snaps));
    // A cancelled listing returns no partial entries, only false and an error text.
    EXPECT_EQ(entries.Count(), 0);
    EXPECT_EQ(Script().refresh.size(), 2);
    EXPECT_FALSE(e->GetErrorText().isEmpty());
}

TEST(EngineListing, RefusedPathsAndWrongKinds) {
    TestStore ts;
    ts.put("doc.txt", "x");
    ts.put("theirs.txt", "b", 1709634030, "bob");
    auto e = SignedIn();
    StringCollection entries, snaps;
    // Refused in turn: a file, another account, a ".." escape into it, the account folder above
    // Files, a missing folder and a path outside /users.
    for (QString p : {QString("/users/alice/Files/doc.txt"), QString("/users/bob/Files/"),
                      QString("/users/alice/Files/../../bob/Files/"), QString("/users/alice/"),
                      QString("/users/alice/Files/missing/"), QString("/etc/")}) {
        EXPECT_FALSE(e->GetDirContents(p, entries, snaps)) << p.toStdString();
        QString err = e->GetErrorText();
        EXPECT_FALSE(err.isEmpty());
        // Each refusal's text stays on one line with no NUL.
        EXPECT_FALSE(err.contains('\n') || err.contains('\r') || err.contains(QChar(0)));
    }
    // Not signed in: nothing is listed.
    LocalServiceEngine fresh;
    QString root = "/users/alice/Files/";
    // An engine that never signed in lists nothing, even for a valid root.
    EXPECT_FALSE(fresh.GetDirContents(root, entries, snaps));
}

TEST(EngineListing, SnapshotsAppearAsEntriesThatRestoreResolves) {
    TestStore ts;
    ts.put("docs/report.txt", "current");
    // The version name puts the given time, formatted as date and time with dashes, in parentheses
    // before the extension.
    const QString vname = LocalStore::VersionName("report.txt", 1704067200);
    ASSERT_EQ(vname, "report (2024-01-01 00-00-00).txt");
    testing_support::WriteFile(ts.versions() + "/docs/" + vname, "earlier");
    auto e = SignedIn();
    QString docs = "/users/alice/Files/docs/";
    StringCollection entries, snaps;
    ASSERT_TRUE(e->GetDirContents(docs, entries, snaps));
    // With versioning off, the earlier copy stays hidden and only the current file is listed.
    EXPECT_EQ(entries.Count(), 1);

    bool on = true;
    EXPECT_EQ(e->EnableVersioning(on), 1);
    ASSERT_TRUE(e->GetDirContents(docs, entries, snaps));
    // Once versioning is on, the snapshot is both a listing entry and the one item of the snapshot
    // collection.
    ASSERT_EQ(entries.Count(), 2);
    ASSERT_EQ(snaps.Count(), 1);
    QStringList s = fields(snaps.Item(1));
    EXPECT_EQ(s[3], "/users/alice/Files/docs/" + vname);
    // Size 7 is the length of "earlier", the snapshot's own bytes rather than the current file's.
    EXPECT_EQ(s[2], "7");
    EXPECT_TRUE(entries.items().contains(snaps.Item(1)));
    EXPECT_EQ(fields(entries.Item(1))[0], "snapshot");  // "report (" sorts before "report."

    StringCollection items;
    // A snapshot is restored like a file, with the "F_" prefix on its listed path; it lands under
    // docs/ in the destination, keeping its folder.
    items.Add("F_" + s[3]);
    double total = 0;
    bool orig = false;
    QString dest = testing_support::NewTempFolder();
    EXPECT_EQ(e->Restore(items, total, "alice", kPassword, dest, false, false, false, 0, orig), 1)
        << e->GetErrorText().toStdString();
    EXPECT_EQ(testing_support::FileBytes(dest + "/docs/" + vname), "earlier");

    bool off = false;
    EXPECT_EQ(e->EnableVersioning(off), 1);
    ASSERT_TRUE(e->GetDirContents(docs, entries, snaps));
    // Switching versioning off hides the snapshot again.
    EXPECT_EQ(entries.Count(), 1);

    // Sub-accounts have no snapshots; a signed-out engine fails the switch.
    ts.add("carol", kPassword, AccountStatus::Active, 1 << 30, true);
    auto sub = SignedIn("carol");
    // The account added with the last flag set gets 2 from the switch, and an engine never signed
    // in gets 0.
    EXPECT_EQ(sub->EnableVersioning(on), 2);
    LocalServiceEngine none;
    EXPECT_EQ(none.EnableVersioning(on), 0);
}
