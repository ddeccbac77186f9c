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

TEST(FileTime, UnixEpochAndCalendar) {
  InTimeZone Utc("UTC");
  EXPECT_EQ(UnixTimeToFileTime(0, 0), UnixEpochAsFileTime);
  EXPECT_EQ(FileTimeToLocalDateTime(UnixEpochAsFileTime), 25569.0);
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_DOUBLE_EQ(FileTimeToLocalDateTime(UnixTimeToFileTime(86400 + 43200, 500'000'000)),
                   25570.0 + (43200.5 / 86400.0));
  EXPECT_EQ(UnixTimeToFileTime(-20'000'000'000LL, 0), 0u);  // before 1601
  // Absurd time stamps from a file system clamp instead of overflowing.
  EXPECT_LE(UnixTimeToFileTime(INT64_MAX, 999'999'999), static_cast<FILETIME>(INT64_MAX));
  EXPECT_EQ(FileTimeToLocalDateTime(UINT64_MAX), FileTimeToLocalDateTime(static_cast<FILETIME>(INT64_MAX)));
}

TEST(FileTime, LocalZoneAndDaylightSaving) {
  InTimeZone Shanghai("CST-8");  // POSIX rules: no time-zone database needed
  // 2024-01-01 00:00 UTC is 08:00 in Shanghai.
  const FILETIME Midnight = UnixTimeToFileTime(1704067200, 0);
  EXPECT_DOUBLE_EQ(FileTimeToLocalDateTime(Midnight), EncodeDate(2024, 1, 1) + EncodeTime(8, 0, 0));
  InTimeZone Berlin("CET-1CEST,M3.5.0,M10.5.0/3");
  // Summer: UTC+2.
  EXPECT_DOUBLE_EQ(FileTimeToLocalDateTime(UnixTimeToFileTime(1719792000, 0)),
                   EncodeDate(2024, 7, 1) + EncodeTime(2, 0, 0));
}

TEST(FileTime, LocalRoundTripToTheMillisecond) {
  InTimeZone Berlin("CET-1CEST,M3.5.0,M10.5.0/3");
  for (TDateTime Value : {EncodeDate(2023, 3, 15) + EncodeTime(23, 59, 0),
                          EncodeDate(2024, 7, 1) + EncodeTime(12, 0, 0, 250), EncodeDate(1999, 12, 31)}) {
    EXPECT_NEAR(FileTimeToLocalDateTime(LocalDateTimeToFileTime(Value)), Value, 1e-8);
  }
}

TEST(FileTime, CivilDateOfDayInvertsEncodeDate) {
  EXPECT_EQ(CivilDateOfDay(0).Year, 1899);
  EXPECT_EQ(CivilDateOfDay(0).Month, 12u);
  EXPECT_EQ(CivilDateOfDay(0).Day, 30u);
  const struct {
    int Year, Month, Day;
  } Dates[] = {{1970, 1, 1}, {2000, 2, 29}, {2024, 12, 31}, {2100, 3, 1}, {1600, 2, 29}, {1, 1, 1}, {9999, 12, 31}};
  for (const auto& D : Dates) {
    const TCivilDate Back = CivilDateOfDay(static_cast<int64_t>(EncodeDate(D.Year, D.Month, D.Day)));
    EXPECT_EQ(Back.Year, D.Year);
    EXPECT_EQ(Back.Month, static_cast<unsigned>(D.Month));
    EXPECT_EQ(Back.Day, static_cast<unsigned>(D.Day)) << D.Year << "-" << D.Month;
  }
}

}  // namespace
