/*
 * Names, lists and deletes the session logs kept in the Session folder of the data folder. A log's
 * name is a type word followed by a fixed 25-character tail giving its start date and time.
 * ListSessionLogNames keeps the regular files whose names match, drops the unlisted types, and
 * orders the rest newest first by a key built from the date and time in the name. The other
 * helpers split a name into its type, start time, description, icon and sort column, and build the
 * page caption and the error texts. IsPlainFileName and IsSessionLogFile check names and paths
 * before a file is used, and DeleteSessionLog checks them before one is removed.
 */
#include "reports/SessionLogs.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/Globals.h"
#include "core/Scheduler.h"
#include "platform/LocalFolders.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

namespace {

// Only '0' to '9' count; other Unicode digits do not.
bool asciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The part after the type word: " mm-dd-yyyy  HH-MM-SS.txt".
constexpr int kTailLength = 25;
// Each '9' stands for one required ASCII digit; every other character must match once the name's
// character is lowered, so ".TXT" is accepted as well.
const QString kTailPattern = QStringLiteral(" 99-99-9999  99-99-99.txt");

}  // namespace

QString SessionFolder() {
    return DataFolder() + QStringLiteral("/Session");
}

// Example: a 32-character name leaves a type of 7 characters, each of which must be above a blank
// and not DEL. A name of 25 characters or fewer has no type and fails.
bool IsSessionLogName(const QString& name) {
    const int typeLength = int(name.size()) - kTailLength;
    if (typeLength < 1) return false;
    for (int i = 0; i < typeLength; ++i) {
        const char16_t c = name.at(i).unicode();
        if (c <= 0x20 || c == 0x7F) return false;
    }
    for (int i = 0; i < kTailLength; ++i) {
        const QChar want = kTailPattern.at(i);
        const QChar got = name.at(typeLength + i);
        if (want == QLatin1Char('9')) {
            if (!asciiDigit(got)) return false;
        } else if (got.toLower() != want) {
            return false;
        }
    }
    return true;
}

// Names that passed IsSessionLogName have no blank inside the type, so the part before the first
// blank is the whole type.
QString SessionLogType(const QString& name) {
    const int blank = int(name.indexOf(QLatin1Char(' ')));
    return platform::Trim(blank < 0 ? name : name.left(blank));
}

// The comparison is exact, so a type in any other letter case is still listed.
bool IsUnlistedSessionLogType(const QString& type) {
    return type == QLatin1String("KXSystemState") || type == QLatin1String("KXExchBrick") ||
           type == QLatin1String("KXOracleLog");
}

// From "Type mm-dd-yyyy  HH-MM-SS.txt" this gives "mm-dd-yyyy " plus " HH-MM-SS" with its dashes
// made colons, that is "mm-dd-yyyy  HH:MM:SS". The dashes of the date are kept.
QString SessionLogKeyText(const QString& name) {
    const int blank = int(name.indexOf(QLatin1Char(' ')));
    const QString rest = platform::Trim(blank < 0 ? QString() : name.mid(blank));
    return rest.left(11) +
           objStrUtil->ReplaceAll(rest.mid(11, 9), QStringLiteral("-"), QStringLiteral(":"));
}

