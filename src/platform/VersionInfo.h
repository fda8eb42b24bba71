#pragma once
// Version records of program files, in place of the version resources of the original system.
// Each of our programs carries one built in: an ELF note of owner "Orvane" and type 1 whose
// eight bytes are the two version words. The high half of the first word is the major number,
// its low half the minor number; the second word holds the third and fourth number the same
// way.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

struct VersionWords {
    quint32 ms = 0;
    quint32 ls = 0;
};

// The version record of a file. Nothing when the file cannot be read, is not an ELF file or
// carries no record. Only the file's headers and its note segments are read, each checked
// against the file's size before it is read, so a damaged or hostile file gives nothing.
std::optional<VersionWords> ReadVersionRecord(const QString& path);

// The four numbers joined by ".", each unsigned ("1.0.0.0", "65535.2.3.4").
QString VersionText(const VersionWords& v);

// The version the running program was built with (the project's version).
VersionWords BuildVersion();

}  // namespace platform
