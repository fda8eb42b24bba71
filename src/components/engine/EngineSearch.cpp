// The engine's search: lists everything below a folder of the account into
// <data folder>/OrvaneSearchResult.txt, one line per item in fixed columns (the client matches
// the names itself):
//
//   column 1      "d" folder, "-" file
//   columns 2-11  permission letters and a blank (not read by the client)
//   columns 12-22 size in bytes, right-aligned (blank for folders)
//   columns 23-42 modified date and time in UTC, "yyyy-MM-dd HH:mm:ss" and a blank
//   column 43     blank
//   column 44-    the name below the searched folder ("sub/file.txt")
//
// The file is UTF-16LE with a byte-order mark; every line ends with LF.
#include <fcntl.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <QSet>
#include <QSysInfo>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <future>

#include "components/engine/EngineCore.h"
#include "components/engine/ServiceEngine.h"
#include "platform/Runtime.h"

using namespace storefs;

namespace engine {
namespace {

constexpr int kMaxDepth = 512;

// "yyyy-MM-dd HH:mm:ss" of seconds since 1970 in UTC into out[0..18] (the civil calendar from
// the day count); blanks for a year outside 0-9999.
void writeUtcDate(char16_t* out, qint64 secs) {
    qint64 days = secs / 86400, rem = secs % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 0 || year > 9999) {
        std::fill(out, out + 19, u' ');
        return;
    }
    auto two = [&](int at, int v) {
        out[at] = char16_t(u'0' + v / 10);
        out[at + 1] = char16_t(u'0' + v % 10);
    };
    two(0, int(year / 100));
    two(2, int(year % 100));
    out[4] = u'-';
    two(5, month);
    out[7] = u'-';
    two(8, day);
    out[10] = u' ';
    two(11, int(rem / 3600));
    out[13] = u':';
    two(14, int(rem / 60 % 60));
    out[16] = u':';
    two(17, int(rem % 60));
}

// Writes the result file's lines into a text, straight into its characters: this runs once
// per entry of a search. Neighbouring entries mostly share their modified time, so the last
// date written is kept.
class LineFormatter {
  public:
    // One line: type and permissions, size, date in UTC, then prefix + name and LF. A size too
    // long for its column is left blank and sizeDropped set.
    void append(QString& text, bool folder, qint64 size, qint64 mtime, const QString& prefix,
                const QString& name, bool* sizeDropped) {
        *sizeDropped = false;
        char16_t digits[20];
        int nDigits = 0;
        if (!folder) {
            qint64 v = size < 0 ? 0 : size;
            do {
                digits[nDigits++] = char16_t(u'0' + v % 10);
                v /= 10;
            } while (v > 0 && nDigits < 20);
            if (nDigits > 11) {
                *sizeDropped = true;
                nDigits = 0;
            }
        }
        const qsizetype at = text.size();
        text.resize(at + 43 + prefix.size() + name.size() + 1);
        char16_t* p = reinterpret_cast<char16_t*>(text.data()) + at;
        const char* mode = folder ? "drwxr-xr-x " : "-rw-r--r-- ";
        for (int i = 0; i < 11; ++i) *p++ = char16_t(mode[i]);
        for (int i = 0; i < 11 - nDigits; ++i) *p++ = u' ';
        while (nDigits > 0) *p++ = digits[--nDigits];
        // The date in UTC, as the listing's dates: every row of the client's result list is
        // in one zone.
        if (!haveDate_ || mtime != lastMtime_) {
            writeUtcDate(date_, mtime);
            lastMtime_ = mtime;
            haveDate_ = true;
        }
        p = std::copy(date_, date_ + 19, p);
        *p++ = u' ';
        *p++ = u' ';
        p = std::copy_n(reinterpret_cast<const char16_t*>(prefix.utf16()), prefix.size(), p);
        p = std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), name.size(), p);
        *p = u'\n';
    }

  private:
    char16_t date_[19];
    qint64 lastMtime_ = 0;
    bool haveDate_ = false;
};

