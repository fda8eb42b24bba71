#pragma once
// File attributes as the client reads and writes them through a file object:
//   read-only (1)  the owner has no write permission;
//   hidden (2)     the name begins with ".";
//   folder (16)    the path is a folder;
//   archive (32)   the file changed since its archive mark was cleared. Clearing the mark stores
//                  the file's size and modification time in a user extended attribute of ours;
//                  the mark is set while that attribute is missing or no longer matches, so a
//                  write to the file sets it again.
// A file system without user extended attributes cannot keep the archive mark: reading or
// writing attributes there raises error 75.
#include <QString>

namespace platform {

enum FileAttributeBits {
    kAttrNormal = 0,
    kAttrReadOnly = 1,
    kAttrHidden = 2,
    kAttrDirectory = 16,
    kAttrArchive = 32,
};

// The attributes of the file or folder at path (links are followed). Raises 53 (76 for a
// missing folder on the way) when nothing is there, 70 when it may not be read, 75 when the
// file system keeps no extended attributes.
int GetFileAttributes(const QString& path);
// Sets the read-only and archive attributes to those in attributes; the hidden and folder bits
// follow the name and the kind of the entry and are left as they are. Raises as above.
void SetFileAttributes(const QString& path, int attributes);

}  // namespace platform
