// Version records and the version window: records read from our own programs and from made-up
// program files (well-formed, damaged, hostile), the lines of the list, the window's keys,
// buttons and layout above 96 dpi.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QtEndian>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/WindowKit.h"
#include "platform/AppPaths.h"
#include "platform/VersionInfo.h"
#include "platform/forms/Screen.h"
#include "reports/AboutKXWIN.h"

using namespace testing_support;

namespace {

// One ELF note as the reader sees it: the owner's size counts its trailing NUL. Elf pads owner and
// descriptor to multiples of four when laying the note out.
struct Note {
    QByteArray owner;  // with its NUL
    quint32 type;
    QByteArray desc;
};

QByteArray words(quint32 ms, quint32 ls, bool big) {
    QByteArray b(8, '\0');
    if (big) {
        qToBigEndian(ms, b.data());
        qToBigEndian(ls, b.data() + 4);
    } else {
        qToLittleEndian(ms, b.data());
        qToLittleEndian(ls, b.data() + 4);
    }
    return b;
}

// The only note the reader accepts in these cases: owner "Orvane" plus NUL (7 bytes), type 1, and
// an 8-byte descriptor. Changing any of these three yields "none".
Note record(quint32 ms, quint32 ls, bool big = false) {
    return {QByteArray("Orvane\0", 7), 1, words(ms, ls, big)};
}

// A small ELF file with one note segment holding the notes. Fields of the headers can be
// spoiled afterwards by offset (see Elf::put).
struct Elf {
    bool wide = true, big = false;
    QByteArray bytes;

    // Writes the low `size` bytes of v at offset `at`, in the byte order chosen by `big`, so the
    // constructor must set `big` before its first call. For example, put(0, 0x0102, 2) writes 02
    // 01 when little-endian and 01 02 when big-endian.
    void put(int at, quint64 v, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (big ? size - 1 - i : i);
            bytes[at + i] = char((v >> shift) & 0xFF);
        }
    }
    // The program header table sits right after the ELF header, which is 64 bytes for ELFCLASS64
    // and 52 for ELFCLASS32.
    int phoff() const { return wide ? 64 : 52; }
    // The note data starts after the single program header, which is 56 bytes (64-bit) or 32
    // (32-bit) long: offset 120 or 84.
    int notesAt() const { return phoff() + (wide ? 56 : 32); }
    // Offsets of the program header's fields.
    int pOffset() const { return phoff() + (wide ? 8 : 4); }
    // p_filesz follows p_offset, p_vaddr and p_paddr in the 64-bit layout (offset 32), and
    // p_offset, p_vaddr and p_paddr in the 32-bit one (offset 16).
    int pFilesz() const { return phoff() + (wide ? 32 : 16); }

    // Builds the note segment first, then the headers that point at it.
    Elf(const QList<Note>& notes, bool wide_ = true, bool big_ = false) : wide(wide_), big(big_) {
        QByteArray segment;
        for (const Note& n : notes) {
            // Each 12-byte note header is built in `bytes` so that put applies the file's byte
            // order. `bytes` is replaced by the real headers afterwards.
            QByteArray head(12, '\0');
            bytes = head;
            // The sizes stored are unpadded (namesz 7 for "Orvane\0"), while the padded copies
            // below are what follow in the segment.
            put(0, quint64(n.owner.size()), 4);
            put(4, quint64(n.desc.size()), 4);
            put(8, n.type, 4);
            QByteArray owner = n.owner, desc = n.desc;
            while (owner.size() % 4) owner.append('\0');
            while (desc.size() % 4) desc.append('\0');
            segment += bytes + owner + desc;
        }
        // Zeroed ELF header plus program header, so every field not set below reads as zero.
        bytes = QByteArray(notesAt(), '\0');
        bytes.replace(0, 4,
                      "\x7f"
                      "ELF");
        // e_ident: EI_CLASS 2 is 64-bit and 1 is 32-bit, EI_DATA 2 is big-endian and 1 is
        // little-endian, and EI_VERSION is 1.
        bytes[4] = char(wide ? 2 : 1);
        bytes[5] = char(big ? 2 : 1);
        bytes[6] = 1;
        put(0x10, 2, 2);  // an executable
        if (wide) {
            // 64-bit field offsets: e_phoff 0x20, e_ehsize 0x34, e_phentsize 0x36, e_phnum 0x38.
            // The damaged cases write to 0x20 and 0x38, so they assume a 64-bit file.
            put(0x20, quint64(phoff()), 8);
            put(0x34, 64, 2);
            put(0x36, 56, 2);
            put(0x38, 1, 2);
        } else {
            // The same fields in the 32-bit header: e_phoff 0x1C, e_ehsize 0x28, e_phentsize 0x2A,
            // e_phnum 0x2C.
            put(0x1C, quint64(phoff()), 4);
            put(0x28, 52, 2);
            put(0x2A, 32, 2);
            put(0x2C, 1, 2);
        }
        put(phoff(), 4, 4);  // a note segment
        // p_offset and p_filesz are 8 bytes wide in a 64-bit header and 4 in a 32-bit one.
        put(pOffset(), quint64(notesAt()), wide ? 8 : 4);
        put(pFilesz(), quint64(segment.size()), wide ? 8 : 4);
        // p_align of 4, at offset 48 (64-bit) or 28 (32-bit).
        put(phoff() + (wide ? 48 : 28), 4, wide ? 8 : 4);
        bytes += segment;
    }
    // Returns the path so a caller can write and use the file in one expression.
    QString write(const QString& path) const {
        WriteFile(path, bytes);
        return path;
    }
};

