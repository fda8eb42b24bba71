// The older progress class: duration texts, the one-decimal cut, folder sizes, and filling a
// progress window's controls by name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FixtureForms.h"
#include "TestHelpers.h"
#include "backupside/clsProgressDisplay.h"
#include "core/Globals.h"
#include "platform/Locale.h"
#include "platform/Runtime.h"

using namespace testing_support;

// Forwards to SetDefaulttime; the tests reach that method only through this class.
class ProgressDisplayPrivateAccess {
  public:
    static void SetDefaulttime(forms::Form* f) { clsProgressDisplay->SetDefaulttime(f); }
};

namespace {
// Fixes the platform clock on one date, so the elapsed times below are exact seconds.
void setClock(int h, int m, int s) {
    platform::SetNow(QDateTime(QDate(2024, 5, 6), QTime(h, m, s)));
}
}  // namespace

// Worked example: 3725 s is 1 h 2 min 5 s. Style 1 gives "1:02:05" and style 3 gives "1h 02m 05s".
// Style 2 drops the plural s at 1 and keeps a trailing space. Style 0 gives a shorter form under
// an hour and under a minute.
TEST(ProgressDisplay, DurationTexts) {
    struct Case {
        double seconds;
        int style;
        QString text;
    } cases[] = {
        {3725, 0, "1 Hour(s) 02 Minute(s) 05 Second(s)."},
        {3725, 1, "1:02:05"},
        {3725, 2, "1hr 02mins 05secs"},
        {3725, 3, "1h 02m 05s"},
        {3661, 2, "1hr 01min 01sec "},
        {65, 1, "00:01:05"},
        {65, 0, "00:01 Minute(s) 05 Second(s)."},
        {7, 0, "00:00:07 Second(s)."},
        {0, 1, "00:00:00"},
        {90000, 1, "25:00:00"},  // hours are not cut at a day
        {59.5, 1, "00:01:00"},   // halves round to the even neighbour
        {58.5, 1, "00:00:58"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clsProgressDisplay->time_Duration(c.seconds, c.style), c.text)
            << c.seconds << " in style " << c.style;
    // A duration too large to convert is trapped as error 6 and the answer is "".
    EXPECT_EQ(TracedBy([] { EXPECT_EQ(clsProgressDisplay->time_Duration(1e12, 1), ""); }),
              QStringList{"6Overflow"});
}

TEST(ProgressDisplay, OneDecimalCut) {
    // The value is cut, not rounded, at one decimal through its text, so 2.789 becomes "2.7" and
    // -1.25 becomes "-1.2", returned as strings. A whole number has no "." in its text and comes
    // back as a number.
    EXPECT_EQ(clsProgressDisplay->time_roundtotwodec(2.789), QVariant("2.7"));
    EXPECT_EQ(clsProgressDisplay->time_roundtotwodec(-1.25), QVariant("-1.2"));
    EXPECT_EQ(clsProgressDisplay->time_roundtotwodec(5), QVariant(5.0));
    // Under a decimal comma the text has no "." and the number comes back as it is.
    platform::LocaleSettings comma;
    comma.decimalSeparator = ",";
    comma.thousandSeparator = ".";
    platform::SetLocale(comma);
    EXPECT_EQ(clsProgressDisplay->time_roundtotwodec(2.789), QVariant(2.789));
}

// The counted files are 10 + 100 + 1000 = 1110 bytes. The links to the 5000-byte file, to the
// outside folder and back to the root are not followed, and the empty folder adds nothing.
TEST(ProgressDisplay, FolderSizeCountsFilesAndNoLinks) {
    const QString outside = NewTempFolder();
    WriteFile(outside + "/big.bin", QByteArray(5000, 'x'));
    const QString root = NewTempFolder();
    WriteFile(root + "/a.txt", QByteArray(10, 'a'));
    WriteFile(root + "/sub/b.bin", QByteArray(100, 'b'));
    WriteFile(root + "/sub/deeper/c", QByteArray(1000, 'c'));
    QDir().mkpath(root + "/empty");
    ASSERT_TRUE(QFile::link(outside + "/big.bin", root + "/to-file"));
    ASSERT_TRUE(QFile::link(outside, root + "/to-folder"));
    ASSERT_TRUE(QFile::link(root, root + "/sub/loop"));

    EXPECT_EQ(TracedBy([&] { EXPECT_EQ(clsProgressDisplay->GetFolderSize(root + "/"), 1110); }),
              QStringList{});
    // The trailing slash is optional.
    EXPECT_EQ(clsProgressDisplay->GetFolderSize(root), 1110);

    // Sizes beyond 32 bits count in full (a sparse file takes no room on the disk).
    QFile big(root + "/sub/sparse.img");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(5LL << 30));
    big.close();
    EXPECT_EQ(clsProgressDisplay->GetFolderSize(root + "/"), 1110 + (5LL << 30));
    // A folder that is not there counts as 0.
    EXPECT_EQ(clsProgressDisplay->GetFolderSize(root + "/missing/"), 0);
}

