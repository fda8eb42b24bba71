/*
 * Implements RegistryStore on an IniDocument. Every call loads the whole file again, changes it in
 * memory, and for changes saves it back, so nothing is cached between calls and a failed load
 * stops the call before any write. Key paths become section names through sectionOf, and value
 * names go through encodeName. Typed data becomes one text line through encodeValue and comes back
 * through decodeValue. A key counts as existing when its own section or any section below it is
 * present, so CreateKey only has to add the deepest section for its parents to exist.
 */
#include "platform/Registry.h"

#include <QFileInfo>

#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/VbError.h"

namespace platform {
namespace {

bool nameCharNeedsEscape(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('%') ||
           c == QLatin1Char('=') || c == QLatin1Char(';') || c == QLatin1Char('[') ||
           c == QLatin1Char(']') || c == QLatin1Char('@') || c == QLatin1Char('"') ||
           c == QLatin1Char('\'');
}

QString escapeChar(QChar c) {
    ushort u = c.unicode();
    // Characters up to 0xFF become "%" and two upper-case digits, so '=' gives "%3D". Wider
    // characters get "%u" and four digits. toUpper also turns that 'u' into 'U', so it is put
    // back: U+20AC gives "%u20AC", the form unescape reads.
    if (u <= 0xFF) return QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%u%1")
        .arg(u, 4, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QStringLiteral("%U"), QStringLiteral("%u"));
}

QString unescape(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        // The "%uXXXX" form is tried first and needs six characters from i. A '%' that starts no
        // valid hex escape is copied as it stands.
        if (s.at(i) == QLatin1Char('%') && i + 5 < s.size() + 0 &&
            s.at(i + 1) == QLatin1Char('u')) {
            bool ok = false;
            ushort u = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(u);
                i += 5;
                continue;
            }
        }
        if (s.at(i) == QLatin1Char('%') && i + 2 < s.size() + 0) {
            bool ok = false;
            ushort u = s.mid(i + 1, 2).toUShort(&ok, 16);
            if (ok) {
                out += QChar(u);
                i += 2;
                continue;
            }
        }
        out += s.at(i);
    }
    return out;
}

QString encodeName(const QString& name) {
    // The unnamed value is stored as "@". It cannot clash with a real name, because a literal '@'
    // is always escaped as "%40".
    if (name.isEmpty()) return QStringLiteral("@");
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        QChar c = name.at(i);
        // Blanks and tabs are escaped only as a name's first or last character: " a b" becomes
        // "%20a b", and "a " becomes "a%20".
        bool edge =
            (i == 0 || i == name.size() - 1) && (c == QLatin1Char(' ') || c == QLatin1Char('\t'));
        out += (nameCharNeedsEscape(c) || edge) ? escapeChar(c) : QString(c);
    }
    return out;
}

QString encodeText(const QString& text) {
    QString out;
    // Only control characters and '%' are escaped in text, so '=' and ';' stay as written inside a
    // value.
    for (QChar c : text)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('%')) ? escapeChar(c)
                                                                                    : QString(c);
    return out;
}

// Section name of a key: the hive's name and the path, each part of the path escaped.
QString sectionOf(const RegKey& k) {
    QString s = HiveName(k.hive);
    if (!k.path.isEmpty()) {
        // Each part is escaped on its own, so the backslash separators stay literal. The path
        // "Software\a=b" under the current-user hive gives the section
        // "HKEY_CURRENT_USER\Software\a%3Db".
        for (const QString& part : k.path.split(QLatin1Char('\\')))
            s += QLatin1Char('\\') + encodeName(part);
    }
    return s;
}

