/*
 * Holds the shared engine state and the steps its operations have in common: the store and data
 * folders, the engine log, sign-in, opening an account's folders and finding an item from a remote
 * path. SignIn loads the LocalStore, checks the password and status, starts a new generation and
 * then calls OpenAccount. Operations later call OpenAccount for AccountDirs, then
 * ParseAccountPath, then Locate, which walks folder handles through lookIn and refuses symbolic
 * links. Failures go through Fail, which keeps lastError and appends it to EngineLog.txt.
 * SetIniValue, SizeText and ClockText stand alone.
 */
#include "components/engine/EngineCore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

#include "components/engine/ServiceEngine.h"
#include "platform/AppPaths.h"
#include "platform/ReplaceFile.h"
#include "platform/Runtime.h"
#include "platform/WholeFile.h"

using namespace storefs;

namespace engine {

namespace {
// 1 << 20 is 1048576 bytes. A log larger than this is moved aside before the next line is written.
constexpr qint64 kLogLimit = 1 << 20;
}

QString EngineState::StoreFolder() const {
    return storeFolderOverride.isEmpty() ? EngineStoreFolder() : storeFolderOverride;
}

// Trailing slashes on the base are stripped, but a lone "/" is kept. For example, "/opt/app//"
// with appType "OrvaneQM" gives "/opt/app/OrvaneQM".
QString EngineState::DataFolder() const {
    QString base = programFolder.isEmpty() ? platform::ProgramFolder() : programFolder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QLatin1Char('/') + appType;
}

bool EngineState::EnsureDataFolder() const {
    return platform::CreateOwnerOnlyFolder(DataFolder());
}

// The engine log is where the engine tells its failures; one it cannot take itself has nowhere
// else to go, so the results of its own calls are not acted on.
void EngineState::Log(const QString& line) const {
    if (!EnsureDataFolder()) return;
    const QString path = DataFolder() + QStringLiteral("/EngineLog.txt");
    const QByteArray raw = QFile::encodeName(path);
    // A full log is moved aside, and so is anything but a regular file in its place (a
    // symbolic link is never written through): the old name keeps it, the log starts afresh.
    struct stat st {};
    // rename replaces an existing EngineLog.old.txt, so at most one older log is kept next to the
    // current one.
    if (::lstat(raw.constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > kLogLimit)) {
        const QByteArray old =
            QFile::encodeName(DataFolder() + QStringLiteral("/EngineLog.old.txt"));
        ::rename(raw.constData(), old.constData());
    }
    // O_NOFOLLOW also refuses a link that appeared after the lstat check. Mode 0600 only applies
    // when the file is created here.
    int fd = ::open(raw.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    QByteArray text = (platform::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                       QStringLiteral("  ") + remotepath::Printable(line) + QLatin1Char('\n'))
                          .toUtf8();
    ssize_t n = ::write(fd, text.constData(), size_t(text.size()));
    (void)n;
    ::close(fd);
}

void EngineState::EndSession() {
    // std::exchange empties endRunning before the call. If the callback ends the session again
    // from inside, it finds nothing to run, so it runs at most once. The generation bump that
    // follows makes every OpGuard's alive() false.
    if (std::function<void()> end = std::exchange(endRunning, nullptr)) end();
    ++generation;
}

void EngineState::Fail(const QString& text) {
    // Only the printable form of the text is kept; the log gets the same form.
    lastError = remotepath::Printable(text);
    Log(QStringLiteral("Error: ") + lastError);
}

// Opens the store folder, users/<accountName> and Files in turn. A failure anywhere in that chain
// shows up as an invalid Files handle and is reported with the current errno.
std::optional<AccountDirs> OpenAccount(EngineState& s) {
    if (!s.signedIn) {
        s.Fail(QStringLiteral("Not signed in."));
        return std::nullopt;
    }
    Fd store = OpenFolder(s.StoreFolder());
    Fd account =
        store.ok() ? OpenDirChain(store.get(), {QStringLiteral("users"), s.accountName}) : Fd();
    AccountDirs dirs;
    dirs.files = account.ok() ? OpenDirAt(account.get(), QStringLiteral("Files")) : Fd();
    if (!dirs.files.ok()) {
        s.Fail(QStringLiteral("The storage of the account cannot be opened: %1.")
                   .arg(ErrnoText(errno)));
        return std::nullopt;
    }
    // Only a versions folder that does not exist means no earlier versions.
    dirs.versions = OpenDirAt(account.get(), QStringLiteral("Versions"));
    // A versions folder that is missing leaves versionsError at 0. Any other failure is recorded,
    // so OpenVersionsDir and Locate refuse instead of treating the versions as empty.
    if (!dirs.versions.ok() && errno != ENOENT) dirs.versionsError = errno;
    // What a run as root makes in the store must become the store's owner's.
    if (!NewItemOwner(store.get(), &dirs.owner)) {
        s.Fail(QStringLiteral("The storage of the account cannot be opened: %1.")
                   .arg(ErrnoText(errno)));
        return std::nullopt;
    }
    // The account handle is kept only after the owner lookup has succeeded, so a failed open
    // returns nothing partly filled.
    dirs.account = std::move(account);
    return dirs;
}

std::optional<remotepath::Parsed> ParseAccountPath(EngineState& s, const QString& path) {
    QString err;
    // The path is parsed against loginName, the name as the client gave it, not the stored account
    // name.
    auto p = remotepath::ParseFull(path, s.loginName, &err);
    if (!p) s.Fail(err);
    return p;
}

namespace {

// Looks for parts below one area (files or versions). Returns: 1 found, 0 missing, -1 refused.
int lookIn(int area, const QStringList& parts, Located& out, QString* why) {
    // Opens every part except the last as a folder chain. ENOENT or ENOTDIR on the way means the
    // item is missing (0). ELOOP means a link stands on the way; any other error is refused (-1).
    Fd parent = OpenDirChain(area, parts.mid(0, parts.size() - 1));
    if (!parent.ok()) {
        if (errno == ENOENT || errno == ENOTDIR) return 0;
        *why = errno == ELOOP ? QStringLiteral("a symbolic link on the way is not followed")
                              : ErrnoText(errno);
        return -1;
    }
    Stat st = StatAt(parent.get(), parts.last());
    if (st.kind == Kind::Missing) {
        if (st.error) {
            *why = ErrnoText(st.error);
            return -1;
        }
        return 0;
    }
    if (st.kind == Kind::Link) {
        *why = QStringLiteral("it is a symbolic link, which is not followed");
        return -1;
    }
    if (st.kind == Kind::Other) {
        *why = QStringLiteral("it is not a regular file or folder");
        return -1;
    }
    // out is written only when the item is found, so a return of 0 or -1 leaves it as it was.
    out.parts = parts;
    out.st = st;
    out.parent = std::move(parent);
    return 1;
}

}  // namespace

int OpenVersionsDir(const AccountDirs& dirs, const QStringList& parts, Fd* out) {
    // out is reset first, so every return of 0 without a folder leaves it invalid.
    out->reset();
    if (dirs.versionsError != 0) return dirs.versionsError;
    if (!dirs.versions.ok()) return 0;
    *out = OpenDirChain(dirs.versions.get(), parts);
    return out->ok() || errno == ENOENT ? 0 : errno;
}

std::optional<Located> Locate(const AccountDirs& dirs, const remotepath::Parsed& path,
                              const QString& shown, QString* error) {
    // The path's own shown form is used in messages when it has one; otherwise the caller's text
    // is used.
    const QString printable = remotepath::Printable(path.shown.isEmpty() ? shown : path.shown);
    if (path.isRoot()) {
        Located root;
        root.st = StatFd(dirs.files.get());
        // The root gets its own duplicate of the Files handle, so the Located owns a handle it can
        // close independently.
        root.parent = Fd(::fcntl(dirs.files.get(), F_DUPFD_CLOEXEC, 0));
        return root;
    }
    auto refused = [&](const QString& why) -> std::optional<Located> {
        if (error) *error = QStringLiteral("\"%1\" cannot be used: %2.").arg(printable, why);
        return std::nullopt;
    };
    Located here;
    QString why;
    int r = lookIn(dirs.files.get(), path.parts, here, &why);
    if (r < 0) return refused(why);
    // Versions is searched only if the item is missing from Files, the path is not in folder form,
    // a versions folder exists or failed to open, and the last name reads as a version. A failed
    // versions folder then refuses the item rather than reporting it missing.
    if (r == 0 && !path.folderForm && (dirs.versions.ok() || dirs.versionsError != 0) &&
        LocalStore::OriginalOfVersion(path.parts.last())) {
        if (dirs.versionsError != 0) return refused(ErrnoText(dirs.versionsError));
        r = lookIn(dirs.versions.get(), path.parts, here, &why);
        if (r < 0) return refused(why);
        // A folder found under Versions counts as missing; only files are taken from there.
        if (r > 0 && here.st.kind != Kind::File) r = 0;
        here.inVersions = r > 0;
    }
    if (r == 0) {
        if (error) *error = QStringLiteral("\"%1\" does not exist.").arg(printable);
        return std::nullopt;
    }
    return here;
}

// The unit is chosen with strict greater-than tests. For example, 1536 gives "1.50 KB" and
// 1073741825 gives "1.00 GB".
QString SizeText(double b) {
    double v = b;
    const char* unit = " B";
    if (b > 1073741824.0) {
        v = b / 1073741824.0;
        unit = " GB";
    } else if (b > 1048576.0) {
        v = b / 1048576.0;
        unit = " MB";
    } else if (b > 1024.0) {
        v = b / 1024.0;
        unit = " KB";
    }
    return QString::number(v, 'f', 2) + QLatin1String(unit);
}

// A negative count becomes 0. For example, 3725 splits into 1 h, 2 m, 5 s, giving "01:02:05"; a
// width of 2 is only a minimum, so 360000 gives "100:00:00".
QString ClockText(qint64 seconds) {
    if (seconds < 0) seconds = 0;
    qint64 h = seconds / 3600, m = (seconds / 60) % 60, sec = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(sec, 2, 10, QLatin1Char('0'));
}

bool SetIniValue(const QString& file, const QString& section, const QString& key,
                 const QString& value, QString* error) {
    QStringList lines;
    {
        // Only a regular file of that name is read; a symbolic link (or anything else) in its
        // place is not followed, and the new file replaces it. The file is read whole or not at
        // all: one that is there but cannot be read, at once or part way, is not written over
        // (its other keys and sections would go). Nor is one whose folder cannot be opened: it
        // cannot be told from no file at all.
        auto unreadable = [&](const QString& why) {
            if (error) *error = QStringLiteral("%1 cannot be read: %2").arg(file, why);
            return false;
        };
        Stat st;
        const Fd folder = OpenFolder(QFileInfo(file).path());
        // A missing folder (ENOENT) goes on as if the file did not exist, and ReplaceFile then
        // makes it.
        const int folderError = folder.ok() ? 0 : errno;
        if (folderError != 0 && folderError != ENOENT)
            return unreadable(QStringLiteral("its folder cannot be opened: ") +
                              ErrnoText(folderError));
        const Fd in = OpenFileAt(folder.get(), QFileInfo(file).fileName(), &st);
        const int openError = in.ok() ? 0 : errno;
        if (in.ok()) {
            const platform::WholeFile read = platform::ReadFileRange(in.get());
            if (!read.ok()) return unreadable(ReadFailureText(read));
            lines = QString::fromUtf8(read.bytes).split(QLatin1Char('\n'));
            // Drops the empty piece that follows a final newline, so rewriting the file adds no
            // blank line.
            if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        } else if (folder.ok() && openError != ENOENT && openError != ELOOP &&
                   openError != EINVAL) {
            return unreadable(ErrnoText(openError));
        }
    }
    // Removes the CR that CRLF files leave, so section and key comparisons see clean text.
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    const QString entry = key + QLatin1Char('=') + value;
    int sectionAt = -1;
    int insertAt = -1;
    bool done = false;
    // Only the first section whose name matches, trimmed and ignoring case, is used; the next
    // header ends the scan. insertAt follows the last non-empty line of that section. For
    // "[Orvane]", "A=1", "", "[X]", setting B gives insertAt 2, so B goes before the blank line.
    // Only the first matching key is replaced, and eq > 0 means a line starting with "=" is never
    // treated as a key.
    for (int i = 0; i < lines.size() && !done; ++i) {
        const QString t = lines[i].trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            if (sectionAt >= 0) break;  // end of our section
            if (t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0) {
                sectionAt = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionAt < 0) continue;
        if (!t.isEmpty()) insertAt = i + 1;
        int eq = t.indexOf(QLatin1Char('='));
        if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        // A missing section is added at the end, after a blank line unless the file already ends
        // with one.
        if (sectionAt < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }
    // The file is always written with CRLF line endings, including after the last line.
    const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    // The temporary name is the file name, a dot, eight random hex digits and ".tmp".
    const QString tmp = file + QStringLiteral(".%1.tmp").arg(QRandomGenerator::system()->generate(),
                                                             8, 16, QLatin1Char('0'));
    platform::ReplaceOptions opt;
    opt.mode = 0600;
    opt.temporary = tmp;
    // ReplaceFile returns 0 on success or an errno value on failure.
    if (const int err = platform::ReplaceFile(file, bytes, opt)) {
        if (error) *error = ErrnoText(err);
        return false;
    }
    return true;
}

bool BeginFileChange(EngineState& s, LocalStore::FileChange& change,
                     const LocalStore::FileChange::Check& check, qint64 adds, bool exclusive) {
    QString err;
    const bool begun = change.Begin(check, &err, adds, exclusive);
    // The change's notes are logged whether or not it began.
    for (const QString& note : change.TakeNotes()) s.Log(note);
    if (begun) return true;
    if (change.Busy())
        FailBusy(s, err);
    else
        s.Fail(err);
    return false;
}

void FinishFileChange(EngineState& s, LocalStore::FileChange& change, std::optional<qint64> delta) {
    QString err;
    // A failure here is logged but not returned, so the caller's step still counts as done.
    const bool finished = change.Finish(delta, &err);
    for (const QString& note : change.TakeNotes()) s.Log(note);
    if (!finished) s.Log(QStringLiteral("The used space will be counted again: ") + err);
}

}  // namespace engine

namespace engine {

Fd OpenLocatedDir(const AccountDirs& dirs, const Located& where) {
    if (where.isRoot()) return Fd(::fcntl(dirs.files.get(), F_DUPFD_CLOEXEC, 0));
    return OpenDirAt(where.parent.get(), where.parts.last());
}

// The result is always in folder form and its shown text is empty. The parent of the root, with no
// parts, is the root itself.
remotepath::Parsed ParentOf(const remotepath::Parsed& path) {
    remotepath::Parsed p;
    p.folderForm = true;
    if (path.parts.isEmpty()) return p;
    p.parts = path.parts.mid(0, path.parts.size() - 1);
    return p;
}

namespace {
// A hash to check against when the account does not exist, so that an unknown name takes as
// long to refuse as a wrong password.
const QString& dummyHash() {
    // Hashed once, on first use.
    static const QString h = LocalStore::HashPassword(QStringLiteral("no such account"));
    return h;
}
const QString kBadLogin = QStringLiteral("Your username or password is incorrect.");
const QString kStoreBusy = QStringLiteral(
    "The account store is busy: another program is changing it. Try again in a moment.");
}  // namespace

// The client sees only the generic busy text; the store's own detail goes to the log.
void FailBusy(EngineState& s, const QString& detail) {
    s.Fail(kStoreBusy);
    s.Log(detail);
}

bool SignIn(EngineState& s, const QString& user, const QString& password) {
    s.lastError.clear();
    s.certFailure = false;
    // The current session ends before anything is checked, so a failed new sign-in leaves the
    // engine signed out.
    if (s.signedIn) {
        s.EndSession();
        s.Log(QStringLiteral("Signed out of %1 for a new sign-in.").arg(s.loginName));
        s.signedIn = false;
    }
    LocalStore store(s.StoreFolder());
    QString err;
    QStringList notes;
    if (!store.Load(&err, &notes)) {
        if (store.Busy()) {
            FailBusy(s, err);
        } else {
            s.Fail(LocalStore::kUnreadableText);
            s.Log(err);
        }
        return false;
    }
    for (const QString& note : notes) s.Log(note);
    std::optional<StoreAccount> a =
        LocalStore::IsValidAccountName(user) ? store.Find(user) : std::nullopt;
    if (!a || a->passwordHash.isEmpty()) {
        // The result is discarded; the answer is kBadLogin, the same text as for a wrong password.
        LocalStore::VerifyPassword(password, dummyHash());
        s.Fail(kBadLogin);
        return false;
    }
    if (!LocalStore::VerifyPassword(password, a->passwordHash)) {
        s.Fail(kBadLogin);
        return false;
    }
    // Status is checked only after the password, so a wrong password never reveals an account's
    // status.
    if (a->status == AccountStatus::Canceled) {
        s.Fail(QStringLiteral("Your account has been canceled."));
        return false;
    }
    if (a->status == AccountStatus::Expired) {
        s.Fail(QStringLiteral("Your account has expired."));
        return false;
    }
    if (a->status != AccountStatus::Active) {
        s.Fail(QStringLiteral("Your account cannot be used: its status is not known."));
        return false;
    }
    // signedIn is set before OpenAccount because OpenAccount refuses when not signed in. If it
    // fails, the state goes back to signed out, and the second generation bump ends any guard
    // taken in between.
    s.signedIn = true;
    s.loginName = user;
    s.accountName = a->name;
    s.subAccount = a->subAccount;
    s.snapshots = false;
    ++s.generation;
    if (!OpenAccount(s)) {
        s.signedIn = false;
        ++s.generation;
        return false;
    }
    s.Log(QStringLiteral("Signed in as %1.").arg(s.loginName));
    // A count left unknown (a step that changed the account's files was killed) is counted now,
    // unless a step or another count is at work on the account: then it is left to them.
    const bool settled = a->usedBytes >= 0 || store.SettleUsedBytes(a->name, &err);
    for (const QString& note : store.TakeNotes()) s.Log(note);
    if (!settled) s.Log(QStringLiteral("The used space was not counted: ") + err);
    return true;
}

// When already signed in, the password is not checked again. The account name is compared with
// loginName, ignoring case.
bool EnsureSignedInAs(EngineState& s, const QString& user, const QString& password) {
    if (!s.signedIn) return SignIn(s, user, password);
    if (user.compare(s.loginName, Qt::CaseInsensitive) != 0) {
        s.Fail(QStringLiteral("The request names another account than the signed-in one."));
        return false;
    }
    return true;
}

}  // namespace engine