// The listing of one folder, made on a worker thread ahead of the walk.
struct Listing {
    std::vector<DirEntry> entries;  // in the order of the result file
    std::vector<char> shown;        // per entry: false for what the result leaves out
    // The entries' result lines, made where the listing was made: entry i's line is
    // lines[at[i], at[i + 1]); sizeDropped[i] when its size did not fit its column.
    QString lines;
    std::vector<qsizetype> at;
    std::vector<char> sizeDropped;
    bool ok = false;
    int error = 0;
    // Entries that could not be looked at, with the error: left out, and logged by the walk.
    std::vector<std::pair<QString, int>> unreadable;
};

// The result's order: folders first, then by name ignoring case, names that differ only in
// case in their binary order. Names of ASCII letters alone are compared on a lower-cased copy
// made once per entry (the same order, at a fraction of the cost); others as Qt compares them.
void sortEntries(std::vector<DirEntry>& entries) {
    struct Key {
        quint64 head = 0;   // its first eight characters, big end first (names hold no NUL)
        std::string lower;  // the name lower-cased, when it is all ASCII
        bool ascii = true;
        bool dir = false;
    };
    std::vector<Key> keys(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const QString& n = entries[i].name;
        Key& k = keys[i];
        k.dir = entries[i].st.kind == Kind::Dir;
        k.lower.resize(size_t(n.size()));
        const char16_t* u = reinterpret_cast<const char16_t*>(n.utf16());
        for (qsizetype j = 0; j < n.size(); ++j) {
            const char16_t c = u[j];
            if (c >= 128) {
                k.ascii = false;
                break;
            }
            k.lower[size_t(j)] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        if (k.ascii)
            for (size_t j = 0; j < 8; ++j)
                k.head = k.head << 8 | (j < k.lower.size() ? uchar(k.lower[j]) : 0);
    }
    std::vector<uint32_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const Key &ka = keys[a], &kb = keys[b];
        if (ka.dir != kb.dir) return ka.dir;
        int c;
        if (ka.ascii && kb.ascii)
            c = ka.head != kb.head ? (ka.head < kb.head ? -1 : 1) : ka.lower.compare(kb.lower);
        else
            c = entries[a].name.compare(entries[b].name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : entries[a].name < entries[b].name;
    });
    std::vector<DirEntry> sorted;
    sorted.reserve(entries.size());
    for (uint32_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

// Sorts a listing and marks what the result shows: links, special files and names that
// cannot be carried are left out (the walk logs them).
void arrange(Listing& l) {
    sortEntries(l.entries);
    l.shown.assign(l.entries.size(), 0);
    for (size_t i = 0; i < l.entries.size(); ++i) {
        const DirEntry& e = l.entries[i];
        l.shown[i] = remotepath::IsListableName(e.name) && e.st.kind != Kind::Link &&
                     e.st.kind != Kind::Other;
    }
}

// The result lines of a listing whose entries lie below prefix ("" or "folder/.../").
void formatLines(Listing& l, const QString& prefix) {
    LineFormatter f;
    l.lines.clear();
    l.at.assign(1, 0);
    l.sizeDropped.assign(l.entries.size(), 0);
    for (size_t i = 0; i < l.entries.size(); ++i) {
        const DirEntry& e = l.entries[i];
        bool dropped = false;
        if (l.shown[i])
            f.append(l.lines, e.st.kind == Kind::Dir, e.st.size, e.st.mtimeSec, prefix, e.name,
                     &dropped);
        l.sizeDropped[i] = dropped;
        l.at.push_back(l.lines.size());
    }
}

Listing listFolder(int fd, const QString& prefix) {
    Listing l;
    l.ok = ListDir(fd, l.entries, {},
                   [&](const QString& name, int err) { l.unreadable.emplace_back(name, err); });
    if (!l.ok) l.error = errno;
    arrange(l);
    formatLines(l, prefix);
    return l;
}

// Folders being listed on workers, and folders opened ahead of their turn (each holds a
// descriptor), across the whole walk.
std::atomic<int> listingsAhead{0};
constexpr int kMaxListingsAhead = 16;
int openAhead = 0;
constexpr int kMaxOpenAhead = 64;

// A subfolder opened and, when a worker was free, listed on it meanwhile.
struct Ahead {
    Fd fd;
    int openError = 0;
    std::future<Listing> listing;  // not valid: list it when its turn comes
    Ahead() { ++openAhead; }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;
    ~Ahead() {
        if (listing.valid()) listing.wait();
        --openAhead;
    }
};

// The result file, written as the walk goes: UTF-16LE with its byte-order mark, every line
// ending with LF. It is made under a temporary name and takes its own name at the end.
class ResultWriter {
  public:
    bool open(const QString& path, QString* error) {
        path_ = path;
        tmp_ = path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::system()->generate(), 8, 16,
                                                    QLatin1Char('0'));
        fd_ = Fd(::open(EncodeName(tmp_).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd_.ok()) {
            *error = ErrnoText(errno);
            return false;
        }
        text.reserve(kChunk + 4096);
        return writeBytes("\xFF\xFE", 2, error);
    }
    // Writes what was gathered once a chunk is full.
    bool flushIfFull(QString* error) { return text.size() < kChunk || flush(error); }
    bool flush(QString* error) {
        bool ok;
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            ok = writeBytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2, error);
        } else {
            QByteArray bytes(text.size() * 2, Qt::Uninitialized);
            qToLittleEndian<quint16>(text.constData(), text.size(), bytes.data());
            ok = writeBytes(bytes.constData(), bytes.size(), error);
        }
        text.truncate(0);  // keeps its room for the next chunk
        return ok;
    }
    // Closes the file and gives it its name. It is not flushed to the disk first: it is a
    // scratch file, read straight back and written anew by every search, so a crash that loses
    // it loses nothing, and the flush of a large result costs a tenth of the search.
    bool finish(QString* error) {
        if (!flush(error)) return false;
        if (::close(fd_.release()) != 0 ||
            ::rename(EncodeName(tmp_).constData(), EncodeName(path_).constData()) != 0) {
            *error = ErrnoText(errno);
            return false;
        }
        done_ = true;
        return true;
    }
    ~ResultWriter() {
        // One that stays is never read: its name is its own.
        if (!done_ && !tmp_.isEmpty()) ::unlink(EncodeName(tmp_).constData());
    }
    QString text;

  private:
    static constexpr qsizetype kChunk = 1 << 19;
    bool writeBytes(const char* data, qsizetype size, QString* error) {
        qsizetype off = 0;
        while (off < size) {
            ssize_t n = ::write(fd_.get(), data + off, size_t(size - off));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                *error = ErrnoText(errno);
                return false;
            }
            off += n;
        }
        return true;
    }
    QString path_, tmp_;
    Fd fd_;
    bool done_ = false;
};