QString encodeValue(int type, const QByteArray& data) {
    // Text types are written as sz only when the data is whole UTF-16 units ending in one NUL
    // unit, with no other NUL. RegText("ab"), the bytes 61 00 62 00 00 00, gives "sz:ab". Anything
    // else falls through to the hex form, which keeps every byte.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && data.size() >= 2 && data.size() % 2 == 0 &&
        data.endsWith(QByteArray(2, '\0'))) {
        QString text = RegTextFromData(data.left(data.size() - 2));
        if (!text.contains(QChar(0)))
            return (type == REG_SZ ? QStringLiteral("sz:") : QStringLiteral("expand_sz:")) +
                   encodeText(text);
    }
    // DWORD data is little-endian: the bytes 01 00 00 00 give "dword:1". DWORD data that is not
    // four bytes long is written as hex.
    if (type == REG_DWORD && data.size() == 4) {
        quint32 v = quint32(uchar(data[0])) | quint32(uchar(data[1])) << 8 |
                    quint32(uchar(data[2])) << 16 | quint32(uchar(data[3])) << 24;
        return QStringLiteral("dword:") + QString::number(v);
    }
    QString hex;
    for (int i = 0; i < data.size(); ++i) {
        if (i) hex += QLatin1Char(',');
        // Each byte is written as two lower-case digits, comma-separated. Type 3 with the bytes 0A
        // FF gives "hex(3):0a,ff", and empty data gives "hex(3):".
        hex += QStringLiteral("%1").arg(uchar(data[i]), 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("hex(%1):").arg(type) + hex;
}

bool decodeValue(const QString& v, int* type, QByteArray* data) {
    if (v.startsWith(QLatin1String("sz:"))) {
        *type = REG_SZ;
        *data = RegText(unescape(v.mid(3)));
        return true;
    }
    if (v.startsWith(QLatin1String("expand_sz:"))) {
        *type = REG_EXPAND_SZ;
        *data = RegText(unescape(v.mid(10)));
        return true;
    }
    if (v.startsWith(QLatin1String("dword:"))) {
        bool ok = false;
        quint32 n = v.mid(6).toUInt(&ok);
        if (!ok) return false;
        *type = REG_DWORD;
        *data = RegDword(n);
        return true;
    }
    if (v.startsWith(QLatin1String("hex("))) {
        int close = v.indexOf(QLatin1String("):"));
        if (close < 0) return false;
        bool ok = false;
        *type = v.mid(4, close - 4).toInt(&ok);
        if (!ok) return false;
        data->clear();
        QString bytes = v.mid(close + 2);
        // Nothing after "):" stands for zero bytes. Any part that is not hex, or exceeds 255,
        // fails the whole value.
        if (bytes.isEmpty()) return true;
        for (const QString& b : bytes.split(QLatin1Char(','))) {
            uint u = b.trimmed().toUInt(&ok, 16);
            if (!ok || u > 255) return false;
            data->append(char(u));
        }
        return true;
    }
    return false;
}

// Joins base and subkey into a clean path; false for an empty part ("\\", a leading "\").
bool joinPath(const RegKey& base, const QString& subkey, QString* out) {
    QString sub = subkey;
    // One trailing backslash is ignored. An empty subkey keeps base's own path, which is how
    // OpenKey opens base itself. Base "Software" with subkey "OVZav\" gives "Software\OVZav",
    // while "\a" and "a\\b" contain an empty part and fail.
    if (sub.endsWith(QLatin1Char('\\'))) sub.chop(1);
    QString path = base.path;
    if (!sub.isEmpty()) {
        for (const QString& part : sub.split(QLatin1Char('\\')))
            if (part.isEmpty()) return false;
        path = path.isEmpty() ? sub : path + QLatin1Char('\\') + sub;
    }
    *out = path;
    return true;
}

bool keyExists(const IniDocument& doc, const RegKey& k) {
    if (k.path.isEmpty()) return true;  // the hives always exist
    const QString s = sectionOf(k);
    // Sections compare case-insensitively, and a section below the key also proves the key exists,
    // so parents made implicitly by a deeper CreateKey are found.
    for (const QString& sec : doc.Sections())
        if (sec.compare(s, Qt::CaseInsensitive) == 0 ||
            sec.startsWith(s + QLatin1Char('\\'), Qt::CaseInsensitive))
            return true;
    return false;
}

long saveDoc(const IniDocument& doc, const QString& file) {
    QString folder = QFileInfo(file).path();
    // A missing folder is created owner-only before saving; a failure of either step is reported
    // as ERROR_WRITE_FAULT.
    if (!QFileInfo(folder).isDir() && !CreateOwnerOnlyFolder(folder)) return ERROR_WRITE_FAULT;
    return doc.Save(file) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

}  // namespace

RegKey HiveKey(RegHive hive) {
    return RegKey{hive, QString(), true};
}

QString HiveName(RegHive hive) {
    switch (hive) {
        case RegHive::CurrentUser:
            return QStringLiteral("HKEY_CURRENT_USER");
        case RegHive::LocalMachine:
            return QStringLiteral("HKEY_LOCAL_MACHINE");
        case RegHive::ClassesRoot:
            return QStringLiteral("HKEY_CLASSES_ROOT");
        case RegHive::Users:
            return QStringLiteral("HKEY_USERS");
    }
    // Reached only for a value outside the four enumerators, and it gives an empty section prefix.
    return QString();
}

QByteArray RegText(const QString& text) {
    QByteArray out;
    // The low byte comes before the high byte, and two NUL bytes end the data: "A" gives 41 00 00
    // 00.
    out.reserve(text.size() * 2 + 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    out.append(2, '\0');
    return out;
}

QString RegTextFromData(const QByteArray& data) {
    QString s;
    // size()/2 drops an odd last byte. A terminating NUL, if present, is kept as a QChar(0).
    s.resize(data.size() / 2);
    for (int i = 0; i < s.size(); ++i)
        s[i] = QChar(ushort(uchar(data[2 * i]) | (uchar(data[2 * i + 1]) << 8)));
    return s;
}

QByteArray RegDword(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

long RegistryStore::CreateKey(const RegKey& base, const QString& subkey, RegKey* out) {
    if (!base.open) return ERROR_INVALID_HANDLE;
    RegKey k{base.hive, QString(), true};
    if (!joinPath(base, subkey, &k.path)) return ERROR_BAD_PATHNAME;
    bool readable = true;
    IniDocument doc = IniDocument::Load(file_, &readable, &readError_);
    if (!readable) return ERROR_ACCESS_DENIED;
    // The file is written only when the key is missing; an existing key is returned without
    // saving.
    if (!keyExists(doc, k)) {
        try {
            // A VbError from the document is answered as ERROR_BAD_PATHNAME, and the file is left
            // unsaved.
            doc.AddSection(sectionOf(k));
        } catch (const VbError&) {
            return ERROR_BAD_PATHNAME;
        }
        long r = saveDoc(doc, file_);
        if (r != ERROR_SUCCESS) return r;
    }
    *out = k;
    return ERROR_SUCCESS;
}

long RegistryStore::OpenKey(const RegKey& base, const QString& subkey, RegKey* out) {
    if (!base.open) return ERROR_INVALID_HANDLE;
    RegKey k{base.hive, QString(), true};
    if (!joinPath(base, subkey, &k.path)) return ERROR_BAD_PATHNAME;
    bool readable = true;
    const IniDocument doc = IniDocument::Load(file_, &readable, &readError_);
    if (!readable) return ERROR_ACCESS_DENIED;
    if (!keyExists(doc, k)) return ERROR_FILE_NOT_FOUND;
    *out = k;
    return ERROR_SUCCESS;
}

long RegistryStore::QueryValue(const RegKey& key, const QString& name, int* type, QByteArray* data,
                               qsizetype bufferSize, qsizetype* size) {
    if (!key.open) return ERROR_INVALID_HANDLE;
    bool readable = true;
    const IniDocument doc = IniDocument::Load(file_, &readable, &readError_);
    if (!readable) return ERROR_ACCESS_DENIED;
    if (!keyExists(doc, key)) return ERROR_FILE_NOT_FOUND;
    std::optional<QString> raw = doc.Value(sectionOf(key), encodeName(name));
    int t = REG_NONE;
    QByteArray d;
    // A value whose line cannot be decoded is answered the same as a missing value.
    if (!raw || !decodeValue(*raw, &t, &d)) return ERROR_FILE_NOT_FOUND;
    // Type and size are filled before the buffer check. A size query (bufferSize < 0) or an
    // ERROR_MORE_DATA answer therefore still reports them, while data is left untouched.
    if (type) *type = t;
    if (size) *size = d.size();
    if (bufferSize < 0) return ERROR_SUCCESS;
    if (d.size() > bufferSize) return ERROR_MORE_DATA;
    if (data) *data = d;
    return ERROR_SUCCESS;
}

long RegistryStore::SetValue(const RegKey& key, const QString& name, int type,
                             const QByteArray& data) {
    if (!key.open) return ERROR_INVALID_HANDLE;
    bool readable = true;
    IniDocument doc = IniDocument::Load(file_, &readable, &readError_);
    if (!readable) return ERROR_ACCESS_DENIED;
    if (!keyExists(doc, key)) return ERROR_FILE_NOT_FOUND;
    try {
        // A VbError while setting the entry is answered as ERROR_BAD_PATHNAME, and nothing is
        // saved.
        doc.SetValue(sectionOf(key), encodeName(name), encodeValue(type, data));
    } catch (const VbError&) {
        return ERROR_BAD_PATHNAME;
    }
    return saveDoc(doc, file_);
}

long RegistryStore::DeleteValue(const RegKey& key, const QString& name) {
    if (!key.open) return ERROR_INVALID_HANDLE;
    bool readable = true;
    IniDocument doc = IniDocument::Load(file_, &readable, &readError_);
    if (!readable) return ERROR_ACCESS_DENIED;
    // Unlike the other value calls, this one does not check that the key exists. A false from
    // RemoveKey answers ERROR_FILE_NOT_FOUND without saving.
    if (!doc.RemoveKey(sectionOf(key), encodeName(name))) return ERROR_FILE_NOT_FOUND;
    return saveDoc(doc, file_);
}

long RegistryStore::FlushKey(const RegKey& key) {
    return key.open ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace platform
