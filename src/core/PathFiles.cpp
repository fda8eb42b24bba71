// Path files (one-line value files under the data folder) and the registry procedures.
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/Autostart.h"
#include "platform/LocalFolders.h"
#include "platform/Locale.h"
#include "platform/ReplaceFile.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

namespace {

// Name of the key, under the hive that ProfileHive picks, that holds the client's profile values;
// RemovePathFile, WriteProfileToRegistry and ReadProfilefromRegistry all open it.
const QString kClientKey = QStringLiteral("Software\\OVZav");

// The file name of a path-file type; "" for unknown types.
QString pathFileName(const QString& key, short type) {
    // Type 1 names the file after the key; types 2 to 5 use fixed names. In every type the key
    // also picks the folder, through pathFileFolder.
    switch (type) {
        case 1:
            return key + QStringLiteral(".txt");
        case 2:
            return QStringLiteral("KXOpenfilepath.txt");
        case 3:
            return QStringLiteral("OVTemppath.txt");
        case 4:
            return QStringLiteral("KXSystemStatePath.txt");
        case 5:
            return QStringLiteral("KXProxyUser.txt");
        default:
            return QString();
    }
}

// One path component: not empty, no "/", no NUL, not "." or "..".
bool isSingleName(const QString& name) {
    // Only "/" and NUL are refused, so a name holding a backslash, CR or LF still passes as one
    // name.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The folder of a path file; the empty key names the data folder itself. Empty when the key
// is not one plain name or the folder is a symbolic link. A failed look at it raises.
QString pathFileFolder(const QString& folderName) {
    // The empty key is the one case that gives the data folder itself, so types 2 to 5 with an
    // empty key keep their file directly in it.
    if (folderName.isEmpty()) return DataFolder();
    if (!isSingleName(folderName)) return QString();
    const QString folder = DataFolder() + QLatin1Char('/') + folderName;
    // The folder itself is never followed when it is a link. An entry that is missing or of any
    // other kind still yields its path.
    if (platform::LookAtEntryNoFollow(folder) == platform::EntryType::Link) return QString();
    return folder;
}

// The first line of a text: up to its first CR or LF.
QString firstLine(const QString& text) {
    // Whichever break comes first ends the line. For "ab\r\ncd": cr is 2, lf is 3, end is 2,
    // giving "ab". A text with neither break is returned whole.
    int cr = text.indexOf(QLatin1Char('\r')), lf = text.indexOf(QLatin1Char('\n'));
    int end = cr < 0 ? lf : (lf < 0 ? cr : qMin(cr, lf));
    return end < 0 ? text : text.left(end);
}

// The value name of the registry entry that ReadPathFile falls back on, and that RemovePathFile
// deletes for type 1. Type 5 and unknown types have none, so they have no fallback.
QString registryFallbackName(const QString& key, short type) {
    switch (type) {
        case 1:
            // A key the scrambler cannot take has no scrambled value name to look for.
            for (QChar c : key)
                if (c.unicode() > 0xFF) return QString();
            return Transfer->EncryptPwd(key);
        case 2:
            return QStringLiteral("VSSTEMPPATH");
        case 3:
            return QStringLiteral("TempFolder");
        case 4:
            return QStringLiteral("SYSSTATE");
        default:
            return QString();
    }
}

// The runtime's CLng: rounds halves to even; error 13 for a text that is not a number, 6 for a
// number outside 32 bits.
qint32 toLong(const QVariant& v) {
    double d = 0;
    // Texts go through the locale-aware number parser, an empty variant counts as 0, and any other
    // type must convert to a double or raises error 13.
    if (v.typeId() == QMetaType::QString) {
        std::optional<double> n = platform::ParseNumber(v.toString());
        if (!n) throw VbError(13, QStringLiteral("Type mismatch"));
        d = *n;
    } else if (!v.isValid()) {
        d = 0;
    } else {
        bool ok = false;
        d = v.toDouble(&ok);
        if (!ok) throw VbError(13, QStringLiteral("Type mismatch"));
    }
    // In the default rounding mode this rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
    d = std::nearbyint(d);
    // The range is checked after rounding. So 2147483647.4 becomes 2147483647 and passes, while
    // 2147483647.5 becomes 2147483648 and raises overflow.
    if (d < -2147483648.0 || d > 2147483647.0) throw VbError::Overflow();
    return qint32(d);
}

QString variantText(const QVariant& v) {
    if (!v.isValid()) return QString();
    return v.toString();
}

}  // namespace

// Each call builds a new store over the data folder's "registry.ini", and every procedure below
// opens its own.
platform::RegistryStore ClientRegistry() {
    return platform::RegistryStore(DataFolder() + QStringLiteral("/registry.ini"));
}

platform::RegHive ProfileHive() {
    // Major versions below 6 use LocalMachine and the rest CurrentUser. Writers and readers both
    // call this, so they always meet in the same hive.
    return getMajorVersion() < 6 ? platform::RegHive::LocalMachine : platform::RegHive::CurrentUser;
}

namespace {

// The run-time error of a file write that failed, its description followed by the system's
// text of the error.
[[noreturn]] void raiseWriteError(int err) {
    // The system's text is added in parentheses, e.g. " (No space left on device)".
    const QString why =
        QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char(')');
    // The system error is mapped to a runtime error number: 61 for a full disk or quota, 70 for
    // access, read-only or a folder in the way, 76 for a missing path, and 57 for anything else.
    if (err == ENOSPC || err == EDQUOT) throw VbError(61, QStringLiteral("Disk full") + why);
    if (err == EACCES || err == EPERM || err == EROFS || err == EISDIR || err == EINVAL)
        throw VbError(70, QStringLiteral("Permission denied") + why);
    if (err == ENOENT || err == ENOTDIR) throw VbError(76, QStringLiteral("Path not found") + why);
    throw VbError(57, QStringLiteral("Device I/O error") + why);
}

QString reasonOf(const std::exception& e) {
    // The reason as the trace lines show it: the error number, two blanks, then the description.
    return QString::number(ErrNumber(e)) + QStringLiteral("  ") + ErrDescription(e);
}

// For a trace line: the registry file and why it could not be read whole, when that is what
// made the store's last call fail; "" otherwise.
QString unreadRegistry(const platform::RegistryStore& store) {
    // Empty unless the store's last call failed because registry.ini could not be read whole.
    if (store.ReadError().isEmpty()) return QString();
    return QStringLiteral(" (") + store.file() + QStringLiteral(" could not be read: ") +
           store.ReadError() + QLatin1Char(')');
}

}  // namespace

bool WritePathFile(const QString& key, const QString& value, short type) {
    // The key with its LFs removed and trimmed; e.g. " Acct\n" gives the folder "Acct".
    const QString folderName = platform::Trim(QString(key).remove(QLatin1Char('\n')));
    QString fileName = pathFileName(key, type);
    // The type 1 file name is cleaned the same way, so " Acct\n" gives "Acct.txt".
    if (type == 1) fileName = platform::Trim(fileName.remove(QLatin1Char('\n')));
    if (fileName.isEmpty()) return false;
    // Type 1 needs a non-empty folder name. The other types accept an empty key, which means the
    // data folder, but a non-empty one must still be a single name.
    if ((type == 1 && !isSingleName(folderName)) || !isSingleName(fileName) ||
        (!folderName.isEmpty() && !isSingleName(folderName))) {
        Options->WriteTrace(QStringLiteral(
            "Error in WritePathFile: the key is not a single file name; nothing was written"));
        return false;
    }
    try {
        // The data folder and then the key's folder are created owner-only when missing. A failure
        // raises, and the catch below traces it and answers false.
        if (!platform::FolderExists(DataFolder()) && !platform::CreateOwnerOnlyFolder(DataFolder()))
            throw VbError::PathNotFound();
        const QString folder = pathFileFolder(folderName);
        // The names were checked above, so an empty result here can only mean a symbolic link
        // stands where the folder should be.
        if (folder.isEmpty()) throw VbError::PermissionDenied();  // a link in the folder's place
        if (!platform::FolderExists(folder) && !platform::CreateOwnerOnlyFolder(folder))
            throw VbError::PathNotFound();
        const QString path = folder + QLatin1Char('/') + fileName;
        // An empty type 5 value removes the file instead of writing an empty one. The answer is
        // true even when there was nothing to remove.
        if (value.isEmpty() && type == 5) {
            // No password: the file goes, and so does a link in its place (never followed).
            const platform::EntryType t = platform::LookAtEntryNoFollow(path);
            if (t == platform::EntryType::File || t == platform::EntryType::Link)
                platform::DeleteEntry(path);
            return true;
        }
        // The new file takes the place of the old one, or of a link there, only once it is whole
        // on the disk (the link is never written through, and stays until then); it is
        // owner-only, as it holds a secret.
        platform::ReplaceOptions opt;
        opt.mode = 0600;
        opt.link = platform::ReplaceOptions::Link::Replace;
        // The file is UTF-16LE with a byte-order mark, holding the trimmed value and CR LF;
        // ReadPathFile keeps only that first line.
        QByteArray bytes("\xFF\xFE", 2);
        bytes += platform::ToUtf16LE(platform::Trim(value) + QStringLiteral("\r\n"));
        // ReplaceFile answers an errno, and a non-zero one becomes a runtime error that the catch
        // traces.
        if (const int err = platform::ReplaceFile(path, bytes, opt)) raiseWriteError(err);
        return true;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in WritePathFile: ") + fileName +
                            QStringLiteral(" was not written. Reason: ") + reasonOf(e));
        return false;
    }
}

