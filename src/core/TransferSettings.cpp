// The settings store: plain values in the profile file "orvane.ini", secure values scrambled
// into path files, and reads of any INI file.
#include <QDir>
#include <cstring>

#include "core/Globals.h"
#include "core/Options.h"
#include "core/ServiceSettings.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/IniFile.h"
#include "platform/LocalFolders.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

namespace {

QString profilePath() {
    return DataFolder() + QStringLiteral("/orvane.ini");
}

QString sectionFor(const QString& key) {
    return key.compare(QLatin1String("DateFormat"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("DateFormat")
               : QStringLiteral("Orvane");
}

QString readPlain(const QString& file, const QString& section, const QString& key) {
    // A buffer of 256 characters: at most 255 come back.
    bool readable = true;
    QString why;
    const QString value =
        platform::GetPrivateProfileString(section, key, QString(), 256, file, &readable, &why);
    if (!readable)
        Options->WriteTrace(QStringLiteral("Error reading ") + key + QStringLiteral(": ") + file +
                            QStringLiteral(" could not be read: ") + why);
    return value;
}

// Writes plain values of one section in one replacement of the file; a failure is traced under
// the caller's name, with the keys that were not stored and why.
bool writePlain(const QString& file, const QString& section,
                const std::vector<std::pair<QString, QString>>& values, const QString& where) {
    QString why;
    int writeError = 0;
    if (platform::WritePrivateProfileStrings(section, values, file, &why, &writeError)) return true;
    QStringList keys;
    for (const auto& [key, value] : values) keys << key;
    Options->WriteTrace(QStringLiteral("Error in ") + where + QStringLiteral(" ") +
                        keys.join(QStringLiteral(", ")) +
                        (keys.size() > 1 ? QStringLiteral(" were") : QStringLiteral(" was")) +
                        QStringLiteral(" not stored: ") +
                        FileNotChangedText(file, why, writeError));
    return false;
}

bool writePlain(const QString& file, const QString& section, const QString& key,
                const QString& value, const QString& where) {
    return writePlain(file, section, {{key, value}}, where);
}

// The scrambler's key: seven capital letters from the service settings ("" for a key that is
// not). Raises when the service settings cannot be read: no other key may take its place.
QString scramblerKey() {
    const QString k = ServiceSetting(QStringLiteral("ScramblerKey"));
    if (k.size() != 7) return QString();
    for (QChar c : k)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return QString();
    return k;
}

QString errText(const std::exception& e) {
    return QString::number(ErrNumber(e)) + QStringLiteral("  ") + ErrDescription(e);
}

}  // namespace

bool TransferClass::Trf_WriteUserProfile(const QString& param, const QString& paramval,
                                         bool sUserPwd) {
    try {
        // The scrambled value goes to the key's path file; the profile file keeps nothing.
        if (sUserPwd) {
            // Without its key no value can be kept: none is (one kept before goes, as for a
            // value that cannot be scrambled), and the caller hears that it was not stored.
            bool noKey = false;
            const QString scrambled = EncryptPwd(paramval, &noKey);
            return WritePathFile(param, scrambled, 1) && !noKey;
        }
        return writePlain(profilePath(), sectionFor(param), param, paramval,
                          QStringLiteral("Trf_WriteUserProfile"));
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in Trf_WriteUserProfile ") + errText(e));
        return false;
    }
}

bool TransferClass::Trf_WriteKXDetails(const QString& param, const QString& paramval) {
    try {
        return writePlain(DataFolder() + QStringLiteral("/OrvaneDetails.ini"),
                          QStringLiteral("Orvane"), param, paramval,
                          QStringLiteral("Trf_WriteKXDetails"));
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in Trf_WriteKXDetails ") + errText(e));
        return false;
    }
}

QString TransferClass::Trf_ReadUserProfile(const QString& param, bool bUserPwd) {
    try {
        if (bUserPwd) {
            const QString s = ReadPathFile(param, 1);
            return s.isEmpty() ? QString() : DecryptPwd(s);
        }
        return readPlain(profilePath(), sectionFor(param), param);
    } catch (const std::exception& e) {
        Options->WriteTrace(errText(e));
        return QString();
    }
}

bool TransferClass::Trf_WriteProxyProfile(const QString& param, const QString& paramval) {
    try {
        return writePlain(profilePath(), QStringLiteral("Proxy"), param, paramval,
                          QStringLiteral("Trf_WriteProxyProfile"));
    } catch (const std::exception& e) {
        Options->WriteTrace(errText(e));
        return false;
    }
}

bool TransferClass::Trf_WriteProxyProfile(const std::vector<std::pair<QString, QString>>& values) {
    try {
        return writePlain(profilePath(), QStringLiteral("Proxy"), values,
                          QStringLiteral("Trf_WriteProxyProfile"));
    } catch (const std::exception& e) {
        Options->WriteTrace(errText(e));
        return false;
    }
}

QString TransferClass::Trf_ReadProxyProfile(const QString& param) {
    try {
        return readPlain(profilePath(), QStringLiteral("Proxy"), param);
    } catch (const std::exception& e) {
        Options->WriteTrace(errText(e));
        return QString();
    }
}

TransferClass::ProfileState TransferClass::Trf_ProfileState() {
    ProfileState state;
    try {
        const QString file = profilePath();
        state.present = platform::LookAtEntryNoFollow(file) != platform::EntryType::Missing;
        QString why;
        state.doc = platform::IniDocument::Load(file, &state.readable, &why);
        if (!state.readable)
            Options->WriteTrace(QStringLiteral("Error in Trf_ProfileState: ") +
                                FileNotChangedText(file, why));
    } catch (const std::exception& e) {
        state.readable = false;
        Options->WriteTrace(QStringLiteral("Error in Trf_ProfileState ") + errText(e));
    }
    return state;
}

bool TransferClass::Trf_PutBackProfile(const ProfileState& state) {
    const QString file = profilePath();
    try {
        if (!state.readable)
            throw VbError(75, QStringLiteral("Path/File access error: what it held is not known"));
        if (state.present) {
            int error = 0;
            if (!state.doc.Save(file, &error))
                throw VbError(75, QStringLiteral("Path/File access error: ") +
                                      QString::fromLocal8Bit(std::strerror(error)));
        } else if (platform::LookAtEntryNoFollow(file) != platform::EntryType::Missing) {
            platform::DeleteEntry(file);
        }
        return true;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in Trf_PutBackProfile: ") + file +
                            QStringLiteral(" was not put back. Reason: ") + errText(e));
        return false;
    }
}

QString TransferClass::Trf_ReadProfile(const QString& sFilepath, const QString& sSection,
                                       const QString& param) {
    try {
        // A relative path is taken from the program folder.
        const QString file =
            QDir::isAbsolutePath(sFilepath) ? sFilepath : AppPath() + QLatin1Char('/') + sFilepath;
        return readPlain(file, sSection, param);
    } catch (const std::exception& e) {
        Options->WriteTrace(errText(e));
        return QString();
    }
}

QString TransferClass::DecryptPwd(const QString& strText) {
    if (platform::Trim(strText).isEmpty()) return QString();
    const QString key = scramblerKey();
    if (key.isEmpty()) return QString();
    // The length is a 16-bit count: a longer text gives nothing.
    if (strText.size() > 32767) return QString();
    const int n = strText.size();
    QByteArray codes;
    codes.reserve(n);
    for (int i = 1; i <= n; ++i) {
        const int c = qint16(strText.at(i - 1).unicode());
        const int k = key.at(i % 7).unicode();
        const int v = c - k;
        // A difference below the 16-bit range is skipped: the character keeps its own code.
        codes += char((v < -32768 ? c : v) & 255);
    }
    // The codes are Windows-1252's, so that "€" and the other signs of 0x80-0x9F come back.
    return platform::FromAnsi(codes);
}

QString TransferClass::EncryptPwd(const QString& strText, bool* noKey) {
    if (noKey) *noKey = false;
    try {
        if (platform::Trim(strText).isEmpty()) return QString();
        QString key;
        try {
            key = scramblerKey();
        } catch (...) {
            if (noKey) *noKey = true;
            throw;
        }
        if (key.isEmpty())
            throw VbError(5, QStringLiteral("The scrambler key must be seven capital letters"));
        if (strText.size() > 32767) throw VbError::Overflow();
        QString out;
        out.reserve(strText.size());
        for (int i = 1; i <= strText.size(); ++i) {
            // Each character is scrambled by its Windows-1252 code (the code page the account
            // lookup uses for passwords): a character outside it cannot come back.
            const int c = platform::AnsiCode(strText.at(i - 1));
            if (c < 0)
                throw VbError(5, QStringLiteral("A secure value may hold only characters of the "
                                                "Windows-1252 code page"));
            out += QChar(ushort((c + key.at(i % 7).unicode()) & 255));
        }
        // The scrambled form is kept as one trimmed line; a form that would not survive that
        // (a line break, NUL or blank at either end) is not kept at all.
        if (out.contains(QLatin1Char('\r')) || out.contains(QLatin1Char('\n')) ||
            out.contains(QChar(0)) || platform::Trim(out) != out)
            throw VbError(5, QStringLiteral("The value cannot be kept in scrambled form"));
        return out;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error encrypting Reason: ") + ErrDescription(e) +
                            QStringLiteral("  ") + QString::number(ErrNumber(e)));
        return QString();
    }
}