struct Searcher {
    EngineState& s;
    OpGuard& g;
    IEngineMonitor* monitor;
    const AccountDirs& dirs;
    ResultWriter& out;
    bool stopped = false;
    bool closed = false;
    bool writeFailed = false;
    QString writeError{};

    qint64 lastPump = -1;
    int sinceClock = 0;
    QString rel{};

    // Tells the client about one item; false ends the search. Windows are kept alive by a
    // message pump at the first item and then every 20 ms (a pump per item would cost more
    // than the search itself on a large tree).
    bool step(const QString& item) {
        // The clock is read every 32 items: reading it for each costs more than the pump.
        if (lastPump < 0 || ++sinceClock >= 32) {
            sinceClock = 0;
            if (lastPump < 0 || platform::TickCount() - lastPump >= 20) {
                platform::DoEvents();
                lastPump = platform::TickCount();
            }
        }
        if (!g.alive()) {
            closed = true;
            return false;
        }
        if (monitor) {
            bool stop = monitor->updateSearchProgress(item);
            if (!g.alive()) {
                closed = true;
                return false;
            }
            if (stop) {
                stopped = true;
                return false;
            }
        }
        if (!out.flushIfFull(&writeError)) {
            writeFailed = true;
            return false;
        }
        return true;
    }

    // Opens a subfolder and, while fewer than the limit are under way, lists it on a worker.
    void startAhead(int parentFd, const QString& name, const QString& prefix, Ahead& a) {
        a.fd = OpenDirAt(parentFd, name);
        if (!a.fd.ok()) {
            a.openError = errno;
            return;
        }
        if (listingsAhead.fetch_add(1) >= kMaxListingsAhead) {
            listingsAhead.fetch_sub(1);
            return;
        }
        const int fd = a.fd.get();
        a.listing = std::async(std::launch::async, [fd, prefix] {
            Listing l = listFolder(fd, prefix);
            listingsAhead.fetch_sub(1);
            return l;
        });
    }

