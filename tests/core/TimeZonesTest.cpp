/*
 * Tests the time-zone helpers: Secondcalculation turns an offset text into seconds as text,
 * ConvertStdTime adds such an offset to a date text and formats the result with the current
 * locale, and AssignDataToArray fills the fixed zone table. Bad input leaves one "Type mismatch"
 * trace line per call. Results fall back rather than fail: a bad offset counts as "+0530", and a
 * text that is no date comes back unchanged.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "../support/TestSupport.h"
#include "core/modGeneral.h"
#include "platform/Locale.h"

using namespace testing_support;

// "+0530" gives 5 × 3600 + 30 × 60 = 19800. "-8" is padded on the right to "-8000", which is 80
// hours, so -288000.
TEST(TimeZones, SecondcalculationReadsSignHoursAndMinutes) {
    struct Case {
        const char* offset;
        const char* seconds;
    } cases[] = {
        {"+0530", "19800"},
        {"-0800", "-28800"},
        {"+1030", "37800"},
        {"-0330", "-12600"},
        {"+0000", "0"},
        {"-0000", "0"},
        {" +0530 ", "19800"},
        // A sign and three digits is H:MM; other short texts are padded on the right.
        {"+05", "18000"},
        {"+530", "19800"},
        {"-330", "-12600"},
        {"-8", "-288000"},
        {"", "0"},
        // A digit in the sign's place is read into the factor.
        {"05300", "190800"},
        {"15300", "2098800"},
    };
    for (const Case& c : cases) EXPECT_EQ(Secondcalculation(c.offset), c.seconds) << c.offset;
    EXPECT_TRUE(TraceLines().isEmpty());

    // Each bad text falls back to the "+0530" result, 19800, and traces once, which makes four
    // lines.
    const char* bad[] = {"+AB30", "+05x0", "x0530", "*0100"};
    for (const char* b : bad) EXPECT_EQ(Secondcalculation(b), "19800") << b;
    EXPECT_EQ(TraceLines(), QStringList(4, "Error in Secondcalculation Reason : Type mismatch"));
}

// Setting TZ and calling tzset puts a zone with a daylight-saving change in force, so a shift that
// depends on local time would show up here.
TEST(TimeZones, ConvertStdTimeShiftsAcrossMidnightAndMonthEnds) {
    // Local clocks with a daylight-saving change must not bend the arithmetic.
    qputenv("TZ", "America/Los_Angeles");
    ::tzset();
    struct Case {
        const char* date;
        const char* offset;
        const char* shifted;
    } cases[] = {
        {"03/15/2010 10:20:30", "-0800", "3/15/2010 2:20:30 AM"},
        {"03/31/2010 23:00:00", "+0530", "4/1/2010 4:30:00 AM"},
        {"12/31/2010 22:00:00", "+0200", "1/1/2011"},  // exactly midnight: the date alone
        {"03/01/2010 05:00:00", "-0800", "2/28/2010 9:00:00 PM"},
        {"03/01/2012 05:00:00", "-0800", "2/29/2012 9:00:00 PM"},  // leap year
        {"03/15/2010 10:20:30", "+0000", "3/15/2010 10:20:30 AM"},
        {"03/15/2010 10:20:30", "+AB30", "3/15/2010 3:50:30 PM"},  // bad offset: +0530
        // The hour that local clocks skip that night is no gap here.
        {"03/14/2010 01:30:00", "+0100", "3/14/2010 2:30:00 AM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertStdTime(c.date, "X", c.offset), c.shifted) << c.date;

    // With a day-first locale, input is read in that pattern and the result is written in it, with
    // 24-hour time.
    platform::LocaleSettings dayFirst;
    dayFirst.shortDatePattern = "dd/MM/yyyy";
    dayFirst.timePattern = "HH:mm:ss";
    platform::SetLocale(dayFirst);
    EXPECT_EQ(ConvertStdTime("31/03/2010 23:00:00", "IST", "+0530"), "01/04/2010 04:30:00");
    // Resetting to the default locale keeps the month-first pattern for later tests.
    platform::SetLocale({});
}

TEST(TimeZones, TextThatIsNoDateComesBackUnchangedWithOneTraceLine) {
    const char* texts[] = {"00/00/00 00:00:00", "Mon, 5 Mar 2010 10:20:30 GMT", "soon"};
    for (const char* t : texts) {
        // Trace lines pile up across calls, so the count is compared with the count taken before
        // this call.
        const int before = TraceLines().size();
        EXPECT_EQ(ConvertStdTime(t, "PST", "-0800"), t);
        EXPECT_EQ(TraceLines().size(), before + 1);
        EXPECT_EQ(TraceLines().last(), "Error in ConvertStdTime Reason : Type mismatch");
    }
}

// Rows 0 to 81 make 82 rows. Only the five rows checked below end in a bare comma with no offset,
// and the GMT, UT, UTC and WET rows carry "-0000".
TEST(TimeZones, TableHas82RowsInOrder) {
    AssignDataToArray();
    EXPECT_EQ(arrTimeZone[0], "[ACDT] Australian Central Daylight,+1030");
    EXPECT_EQ(arrTimeZone[1], "[ACST] Australian Central Standard, +0930");
    EXPECT_EQ(arrTimeZone[81], "[ZP6] USSR Zone 5,+0060");
    EXPECT_TRUE(std::find(arrTimeZone.begin(), arrTimeZone.end(), "[IST] Indian Standard,+0530") !=
                arrTimeZone.end());
    EXPECT_TRUE(std::find(arrTimeZone.begin(), arrTimeZone.end(),
                          "[PST] (US) Pacific Standard,-0800") != arrTimeZone.end());
    for (const QString& row : arrTimeZone) {
        EXPECT_TRUE(row.startsWith('[')) << row.toStdString();
        const bool trailingComma = row.endsWith(',');
        EXPECT_EQ(trailingComma, row.startsWith("[ADT]") || row.startsWith("[CED]") ||
                                     row.startsWith("[MDT]") || row.startsWith("[MST]") ||
                                     row.startsWith("[PDT]"))
            << row.toStdString();
        if (row.startsWith("[GMT]") || row.startsWith("[UT]") || row.startsWith("[UTC]") ||
            row.startsWith("[WET]")) {
            EXPECT_TRUE(row.endsWith(",-0000"));
        }
    }
}