// Builds 300 nested levels, each holding a one-byte file, so the size read back equals the number
// of levels counted.
TEST(ProgressDisplay, FolderSizeStopsAtItsDepthLimit) {
    const QString root = NewTempFolder();
    QString folder = root;
    for (int level = 0; level < 300; ++level) {
        WriteFile(folder + "/f", "1");
        folder += "/d";
    }
    qint64 size = -1;
    const QStringList lines =
        TracedBy([&] { size = clsProgressDisplay->GetFolderSize(root + "/"); });
    // The root and 256 levels below it are counted; the walk stops before the next one and
    // answers what it counted.
    EXPECT_EQ(size, 257);
    EXPECT_EQ(lines, QStringList{"Error in calculating folder size : 257"});
}

// The clock advances 65 s after the timer starts. The set bar is 1536 of 3072 bytes, or 50%; the
// file bar is 100 of 400, or 25%; the status shows 1536 bytes as 1.50 KB; the caption is the bar's
// caption plus " Transferred".
TEST(ProgressDisplay, ShowsTimesBarsAndStatus) {
    ProgressFixtureForm form;
    form.Load();
    form.tsetprgbar->setCaption("Backup");
    setClock(12, 0, 0);
    clsProgressDisplay->time_tmrstart();
    setClock(12, 1, 5);
    dRestoreSetSize = 3072;

    clsProgressDisplay->ShowProgressDisplay(&form, 400, 100, 1536, "10 KB/s", 3725);
    EXPECT_EQ(form.timeelapsed->Caption(), "Time Elapsed : 00:01:05");
    EXPECT_EQ(form.timerem->Caption(), "Time Left        : 1:02:05");
    EXPECT_EQ(form.Caption(), "Backup Transferred");
    EXPECT_EQ(form.tsetprgbar->Value(), 50);
    EXPECT_EQ(form.status->Caption(), "Status: 1.50 KB out of 3.00 KB (10 KB/s)");
    EXPECT_EQ(form.FileCopyPBr->Value(), 25);
    EXPECT_EQ(form.FileCopyPBr1->Value(), 0);

    // The second engine's bar; no estimate leaves the time left as it was; a file without a
    // size leaves the file bar.
    clsProgressDisplay->ShowProgressDisplay(&form, 200, 150, 1536, "1 KB/s", -1, 2);
    EXPECT_EQ(form.FileCopyPBr1->Value(), 75);
    EXPECT_EQ(form.timerem->Caption(), "Time Left        : 1:02:05");
    clsProgressDisplay->ShowProgressDisplay(&form, 0, 150, 1536, "1 KB/s", -1, 2);
    EXPECT_EQ(form.FileCopyPBr1->Value(), 75);

    // Started before midnight.
    setClock(23, 59, 0);
    clsProgressDisplay->time_tmrstart();
    setClock(0, 0, 30);
    clsProgressDisplay->ShowProgressDisplay(&form, 400, 100, 1536, "10 KB/s", 0);
    EXPECT_EQ(form.timeelapsed->Caption(), "Time Elapsed : 00:01:30");

    // More done than the total: the set bar refuses the value and the rest is not written.
    dRestoreSetSize = 1024;
    EXPECT_EQ(
        TracedBy([&] { clsProgressDisplay->ShowProgressDisplay(&form, 400, 400, 1536, "x", 0); }),
        QStringList{"Error in ShowProgressDisplay Invalid property value"});
    EXPECT_EQ(form.status->Caption(), "Status: 1.50 KB out of 3.00 KB (10 KB/s)");
    EXPECT_EQ(form.FileCopyPBr->Value(), 25);
}