QString ReadPathFile(const QString& key, short type) {
    const QString fileName = pathFileName(key, type);
    if (fileName.isEmpty()) return QString();
    QString result;
    // Here the key is only trimmed; LFs are not removed as they are when writing.
    const QString folderName = platform::Trim(key);
    // If the names do not pass, the file step is skipped and the registry fallback below is still
    // tried.
    if (isSingleName(fileName) && (type != 1 || isSingleName(folderName))) {
        try {
            const QString folder = pathFileFolder(folderName);
            const QString path = folder + QLatin1Char('/') + fileName;
            // Only a regular file is read. A link, a folder or a missing entry leaves the result
            // empty.
            if (!folder.isEmpty() &&
                platform::LookAtEntryNoFollow(path) == platform::EntryType::File) {
                QString text = platform::ReadAllText(path);
                if (!text.isEmpty()) {
                    // Type 5 holds a scrambled value, so its first line goes through DecryptPwd
                    // before it is returned.
                    result = platform::Trim(firstLine(text));
                    if (type == 5) result = Transfer->DecryptPwd(result);
                }
            }
        } catch (const std::exception& e) {
            // A read failure is only traced, and the registry fallback still runs.
            Options->WriteTrace(QStringLiteral("Error in ReadPathFile: ") + fileName +
                                QStringLiteral(" could not be read. Reason: ") + reasonOf(e));
        }
    }
    // A blank result from the file falls back to the registry value named by registryFallbackName.
    // Type 5 and unknown types have no such name, so they stay "".
    if (platform::Trim(result).isEmpty()) {
        result.clear();
        const QString name = platform::Trim(registryFallbackName(key, type));
        if (!name.isEmpty()) result = ReadProfilefromRegistry(name);
    }
    return platform::Trim(result);
}

