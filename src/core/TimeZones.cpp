// Shifting the engine's Greenwich dates into the display time zone, and the time-zone table.
#include "core/Options.h"
#include "core/modGeneral.h"
#include "platform/Locale.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

// This array is filled only by AssignDataToArray, in table order, and until then every entry is an
// empty string. Its 82 places match the table's 82 entries one to one.
std::array<QString, 82> arrTimeZone;

namespace {
// Error 13 is raised for any text that is not a whole number and for a date that cannot be parsed.
// Both public functions below catch it.
VbError typeMismatch() {
    return VbError(13, QStringLiteral("Type mismatch"));
}

// A whole number as the runtime reads one: blanks around it, an optional sign, digits.
long readWhole(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) i = 1;
    // A lone sign or an empty text is not a number, so "-" or "" raises.
    if (i >= t.size()) throw typeMismatch();
    // Only ASCII digits pass. Any other character, including a second sign or a blank inside the
    // text, raises before toLong is reached.
    for (int j = i; j < t.size(); ++j)
        if (!t.at(j).isDigit() || t.at(j).unicode() > 127) throw typeMismatch();
    return t.toLong();
}

// An hours or minutes part: empty counts as 0.
long readPart(const QString& text) {
    return text.isEmpty() ? 0 : readWhole(text);
}
}  // namespace

// Turns an offset text "±HHMM" into its signed number of seconds, returned as text. For example,
// "-0400" gives hours 4 and minutes 0, so seconds is 14400; the factor is -1, so the result is
// "-14400". Any error is traced and answered with a fixed text, so this function itself never
// raises.
QString Secondcalculation(const QString& offset) {
    try {
        QString z = offset;
        // A sign with three digits is H:MM with its leading hour digit left out ("+530" is
        // five and a half hours); every other short text is padded with zeros on the right.
        const QString t = platform::Trim(z);
        if (t.size() == 4 && (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) &&
            t[1].isDigit() && t[2].isDigit() && t[3].isDigit())
            z = t.left(1) + QLatin1Char('0') + t.mid(1);
        // The length comes from the trimmed text, but the zeros are appended to z itself. So "+1"
        // becomes "+1000" (ten hours), and "" becomes "00000".
        const int len = platform::Trim(z).size();
        if (len < 5) z += QString(5 - len, QLatin1Char('0'));
        z = platform::Trim(z);
        // The first character is always taken as the sign, even when it is a digit or a zero from
        // padding.
        const QString sign = z.left(1);
        const long hours = readPart(z.mid(1, 2));
        const long minutes = readPart(z.mid(3, 2));
        const long seconds = (hours * 60 + minutes) * 60;
        // The factor is parsed from the sign followed by "1". With "+" or "-" it is 1 or -1. For
        // "00000" the sign is "0", readWhole("01") gives 1, and the result is "0".
        const long factor = readWhole(sign + QLatin1Char('1'));
        return QString::number(factor * seconds);
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in Secondcalculation Reason : ") +
                            ErrDescription(e));
        // The fixed text is returned in place of any computed value. ConvertStdTime then shifts
        // the date by that amount.
        return QStringLiteral("19800");
    }
}

// Parses dateText, moves it by the number of seconds Secondcalculation derives from offset, and
// formats the result as a general date. zoneName is not read here.
QString ConvertStdTime(const QString& dateText, const QString& zoneName, const QString& offset) {
    try {
        const long seconds = Secondcalculation(offset).toLong();
        std::optional<QDateTime> when = platform::ParseDate(dateText);
        // A date that does not parse raises error 13 here. The handler below traces it and hands
        // dateText back unchanged, so the caller always gets some text.
        if (!when) throw typeMismatch();
        return platform::FormatGeneralDate(when->addSecs(seconds));
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in ConvertStdTime Reason : ") +
                            ErrDescription(e));
        return dateText;
    }
}

