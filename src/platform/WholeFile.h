#pragma once
// Reading a file whole or not at all. QFile::readAll gives back the bytes that came before a
// failing read and reports no error, so a file whose later part cannot be read (one bad page,
// a network or FUSE file system failing part-way) would pass for a shorter file, and a program
// that writes it back would cut it. Every file the program parses or rewrites is read here:
// read(2) until it gives 0, a read interrupted by a signal tried again, any other failure the
// failure of the whole read, and for a regular file what was read checked against the size the
// file had when it was opened (fewer bytes is a failure too).
#include <QByteArray>
#include <QString>

namespace platform {

struct WholeFile {
    // The bytes read: all of them when ok(), none after a failure (part of a file is not the
    // file).
    QByteArray bytes;
    // 0 when the file was read whole; otherwise the error number: ENOENT nothing at the path,
    // EINVAL something other than a regular file at it (never waited on), the error of the open
    // or of a read, EIO when the reads came to an end before the file's size (cutShort).
    int error = 0;
    bool cutShort = false;
    qint64 size = -1;  // the size of the file (from the offset on) when it was opened; -1: none
    qint64 got = 0;    // the bytes the reads gave before they ended

    bool ok() const { return error == 0; }
    // Why the read failed, for a message or a trace line: the system's text of the error, or
    // "only 270 of its 668 bytes could be read"; empty when nothing failed.
    QString ErrorText() const;
};

// Opens the regular file at path for reading without waiting: the open itself does not block (a
// named pipe without a writer, or some devices, put in the file's place would hold a plain open
// until a writer came), and only a regular file is kept open, set to be read as usual. The
// descriptor, or -1 with errno set (EINVAL for an entry that is not a regular file).
int OpenRegularFile(const QString& path);
// Reads the regular file at path whole. The open never waits (a named pipe or a device in the
// file's place is not opened for reading at all) and follows symbolic links, as a plain open
// does.
WholeFile ReadWholeFile(const QString& path);
// Reads count bytes of the open descriptor fd from offset on (count < 0: up to the end of the
// file), whole or not at all; fd stays open. For a regular file the bytes expected are what its
// size holds from offset on (at most count): fewer is a failure.
WholeFile ReadFileRange(int fd, qint64 offset = 0, qint64 count = -1);

// The same reader a slice at a time, for files that are not held whole in memory (the search
// result file): the slices together are the file, or a call says it failed.
class FileSliceReader {
  public:
    // Opens the regular file at path as ReadWholeFile does; error() tells whether it could.
    explicit FileSliceReader(const QString& path);
    ~FileSliceReader();
    FileSliceReader(const FileSliceReader&) = delete;
    FileSliceReader& operator=(const FileSliceReader&) = delete;

    // Up to max bytes into buf: the count (> 0), 0 when the whole file has been read, -1 when
    // the open or a read failed or the file ended before its size (see error()).
    qint64 Next(char* buf, qint64 max);
    // The state so far: error 0 while nothing has failed.
    const WholeFile& state() const { return state_; }
    int error() const { return state_.error; }

  private:
    int fd_ = -1;
    WholeFile state_;
};

}  // namespace platform
