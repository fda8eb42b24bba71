// Items whose names hold "%XX" beside twins named with the decoded text ("a%20b" and "a b"):
// every path the client hands the engine, in either of its forms, names exactly one item.
#include "EngineTestSupport.h"
#include "components/strutil/StrUtil.h"
#include "platform/TextFile.h"

using namespace enginetest;

namespace {

QStringList fields(const QString& entry) {
    return entry.split('>');
}

// The listing's entries of a folder by the item's name (field 3's last part).
std::map<QString, QStringList> listing(LocalServiceEngine& e, QString path) {
    StringCollection entries, snaps;
    EXPECT_TRUE(e.GetDirContents(path, entries, snaps)) << e.GetErrorText().toStdString();
    std::map<QString, QStringList> out;
    for (const QString& en : entries) {
        QString p = fields(en)[3];
        if (p.endsWith('/')) p.chop(1);
        out[p.mid(p.lastIndexOf('/') + 1)] = fields(en);
    }
    return out;
}

// The folder a search of the client names: the display form of the listing's second path
// form below the files root, as the search window shows it.
QString searchScope(const QStringList& entry) {
    const QString second = entry[5];
    return "/" + TextConverter().ConvertPath(second.mid(second.indexOf("/Files/") + 7));
}

}  // namespace

TEST(EngineTwins, EachPathTheClientSendsNamesOneItem) {
    TestStore ts;
    InstallMonitor();
    ts.put("a%20b/plain.txt", "p");
    ts.put("a b/decoded.txt", "dd");
    ts.put("x%41.txt", "111");
    ts.put("xA.txt", "2222");
    auto e = SignedIn();
    auto top = listing(*e, "/users/alice/Files/");
    ASSERT_EQ(top.size(), 4u);

    struct Folder {
        const char* name;
        const char* child;
        const char* other;
        const char* size;
    } folders[] = {{"a%20b", "plain.txt", "decoded.txt", "1.00 B"},
                   {"a b", "decoded.txt", "plain.txt", "2.00 B"}};
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.name);
        const QStringList& entry = top[f.name];
        ASSERT_EQ(entry.size(), 6);
        // Listed through either path form: its own child only.
        for (int form : {3, 5}) {
            auto inside = listing(*e, entry[form]);
            ASSERT_EQ(inside.size(), 1u) << entry[form].toStdString();
            EXPECT_EQ(inside.begin()->first, f.child);
        }
        // Searched by its display path.
        QString scope = searchScope(entry), user = "alice", pw = kPassword;
        EXPECT_EQ(scope, QString("/") + f.name + "/");
        ASSERT_TRUE(e->SearchItem(scope, user, pw)) << e->GetErrorText().toStdString();
        const QString found = platform::ReadAllText(DataFolder() + "/OrvaneSearchResult.txt");
        EXPECT_TRUE(found.contains(f.child)) << found.toStdString();
        EXPECT_FALSE(found.contains(f.other)) << found.toStdString();
        // Its size, by either form.
        long reserved = 0;
        EXPECT_EQ(e->GetRemoteSize(entry[3], QString(), reserved), f.size);
        EXPECT_EQ(e->GetRemoteSize(QString(), entry[5], reserved), f.size);
    }

    // Rename takes the plain path: "x%41.txt" is renamed, its twin "xA.txt" stays.
    QString from = top["x%41.txt"][3], to = "/users/alice/Files/renamed.txt";
    ASSERT_TRUE(e->RenameItem(from, to, false)) << e->GetErrorText().toStdString();
    EXPECT_EQ(testing_support::FileBytes(ts.files() + "/renamed.txt"), "111");
    EXPECT_EQ(testing_support::FileBytes(ts.files() + "/xA.txt"), "2222");
    QString folderFrom = "/users/alice/Files/a%20b", folderTo = "/users/alice/Files/plain folder";
    ASSERT_TRUE(e->RenameItem(folderFrom, folderTo, true)) << e->GetErrorText().toStdString();
    EXPECT_TRUE(QFile::exists(ts.files() + "/plain folder/plain.txt"));
    EXPECT_TRUE(QFile::exists(ts.files() + "/a b/decoded.txt"));

    // Delete takes the second form from the tree: "xA.txt" goes, nothing else.
    QString second = top["xA.txt"][5];
    long status = 0;
    ASSERT_TRUE(e->DeleteItem(second, status)) << e->GetErrorText().toStdString();
    EXPECT_FALSE(QFile::exists(ts.files() + "/xA.txt"));
    EXPECT_TRUE(QFile::exists(ts.files() + "/renamed.txt"));
    // A path made of the decoded names in the plain form names nothing that is not there.
    QString gone = "/users/alice/Files/xA.txt";
    EXPECT_FALSE(e->DeleteItem(gone, status));
    EXPECT_TRUE(e->GetErrorText().contains("does not exist")) << e->GetErrorText().toStdString();
}