// None of the three calls finds its controls, and none traces anything; the caption also stays as
// it was, so " Transferred" is not appended.
TEST(ProgressDisplay, AWindowWithoutTheControlsIsLeftAlone) {
    EmptyFixtureForm form;
    form.setCaption("Plain");
    dRestoreSetSize = 100;
    bRestoreRunning = true;
    EXPECT_EQ(TracedBy([&] {
                  clsProgressDisplay->ShowProgressDisplay(&form, 10, 5, 50, "r", 10, 1);
                  clsProgressDisplay->UpdateDisplay(&form, "/a/b.txt", "/dest", 0, 1);
                  ProgressDisplayPrivateAccess::SetDefaulttime(&form);
              }),
              QStringList{});
    EXPECT_TRUE(form.IsLoaded());  // touched: loaded
    EXPECT_EQ(form.Caption(), "Plain");
}

namespace {
// A window whose file-name line is a plain label: it has a caption but no text.
class PlainLabelProgressForm : public forms::Form {
  public:
    PlainLabelProgressForm() : Form("frmPlainProgress") {}
    forms::Label* Filenamesizelbl = nullptr;

  protected:
    void CreateControls() override { Make(Filenamesizelbl, "Filenamesizelbl"); }
};
}  // namespace

// The line is written only while a restore runs. It shows ": " followed by the name after the last
// "/", with spaces and non-ASCII characters kept as they are.
TEST(ProgressDisplay, FileNameLineDuringARestore) {
    ProgressFixtureForm form;
    form.Load();
    form.FromTofolderlbl->setCaption("from here to there");
    clsProgressDisplay->UpdateDisplay(&form, "/users/ann/Files/docs/a b€.txt", "/dest");
    EXPECT_EQ(form.Filenamesizelbl->Caption(), "");  // no restore runs

    bRestoreRunning = true;
    struct Case {
        int engine;
        forms::UniLabel* line;
    } cases[] = {{0, form.Filenamesizelbl}, {1, form.Filenamesizelbl}, {2, form.filenamesizelbl1}};
    for (const Case& c : cases) {
        c.line->setCaption("");
        clsProgressDisplay->UpdateDisplay(&form, "/users/ann/Files/docs/a b€.txt", "/dest", 0,
                                          c.engine);
        EXPECT_EQ(c.line->Caption(), ": a b€.txt") << "engine " << c.engine;
    }
    // The from-to line is cleared while a restore runs.
    EXPECT_EQ(form.FromTofolderlbl->Caption(), "");

    PlainLabelProgressForm plain;
    // On the plain label, engine 1 is trapped with error 438 and traced, while engine 0 sets the
    // caption.
    EXPECT_EQ(TracedBy([&] { clsProgressDisplay->UpdateDisplay(&plain, "/a.txt", "", 0, 1); }),
              QStringList{"UpdateDisplay Error:438Object doesn't support this property or method"});
    clsProgressDisplay->UpdateDisplay(&plain, "/a.txt", "", 0, 0);
    EXPECT_EQ(plain.Filenamesizelbl->Caption(), ": a.txt");
}

TEST(ProgressDisplay, DefaultTimesAndTheInstancesValues) {
    ProgressFixtureForm form;
    form.Load();
    // SetDefaulttime shows the elapsed-time line and resets both times to zero.
    ProgressDisplayPrivateAccess::SetDefaulttime(&form);
    EXPECT_TRUE(form.timeelapsed->Visible());
    EXPECT_EQ(form.timeelapsed->Caption(), "Time Elapsed : 00:00:00");
    EXPECT_EQ(form.timerem->Caption(), "Time Left        : 00:00:00");

    // The seconds field starts at 1000, and the backup total keeps a value well past 32 bits
    // exactly.
    EXPECT_EQ(clsProgressDisplay->seconds, 1000);
    clsProgressDisplay->setTotalBkSize(123456789012.0);
    EXPECT_EQ(clsProgressDisplay->getTotalBkSize(), 123456789012.0);
}
