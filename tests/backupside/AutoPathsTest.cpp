// Collecting the folders of a simple automatic backup: the mail locator writes what it found
// into the path file, and only folders that exist are kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <map>

#include "TestHelpers.h"
#include "backupside/AutoPaths.h"
#include "components/maillocator/MailLocator.h"
#include "core/MesgBox.h"
#include "core/Scheduler.h"
#include "platform/IniFile.h"
#include "platform/OsVersion.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"

using namespace testing_support;

namespace {

// A locator that writes the values a test gives and records each call, with the arguments and
// whether the path file existed at that moment.
struct LocatorScript {
    // A key missing from this map makes put write an empty value, so a test lists only the folders
    // it wants found and every other key still appears in the file, empty.
    std::map<QString, QString> values;  // key -> value written
    // Each call is recorded in order, with the folder argument appended after a blank for the
    // calls that take one, as in "GetMozillaPath /etc".
    QStringList calls;
    // Names of the calls that found the path file already on disk; the tests read its first entry
    // to learn whether the file was removed before the locator began writing.
    QStringList fileExistedAtCall;
};

// Every override goes through put with its call name, the path file and the key it fills. Both
// Outlook Express calls fill "OutlookExpPath" and both address-book calls fill
// "OutlkExpAddrBookPath", so older and newer systems write the same keys.
class ScriptedLocator : public IMailLocator {
  public:
    // The script is not owned, so it must stay alive for as long as the scheduler can still call
    // the loader that hands it out.
    explicit ScriptedLocator(LocatorScript* s) : s_(s) {}
    int GetAutoOutlkExpPath(const QString& f) override {
        return put("GetAutoOutlkExpPath", f, "OutlookExpPath");
    }
    int GetAutoWindowsMailPath(const QString& f) override {
        return put("GetAutoWindowsMailPath", f, "OutlookExpPath");
    }
    int GetOutlkExpAddrBookPath(const QString& f, const QString& dir) override {
        return put("GetOutlkExpAddrBookPath " + dir, f, "OutlkExpAddrBookPath");
    }
    int GetVistaOutlkExpAddrBookPath(const QString& f) override {
        return put("GetVistaOutlkExpAddrBookPath", f, "OutlkExpAddrBookPath");
    }
    int GetAutoMSOutlkPath(const QString& f, const QString& dir) override {
        return put("GetAutoMSOutlkPath " + dir, f, "MSOutlkPath");
    }
    int GetMozillaPath(const QString& f, const QString& dir) override {
        return put("GetMozillaPath " + dir, f, "MozillaPath");
    }
    int GetMSNPath(const QString& f) override { return put("GetMSNPath", f, "MSNPath"); }
    int GetDesktopPath(const QString& f) override {
        return put("GetDesktopPath", f, "DesktopPath");
    }
    int GetMyDocumentsPath(const QString& f) override {
        return put("GetMyDocumentsPath", f, "MyDocumentsPath");
    }
    int GetMyFavouritesPath(const QString& f) override {
        return put("GetMyFavouritesPath", f, "MyFavouritesPath");
    }
    int GetMyMusicPath(const QString& f) override {
        return put("GetMyMusicPath", f, "MyMusicPath");
    }
    int GetMyPicturesPath(const QString& f) override {
        return put("GetMyPicturesPath", f, "MyPicturesPath");
    }
    int GetMyVideosPath(const QString& f) override {
        return put("GetMyVideosPath", f, "MyVideosPath");
    }
    int GetYahooPath(const QString& f) override { return put("GetYahooPath", f, "YahooPath"); }
    int GetLotusNotesPath(const QString& f) override {
        return put("GetLotusNotesPath", f, "LotusNotesPath");
    }