bool RemovePathFile(const QString& key, short type) {
    const QString fileName = pathFileName(key, type);
    const QString folderName = platform::Trim(QString(key).remove(QLatin1Char('\n')));
    // Names that could never have been written count as nothing to remove, and the answer is true.
    if (fileName.isEmpty() || !isSingleName(fileName)) return true;
    if (type == 1 && !isSingleName(folderName)) return true;
    try {
        const QString folder = pathFileFolder(folderName);
        if (!folder.isEmpty()) {
            const QString path = folder + QLatin1Char('/') + fileName;
            platform::EntryType t = platform::LookAtEntryNoFollow(path);
            // A link in the file's place is deleted itself; it is never followed.
            if (t == platform::EntryType::File || t == platform::EntryType::Link)
                platform::DeleteEntry(path);
        }
        // Only type 1 also deletes its registry fallback value. The other types stop after the
        // file.
        if (type != 1) return true;
        const QString name = platform::Trim(registryFallbackName(key, type));
        if (name.isEmpty()) return true;
        platform::RegistryStore store = ClientRegistry();
        platform::RegKey k;
        // A missing key leaves the not-found code, which, like a missing value, counts as success
        // below.
        long r = store.OpenKey(platform::HiveKey(ProfileHive()), kClientKey, &k);
        if (r == platform::ERROR_SUCCESS) r = store.DeleteValue(k, name);
        // A key or value that is not there holds nothing to remove.
        if (r != platform::ERROR_SUCCESS && r != platform::ERROR_FILE_NOT_FOUND)
            throw VbError(75, QStringLiteral("Path/File access error (registry code %1)").arg(r));
        return true;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in RemovePathFile: ") + fileName +
                            QStringLiteral(" was not removed. Reason: ") + reasonOf(e));
        return false;
    }
}

