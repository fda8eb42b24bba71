#pragma once
// Pieces of removing a local folder tree without ever following a symbolic link: a link is
// removed as the link itself, never through it. Failures raise VbError with the runtime's
// numbers (53 file not found, 70 permission denied, 75 path/file access error, 76 path not
// found).
#include <dirent.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform {

enum class EntryType { Missing, File, Folder, Link, Other };

// What is at the path itself (a link is a Link, whatever it points to). Missing also when it
// cannot be looked at; errno then tells why (ENOENT: nothing is there).
EntryType EntryTypeNoFollow(const QString& path);
// One entry of a folder listing: its name as the file system holds it and the kind the
// listing gives (a DT_ value; DT_UNKNOWN where the file system does not say).
struct RawFolderEntry {
    QByteArray name;
    unsigned char type = DT_UNKNOWN;
};
// The one reader of folder listings: calls each with every entry of an open listing ("." and
// ".." included), in the file system's order, until each returns false. False, errno set, when
// the listing ended with an error: it has not named every entry, and counts as a folder that
// cannot be read. True when the listing came to its end or each stopped it. each may change
// errno freely.
bool ReadEntries(DIR* dir, const std::function<bool(const struct dirent&)>& each);
// Every entry of an open listing ("." and ".." included), in the file system's order, as
// ReadEntries gives them (false, errno set, for a listing that ended with an error).
bool ReadAllEntries(DIR* dir, std::vector<RawFolderEntry>& out);
// a + b for sizes that are not negative, stopping at the largest qint64 rather than overflow.
qint64 AddSizes(qint64 a, qint64 b);
// Sum of the sizes of the regular files at and below the folder open at dirfd (links and other
// kinds count 0; no link is followed). The sum stops at the largest qint64 rather than
// overflow. complete (when given) is set false when some folder could not be listed whole (its
// listing failed, also part-way) or opened, or some entry not looked at (one removed meanwhile
// holds nothing): the sum then leaves that part out. enterFolder (when given) is called with the
// name of each folder directly inside dirfd before it is walked.
qint64 FolderTreeSize(int dirfd, bool* complete = nullptr,
                      const std::function<void(const QString&)>& enterFolder = {});
// The size of the local folder at path (a link to a folder is followed there, and nowhere below
// it) as FolderTreeSize counts it. Raises 70 when the folder cannot be opened and 57 when it
// could not be counted whole: the part that could be counted would be a wrong figure.
qint64 LocalFolderSize(const QString& path);
// Names in the folder, hidden ones included, without "." and ".."; raises 76 when the path is
// not a folder (a link to a folder included) and 70 (or 75) when it cannot be read, also
// part-way.
QStringList ListFolderEntries(const QString& folder);
// Gives the owner read, write and search rights on a folder of the caller's own (the runtime's
// "attributes reset to normal"): a folder without write right cannot be emptied. Links and
// folders of other users are left alone.
void MakeOwnerWritable(const QString& folder);
// Removes a file, link or other non-folder entry.
void DeleteEntry(const QString& path);
// True when the entry itself (a link is not followed) exists and its owner may not write it:
// the read-only attribute.
bool IsReadOnlyEntry(const QString& path);
// Removes an empty folder (75 when it is not empty).
void RemoveEmptyFolder(const QString& folder);

// What is at the path itself, like EntryTypeNoFollow, but a look that fails for any reason
// but the entry (or a folder on its way) being missing raises: 70 for a denied look, 75 with
// the system's reason for any other error. For callers that must not take an error for "no
// such entry".
EntryType LookAtEntryNoFollow(const QString& path);

// Test seam: paths for which removal fails with error 70, as a file held by another program
// would on other systems. An empty function removes the seam.
void SetRemovalRefusal(std::function<bool(const QString&)> refuse);

}  // namespace platform