  private:
    // Existence is checked before writing, so the call that first creates the file is not counted
    // as having seen it. The value, or an empty string when the script has none, goes under
    // [AUTOFILEPATHS], and 1 is always returned.
    int put(const QString& call, const QString& file, const char* key) {
        s_->calls << call;
        if (QFile::exists(file)) s_->fileExistedAtCall << call;
        auto it = s_->values.find(key);
        platform::WritePrivateProfileString("AUTOFILEPATHS", key,
                                            it == s_->values.end() ? QString() : it->second, file);
        return 1;
    }
    LocatorScript* s_;
};

// kKeys and kCaches run in parallel, 13 entries each: the key at index i fills the global at index
// i.
const char* const kKeys[13] = {"OutlookExpPath",  "OutlkExpAddrBookPath", "MSOutlkPath",
                               "DesktopPath",     "MozillaPath",          "MSNPath",
                               "MyDocumentsPath", "MyFavouritesPath",     "MyMusicPath",
                               "MyPicturesPath",  "MyVideosPath",         "YahooPath",
                               "LotusNotesPath"};
// The globals the scheduler fills from the path file, read back by caches() in the order of kKeys.
QString* const kCaches[13] = {&strOutlookExpPath,  &strOutlkExpAddrBookPath, &strMSOutlkPath,
                              &strDesktopPath,     &strMozillaPath,          &strMSNPath,
                              &strMyDocumentsPath, &strMyFavouritesPath,     &strMyMusicPath,
                              &strMyPicturesPath,  &strMyVideosPath,         &strYahooPath,
                              &strLotusNotesPath};

// The order the scheduler is expected to use on the default system version, with "/etc" as the
// folder argument wherever a call takes one.
const QStringList kNewerCalls = {"GetAutoWindowsMailPath",  "GetVistaOutlkExpAddrBookPath",
                                 "GetAutoMSOutlkPath /etc", "GetDesktopPath",
                                 "GetMozillaPath /etc",     "GetMSNPath",
                                 "GetMyDocumentsPath",      "GetMyFavouritesPath",
                                 "GetMyMusicPath",          "GetMyPicturesPath",
                                 "GetMyVideosPath",         "GetYahooPath",
                                 "GetLotusNotesPath"};

// Each load makes a new ScriptedLocator, but all of them share one script, so calls made across
// several runs pile up in the same lists.
void useScript(LocatorScript* s) {
    SetMailLocatorLoader([s] { return std::make_unique<ScriptedLocator>(s); });
}

// Gathers the 13 globals in kKeys order, so one list comparison checks every cache at once.
QStringList caches() {
    QStringList out;
    for (QString* c : kCaches) out << *c;
    return out;
}

}  // namespace

// Thirteen real folders, one for each key. Odd indices are written with a trailing "/" and even
// ones without, yet every cache should end in exactly one "/". For example, index 0 writes
// base/OutlookExpPath and index 1 writes base/OutlkExpAddrBookPath/, and both come back with a
// single trailing slash.
TEST(AutoPaths, FirstCallKeepsEveryFolderFound) {
    const QString base = NewTempFolder();
    LocatorScript script;
    QStringList expected;
    for (int i = 0; i < 13; ++i) {
        const QString folder = base + "/" + kKeys[i];
        QDir().mkpath(folder);
        // Half of them written with a final "/", half without.
        script.values[kKeys[i]] = i % 2 ? folder + "/" : folder;
        // A single trailing slash is expected in both cases, so a value that already ends in "/"
        // must not gain a second one.
        expected << folder + "/";
    }
    useScript(&script);
    // An old path file from an earlier run goes before the locator is asked.
    WriteFile(SimpleAutoPathFile(), "[AUTOFILEPATHS]\nDesktopPath=/stale\n");

    // An empty trace means GetSimpleAutofilePath reported no error.
    EXPECT_EQ(TracedBy([] { Scheduler->GetSimpleAutofilePath(); }), QStringList{});
    // All 13 calls are made, in the newer order.
    EXPECT_EQ(script.calls, kNewerCalls);
    // The first call to see the file is the second call, so the stale file was deleted before
    // asking and GetAutoWindowsMailPath created a new one. The stale DesktopPath=/stale therefore
    // cannot survive.
    EXPECT_EQ(script.fileExistedAtCall.first(), "GetVistaOutlkExpAddrBookPath");
    EXPECT_EQ(caches(), expected);

    // Everything found: a second call asks nothing and leaves the file alone.
    const QByteArray before = FileBytes(SimpleAutoPathFile());
    script.calls.clear();
    Scheduler->GetSimpleAutofilePath();
    // Every cache is filled, so no locator call is made.
    EXPECT_EQ(script.calls, QStringList{});
    EXPECT_EQ(FileBytes(SimpleAutoPathFile()), before);
}