    bool walk(int dirFd, Listing listed, const QStringList& storeParts, const QString& relPrefix,
              int depth) {
        if (depth > kMaxDepth) {
            s.Log(
                QStringLiteral("Search: folders below \"%1\" are nested too deeply; not searched.")
                    .arg(relPrefix));
            return true;
        }
        if (!listed.ok) {
            s.Log(QStringLiteral("Search: \"%1\" cannot be read: %2")
                      .arg(relPrefix, ErrnoText(listed.error)));
            return true;
        }
        for (const auto& [name, err] : listed.unreadable)
            s.Log(QStringLiteral("Search: \"%1\" cannot be read: %2")
                      .arg(remotepath::Printable(relPrefix + name), ErrnoText(err)));
        std::vector<DirEntry>& entries = listed.entries;
        std::vector<DirEntry> versions;
        if (s.snapshots) {
            std::vector<DirEntry> all;
            Fd vdir;
            int err = OpenVersionsDir(dirs, storeParts, &vdir);
            if (err == 0 && vdir.ok() && !ListDir(vdir.get(), all)) err = errno;
            if (err != 0) {
                s.Log(QStringLiteral("Search: the earlier versions in \"%1\" cannot be read: %2")
                          .arg(relPrefix, ErrnoText(err)));
                all.clear();
            }
            for (DirEntry& v : all)
                if (v.st.kind == Kind::File && LocalStore::OriginalOfVersion(v.name))
                    versions.push_back(v);
        }
        if (!versions.empty()) {
            QSet<QString> current;
            for (const DirEntry& e : entries) current.insert(e.name);
            for (DirEntry& v : versions)
                if (!current.contains(v.name)) entries.push_back(v);
            arrange(listed);
            formatLines(listed, relPrefix);
        }
        // The folders among the shown entries (listed ahead, in order); what is left out is
        // logged.
        const std::vector<char>& shown = listed.shown;
        std::vector<size_t> folders;
        for (size_t i = 0; i < entries.size(); ++i) {
            const DirEntry& e = entries[i];
            if (!shown[i]) {
                s.Log(QStringLiteral("Error: \"%1\" was left out of the search result: %2.")
                          .arg(remotepath::Printable(relPrefix + e.name),
                               e.st.kind == Kind::Link ? QStringLiteral("it is a symbolic link")
                               : e.st.kind == Kind::Other
                                   ? QStringLiteral("it is not a regular file or folder")
                                   : QStringLiteral("its name cannot be carried")));
                continue;
            }
            if (e.st.kind == Kind::Dir) folders.push_back(i);
        }
        std::deque<Ahead> ahead;
        size_t nextFolder = 0;  // the next folder to open ahead
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!shown[i]) continue;
            const DirEntry& e = entries[i];
            const bool folder = e.st.kind == Kind::Dir;
            const QStringView line =
                QStringView(listed.lines).mid(listed.at[i], listed.at[i + 1] - listed.at[i]);
            out.text.append(line);
            // The item's path for the progress callback, in a buffer kept between items.
            rel.truncate(0);
            rel.append(line.mid(43, line.size() - 44));
            if (listed.sizeDropped[i])
                s.Log(QStringLiteral(
                          "Search: the size of \"%1\" does not fit its column; it is left blank.")
                          .arg(rel));
            if (!step(rel)) return false;
            if (!folder) continue;
            // This folder is the first one opened ahead, or is opened now; then some of the
            // following ones are opened and listed on workers while this one is walked.
            if (ahead.empty()) {
                ahead.emplace_back();
                startAhead(dirFd, e.name, rel + QLatin1Char('/'), ahead.back());
                ++nextFolder;
            }
            while (nextFolder < folders.size() && openAhead < kMaxOpenAhead &&
                   listingsAhead.load() < kMaxListingsAhead) {
                ahead.emplace_back();
                const QString& next = entries[folders[nextFolder]].name;
                startAhead(dirFd, next, relPrefix + next + QLatin1Char('/'), ahead.back());
                ++nextFolder;
            }
            Ahead& mine = ahead.front();
            if (!mine.fd.ok()) {
                s.Log(QStringLiteral("Search: \"%1\" cannot be read: %2")
                          .arg(rel, ErrnoText(mine.openError)));
                ahead.pop_front();
                continue;
            }
            const QString below = rel + QLatin1Char('/');
            Listing listing =
                mine.listing.valid() ? mine.listing.get() : listFolder(mine.fd.get(), below);
            Fd sub = std::move(mine.fd);
            ahead.pop_front();
            if (!walk(sub.get(), std::move(listing), storeParts + QStringList{e.name}, below,
                      depth + 1))
                return false;
        }
        return true;
    }
};

}  // namespace

