/*
 * Checks time values, spans and debug macros against results worked out by hand. The first test
 * carries one leap-year moment through arithmetic, formatting and both Windows time structures, so
 * its later checks depend on `later`.
 */
#include "afx/Debug.h"
#include "afx/Exception.h"
#include "afx/Time.h"

#include "TempHome.h"

#include <gtest/gtest.h>

TEST(CTimeTest, FieldsFormatAndArithmetic)
{
    // The fields are read as local time, so the zone must be fixed, and taken up by tzset, before
    // the first CTime is built.
    ScopedEnv tz("TZ", "UTC");
    tzset();
    CTime t(2024, 2, 29, 23, 59, 58);
    EXPECT_EQ(t.GetTime(), 1709251198);
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetDayOfWeek(), 5); // Thursday, Sunday = 1
    EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), "2024-02-29 23:59:58");
    EXPECT_EQ(t.Format(""), "");

    CTime later = t + CTimeSpan(0, 0, 0, 3);
    EXPECT_EQ(later.Format("%d.%m. %H:%M:%S"), "01.03. 00:00:01");
    // In a leap year 31 + 29 = 60 days lie between 1 January and 1 March, which leaves 0 hours and
    // 1 second.
    CTimeSpan span = later - CTime(2024, 1, 1, 0, 0, 0);
    EXPECT_EQ(span.GetDays(), 60);
    EXPECT_EQ(span.GetHours(), 0);
    EXPECT_EQ(span.GetSeconds(), 1);
    EXPECT_EQ(CTimeSpan(1, 2, 3, 4).Format("%D days %H:%M:%S %%"), "1 days 02:03:04 %");
    EXPECT_LT(t, later);

    SYSTEMTIME st{};
    ASSERT_TRUE(later.GetAsSystemTime(st));
    EXPECT_EQ(st.wMonth, 3);
    // SYSTEMTIME counts from Sunday = 0, so 5 is a Friday here, while GetDayOfWeek above gave 5
    // for a Thursday.
    EXPECT_EQ(st.wDayOfWeek, 5);
    EXPECT_EQ(CTime(st).GetTime(), later.GetTime());

    FILETIME ft{0xD53E8000, 0x019DB1DE}; // 1970-01-01 in 100 ns ticks since 1601
    EXPECT_EQ(CTime(ft).GetTime(), 0);

    unsetenv("TZ");
    tzset();
}

TEST(CTimeTest, OutOfRangeFieldsThrow)
{
    // Month 0 and day 0 do not exist, so this must throw as well.
    SYSTEMTIME zero{};
    for (auto make :
         std::initializer_list<void (*)()>{
             [] { CTime(1899, 1, 1, 0, 0, 0); }, [] { CTime(2000, 13, 1, 0, 0, 0); },
             [] { CTime(2000, 1, 0, 0, 0, 0); }, [] { CTime(2000, 1, 1, 24, 0, 0); },
             [] { CTime(2000, 1, 1, 0, 60, 0); }, [] { CTime(2000, 1, 1, 0, 0, 60); }})
    {
        try
        {
            make();
            ADD_FAILURE() << "no exception";
        }
        catch (CInvalidArgException* e)
        {
            // The exception is thrown by pointer, and whoever catches it has to release it.
            e->Delete();
        }
    }
    try
    {
        CTime t(zero);
        ADD_FAILURE() << "no exception";
    }
    catch (CInvalidArgException* e)
    {
        e->Delete();
    }
}

TEST(DebugMacrosTest, TraceCompilesAndVerifyEvaluates)
{
    int calls = 0;
    TRACE("%d %s\n", 1, "x");
    TRACE0("text\n");
    // The increment sits inside the macro, so `calls` reaches 1 only if VERIFY evaluates its
    // argument, and does so once.
    VERIFY(++calls == 1);
    EXPECT_EQ(calls, 1);
    ASSERT(calls == 1);
}