// beforeEach runs once for every folder entry, including those filtered out, before the entry is
// examined.
QStringList ListSessionLogNames(const QString& folder, const std::function<void()>& beforeEach) {
    struct Entry {
        QString key;
        QString name;
    };
    std::vector<Entry> found;
    QStringList names;
    try {
        names = platform::ListFolderEntries(folder);
    } catch (const VbError& e) {
        if (e.Number == 76) return {};  // no folder: no logs
        throw;
    }
    found.reserve(size_t(names.size()));
    for (const QString& name : names) {
        if (beforeEach) beforeEach();
        if (!IsSessionLogName(name) || IsUnlistedSessionLogType(SessionLogType(name))) continue;
        // A log that cannot be looked at fails the listing, as a folder that cannot be read.
        const platform::EntryType type =
            platform::LookAtEntryNoFollow(folder + QLatin1Char('/') + name);
        // Links, folders and anything else that is not a regular file are skipped.
        if (type != platform::EntryType::File) continue;
        found.push_back({Scheduler->Sch_SortBuildDate(SessionLogKeyText(name)), name});
    }
    // Ascending by key with the walk's order kept among equal keys; read from the end, so the
    // newest comes first and of equal keys the one found later.
    std::stable_sort(found.begin(), found.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    QStringList out;
    out.reserve(qsizetype(found.size()));
    for (auto it = found.rbegin(); it != found.rend(); ++it) out << it->name;
    return out;
}

// The 21 characters are the blank, the 10-character date, two blanks and the 8-character time;
// ".txt" is left out.
QString SessionLogStartTime(const QString& name) {
    const int blank = int(name.indexOf(QLatin1Char(' ')));
    return blank < 0 ? QString() : name.mid(blank, 21);
}

QString SessionLogDescription(const QString& name) {
    const int blank = int(name.indexOf(QLatin1Char(' ')));
    if (blank < 0) return QString();
    const QString type = SessionLogType(name);
    // The blank after the type is kept, so "Restore " becomes "Interactive Restore ".
    if (type == QLatin1String("Restore"))
        return QStringLiteral("Interactive ") + name.left(blank + 1);
    if (type == QLatin1String("Schedule")) return name.left(blank + 1);
    return QString();
}

int SessionLogIcon(const QString& name) {
    const QString type = SessionLogType(name);
    if (type == QLatin1String("Restore")) return 2;
    if (type == QLatin1String("Schedule")) return 1;
    return 0;
}

// Takes the start time as SessionLogStartTime gives it, with its leading blank. Position 1 begins
// the date, and mid(12) keeps one blank before the time, so the date and time join as "mm/dd/yyyy
// HH:MM:SS".
QString SessionLogSortColumn(const QString& startTime) {
    const QString date =
        objStrUtil->ReplaceAll(startTime.mid(1, 10), QStringLiteral("-"), QStringLiteral("/"));
    const QString time =
        objStrUtil->ReplaceAll(startTime.mid(12), QStringLiteral("-"), QStringLiteral(":"));
    return Scheduler->Sch_SortBuildDate(date + time);
}

// Example: 1, 20 and 45 give "1 to 20 of 45"; a count of 0 gives "".
QString SessionLogPageCaption(int first, int last, int count) {
    if (count == 0) return QString();
    return QStringLiteral("%1 to %2 of %3").arg(first).arg(last).arg(count);
}

// Accepts only a single path component: no slash, no NUL, and neither "." nor "..".
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool IsSessionLogFile(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    if (platform::EntryTypeNoFollow(path) != platform::EntryType::File) return false;
    // The Session folder itself, not a link in its place: a log reached through a link would be
    // a file elsewhere.
    if (platform::EntryTypeNoFollow(SessionFolder()) != platform::EntryType::Folder) return false;
    const QString session = QFileInfo(SessionFolder()).canonicalFilePath();
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    // Files in subfolders of the Session folder also pass. An empty canonical path, as for a
    // Session folder that cannot be resolved, always fails.
    return !session.isEmpty() &&
           (folder == session || folder.startsWith(session + QLatin1Char('/')));
}

void DeleteSessionLog(const QString& name) {
    if (!IsPlainFileName(name)) throw VbError(52, QStringLiteral("Bad file name or number"));
    const QString path = SessionFolder() + QLatin1Char('/') + name;
    // A look that fails is not taken for a log that is gone.
    switch (platform::LookAtEntryNoFollow(path)) {
        case platform::EntryType::Missing:
            throw VbError::FileNotFound();
        case platform::EntryType::File:
            break;
        default:
            throw VbError::PermissionDenied();
    }
    // Not forced: a read-only log stays, as the file-system object leaves one.
    if (platform::IsReadOnlyEntry(path)) throw VbError::PermissionDenied();
    // errno is saved at once, before another call can change it, and mapped to the error the
    // caller expects.
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM || err == EROFS) throw VbError::PermissionDenied();
        if (err == ENOENT) throw VbError::FileNotFound();
        throw VbError(75, QStringLiteral("Path/File access error (%1)")
                              .arg(QString::fromLocal8Bit(std::strerror(err))));
    }
}

// Only a missing entry under a valid name returns quietly. A bad name, a non-file or a failed look
// goes on to DeleteSessionLog, which raises the matching error.
void DeleteSessionLogIfPresent(const QString& name) {
    if (IsPlainFileName(name) &&
        platform::LookAtEntryNoFollow(SessionFolder() + QLatin1Char('/') + name) ==
            platform::EntryType::Missing)
        return;
    DeleteSessionLog(name);
}

QString SessionLogsNotReadText(const std::exception& e) {
    return QStringLiteral("The session logs could not be read. Reason: ") + ErrDescription(e);
}

QString SessionLogNotDeletedText(const QString& name, const std::exception& e) {
    return QStringLiteral("The session log \"") + name +
           QStringLiteral("\" could not be deleted. Reason: ") + ErrDescription(e);
}
