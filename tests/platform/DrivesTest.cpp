/*
 * Tests the drive layer and the user-folder lookup. One group parses mount-table text into
 * MountEntry records, classifies each entry's type and decides whether it counts as a user drive.
 * The other group lists drives, maps paths to drives and checks readiness against a table file.
 * SetSysBlockFolder and SetMountInfoFile set process-wide sources that every later call reads, so
 * each test sets the source it needs before querying. UserFolderLocation consults the overrides
 * set by SetUserFolderOverrides before the system's own folders.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "../support/TestSupport.h"
#include "platform/Drives.h"
#include "platform/UserFolders.h"

using namespace testing_support;
using platform::MountEntry;

namespace {
// Root is fixed at "/", so the cases below differ only in mount point, file-system type and
// source.
MountEntry mount(const QString& point, const QString& type, const QString& source) {
    return MountEntry{point, "/", type, source};
}
}  // namespace

TEST(Drives, MountTableLinesAreReadWithTheirEscapes) {
    const QByteArray text =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "40 28 8:17 /sub /media/ann/My\\040Stick rw master:2 shared:7 - vfat /dev/sdb1 rw\n"
        "garbage line\n"
        "41 28 0:50 / /mnt/back\\134slash rw - nfs4 srv:/export rw\n";
    // Five lines give four entries because the line without the fields is dropped. Type and source
    // are taken after the "-" separator, however many optional fields come before it. The octal
    // escapes \040 and \134 decode to a blank and a backslash.
    const auto m = platform::ParseMountInfo(text);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[1].mountPoint, "/");
    EXPECT_EQ(m[1].fsType, "ext4");
    EXPECT_EQ(m[1].source, "/dev/vda");
    EXPECT_EQ(m[2].mountPoint, "/media/ann/My Stick");  // optional fields skipped, blank decoded
    EXPECT_EQ(m[2].root, "/sub");
    EXPECT_EQ(m[2].fsType, "vfat");
    EXPECT_EQ(m[3].mountPoint, "/mnt/back\\slash");
    EXPECT_EQ(m[3].source, "srv:/export");
}

TEST(Drives, TypesAndWhichMountsAreDrives) {
    // Block devices: sdb carries the removable flag, nvme0n1 does not.
    const QString sys = NewTempFolder() + "/block";
    // The /dev/sdb1 case below expects removable and the nvme0n1 partitions expect fixed, which
    // matches these flag files in the fake block folder.
    WriteFile(sys + "/sdb/removable", "1\n");
    WriteFile(sys + "/nvme0n1/removable", "0\n");
    platform::SetSysBlockFolder(sys);
    struct Case {
        MountEntry m;
        int type;
        bool drive;
    } cases[] = {
        {mount("/", "ext4", "/dev/nvme0n1p2"), platform::DriveFixed, true},
        {mount("/", "overlay", "overlay"), platform::DriveFixed, true},  // the root always
        {mount("/home", "btrfs", "/dev/nvme0n1p3"), platform::DriveFixed, true},
        {mount("/data", "zfs", "tank/data"), platform::DriveFixed, true},
        {mount("/mnt/stick", "exfat", "/dev/sdb1"), platform::DriveRemovable, true},
        {mount("/media/ann/CARD", "vfat", "/dev/mmcblk0p1"), platform::DriveRemovable, true},
        {mount("/mnt/nas", "nfs4", "nas:/vol"), platform::DriveNetwork, true},
        {mount("/mnt/share", "cifs", "//srv/share"), platform::DriveNetwork, true},
        {mount("/mnt/ssh", "fuse.sshfs", "ann@host:"), platform::DriveNetwork, true},
        {mount("/media/ann/DVD", "iso9660", "/dev/sr0"), platform::DriveCDRom, true},
        {mount("/mnt/disc", "udf", "/dev/sr1"), platform::DriveCDRom, true},
        {mount("/tmp", "tmpfs", "tmpfs"), platform::DriveRamDisk, true},
        {mount("/mnt/ram", "ramfs", "none"), platform::DriveRamDisk, true},
        {mount("/mnt/odd", "fuse.something", "x"), platform::DriveUnknown, true},
        {mount("/run", "tmpfs", "tmpfs"), platform::DriveRamDisk, false},
        {mount("/dev/shm", "tmpfs", "tmpfs"), platform::DriveRamDisk, false},
        {mount("/proc", "proc", "proc"), platform::DriveFixed, false},
        {mount("/sys/fs/cgroup", "cgroup2", "cgroup2"), platform::DriveFixed, false},
        {mount("/snap/core/1", "squashfs", "/dev/loop0"), platform::DriveFixed, false},
        {mount("/run/user/0/gvfs", "fuse.gvfsd-fuse", "gvfsd-fuse"), platform::DriveUnknown, false},
        {mount("/run/media/ann/USB", "vfat", "/dev/sdc1"), platform::DriveRemovable, true},
        {mount("/var/lib/docker/overlay2/x/merged", "overlay", "overlay"), platform::DriveFixed,
         false},
    };
    // Type and drive flag are checked separately: a mount keeps its type even when it is no drive,
    // e.g. /run is a RAM disk but not a user drive. The streamed mount point names the failing
    // case.
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ClassifyMount(c.m), c.type) << c.m.mountPoint.toStdString();
        EXPECT_EQ(platform::IsUserDrive(c.m), c.drive) << c.m.mountPoint.toStdString();
    }
    // A file bind-mounted over a file is no drive.
    const QString file = NewTempFolder() + "/hosts";
    WriteFile(file, "x");
    // The type and source are those of a drive, so only the mount point being a file makes the
    // answer false.
    EXPECT_FALSE(platform::IsUserDrive(mount(file, "ext4", "/dev/vda")));
}

TEST(Drives, DrivesTheDriveOfAPathAndReadiness) {
    const QString real = NewTempFolder();  // an existing folder, mounted in the table below
    QDir().mkpath(real + "/docs/deep");
    const QString table = NewTempFolder() + "/mountinfo";
    // /home appears twice, and the later xfs line must win. /proc must be left out, and the
    // temporary folder counts as a mount point of its own.
    WriteFile(table, ("1 0 8:1 / / rw - ext4 /dev/vda1 rw\n"
                      "2 1 8:2 / /home rw - ext4 /dev/vda2 rw\n"
                      "3 1 0:9 / /proc rw - proc proc rw\n"
                      "4 1 8:33 / /media/usb rw - vfat /dev/sdc1 rw\n"
                      "5 1 8:2 / /home rw - xfs /dev/vda3 rw\n"  // mounted over the earlier one
                      "6 1 8:4 / " +
                      real + " rw - ext4 /dev/vda4 rw\n")
                         .toUtf8());
    platform::SetMountInfoFile(table);

    QStringList points;
    // Each mount point is expected once and in sorted order. The expected list is sorted too,
    // because the temporary folder's path can fall anywhere among the others.
    for (const platform::Drive& d : platform::Drives()) points << d.Path;
    QStringList expected = {"/", "/home", "/media/usb", real};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(points, expected);
    // GetDrive matches a mount point exactly, up to a trailing slash. A folder inside a drive
    // gives no value.
    EXPECT_EQ(platform::GetDrive("/home/")->FileSystem, "xfs");
    EXPECT_FALSE(platform::GetDrive("/home/ann").has_value());

    struct Case {
        QString path;
        QString drive;
    } cases[] = {{"/home/ann/Documents/", "/home"},
                 {"/homework/x", "/"},
                 {"/home", "/home"},
                 {real + "/docs/deep/", real},
                 {real + "//docs//deep/", real},
                 {"/media/usb/photos", "/media/usb"},
                 {"/", "/"}};
    // The deepest mount point that is a whole-component prefix wins: "/homework/x" belongs to "/",
    // not "/home". Doubled slashes are expected to be folded first.
    for (const Case& c : cases) {
        auto d = platform::DriveOfPath(c.path);
        ASSERT_TRUE(d.has_value()) << c.path.toStdString();
        EXPECT_EQ(d->Path, c.drive) << c.path.toStdString();
    }
    // Only absolute paths have a drive.
    EXPECT_FALSE(platform::DriveOfPath("relative/path").has_value());

    // Ready: the mount point can be listed. The stick of the table is not mounted here.
    EXPECT_TRUE(platform::DriveIsReady(*platform::DriveOfPath(real + "/docs")));
    // The table names /media/usb, but no such folder exists here, so it cannot be listed and is
    // not ready.
    EXPECT_FALSE(platform::DriveIsReady(*platform::GetDrive("/media/usb")));
    // Only the mount point itself is a drive root, even with a trailing slash; a folder below it
    // is not.
    EXPECT_TRUE(platform::IsDriveRoot(real + "/"));
    EXPECT_FALSE(platform::IsDriveRoot(real + "/docs/"));

    // A mount table that cannot be read: no drives, and no drive for any path.
    platform::SetMountInfoFile(NewTempFolder() + "/missing");
    EXPECT_TRUE(platform::Drives().empty());
    EXPECT_FALSE(platform::DriveOfPath("/home").has_value());
}

TEST(Drives, TheRealMountTableHasTheRoot) {
    // An empty path switches back to the machine's own table, so this test depends on the host:
    // the temp folder must lie on a ready drive and "/" must be among the drives.
    platform::SetMountInfoFile(QString());
    auto d = platform::DriveOfPath(QDir::tempPath());
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(platform::DriveIsReady(*d));
    bool root = false;
    for (const platform::Drive& drive : platform::Drives()) root = root || drive.Path == "/";
    EXPECT_TRUE(root);
}

TEST(UserFolders, OverridesAndTheSystemsFolders) {
    // Names are expected to match without regard to case ("desktop" finds "Desktop"). An override
    // with an empty path yields an empty location rather than falling through to the system's
    // folder.
    platform::SetUserFolderOverrides({{"Desktop", "/x/Desk"}, {"My Music", ""}});
    EXPECT_EQ(platform::UserFolderLocation("desktop"), "/x/Desk");
    EXPECT_EQ(platform::UserFolderLocation("My Music"), "");
    // Favorites has no counterpart; an unknown name has none either.
    EXPECT_EQ(platform::UserFolderLocation("Favorites"), "");
    EXPECT_EQ(platform::UserFolderLocation("Cookies"), "");
    // With no overrides, "Personal" comes from the system and must be absolute with no trailing
    // slash.
    platform::SetUserFolderOverrides({});
    const QString docs = platform::UserFolderLocation("Personal");
    EXPECT_TRUE(docs.startsWith('/')) << docs.toStdString();
    EXPECT_FALSE(docs.endsWith('/'));
}
