// General helpers: size texts, version answers, remote-path display, fixed-field copies and the
// exclusion test.
#include <cmath>

#include "core/Globals.h"
#include "core/Options.h"
#include "core/modGeneral.h"
#include "platform/Locale.h"
#include "platform/OsVersion.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

namespace {
// Binary units: 1024, 1024^2 and 1024^3 bytes.
constexpr double kKB = 1024.0;
constexpr double kMB = 1048576.0;
constexpr double kGB = 1073741824.0;

VbError typeMismatch() {
    return VbError(13, QStringLiteral("Type mismatch"));
}

// The runtime's Like with "*" (any run) and "?" (one character).
bool likeMatch(const QString& text, const QString& pattern) {
    // star holds the pattern position of the last "*" and mark the text position it took over
    // from. On a mismatch the star swallows one more character and matching resumes just after it.
    // For "ab.txt" against "*.txt", the star takes "a", then "ab", and then ".txt" matches.
    int t = 0, p = 0, star = -1, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() &&
            (pattern.at(p) == QLatin1Char('?') || pattern.at(p) == text.at(t))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            star = p++;
            mark = t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) ++p;
    return p == pattern.size();
}

// A path is excluded when paths, lower-cased, contains it directly followed by "1\n". A name entry
// matches anywhere in the last path component, in any case: "tmp" excludes "/x/mytmpfile". An
// entry that trims to empty becomes "**" and matches every name.
bool excludedBy(const QString& path, const QString& paths, const StringCollection& names) {
    const QString lower = path.toLower();
    if (!paths.isEmpty() && paths.toLower().contains(lower + QStringLiteral("1\n"))) return true;
    const QString trimmed = platform::Trim(lower);
    const QString name = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QString& entry : names)
        if (likeMatch(name, QLatin1Char('*') + platform::Trim(entry.toLower()) + QLatin1Char('*')))
            return true;
    return false;
}

void traceVersionError(const std::exception& e, const char* proc) {
    TraceError(e, QStringLiteral("in procedure ") + QLatin1String(proc) +
                      QStringLiteral(" of Module modGeneral"));
}
}  // namespace

namespace {
// The size text of a whole number of bytes below 10^13, worked out in integers. For these counts
// it is the text of the general path: the value in its unit is the count divided by a power of
// two, so it has at most four whole digits and a finite binary fraction. Its digits past the
// fifteenth significant one, which the general path rounds away before it rounds to two
// decimals, can never move that rounding: a hundredth's remainder just under one half would
// need a finer fraction than a division by 2^30 gives.
QString wholeBytesSizeText(qint64 bytes) {
    // unit is the largest binary unit the count strictly exceeds, so exactly 1024 bytes stays in
    // B. For example, 1536 bytes goes to KB and (153600 + 512) / 1024 gives 150 hundredths, shown
    // as "1.50 KB".
    qint64 unit = 1;
    QLatin1String suffix(" B");
    if (bytes > qint64(kGB)) {
        unit = qint64(kGB);
        suffix = QLatin1String(" GB");
    } else if (bytes > qint64(kMB)) {
        unit = qint64(kMB);
        suffix = QLatin1String(" MB");
    } else if (bytes > qint64(kKB)) {
        unit = qint64(kKB);
        suffix = QLatin1String(" KB");
    }
    // Nearest hundredth, halves up.
    const qint64 hundredths = (bytes * 100 + unit / 2) / unit;
    const platform::LocaleSettings& l = platform::CurrentLocale();
    const qint64 whole = hundredths / 100;
    const int cents = int(hundredths % 100);
    QString text;
    text.reserve(24);
    // whole is zero only for a count of 0, which shows as ".00 B" when the locale wants no leading
    // zero.
    if (whole != 0 || l.leadingZero) {
        const QString digits = QString::number(whole);
        for (int i = 0; i < digits.size(); ++i) {
            // A separator goes before each digit whose count of digits left is a multiple of
            // groupSize: with groupSize 3, "1024" becomes "1", separator, "024".
            if (i > 0 && l.groupSize > 0 && (digits.size() - i) % l.groupSize == 0)
                text += l.thousandSeparator;
            text += digits.at(i);
        }
    }
    text += l.decimalSeparator;
    text += QLatin1Char(char('0' + cents / 10));
    text += QLatin1Char(char('0' + cents % 10));
    text += suffix;
    return text;
}
}  // namespace

