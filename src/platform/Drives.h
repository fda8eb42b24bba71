#pragma once
// The computer's drives as the client sees them: the mounted file systems of the mount table
// (/proc/self/mountinfo), each typed removable, fixed, network, CD-ROM or RAM disk. "The drive
// of a path" is the mount point that holds it. A drive is ready when its mount point can be
// read. Tests point the reader at a mount table and a block-device folder of their own.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace platform {

// Drive-type numbers as the client compares them.
enum DriveTypeConstants {
    DriveUnknown = 0,
    DriveRemovable = 1,
    DriveFixed = 2,
    DriveNetwork = 3,
    DriveCDRom = 4,
    DriveRamDisk = 5
};

// One line of the mount table.
struct MountEntry {
    QString mountPoint;  // where it is mounted (escapes such as \040 decoded)
    QString root;        // the part of the source file system that is mounted
    QString fsType;      // "ext4", "nfs4", "fuse.sshfs", ...
    QString source;      // "/dev/sda1", "server:/export", ...
};

struct Drive {
    QString Path;  // the mount point, "/" for the root file system
    int DriveType = DriveUnknown;
    QString FileSystem;
    QString Source;
};

// The lines of a mount table in the kernel's mountinfo format; malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(const QByteArray& text);
// The type of a mounted file system: network and CD-ROM file systems by their type, RAM disks
// (tmpfs, ramfs), removable media by the block device's "removable" flag or a mount point under
// /media or /run/media, other block devices fixed; an unknown user-space file system is 0.
int ClassifyMount(const MountEntry& m);
// Whether a mount is one of the user's drives: the root always; no kernel or system file
// systems, nothing under /proc, /sys, /dev, /run (but /run/media) or /snap; RAM disks only at
// /tmp or under /media, /mnt and /run/media; no mounts over single files.
bool IsUserDrive(const MountEntry& m);

// The user's drives, sorted by mount point; a mount point mounted twice counts once (the later
// mount, which hides the earlier). Empty when the mount table cannot be read.
std::vector<Drive> Drives();
// The drive mounted exactly at mountPoint (trailing "/" ignored), among all mounts.
std::optional<Drive> GetDrive(const QString& mountPoint);
// The mount that holds path (the longest mount point that is the path or one of its parent
// folders; the real path when the path exists). Nothing when the mount table cannot be read.
std::optional<Drive> DriveOfPath(const QString& path);
// True when the drive's mount point can be opened and listed.
bool DriveIsReady(const Drive& drive);
// True when path names a mount point itself (the root of its drive).
bool IsDriveRoot(const QString& path);

// Test seams: the mount table file ("" for /proc/self/mountinfo) and the folder of block
// devices with their "removable" flags ("" for /sys/block).
void SetMountInfoFile(const QString& path);
void SetSysBlockFolder(const QString& path);

}  // namespace platform