bool WriteProfileToRegistry(const QString& name, const QString& data) {
    try {
        platform::RegistryStore store = ClientRegistry();
        platform::RegKey key;
        // CreateKey makes the key when it is missing. The trimmed name gets the data as a text
        // value.
        long r = store.CreateKey(platform::HiveKey(ProfileHive()), kClientKey, &key);
        if (r == platform::ERROR_SUCCESS)
            r = store.SetValue(key, platform::Trim(name), platform::REG_SZ,
                               platform::RegText(data));
        if (r == platform::ERROR_SUCCESS) return true;
        // Registry codes are traced together with any reason registry.ini could not be read, and
        // the answer is false.
        Options->WriteTrace(QStringLiteral("Error while writing into registry. \r\nReason: ") +
                            QStringLiteral("registry code ") + QString::number(r) +
                            QStringLiteral(", ") + platform::Trim(name) +
                            QStringLiteral(" was not written") + unreadRegistry(store));
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error while writing into registry. \r\nReason: ") +
                            ErrDescription(e) + QStringLiteral("  ") +
                            QString::number(ErrNumber(e)));
    }
    return false;
}

QString ReadProfilefromRegistry(const QString& name) {
    try {
        platform::RegistryStore store = ClientRegistry();
        platform::RegKey key;
        long r = store.OpenKey(platform::HiveKey(ProfileHive()), kClientKey, &key);
        int type = 0;
        QByteArray data;
        // At most 2048 bytes are asked for.
        if (r == platform::ERROR_SUCCESS) r = store.QueryValue(key, name, &type, &data, 2048);
        // Only access-denied is traced, with the unreadable registry file. Every other failure
        // quietly gives "".
        if (r == platform::ERROR_ACCESS_DENIED)
            Options->WriteTrace(QStringLiteral("Error in ReadProfilefromRegistry Unable to query "
                                               "the registry, reason : the registry file could "
                                               "not be read") +
                                unreadRegistry(store));
        if (r != platform::ERROR_SUCCESS) return QString();
        return StripNull(platform::RegTextFromData(data));
    } catch (const std::exception& e) {
        Options->WriteTrace(
            QStringLiteral(
                "Error in ReadProfilefromRegistry Unable to query the registry, reason : ") +
            ErrDescription(e));
        return QString();
    }
}

QVariant RegGetValue(const platform::RegKey& base, const QString& subkey, const QString& name) {
    // A leading backslash is dropped, so "\Software\X" and "Software\X" open the same key.
    QString sub = subkey.startsWith(QLatin1Char('\\')) ? subkey.mid(1) : subkey;
    platform::RegistryStore store = ClientRegistry();
    platform::RegKey key;
    if (store.OpenKey(base, sub, &key) != platform::ERROR_SUCCESS) return QVariant();
    int type = 0;
    qsizetype size = 0;
    QByteArray data;
    // The first query only learns the type and size. A missing or zero-length value gives an empty
    // variant.
    if (store.QueryValue(key, name, &type, &data, 2048, &size) != platform::ERROR_SUCCESS ||
        size == 0)
        return QVariant();
    switch (type) {
        case platform::REG_SZ:
            if (store.QueryValue(key, name, &type, &data, 2048) != platform::ERROR_SUCCESS)
                return QVariant(QString());
            return QVariant(StripNull(platform::RegTextFromData(data)));
        case platform::REG_BINARY:
        case platform::REG_DWORD: {
            if (store.QueryValue(key, name, &type, &data, 4) != platform::ERROR_SUCCESS)
                return QVariant::fromValue<short>(0);
            quint32 v = 0;
            // The bytes are read as little-endian: 01 02 gives 0x0201 (513), and FF FF FF FF gives
            // -1 as a DWORD.
            for (int i = 0; i < data.size(); ++i) v |= quint32(uchar(data[i])) << (8 * i);
            if (type == platform::REG_DWORD) return QVariant::fromValue<qint32>(qint32(v));
            // A binary value must fit in one byte. The 513 above raises overflow rather than being
            // cut.
            if (v > 255) throw VbError::Overflow();
            return QVariant::fromValue<uchar>(uchar(v));
        }
        default:
            return QVariant();
    }
}

