#pragma once
// Makes chosen system calls fail for chosen paths, to see what the program does when a disk
// or a file system gives an error. The calls are interposed by the shared library
// orvane_failcalls: a test program linked with it has them in-process, and a child program
// started with the library in LD_PRELOAD and the rules in its environment (ChildEnvironment)
// has them too.
//
// A rule names one call, a path pattern and the error to give. The path a call is about is
// taken as a full path: the path given to a path call, the folder of a *at call joined with
// the name given to it, and for a call on an open descriptor (read, write, fsync, close,
// futimens, fchmod, readdir...) the name the kernel shows for it in /proc/self/fd (a file
// opened without a name shows as "<folder>/#<inode> (deleted)"). The pattern is matched
// against that whole path with fnmatch, where "*" also matches "/".
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace failcalls {

struct Rule {
    // The call: readdir, fstatat, lstat, stat, statx, fstat, open, openat, read, pread, write,
    // pwrite, fsync, fdatasync, close, futimens, utimensat, fchmod, fchmodat, fchown, rename,
    // renameat, renameat2, unlink, unlinkat, rmdir, mkdir, mkdirat, linkat, copy_file_range,
    // ftruncate, flock, tcsetattr (its path: the terminal's device). Their 64-bit twins (readdir64,
    // fstatat64, open64...) count as the same call.
    std::string call;
    std::string path;  // fnmatch pattern over the whole path
    int error = 5;     // errno given (EIO unless said)
    // Matching calls that succeed before the first failure. For readdir: entries each
    // listing of a matching folder gives ("." and ".." among them) before it fails.
    int skip = 0;
    // Failures given in all (-1: every matching call after skip fails). For readdir: how
    // many listings fail.
    int times = -1;
    // For read, pread, write and pwrite: the bytes that matching calls (after skip) carry in
    // all before the failures begin; the call that would pass the mark comes back short at
    // it (a line "read <path>: cut at N bytes" counts as a hit). -1: none, the first matching
    // call after skip fails. So {"read", p, EIO, 0, -1, 30} gives 30 bytes of the file and then
    // fails every read, as a file whose second part cannot be read does. With error 0 the
    // reads after the mark end the file instead of failing: they come back with 0 bytes and no
    // error (a line "read <path>: ended at N bytes"), as from a file system that gives a file's
    // end before its size.
    long bytes = -1;
};

// Replaces the rules of this process (none: nothing fails).
void Set(const std::vector<Rule>& rules);
void Clear();
// Failures given so far in this process, all rules together, and the lines that say which
// call failed on which path ("fsync /tmp/x/accounts.ini.1a2b3c4d.tmp: 5").
int Hits();
QStringList HitLines();

// The environment of a child program in which the rules hold: the library preloaded, the
// rules in ORVANE_FAIL_CALLS, and each failure given written as one line to hitFile (when
// given), which the test can read afterwards.
QProcessEnvironment ChildEnvironment(
    const std::vector<Rule>& rules, const QString& hitFile = {},
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment());
// The path of the library itself.
QString LibraryPath();

}  // namespace failcalls