// Two folders exist and two values name no folder. Found values gain a trailing "/", and the
// others leave their cache empty.
TEST(AutoPaths, MissingFoldersAreAskedAgainLater) {
    const QString base = NewTempFolder();
    QDir().mkpath(base + "/Desk");
    QDir().mkpath(base + "/Msn");
    LocatorScript script;
    script.values["DesktopPath"] = base + "/Desk/";
    script.values["MSNPath"] = base + "/Msn";
    script.values["MyMusicPath"] = base + "/NoSuchFolder";
    script.values["MyVideosPath"] = " " + base + "/Desk";  // a blank in front names no folder
    useScript(&script);

    // The MSN value had no trailing slash and gains one. NoSuchFolder does not exist, and the
    // blank-prefixed value is not taken as a folder, so both caches stay empty.
    Scheduler->GetSimpleAutofilePath();
    EXPECT_EQ(strDesktopPath, base + "/Desk/");
    EXPECT_EQ(strMSNPath, base + "/Msn/");
    EXPECT_EQ(strMyMusicPath, "");
    EXPECT_EQ(strMyVideosPath, "");

    // The desktop was found: the file is kept, and only the empty entries are asked.
    QDir().mkpath(base + "/NoSuchFolder");
    script.calls.clear();
    script.fileExistedAtCall.clear();
    Scheduler->GetSimpleAutofilePath();
    // 13 keys minus the two already found, Desktop and MSN, gives 11 calls.
    EXPECT_EQ(script.calls.size(), 11);
    EXPECT_FALSE(script.calls.contains("GetDesktopPath"));
    EXPECT_FALSE(script.calls.contains("GetMSNPath"));
    // Every call saw the file, which shows it was kept because the desktop was found.
    EXPECT_EQ(script.fileExistedAtCall, script.calls);
    // Asking again picks up the folder created after the first run.
    EXPECT_EQ(strMyMusicPath, base + "/NoSuchFolder/");
}

// With an empty script nothing is found, so the desktop stays empty and each run deletes the path
// file before the locator writes it again.
TEST(AutoPaths, NoDesktopYetStartsAFreshFileAgain) {
    LocatorScript script;
    useScript(&script);
    Scheduler->GetSimpleAutofilePath();
    ASSERT_TRUE(QFile::exists(SimpleAutoPathFile()));
    script.fileExistedAtCall.clear();
    Scheduler->GetSimpleAutofilePath();
    // The calls list was not cleared, so two runs of 13 calls give 26.
    EXPECT_EQ(script.calls.size(), 26);
    // The first call did not see the file, so the previous run's file was removed again.
    EXPECT_EQ(script.fileExistedAtCall.first(), "GetVistaOutlkExpAddrBookPath");

    // A read-only path file is not forced away.
    ASSERT_EQ(::chmod(QFile::encodeName(SimpleAutoPathFile()).constData(), 0444), 0);
    script.fileExistedAtCall.clear();
    Scheduler->GetSimpleAutofilePath();
    EXPECT_EQ(script.fileExistedAtCall.first(), "GetAutoWindowsMailPath");
}

TEST(AutoPaths, OlderSystemsAskTheOlderFunctions) {
    // This version makes the scheduler take the older calls, checked on the first three positions,
    // where kNewerCalls has the newer variants.
    platform::SetOsVersion({2, 5, 1});
    LocatorScript script;
    useScript(&script);
    Scheduler->GetSimpleAutofilePath();
    EXPECT_EQ(script.calls.mid(0, 3),
              (QStringList{"GetAutoOutlkExpPath", "GetOutlkExpAddrBookPath /etc",
                           "GetAutoMSOutlkPath /etc"}));
}