// Whole, non-negative counts below 10^13 take the integer path. Fractions, negatives, NaN and
// larger values go through FormatNumber, with the same choice of unit.
QString GetProperSizeValue(double bytes) {
    if (bytes >= 0 && bytes < 1e13 && bytes == std::floor(bytes))
        return wholeBytesSizeText(qint64(bytes));
    try {
        double value = bytes;
        QString suffix = QStringLiteral(" B");
        if (bytes > kGB) {
            value = bytes / kGB;
            suffix = QStringLiteral(" GB");
        } else if (bytes > kMB) {
            value = bytes / kMB;
            suffix = QStringLiteral(" MB");
        } else if (bytes > kKB) {
            value = bytes / kKB;
            suffix = QStringLiteral(" KB");
        }
        return platform::FormatNumber(value, 2) + suffix;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in GetProperSizeValue ") + ErrDescription(e));
        return QStringLiteral("0 KB");
    }
}

// Reads texts of the form "<number> <unit>": "1.50 KB" gives 1.5 * 1024 = 1536. Only the first two
// space-separated pieces are used. An unknown unit or a blank number gives 0 without a trace; a
// number that does not parse is traced and also gives 0.
double GetSizeinBytes(const QString& text) {
    try {
        const QStringList pieces = text.split(QLatin1Char(' '));
        if (pieces.size() < 2) return 0;
        if (platform::Trim(pieces[0]).isEmpty()) return 0;
        const QString unit = pieces[1].toUpper();
        double factor = 0;
        if (unit == QLatin1String("GB"))
            factor = kGB;
        else if (unit == QLatin1String("MB"))
            factor = kMB;
        else if (unit == QLatin1String("KB"))
            factor = kKB;
        else if (unit == QLatin1String("B"))
            factor = 1;
        else
            return 0;
        std::optional<double> n = platform::ParseNumber(pieces[0]);
        if (!n) throw typeMismatch();
        return *n * factor;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in GetSizeinBytes. ") + ErrDescription(e));
        return 0;
    }
}

// Like the other version queries below, this traces a failure under its own name and returns 0 or
// false instead of throwing.
long getVersion() {
    try {
        return platform::GetOsVersion().platformId;
    } catch (const std::exception& e) {
        traceVersionError(e, "getVersion");
        return 0;
    }
}

bool IsXP() {
    try {
        platform::OsVersionInfo v = platform::GetOsVersion();
        return v.minor == 1 && v.major == 5;
    } catch (const std::exception& e) {
        traceVersionError(e, "IsXP");
        return false;
    }
}

long getMajorVersion() {
    try {
        return platform::GetOsVersion().major;
    } catch (const std::exception& e) {
        traceVersionError(e, "getMajorVersion");
        return 0;
    }
}

long getMinorVersion() {
    try {
        return platform::GetOsVersion().minor;
    } catch (const std::exception& e) {
        traceVersionError(e, "getMinorVersion");
        return 0;
    }
}

// Takes the part after the first "/Files/", or drops the first six characters when there is none.
// The text conversion is skipped when raw is set or while bDeleteFromSearch is set.
QString GetRemotePath(const QString& path, bool raw) {
    try {
        const QString files = QStringLiteral("/Files/");
        int at = path.indexOf(files);
        QString part = at >= 0 ? path.mid(at + files.size()) : path.mid(6);
        if (raw || bDeleteFromSearch) return part;
        return objTextConv->ConvertPath(part);
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("GetRemotePath  ") + QString::number(ErrNumber(e)) +
                            ErrDescription(e));
        return QString();
    }
}

QString GetWindowDir() {
    try {
        return platform::SystemFolder();
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in GetWindowDir (), Reason ") +
                            ErrDescription(e));
        return QString();
    }
}

// Writes each UTF-16 unit low byte first and keeps the last two of the n bytes for the zero fill:
// "AB" with n 6 gives 'A', 0, 'B', 0, 0, 0. An empty text leaves field untouched. A negative n, or
// a field shorter than n, throws.
void StrToByteArray(const QString& text, QByteArray& field, long n) {
    if (text.isEmpty()) return;
    if (n < 0 || field.size() < n) throw VbError::SubscriptOutOfRange();
    long i = 0;
    for (int c = 0; c < text.size() && i < n - 2; ++c) {
        ushort u = text.at(c).unicode();
        field[int(i++)] = char(u & 0xFF);
        if (i < n - 2) field[int(i++)] = char(u >> 8);
    }
    for (; i < n; ++i) field[int(i)] = '\0';
}

// A null pointer gives an empty string; otherwise the text is read up to its terminating zero.
QString PtrToString(const char16_t* text) {
    if (!text) return QString();
    return QString::fromUtf16(text);
}

// path is changed in place: a trailing slash is removed before the test and stays removed for the
// caller. Kinds other than "Folder" and "File", and any error thrown, give false.
bool IsExcluded(QString& path, const QString& kind) {
    try {
        if (path.endsWith(QLatin1Char('/'))) path.chop(1);
        if (kind == QLatin1String("Folder"))
            return excludedBy(path, strExcludedFolderPaths, colExcludedFolderNames);
        if (kind == QLatin1String("File"))
            return excludedBy(path, strExcludedFilePaths, colExcludedFileNames);
    } catch (...) {
    }
    return false;
}
