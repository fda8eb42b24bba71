/*
 * Maps POSIX locale names to the details a report shows. UserLocaleName and SystemLocaleName find
 * a name, either from the environment or from LANG in a setting file under SystemFolder().
 * LocaleDetailFor first cuts the name down with baseName. It then takes the numeric id, and on an
 * exact match the country abbreviation, from the kLocales table through findEntry. Every other
 * name and format comes from QLocale. The table's order matters, because findEntry's fallback
 * returns the first row of a language.
 */
#include "platform/LocaleDetails.h"

#include <QFile>
#include <QLocale>

#include "platform/OsVersion.h"

namespace platform {
namespace {

// One table row: the POSIX base name, the numeric id that LocaleIdFor prints, and the three-letter
// country abbreviation, which is used only when the name matches exactly.
struct LocaleEntry {
    const char* name;
    unsigned short id;
    const char* abbrev;
};

// The first entry of each language is that language's main locale.
constexpr LocaleEntry kLocales[] = {
    {"en_US", 0x0409, "USA"}, {"en_GB", 0x0809, "GBR"}, {"en_AU", 0x0c09, "AUS"},
    {"en_CA", 0x1009, "CAN"}, {"en_NZ", 0x1409, "NZL"}, {"en_IE", 0x1809, "IRL"},
    {"en_ZA", 0x1c09, "ZAF"}, {"en_IN", 0x4009, "IND"}, {"de_DE", 0x0407, "DEU"},
    {"de_CH", 0x0807, "CHE"}, {"de_AT", 0x0c07, "AUT"}, {"fr_FR", 0x040c, "FRA"},
    {"fr_BE", 0x080c, "BEL"}, {"fr_CA", 0x0c0c, "CAN"}, {"fr_CH", 0x100c, "CHE"},
    {"es_ES", 0x0c0a, "ESP"}, {"es_MX", 0x080a, "MEX"}, {"es_AR", 0x2c0a, "ARG"},
    {"it_IT", 0x0410, "ITA"}, {"it_CH", 0x0810, "CHE"}, {"pt_BR", 0x0416, "BRA"},
    {"pt_PT", 0x0816, "PRT"}, {"nl_NL", 0x0413, "NLD"}, {"nl_BE", 0x0813, "BEL"},
    {"sv_SE", 0x041d, "SWE"}, {"da_DK", 0x0406, "DNK"}, {"nb_NO", 0x0414, "NOR"},
    {"fi_FI", 0x040b, "FIN"}, {"is_IS", 0x040f, "ISL"}, {"pl_PL", 0x0415, "POL"},
    {"cs_CZ", 0x0405, "CZE"}, {"sk_SK", 0x041b, "SVK"}, {"hu_HU", 0x040e, "HUN"},
    {"ro_RO", 0x0418, "ROU"}, {"bg_BG", 0x0402, "BGR"}, {"hr_HR", 0x041a, "HRV"},
    {"sl_SI", 0x0424, "SVN"}, {"et_EE", 0x0425, "EST"}, {"lv_LV", 0x0426, "LVA"},
    {"lt_LT", 0x0427, "LTU"}, {"ru_RU", 0x0419, "RUS"}, {"uk_UA", 0x0422, "UKR"},
    {"el_GR", 0x0408, "GRC"}, {"tr_TR", 0x041f, "TUR"}, {"he_IL", 0x040d, "ISR"},
    {"ar_SA", 0x0401, "SAU"}, {"ar_EG", 0x0c01, "EGY"}, {"ca_ES", 0x0403, "ESP"},
    {"ja_JP", 0x0411, "JPN"}, {"ko_KR", 0x0412, "KOR"}, {"zh_CN", 0x0804, "CHN"},
    {"zh_TW", 0x0404, "TWN"}, {"zh_HK", 0x0c04, "HKG"}, {"zh_SG", 0x1004, "SGP"},
    {"hi_IN", 0x0439, "IND"}, {"th_TH", 0x041e, "THA"}, {"vi_VN", 0x042a, "VNM"},
    {"id_ID", 0x0421, "IDN"}, {"ms_MY", 0x043e, "MYS"},
};

// "de_DE.UTF-8@euro" -> "de_DE"; the C and POSIX locales -> "en_US".
QString baseName(const QString& posixName) {
    QString n = posixName.trimmed();
    // Each cut drops everything from the first stop character on. "de_DE.UTF-8@euro" loses
    // ".UTF-8@euro" at the '.', and "sr_RS@latin" loses "@latin" at the '@'.
    for (QChar stop : {QLatin1Char('.'), QLatin1Char('@')}) {
        const int at = n.indexOf(stop);
        if (at >= 0) n.truncate(at);
    }
    // An empty name, as from a LANG of blanks only, is treated the same as C and POSIX.
    if (n.isEmpty() || n == QLatin1String("C") || n == QLatin1String("POSIX"))
        return QStringLiteral("en_US");
    return n;
}

const LocaleEntry* findEntry(const QString& name) {
    // A case-insensitive exact match is tried first, so "EN_gb" finds en_GB.
    for (const LocaleEntry& e : kLocales)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) return &e;
    // With no exact row, the part before the first '_' is matched against each row's two-letter
    // language, and the first such row is taken. "en_PH" therefore gives en_US and 0409. A
    // language code that is not two letters long, or is not listed, gives nullptr.
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    for (const LocaleEntry& e : kLocales)
        if (language.compare(QLatin1String(e.name).left(2), Qt::CaseInsensitive) == 0 &&
            QLatin1String(e.name).at(2) == QLatin1Char('_'))
            return &e;
    return nullptr;
}

// A Qt time format in the system's letters: the time zone left out, the AM/PM mark as "tt".
QString timePicture(const QString& qt) {
    QString out;
    bool quoted = false;
    // Characters inside single quotes are literal and are copied with their quotes. Outside them,
    // each run of 't' is dropped, and "AP", "ap", "A" or "a" becomes "tt". So "h:mm:ss AP t"
    // becomes "h:mm:ss tt ", and simplified() removes the blank left behind by the dropped
    // letters.
    for (int i = 0; i < qt.size(); ++i) {
        const QChar c = qt.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
        } else if (quoted) {
            out += c;
        } else if (c == QLatin1Char('t')) {
            while (i + 1 < qt.size() && qt.at(i + 1) == QLatin1Char('t')) ++i;
        } else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            if (i + 1 < qt.size() && qt.at(i + 1).toLower() == QLatin1Char('p')) ++i;
            out += QStringLiteral("tt");
        } else {
            out += c;
        }
    }
    return out.simplified();
}

