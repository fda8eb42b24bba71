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

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cerrno>

#include "components/engine/EngineCore.h"
#include "components/engine/ServiceEngine.h"
#include "platform/Runtime.h"

using namespace storefs;

namespace engine {
namespace {

constexpr int kMaxDepth = 512;

QString resultLine(EngineState& s, bool folder, qint64 size, qint64 mtime, const QString& name) {
    QString size11 = folder ? QString() : QString::number(size);
    if (size11.size() > 11) {
        s.Log(
            QStringLiteral("Search: the size of \"%1\" does not fit its column; it is left blank.")
                .arg(name));
        size11.clear();
    }
    // UTC, as the listing's dates: every row of the client's result list is in one zone.
    const QString date = QLocale::c().toString(QDateTime::fromSecsSinceEpoch(mtime, Qt::UTC),
                                               QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return (folder ? QStringLiteral("drwxr-xr-x ") : QStringLiteral("-rw-r--r-- ")) +
           size11.rightJustified(11, QLatin1Char(' ')) + date.leftJustified(20, QLatin1Char(' ')) +
           QLatin1Char(' ') + name + QLatin1Char('\n');
}

struct Searcher {
    EngineState& s;
    OpGuard& g;
    IEngineMonitor* monitor;
    const AccountDirs& dirs;
    QString text;
    bool stopped = false;
    bool closed = false;

    // Tells the client about one item; false ends the search.
    bool step(const QString& rel) {
        platform::DoEvents();
        if (!g.alive()) {
            closed = true;
            return false;
        }
        if (monitor) {
            bool stop = monitor->updateSearchProgress(rel);
            if (!g.alive()) {
                closed = true;
                return false;
            }
            if (stop) {
                stopped = true;
                return false;
            }
        }
        return true;
    }

    bool walk(int dirFd, const QStringList& storeParts, const QString& relPrefix, int depth) {
        if (depth > kMaxDepth) {
            s.Log(
                QStringLiteral("Search: folders below \"%1\" are nested too deeply; not searched.")
                    .arg(relPrefix));
            return true;
        }
        std::vector<DirEntry> entries;
        if (!ListDir(dirFd, entries)) {
            s.Log(QStringLiteral("Search: \"%1\" cannot be read: %2")
                      .arg(relPrefix, ErrnoText(errno)));
            return true;
        }
        std::vector<DirEntry> versions;
        if (s.snapshots && dirs.versions.ok()) {
            Fd vdir = OpenDirChain(dirs.versions.get(), storeParts);
            std::vector<DirEntry> all;
            if (vdir.ok() && ListDir(vdir.get(), all))
                for (DirEntry& v : all)
                    if (v.st.kind == Kind::File && LocalStore::OriginalOfVersion(v.name))
                        versions.push_back(v);
        }
        auto order = [](const DirEntry& a, const DirEntry& b) {
            if ((a.st.kind == Kind::Dir) != (b.st.kind == Kind::Dir)) return a.st.kind == Kind::Dir;
            int c = a.name.compare(b.name, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a.name < b.name;
        };
        QSet<QString> current;
        for (const DirEntry& e : entries) current.insert(e.name);
        for (DirEntry& v : versions)
            if (!current.contains(v.name)) entries.push_back(v);
        std::sort(entries.begin(), entries.end(), order);
        for (const DirEntry& e : entries) {
            const QString rel = relPrefix + e.name;
            if (!remotepath::IsListableName(e.name) || e.st.kind == Kind::Link ||
                e.st.kind == Kind::Other) {
                s.Log(QStringLiteral("Error: \"%1\" was left out of the search result: %2.")
                          .arg(remotepath::Printable(rel),
                               e.st.kind == Kind::Link ? QStringLiteral("it is a symbolic link")
                               : e.st.kind == Kind::Other
                                   ? QStringLiteral("it is not a regular file or folder")
                                   : QStringLiteral("its name cannot be carried")));
                continue;
            }
            const bool folder = e.st.kind == Kind::Dir;
            text += resultLine(s, folder, e.st.size, e.st.mtimeSec, rel);
            if (!step(rel)) return false;
            if (folder) {
                Fd sub = OpenDirAt(dirFd, e.name);
                if (!sub.ok()) {
                    s.Log(QStringLiteral("Search: \"%1\" cannot be read: %2")
                              .arg(rel, ErrnoText(errno)));
                    continue;
                }
                if (!walk(sub.get(), storeParts + QStringList{e.name}, rel + QLatin1Char('/'),
                          depth + 1))
                    return false;
            }
        }
        return true;
    }
};

bool writeUtf16(const QString& path, const QString& text, QString* error) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    const QString tmp = path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::system()->generate(),
                                                             8, 16, QLatin1Char('0'));
    const QByteArray tmpRaw = EncodeName(tmp);
    Fd fd(::open(tmpRaw.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.ok()) {
        *error = ErrnoText(errno);
        return false;
    }
    qsizetype off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.constData() + off, size_t(bytes.size() - off));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = ErrnoText(errno);
            ::unlink(tmpRaw.constData());
            return false;
        }
        off += n;
    }
    if (::close(fd.release()) != 0 ||
        ::rename(tmpRaw.constData(), EncodeName(path).constData()) != 0) {
        *error = ErrnoText(errno);
        ::unlink(tmpRaw.constData());
        return false;
    }
    return true;
}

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
    std::unique_ptr<IEngineMonitor> monitor = CreateEngineMonitor();
    Searcher searcher{s, g, monitor.get(), *dirs, {}};
    searcher.walk(dir.get(), where->parts, QString(), 0);
    if (searcher.closed) {
        s.Fail(QStringLiteral("The session was closed during the search."));
        return false;
    }
    if (!s.EnsureDataFolder()) {
        s.Fail(QStringLiteral("The data folder cannot be created."));
        return false;
    }
    // What was found before a stop is kept: the client shows it.
    if (!writeUtf16(s.DataFolder() + QStringLiteral("/OrvaneSearchResult.txt"), searcher.text,
                    &err)) {
        s.Fail(QStringLiteral("The search result cannot be written: %1.").arg(err));
        return false;
    }
    if (searcher.stopped) {
        s.Fail(QStringLiteral("The search was stopped."));
        return false;
    }
    return true;
}

}  // namespace engine