bool RunSearch(const std::shared_ptr<EngineState>& state, const QString& path) {
    OpGuard g(state);
    EngineState& s = g.st();
    auto dirs = OpenAccount(s);
    if (!dirs) return false;
    // The client names the folder below the files root ("/Documents/"); a full path of the
    // signed-in account is taken as well.
    const QString root = QStringLiteral("/users/") + s.loginName + QStringLiteral("/Files");
    const bool full = path.startsWith(root, Qt::CaseInsensitive) &&
                      (path.size() == root.size() || path.at(root.size()) == QLatin1Char('/'));
    QString err;
    auto parsed = full ? remotepath::ParseFull(path, s.loginName, &err)
                       : remotepath::ParseRelative(path, &err);
    if (!parsed) {
        s.Fail(err);
        return false;
    }
    auto where = Locate(*dirs, *parsed, path, &err);
    if (!where) {
        s.Fail(err);
        return false;
    }
    if (where->st.kind != Kind::Dir) {
        s.Fail(QStringLiteral("\"%1\" is a file, not a folder.").arg(remotepath::Printable(path)));
        return false;
    }
    Fd dir = OpenLocatedDir(*dirs, *where);
    if (!dir.ok()) {
        s.Fail(QStringLiteral("\"%1\" cannot be read: %2.")
                   .arg(remotepath::Printable(path), ErrnoText(errno)));
        return false;
    }
    if (!s.EnsureDataFolder()) {
        s.Fail(QStringLiteral("The data folder cannot be created."));
        return false;
    }
    ResultWriter writer;
    if (!writer.open(s.DataFolder() + QStringLiteral("/OrvaneSearchResult.txt"), &err)) {
        s.Fail(QStringLiteral("The search result cannot be written: %1.").arg(err));
        return false;
    }
    std::unique_ptr<IEngineMonitor> monitor = CreateEngineMonitor();
    Searcher searcher{s, g, monitor.get(), *dirs, writer};
    searcher.walk(dir.get(), listFolder(dir.get(), QString()), where->parts, QString(), 0);
    if (searcher.closed) {
        s.Fail(QStringLiteral("The session was closed during the search."));
        return false;
    }
    // What was found before a stop is kept: the client shows it.
    if (searcher.writeFailed || !writer.finish(&err)) {
        s.Fail(QStringLiteral("The search result cannot be written: %1.")
                   .arg(searcher.writeFailed ? searcher.writeError : err));
        return false;
    }
    if (searcher.stopped) {
        s.Fail(QStringLiteral("The search was stopped."));
        return false;
    }
    return true;
}

}  // namespace engine
