/*
 * Tests the conversions between Unix times, Windows tick counts, TFileTime and local calendar
 * time. Each test fixes the zone through InTimeZone, a scope guard that sets TZ, calls tzset and
 * restores the previous value on exit. Results therefore do not depend on the machine's zone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/FileTime.h"

using namespace zelk;

namespace {

// Runs the test body in a fixed time zone and restores the previous one.
class InTimeZone {
public:
  explicit InTimeZone(const char* Zone) {
    // FHadOld tells an unset TZ apart from an empty one, so the destructor unsets rather than
    // setting it empty.
    if (const char* Old = std::getenv("TZ")) FOld = Old, FHadOld = true;
    setenv("TZ", Zone, 1);
    tzset();
  }
  ~InTimeZone() {
    if (FHadOld)
      setenv("TZ", FOld.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::string FOld;
  bool FHadOld = false;
};

using namespace std::chrono;

// Builds a local time from a date and time of day, e.g. At(1970y / 1 / 2, 43'200'500ms) is noon
// plus half a second.
constexpr TLocalTime At(year_month_day Date, milliseconds OfDay = {}) { return local_days{Date} + OfDay; }

TEST(FileTime, UnixEpochAndCalendar) {
  InTimeZone Utc("UTC");
  // A default TFileTime equals the Unix epoch, while its Windows tick count is the large value
  // checked next.
  EXPECT_EQ(FileTimeOfUnix(0, 0), TFileTime{});
  EXPECT_EQ(WinTicksOf(FileTimeOfUnix(0, 0)), 116444736000000000ULL);
  EXPECT_EQ(LocalTimeOf(TFileTime{}), At(1970y / 1 / 1));
  // 86400 + 43200 seconds is one day and twelve hours, so 1970-01-02 12:00:00.5 in UTC.
  EXPECT_EQ(LocalTimeOf(FileTimeOfUnix(86400 + 43200, 500'000'000)), At(1970y / 1 / 2, 43'200'500ms));
  // Twenty billion seconds before 1970 lies before 1601, so it clamps to FirstFileTime, whose tick
  // count is zero.
  EXPECT_EQ(FileTimeOfUnix(-20'000'000'000LL, 0), FirstFileTime);  // before 1601
  EXPECT_EQ(WinTicksOf(FirstFileTime), 0u);
  // Absurd time stamps from a file system clamp instead of overflowing.
  EXPECT_LE(FileTimeOfUnix(INT64_MAX, 999'999'999), LastFileTime);
  EXPECT_EQ(FileTimeOfWinTicks(UINT64_MAX), LastFileTime);
  EXPECT_EQ(LocalTimeOf(FileTimeOfWinTicks(UINT64_MAX)), LocalTimeOf(FileTimeOfWinTicks(INT64_MAX)));
  EXPECT_EQ(FileTimeOfWinTicks(WinTicksOf(FileTimeOfUnix(1704067200, 123'456'700))),
            FileTimeOfUnix(1704067200, 123'456'700));
}

TEST(FileTime, LocalZoneAndDaylightSaving) {
  InTimeZone Shanghai("CST-8");  // POSIX rules: no time-zone database needed
  // 2024-01-01 00:00 UTC is 08:00 in Shanghai.
  const TFileTime Midnight = FileTimeOfUnix(1704067200, 0);
  EXPECT_EQ(LocalTimeOf(Midnight), At(2024y / 1 / 1, 8h));
  EXPECT_EQ(LocalZoneOffset(sys_seconds{1704067200s}), 8h);
  // Nested guard: on exit it restores CST-8, then the first guard restores the original zone.
  InTimeZone Berlin("CET-1CEST,M3.5.0,M10.5.0/3");
  // Summer: UTC+2.
  EXPECT_EQ(LocalTimeOf(FileTimeOfUnix(1719792000, 0)), At(2024y / 7 / 1, 2h));
  EXPECT_EQ(LocalZoneOffset(sys_seconds{1719792000s}), 2h);
}

TEST(FileTime, LocalRoundTripToTheMillisecond) {
  InTimeZone Berlin("CET-1CEST,M3.5.0,M10.5.0/3");
  // Times away from daylight-saving changes, where each local time maps to a single instant.
  for (TLocalTime Value : {At(2023y / 3 / 15, 23h + 59min), At(2024y / 7 / 1, 12h + 250ms), At(1999y / 12 / 31)}) {
    EXPECT_EQ(LocalTimeOf(FileTimeOfLocal(Value)), Value);
  }
}

}  // namespace