// Copies the 82 zone texts, in order, into arrTimeZone. Each text holds a bracketed abbreviation,
// a name, and after a comma an offset. Calling this again rewrites the same values.
void AssignDataToArray() {
    static const char* const kZones[82] = {
        "[ACDT] Australian Central Daylight,+1030",
        "[ACST] Australian Central Standard, +0930",
        "[ADT] (US) Atlantic Daylight,-0300,",
        "[AEDT] Australian East Daylight,+1100",
        "[AEST] Australian East Standard,+1000",
        "[AHDT] Alaska-Hawaii Daylight,-0900",
        "[AHST] Alaska-Hawaii Standard,-1000",
        "[AST] (US) Atlantic Standard,-0400",
        "[AT] Azores,-0200",
        "[AWDT] Australian West Daylight,+0900",
        "[AWST] Australian West Standard,+0800",
        "[BAT] Baghdad,+0300",
        "[BDST] British Double Summer,+0200",
        "[BET] Bering Standard,-1100",
        "[BST] British Summer,+0100",
        "[BT] Baghdad,+0300",
        "[BZT2] Brazil Zone 2,-0300",
        "[CADT] Central Australian Daylight,+1030",
        "[CAST] Central Australian Standard,+0930",
        "[CAT] Central Alaska,-1000",
        "[CCT] China Coast,+0800",
        "[CDT] (US) Central Daylight,-0500",
        "[CED] Central European Daylight,+0200,",
        "[CET] Central European,+0100",
        "[CST] (US) Central Standard,-0600",
        "[EAST] Eastern Australian Standard,+1000",
        "[EDT] (US) Eastern Daylight,-0400",
        "[EED] Eastern European Daylight,+0300",
        "[EET] Eastern Europe,+0200",
        "[EEST] Eastern Europe Summer,+0300",
        "[EST] (US) Eastern Standard,-0500",
        "[FST] French Summer,+0200",
        "[FWT] French Winter,+0100",
        "[GMT] Greenwich Mean,-0000",
        "[GST] Guam Standard,+1000",
        "[HDT] Hawaii Daylight,-0900",
        "[HST] Hawaii Standard,-1000",
        "[IDLE] International Date Line East,+1200",
        "[IDLW] International Date Line West,-1200",
        "[IST] Indian Standard,+0530",
        "[IT] Iran,+0330",
        "[JST] Japan Standard,+0900",
        "[JT] Java,+0700",
        "[MDT] (US) Mountain Daylight,-0600,",
        "[MED] Middle European Daylight,+0200",
        "[MET] Middle European,+0100",
        "[MEST] Middle European Summer,+0200",
        "[MEWT] Middle European Winter,+0100",
        "[MST] (US) Mountain Standard,-0700,",
        "[MT] Moluccas,+0800",
        "[NDT] Newfoundland Daylight,-0230",
        "[NFT] Newfoundland,-0330",
        "[NT] Nome,-1100",
        "[NST] North Sumatra,+0630",
        "[NZ] New Zealand,+1100",
        "[NZST] New Zealand Standard,+1200",
        "[NZDT] New Zealand Daylight,+1300",
        "[NZT] New Zealand,+1200",
        "[PDT] (US) Pacific Daylight,-0700,",
        "[PST] (US) Pacific Standard,-0800",
        "[ROK] Republic of Korea,+0900",
        "[SAD] South Australia Daylight,+1030",
        "[SAST] South Australia Standard,+0930",
        "[SAT] South Australia Standard,+0930",
        "[SDT] South Australia Daylight,+1030",
        "[SST] Swedish Summer,+0200",
        "[SWT] Swedish Winter,+0100",
        "[USZ3] USSR Zone 3,+0400",
        "[USZ4] USSR Zone 4,+0500",
        "[USZ5] USSR Zone 5,+0600",
        "[USZ6] USSR Zone 6,+0700",
        "[UT] Universal Coordinated,-0000",
        "[UTC] Universal Coordinated,-0000",
        "[UZ10] USSR Zone 10,+1100",
        "[WAT] West Africa,-0100",
        "[WET] West European,-0000",
        "[WST] West Australian Standard,+0800",
        "[YDT] Yukon Daylight,-0800",
        "[YST] Yukon Standard,-0900",
        "[ZP4] USSR Zone 3,+0400",
        "[ZP5] USSR Zone 4,+0500",
        "[ZP6] USSR Zone 5,+0060",
    };
    // Each entry is converted from Latin-1. A failure is traced and not raised, and any entries
    // already copied stay in place.
    try {
        for (int i = 0; i < 82; ++i) arrTimeZone[size_t(i)] = QString::fromLatin1(kZones[i]);
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in AssignDataToArray Reason : ") +
                            ErrDescription(e));
    }
}