// Turns a missing record into the text "none", so every case compares a single string.
QString readText(const QString& path) {
    std::optional<platform::VersionWords> v = platform::ReadVersionRecord(path);
    return v ? platform::VersionText(*v) : QStringLiteral("none");
}

const QString kBuilt = platform::VersionText(platform::BuildVersion());

// The client program's file in the program folder; the window reads this file for the client's
// line.
QString programPath() {
    return platform::ProgramFolder() + "/" + kClientProgramName;
}

// Every list line starts with CRLF, then the name, the given number of blanks, and the version.
// Callers pass the blank count worked out from the column rule.
QString line(const QString& name, int blanks, const QString& version) {
    return "\r\n" + name + QString(blanks, ' ') + version;
}

// The version window, loaded and shown.
AboutKXWINForm* openWindow() {
    // Set before the window is loaded, because Label1 and Label4 show this title.
    strProductTitle = "Orvane for Quillmere - Zazavez Azivizo";
    AboutKXWINForm* w = AboutKXWIN.instance();
    w->Show();
    return w;
}

}  // namespace

// The installed programs built with the project each carry a record equal to the build version.
TEST(VersionRecord, OurProgramsCarryTheBuildVersion) {
    EXPECT_EQ(kBuilt, "1.0.0.0");
    for (const char* program : {"OrvaneQMRestore_100", "RestoreHalt", "orvane-store"})
        EXPECT_EQ(readText(QString(ORVANE_BIN_DIR) + "/" + program), kBuilt) << program;
    // A test program carries none.
    EXPECT_EQ(readText(QCoreApplication::applicationFilePath()), "none");
}

// Each case is written to its own file, read back, and compared with its expected text or "none".
TEST(VersionRecord, MadeUpFilesWellFormedDamagedAndHostile) {
    const QString dir = NewTempFolder();
    // A foreign note with a 20-byte descriptor placed first, so the reader must step over a whole
    // padded note to reach the record.
    const Note other{QByteArray("GNU\0", 4), 3, QByteArray(20, 'x')};
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* expected;
    };
    // Takes the Elf by value, so `good` stays intact for the other cases.
    auto spoiled = [](Elf e, const std::function<void(Elf&)>& spoil) {
        spoil(e);
        return e.bytes;
    };
    // Halves that reach 0x8000 or above come out unsigned in the big-endian case: 0xFFFF0002 gives
    // 65535.2 and 0x00038000 gives 3.32768.
    const Elf good({other, record(0x00010002, 0x00030004)});
    std::vector<Case> cases = {
        {"64-bit, after another note", good.bytes, "1.2.3.4"},
        {"32-bit big-endian, unsigned halves",
         Elf({record(0xFFFF0002, 0x00038000, true)}, false, true).bytes, "65535.2.3.32768"},
        {"other owner", Elf({{QByteArray("Orvanf\0", 7), 1, words(1, 1, false)}}).bytes, "none"},
        {"other type", Elf({{QByteArray("Orvane\0", 7), 2, words(1, 1, false)}}).bytes, "none"},
        {"short description", Elf({{QByteArray("Orvane\0", 7), 1, QByteArray(4, '\1')}}).bytes,
         "none"},
        {"huge name size", spoiled(good, [](Elf& e) { e.put(e.notesAt(), 0xFFFFFFF0u, 4); }),
         "none"},
        {"huge header count", spoiled(good, [](Elf& e) { e.put(0x38, 0xFFFF, 2); }), "none"},
        {"headers beyond the end", spoiled(good, [](Elf& e) { e.put(0x20, 1u << 30, 8); }), "none"},
        {"segment beyond the end",
         spoiled(good, [](Elf& e) { e.put(e.pFilesz(), 0xFFFFFFFFFFull, 8); }), "none"},
        {"segment offset wraps", spoiled(good, [](Elf& e) { e.put(e.pOffset(), ~0ull - 4, 8); }),
         "none"},
        {"cut short", good.bytes.left(100), "none"},
        {"header only", good.bytes.left(40), "none"},
        {"a text file", QByteArray("Orvane\0 1.2.3.4 not a program", 30), "none"},
        {"empty", QByteArray(), "none"},
    };
    // Files are named f0, f1 and so on, in case order.
    int i = 0;
    for (const Case& c : cases) {
        const QString path = dir + "/f" + QString::number(i++);
        WriteFile(path, c.bytes);
        EXPECT_EQ(readText(path), c.expected) << c.what;
    }
    // A missing path and a folder both give "none".
    EXPECT_EQ(readText(dir + "/missing"), "none");
    EXPECT_EQ(readText(dir), "none");
}