// The loader returns no locator. The existing file's DesktopPath names a folder that exists, yet
// the file is still removed, every cache is empty, and neither a trace nor a message box appears.
TEST(AutoPaths, WithoutTheLibraryNothingIsFoundOrReported) {
    SetMailLocatorLoader([] { return std::unique_ptr<IMailLocator>(); });
    WriteFile(SimpleAutoPathFile(),
              "[AUTOFILEPATHS]\nDesktopPath=" + ProgramFolder().toUtf8() + "\n");
    EXPECT_EQ(TracedBy([] { Scheduler->GetSimpleAutofilePath(); }), QStringList{});
    EXPECT_FALSE(QFile::exists(SimpleAutoPathFile()));
    EXPECT_EQ(caches(), QStringList(13, QString()));
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
}

TEST(AutoPaths, ReadingThePathFile) {
    // 253 'd' characters plus the leading "/" give a 254-character value for Long254. The extra
    // "e" makes Long255 255 characters, and that value reads back empty.
    const QString dir(253, 'd');
    WriteFile(SimpleAutoPathFile(), "[AUTOFILEPATHS]\nShort=/home/ann\nLong254=/" + dir.toUtf8() +
                                        "\nLong255=/" + dir.toUtf8() + "e\nEmpty=\n");
    EXPECT_EQ(Scheduler->ReadSimpleAutofileProfile("Short"), "/home/ann");
    // Key lookup ignores letter case.
    EXPECT_EQ(Scheduler->ReadSimpleAutofileProfile("short"), "/home/ann");
    EXPECT_EQ(Scheduler->ReadSimpleAutofileProfile("Long254"), "/" + dir);
    EXPECT_EQ(Scheduler->ReadSimpleAutofileProfile("Long255"), "");  // may have been cut
    EXPECT_EQ(Scheduler->ReadSimpleAutofileProfile("Empty"), "");
    EXPECT_EQ(Scheduler->ReadSimpleAutofileProfile("Missing"), "");
    QFile::remove(SimpleAutoPathFile());
    // With the file gone, every key reads as empty.
    EXPECT_EQ(Scheduler->ReadSimpleAutofileProfile("Short"), "");
}

// HOME points at a temp folder holding .thunderbird, and the user folders are overridden to
// folders under it. The Mozilla cache is expected to be that .thunderbird folder.
TEST(AutoPaths, OurLocatorFindsTheUserFoldersAndTheMailProfiles) {
    const QString home = NewTempFolder();
    QDir().mkpath(home + "/.thunderbird");
    qputenv("HOME", home.toUtf8());
    QMap<QString, QString> folders;
    for (const char* name : {"Desktop", "Personal", "My Music", "My Pictures", "My Video"}) {
        folders[name] = home + "/" + name;
        QDir().mkpath(folders[name]);
    }
    // Favorites maps to an empty path, so MyFavouritesPath is written empty and is part of the
    // list checked below.
    folders["Favorites"] = "";
    platform::SetUserFolderOverrides(folders);

    Scheduler->GetSimpleAutofilePath();
    EXPECT_EQ(strDesktopPath, home + "/Desktop/");
    EXPECT_EQ(strMyDocumentsPath, home + "/Personal/");
    EXPECT_EQ(strMyMusicPath, home + "/My Music/");
    EXPECT_EQ(strMyPicturesPath, home + "/My Pictures/");
    EXPECT_EQ(strMyVideosPath, home + "/My Video/");
    EXPECT_EQ(strMozillaPath, home + "/.thunderbird/");
    // Programs with no counterpart here: their keys are there, empty.
    for (const char* key : {"OutlookExpPath", "OutlkExpAddrBookPath", "MSOutlkPath", "MSNPath",
                            "MyFavouritesPath", "YahooPath", "LotusNotesPath"}) {
        // Each key is present with an empty value rather than absent: an optional holding ""
        // differs from no value at all.
        EXPECT_EQ(platform::IniDocument::Load(SimpleAutoPathFile()).Value("AUTOFILEPATHS", key),
                  std::optional<QString>(""))
            << key;
    }
    EXPECT_EQ(strMSNPath, "");
}