void QueringRegValue(const platform::RegKey& key, const QString& name, QVariant& value) {
    platform::RegistryStore store = ClientRegistry();
    int type = 0;
    qsizetype size = 0;
    // A query without a buffer that only learns the value's type and size.
    store.QueryValue(key, name, &type, nullptr, -1, &size);
    QByteArray data;
    if (type == platform::REG_SZ) {
        // The fixed buffer holds 6144 bytes; a longer value reads as a failure.
        if (store.QueryValue(key, name, &type, &data, 6144) == platform::ERROR_SUCCESS)
            value = StripNull(platform::RegTextFromData(data));
        else
            value = QVariant();
    } else if (type == platform::REG_DWORD) {
        // Other types, and a failed DWORD query, leave the caller's value untouched. Only a failed
        // text query empties it.
        if (store.QueryValue(key, name, &type, &data, 4) == platform::ERROR_SUCCESS) {
            quint32 v = 0;
            for (int i = 0; i < data.size(); ++i) v |= quint32(uchar(data[i])) << (8 * i);
            value = QVariant::fromValue<qint32>(qint32(v));
        }
    }
}

QString QueryValue(const platform::RegKey& hive, const QString& subkey, const QString& name) {
    platform::RegistryStore store = ClientRegistry();
    platform::RegKey key;  // stays closed when the open fails, so the query fails
    store.OpenKey(hive, subkey, &key);
    QVariant value;
    QueringRegValue(key, name, value);
    // Anything not found gives "", since an empty variant turns into an empty text.
    return variantText(value);
}

long SetValueEx(const platform::RegKey& key, const QString& name, int type, const QVariant& value) {
    try {
        platform::RegistryStore store = ClientRegistry();
        if (type == platform::REG_SZ)
            return store.SetValue(key, name, platform::REG_SZ,
                                  platform::RegText(variantText(value)));
        if (type == platform::REG_DWORD)
            return store.SetValue(key, name, platform::REG_DWORD,
                                  platform::RegDword(quint32(toLong(value))));
        // Types other than text and DWORD are not written.
        return 0;
    } catch (const std::exception& e) {
        // A failed conversion ends here. The trace carries the C errno and the runtime error
        // number.
        Options->WriteTrace(QStringLiteral("Error in SetValueEx.Reason:") + QString::number(errno) +
                            QStringLiteral("Error No:") + QString::number(ErrNumber(e)));
        return platform::ERROR_WRITE_FAULT;  // nothing was written
    }
}

bool Setkeyvalue(const platform::RegKey& hive, const QString& subkey, const QString& name,
                 const QVariant& value, int type) {
    long opened = 0;
    try {
        platform::RegistryStore store = ClientRegistry();
        platform::RegKey key;
        // Unlike WriteProfileToRegistry, this never creates the key.
        opened = store.OpenKey(hive, subkey, &key);
        // A key that is not there takes no value, as the registry's own open-and-set does.
        if (opened == platform::ERROR_FILE_NOT_FOUND) return true;
        if (opened != platform::ERROR_SUCCESS)
            throw VbError(75, QStringLiteral("Path/File access error"));
        const long set = SetValueEx(key, name, type, value);
        if (set != platform::ERROR_SUCCESS)
            throw VbError(75, QStringLiteral("Path/File access error (registry code %1)").arg(set));
        // Reached only after the value was set.
        store.FlushKey(key);
        return true;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in Setkeyvalue .Reason:") +
                            QString::number(opened) + ErrDescription(e));
        return false;
    }
}

bool AddRunEntry() {
    try {
        // The entry starts the client's own program in the program folder; the name is fixed,
        // not taken from the running process.
        const QString title = strProductTitle.isEmpty()
                                  ? QStringLiteral("Orvane for Quillmere - Zazavez Azivizo")
                                  : strProductTitle;
        // The autostart entry is always named "KXWIN" and points at a fixed program file name
        // inside the program folder.
        platform::WriteAutostartEntry(QStringLiteral("KXWIN"), title,
                                      AppPath() + QStringLiteral("/OrvaneQMRestore_100"));
        return true;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error while writing into registry. \r\nReason: ") +
                            ErrDescription(e) + QStringLiteral("  ") +
                            QString::number(ErrNumber(e)));
        return false;
    }
}

bool RemoveRunEntry() {
    try {
        // Removes the same "KXWIN" entry that AddRunEntry writes. Failures are traced and answer
        // false.
        platform::RemoveAutostartEntry(QStringLiteral("KXWIN"));
        return true;
    } catch (const std::exception& e) {
        Options->WriteTrace(
            QStringLiteral("Error while removing entry from registry. \r\nReason: ") +
            ErrDescription(e) + QStringLiteral("  ") + QString::number(ErrNumber(e)));
        return false;
    }
}