// Expected blank counts are written as column width minus name length plus a gap. For example,
// "OrvaneSrv.dll" (13 characters) gets 25-13+24 = 36 blanks. Names are trimmed and matched without
// regard to case, and an unknown name or an "N/A" version gives an empty line.
TEST(VersionWindow, ListLinesFollowTheirColumns) {
    EXPECT_EQ(VersionListHead(), "\r\nRelease Date" + QString(13 + 16 + 5, ' ') + "07/09/2010");
    struct Case {
        const char* name;
        const char* version;
        QString line;
    } cases[] = {
        {"OrvaneQMRestore_100", "1.0.0.0", line("OrvaneQMRestore_100", 32 - 19 + 8, "1.0.0.0")},
        {"OrvaneSrv.dll", "2.3.4.5", line("OrvaneSrv.dll", 25 - 13 + 24, "2.3.4.5")},
        {" orvanesrv.DLL ", "2.3.4.5", line("orvanesrv.DLL", 25 - 13 + 24, "2.3.4.5")},
        {"Flowgate.ocx", "1.0.0.0", line("Flowgate.ocx", 25 - 12 + 8, "1.0.0.0")},
        {"KXBackground_100.exe", "1.0.0.0", line("KXBackground_100.exe", 23 - 20 + 16, "1.0.0.0")},
        {"KXMonitor.exe", "1.0.0.0", line("KXMonitor.exe", 23 - 13 + 24, "1.0.0.0")},
        {"KXPatch.dll", "1.0.0.0", ""},
        {"OrvaneRestore_100.exe", "1.0.0.0", ""},
        {"OrvaneSrv.dll", "N/A", ""},
    };
    // Each case checks one VersionListLine result by itself.
    for (const Case& c : cases) EXPECT_EQ(VersionListLine(c.name, c.version), c.line) << c.name;
}

TEST(VersionWindow, ShowsTheClientAndTheEngine) {
    // A copy of the real client binary, so the client's line shows the build version with 21
    // blanks and the engine's line follows with 36.
    ASSERT_TRUE(QFile::copy(QString(ORVANE_BIN_DIR) + "/OrvaneQMRestore_100", programPath()));
    AboutKXWINForm* w = openWindow();
    EXPECT_EQ(w->txtVersionList->Caption(), VersionListHead() +
                                                line("OrvaneQMRestore_100", 21, kBuilt) +
                                                line("OrvaneSrv.dll", 36, kBuilt));
    EXPECT_EQ(w->Label1->Caption(), "Orvane for Quillmere - Zazavez Azivizo - Version 1.0.0");
    EXPECT_EQ(w->Label4->Caption(), "Orvane for Quillmere - Zazavez Azivizo");
    EXPECT_EQ(w->Label4->Left(), 225);
    EXPECT_EQ(w->Label3->Caption(), "Version Information");
    EXPECT_EQ(w->lbl_lblcopy->Caption(), "&OK");
    EXPECT_EQ(w->lblshortclose->ToolTipText(), "Close");
    EXPECT_EQ(w->imgLogo->Picture().Handle(),
              Ruzud->ImageList4QM->ListImages("kx_logo").Picture.Handle());
    EXPECT_EQ(w->lblcopy->Picture().Handle(),
              Ruzud->ImageList4QM->ListImages("button_mini_enb").Picture.Handle());
    // The window has a non-empty shaped region, and opening it sets bSkipActivateRefresh.
    EXPECT_FALSE(w->WindowRegion().isEmpty());
    EXPECT_TRUE(bSkipActivateRefresh);
}

