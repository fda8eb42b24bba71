/*
 * Reads the kernel mount table, parses each line into a MountEntry, gives it a drive type and
 * filters it down to the user's drives. Every public query reads the table again, so its result
 * follows mounts made in between. The two test seams are process-wide statics read on each call.
 * Removability comes from the block device's sysfs flag, found by stripping partition suffixes off
 * the device name.
 */
#include "platform/Drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <map>

namespace platform {
namespace {

QString& mountInfoFile() {
    static QString f;
    return f;
}
QString& sysBlockFolder() {
    static QString f;
    return f;
}

// The kernel writes blanks, tabs, line feeds and backslashes in paths as \ooo escapes.
QString unescape(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded, so \040 becomes a blank; any
        // other backslash is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = oct.size() == 3;
            for (char c : oct) ok = ok && c >= '0' && c <= '7';
            if (ok) {
                out.append(char(oct.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

bool startsWithFolder(const QString& path, const QString& folder) {
    // The separator test keeps "/mnt/usb" from holding "/mnt/usb2".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

const QSet<QString>& systemTypes() {
    static const QSet<QString> s = {
        "proc",        "sysfs",      "cgroup",       "cgroup2",    "devpts",      "devtmpfs",
        "mqueue",      "debugfs",    "tracefs",      "securityfs", "pstore",      "bpf",
        "configfs",    "fusectl",    "hugetlbfs",    "autofs",     "binfmt_misc", "efivarfs",
        "rpc_pipefs",  "nsfs",       "selinuxfs",    "squashfs",   "overlay",     "fuse.gvfsd-fuse",
        "fuse.portal", "fuse.lxcfs", "fuse.snapfuse"};
    return s;
}

const QSet<QString>& networkTypes() {
    static const QSet<QString> s = {
        "nfs",          "nfs4",        "cifs",        "smb3",      "smbfs",          "ncpfs",
        "afs",          "9p",          "ceph",        "glusterfs", "davfs",          "lustre",
        "fuse.sshfs",   "fuse.rclone", "fuse.davfs2", "fuse.s3fs", "fuse.glusterfs", "fuse.cephfs",
        "fuse.smbnetfs"};
    return s;
}

bool isRamType(const QString& t) {
    return t == QLatin1String("tmpfs") || t == QLatin1String("ramfs");
}

bool underMedia(const QString& mp) {
    return mp.startsWith(QLatin1String("/media/")) || mp.startsWith(QLatin1String("/run/media/"));
}

// The "removable" flag of the block device behind a source such as /dev/sdb1 (the flag sits on
// the whole disk, sdb).
bool removableDevice(const QString& source) {
    if (!source.startsWith(QLatin1String("/dev/"))) return false;
    QString dev = source;
    QFileInfo fi(source);
    // A link such as a by-uuid name is followed to the real device node so that its name matches a
    // sysfs entry. When the link cannot be resolved, the link's own name is tried.
    if (fi.isSymLink()) {
        const QString real = fi.canonicalFilePath();
        if (!real.isEmpty()) dev = real;
    }
    const QString sys =
        sysBlockFolder().isEmpty() ? QStringLiteral("/sys/block") : sysBlockFolder();
    QString cand = QFileInfo(dev).fileName();
    // The first flag file that opens decides, and "1" means removable. Tracing nvme0n1p2:
    // stripping digits gives nvme0n1p, dropping the p after a digit gives nvme0n1, and that flag
    // is read. The loop ends once a step changes nothing.
    while (!cand.isEmpty()) {
        QFile flag(sys + QLatin1Char('/') + cand + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly)) return flag.readAll().trimmed() == "1";
        // Drop a partition number: sdb1 -> sdb, nvme0n1p2 -> nvme0n1, mmcblk0p1 -> mmcblk0.
        QString next = cand;
        while (!next.isEmpty() && next.back().isDigit()) next.chop(1);
        if (next.size() >= 2 && next.back() == QLatin1Char('p') && next[next.size() - 2].isDigit())
            next.chop(1);
        if (next == cand) break;
        cand = next;
    }
    return false;
}

Drive toDrive(const MountEntry& m) {
    Drive d;
    d.Path = m.mountPoint;
    d.DriveType = ClassifyMount(m);
    d.FileSystem = m.fsType;
    d.Source = m.source;
    return d;
}

std::optional<std::vector<MountEntry>> readMounts() {
    QFile f(mountInfoFile().isEmpty() ? QStringLiteral("/proc/self/mountinfo") : mountInfoFile());
    // An unreadable table gives nullopt, which callers tell apart from a table with no mounts.
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return ParseMountInfo(f.readAll());
}

QString withoutTrailingSlash(QString p) {
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

}  // namespace

void SetMountInfoFile(const QString& path) {
    mountInfoFile() = path;
}
void SetSysBlockFolder(const QString& path) {
    sysBlockFolder() = path;
}

std::vector<MountEntry> ParseMountInfo(const QByteArray& text) {
    std::vector<MountEntry> out;
    // For the line "24 1 8:1 / / rw shared:1 - ext4 /dev/sda1 rw" the dash is field 7, so the type
    // is field 8 (ext4) and the source is field 9 (/dev/sda1). The empty piece after a final line
    // feed fails the size test.
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // id parent major:minor root mount-point options [optional fields...] - type source super
        const qsizetype dash = f.indexOf("-");
        // dash < 6 rejects a dash inside the six fixed fields; a dash at 6 (no optional fields) is
        // accepted.
        if (f.size() < 10 || dash < 6 || dash + 2 >= f.size()) continue;
        MountEntry m;
        m.root = unescape(f[3]);
        m.mountPoint = unescape(f[4]);
        m.fsType = unescape(f[dash + 1]);
        m.source = unescape(f[dash + 2]);
        if (!m.mountPoint.startsWith(QLatin1Char('/'))) continue;
        out.push_back(m);
    }
    return out;
}

// The order of the tests decides ties. A CD mounted under /media is CD-ROM, not removable, and a
// tmpfs under /media is a RAM disk, because both tests come before the removable test.
int ClassifyMount(const MountEntry& m) {
    const QString& t = m.fsType;
    if (networkTypes().contains(t)) return DriveNetwork;
    if (t == QLatin1String("iso9660") || t == QLatin1String("udf") ||
        m.source.startsWith(QLatin1String("/dev/sr")) ||
        m.source.startsWith(QLatin1String("/dev/scd")))
        return DriveCDRom;
    if (isRamType(t)) return DriveRamDisk;
    // The /media rule needs a path-like source, so a mount there from a named source falls through
    // to unknown (fuse) or fixed.
    if (removableDevice(m.source) || (underMedia(m.mountPoint) && m.source.startsWith('/')))
        return DriveRemovable;
    if (t.startsWith(QLatin1String("fuse"))) return DriveUnknown;
    return DriveFixed;
}

bool IsUserDrive(const MountEntry& m) {
    const QString& mp = m.mountPoint;
    // The root is accepted before any other test, so it counts even when its type is a system type
    // such as overlay.
    if (mp == QLatin1String("/")) return true;
    if (systemTypes().contains(m.fsType)) return false;
    for (const char* sys : {"/proc", "/sys", "/dev", "/snap"})
        if (startsWithFolder(mp, QLatin1String(sys))) return false;
    if (startsWithFolder(mp, QStringLiteral("/run")) &&
        !mp.startsWith(QLatin1String("/run/media/")))
        return false;
    if (isRamType(m.fsType)) {
        if (mp != QLatin1String("/tmp") && !underMedia(mp) &&
            !mp.startsWith(QLatin1String("/mnt/")))
            return false;
    }
    // A file bind-mounted over a file is no drive.
    struct stat st;
    // Only a successful stat that finds a non-folder excludes the mount; a stat that fails keeps
    // it.
    if (::stat(QFile::encodeName(mp).constData(), &st) == 0 && !S_ISDIR(st.st_mode)) return false;
    return true;
}

std::vector<Drive> Drives() {
    std::vector<Drive> out;
    auto mounts = readMounts();
    if (!mounts) return out;
    // The map both removes duplicate mount points, since later lines overwrite earlier ones, and
    // orders the result by QString's operator<.
    std::map<QString, MountEntry> byPoint;  // a later mount at the same point hides the earlier
    for (const MountEntry& m : *mounts) byPoint[m.mountPoint] = m;
    for (const auto& [point, m] : byPoint)
        if (IsUserDrive(m)) out.push_back(toDrive(m));
    return out;
}

std::optional<Drive> GetDrive(const QString& mountPoint) {
    auto mounts = readMounts();
    if (!mounts) return std::nullopt;
    const QString want = withoutTrailingSlash(QDir::cleanPath(mountPoint));
    std::optional<Drive> found;
    // The last matching line wins. No IsUserDrive filter applies here, so /proc is found as well.
    for (const MountEntry& m : *mounts)
        if (m.mountPoint == want) found = toDrive(m);
    return found;
}

std::optional<Drive> DriveOfPath(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
    auto mounts = readMounts();
    if (!mounts) return std::nullopt;
    // canonicalFilePath resolves links for an existing path. For a missing path it is empty, and
    // the cleaned path is matched as written.
    QString p = QFileInfo(path).canonicalFilePath();
    if (p.isEmpty()) p = QDir::cleanPath(path);
    std::optional<MountEntry> best;
    for (const MountEntry& m : *mounts) {
        // "/" is tested on its own because startsWithFolder would look for the prefix "//".
        const bool holds = m.mountPoint == QLatin1String("/") || startsWithFolder(p, m.mountPoint);
        // The longest holder wins; among equals the later mount, which hides the earlier.
        if (holds && (!best || m.mountPoint.size() >= best->mountPoint.size())) best = m;
    }
    if (!best) return std::nullopt;
    return toDrive(*best);
}

bool DriveIsReady(const Drive& drive) {
    // Ready means the mount point opens as a directory; the handle is closed at once without
    // reading an entry.
    DIR* d = ::opendir(QFile::encodeName(drive.Path).constData());
    if (!d) return false;
    ::closedir(d);
    return true;
}

bool IsDriveRoot(const QString& path) {
    if (path.isEmpty()) return false;
    // Any mount counts, user drive or not, and each call reads the mount table again.
    auto d = GetDrive(path);
    return d.has_value();
}

}  // namespace platform