// LANG of a locale setting file; "" when the file or the key is missing.
QString langOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString value;
    // Every LANG= line overwrites the value, so the last one in the file wins; ShellValue strips
    // its quotes.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("LANG="))) value = ShellValue(line.mid(5));
    }
    return value;
}

}  // namespace

QString UserLocaleName() {
    // LC_ALL outranks LANG, and a variable set to blanks only counts as unset.
    for (const char* var : {"LC_ALL", "LANG"}) {
        const QString v = qEnvironmentVariable(var).trimmed();
        if (!v.isEmpty()) return v;
    }
    return QStringLiteral("C");
}

QString SystemLocaleName() {
    for (const QString& file :
         {QStringLiteral("/locale.conf"), QStringLiteral("/default/locale")}) {
        // A file that is missing or has no LANG line falls through to default/locale.
        const QString v = langOf(SystemFolder() + file).trimmed();
        if (!v.isEmpty()) return v;
    }
    return QStringLiteral("C");
}

QString LocaleIdFor(const QString& posixName) {
    const LocaleEntry* e = findEntry(baseName(posixName));
    // The id is printed as four lower-case hex digits, zero-padded: 0x0409 gives "0409". An
    // unknown language gives an empty string.
    return e ? QStringLiteral("%1").arg(e->id, 4, 16, QLatin1Char('0')) : QString();
}

LocaleDetail LocaleDetailFor(const QString& posixName) {
    const QString name = baseName(posixName);
    const QLocale l(name);
    LocaleDetail d;
    d.localeId = LocaleIdFor(name);
    d.country = QLocale::territoryToString(l.territory());
    const LocaleEntry* e = findEntry(name);
    // The table's abbreviation is used only when the name is that row itself. A name found through
    // the language fallback, such as "en_PH", takes Qt's territory code for its own territory
    // instead, because the fallback row belongs to another country.
    d.countryAbbrev = e && name.compare(QLatin1String(e->name), Qt::CaseInsensitive) == 0
                          ? QString::fromLatin1(e->abbrev)
                          : QLocale::territoryToCode(l.territory());
    d.language = QLocale::languageToString(l.language()) + QStringLiteral(" (") + d.country +
                 QLatin1Char(')');
    d.decimal = l.decimalPoint();
    d.thousands = l.groupSeparator();
    d.timeFormat = timePicture(l.timeFormat(QLocale::LongFormat));
    d.shortDate = l.dateFormat(QLocale::ShortFormat);
    return d;
}

}  // namespace platform