TEST(VersionWindow, AFileWithoutARecordGetsNoLineAndOnlyTheProgramFolderIsRead) {
    // The client's file without a record: only the engine's line follows the release date.
    WriteFile(programPath(), "#!/bin/sh\n");
    AboutKXWINForm* w = openWindow();
    EXPECT_EQ(w->txtVersionList->Caption(), VersionListHead() + line("OrvaneSrv.dll", 36, kBuilt));
    // The missing record gives no line at all rather than an "N/A" line.
    EXPECT_FALSE(w->txtVersionList->Caption().contains("N/A"));

    // Setup: a stamped file inside the program folder and a copy in another folder, a symbolic
    // link to the real client, and a stamped file one folder down.
    const QString real = QString(ORVANE_BIN_DIR) + "/OrvaneQMRestore_100";
    const QString elsewhere = NewTempFolder();
    Elf({record(0x00010002, 0x00030004)}).write(platform::ProgramFolder() + "/Stamped");
    Elf({record(0x00010002, 0x00030004)}).write(elsewhere + "/Stamped");
    ASSERT_TRUE(QFile::link(real, platform::ProgramFolder() + "/Linked"));
    QDir().mkpath(platform::ProgramFolder() + "/sub");
    Elf({record(1, 1)}).write(platform::ProgramFolder() + "/sub/Deeper");
    struct Case {
        QString file;
        const char* version;
    } cases[] = {
        {"Stamped", "1.2.3.4"},
        {platform::ProgramFolder() + "/Stamped", "1.2.3.4"},
        {elsewhere + "/Stamped", "N/A"},                     // another folder
        {platform::ProgramFolder() + "/sub/Deeper", "N/A"},  // a folder below
        {"Linked", "N/A"},                                   // a link
        {kClientProgramName, "N/A"},                         // no record
        {"missing", "N/A"},
        {"..", "N/A"},
        {"OrvaneSrv.dll", "1.0.0.0"},  // linked into the client
    };
    // A bare name or a full path works only for a plain file directly inside the program folder.
    // Links, other folders, subfolders, ".." and files without a record all give "N/A".
    for (const Case& c : cases)
        EXPECT_EQ(w->GetVersionInfo(c.file), c.version) << c.file.toStdString();
}

TEST(VersionWindow, AStampedProgramShowsItsFourNumbers) {
    // A low half of 0xFFFF shows as 65535. The trailing CRLF shows the engine's line still follows
    // the client's.
    Elf({record(0x00010002, 0x0003FFFF)}).write(programPath());
    AboutKXWINForm* w = openWindow();
    EXPECT_TRUE(w->txtVersionList->Caption().contains(
        line("OrvaneQMRestore_100", 21, "1.2.3.65535") + "\r\n"));
}

TEST(VersionWindow, CopyPutsExactlyTheVersionListOnTheClipboard) {
    Elf({record(0x00010002, 0x00030004)}).write(programPath());
    AboutKXWINForm* w = openWindow();
    // Text put there earlier must be replaced, not appended to.
    QGuiApplication::clipboard()->setText("earlier text");
    w->cmdCopy_Click();
    const QString expected = VersionListHead() + line("OrvaneQMRestore_100", 21, "1.2.3.4") +
                             line("OrvaneSrv.dll", 36, kBuilt);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_TRUE(AboutKXWIN.IsLoaded());  // copying closes nothing
}

// Only Esc, exact Alt+O, a left click on OK or its caption, and a left click on the close mark
// unload the window. Plain O, Alt+Shift+O, Enter, typing and a right click leave it loaded.
TEST(VersionWindow, EscAltOTheOKButtonAndTheCloseMarkClose) {
    struct Case {
        const char* what;
        std::function<void(AboutKXWINForm*)> act;
        bool closes;
    } cases[] = {
        {"Esc", [](AboutKXWINForm* w) { QTest::keyClick(w->window(), Qt::Key_Escape); }, true},
        {"Alt+O",
         [](AboutKXWINForm* w) { QTest::keyClick(w->window(), Qt::Key_O, Qt::AltModifier); }, true},
        {"O", [](AboutKXWINForm* w) { QTest::keyClick(w->window(), Qt::Key_O); }, false},
        {"Alt+Shift+O",
         [](AboutKXWINForm* w) {
             QTest::keyClick(w->window(), Qt::Key_O, Qt::AltModifier | Qt::ShiftModifier);
         },
         false},
        {"Enter", [](AboutKXWINForm* w) { QTest::keyClick(w->window(), Qt::Key_Return); }, false},
        {"typing", [](AboutKXWINForm* w) { TypeText(w->window(), TypingSamples().join("")); },
         false},
        {"OK, left",
         [](AboutKXWINForm* w) {
             // The click lands at (3, 3) inside the target widget, so it hits that control and not
             // a neighbour.
             QTest::mouseClick(w->lblcopy->widget(), Qt::LeftButton, {}, QPoint(3, 3));
         },
         true},
        {"OK caption, left",
         [](AboutKXWINForm* w) {
             QTest::mouseClick(w->lbl_lblcopy->widget(), Qt::LeftButton, {}, QPoint(3, 3));
         },
         true},
        {"OK, right",
         [](AboutKXWINForm* w) {
             QTest::mouseClick(w->lblcopy->widget(), Qt::RightButton, {}, QPoint(3, 3));
         },
         false},
        {"close mark, left",
         [](AboutKXWINForm* w) {
             QTest::mouseClick(w->lblshortclose->widget(), Qt::LeftButton, {}, QPoint(3, 3));
         },
         true},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh window and unloads it afterwards, so one case's state
        // cannot leak into the next.
        AboutKXWINForm* w = openWindow();
        c.act(w);
        EXPECT_EQ(!AboutKXWIN.IsLoaded(), c.closes) << c.what;
        AboutKXWIN.Unload();
    }
}

TEST(VersionWindow, OKLightsUnderThePointer) {
    AboutKXWINForm* w = openWindow();
    auto face = [&](const char* key) {
        return w->lblcopy->Picture().Handle() ==
               Ruzud->ImageList4QM->ListImages(key).Picture.Handle();
    };
    // Moving over the caption lights the button image and turns its text white.
    QTest::mouseMove(w->lbl_lblcopy->widget(), QPoint(5, 5));
    EXPECT_TRUE(face("button_mini_ovr"));
    EXPECT_EQ(w->lbl_lblcopy->ForeColor(), kCaptionWhite);
    // A point on the window away from the button restores the plain image and black text.
    QTest::mouseMove(w->window(), QPoint(30, 245));
    EXPECT_TRUE(face("button_mini_enb"));
    EXPECT_EQ(w->lbl_lblcopy->ForeColor(), kCaptionBlack);
}

// At 12 twips per pixel (120 dpi), sizes are divided by 1.25; at 15 and 20 they keep their design
// values. For example, width 5700 becomes 4560, while lblcopy stays 855 by 345 at every setting.
TEST(VersionWindow, Above96DpiEverythingButTheOKButtonsSizeShrinks) {
    struct Case {
        int twipsPerPixel;
        double factor;
    } cases[] = {{12, 1.25}, {15, 1.0}, {20, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twipsPerPixel);
        forms::Screen::SetTwipsPerPixel(c.twipsPerPixel, c.twipsPerPixel);
        AboutKXWINForm* w = openWindow();
        // Divides by the case's factor and rounds, for example 4605 / 1.25 = 3684.
        auto scaled = [&](int v) { return int(VbRound(v / c.factor)); };
        EXPECT_EQ(w->Width(), scaled(5700));
        EXPECT_EQ(w->Height(), scaled(4050));
        EXPECT_EQ(w->Label3->Top(), scaled(1740));
        EXPECT_EQ(w->txtVersionList->Width(), scaled(5220));
        EXPECT_EQ(w->lblcopy->Left(), scaled(4605));
        EXPECT_EQ(w->lblcopy->Width(), 855);
        EXPECT_EQ(w->lblcopy->Height(), 345);
        EXPECT_EQ(w->Label4->ForeColor(), 0xFFFFFFu);
        AboutKXWIN.Unload();
    }
    // Goes back to 15 twips per pixel, so later tests run at 96 dpi.
    forms::Screen::SetTwipsPerPixel(15, 15);
}
