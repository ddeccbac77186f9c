#include "FileTime.h"

// The calendar arithmetic, the same on every platform; the local time zone is
// the platform's (FileTime_posix.cpp, FileTime_win.cpp).

#include <cmath>
#include <cstdint>

namespace zelk {
namespace {

constexpr int64_t TicksPerSecond = 10'000'000;
constexpr int64_t SecondsPerDay = 86'400;
constexpr int64_t MsPerDay = SecondsPerDay * 1000;
// Days from 1899-12-30 (TDateTime zero) to 1970-01-01.
constexpr int64_t DateTimeUnixEpoch = 25'569;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t Y, unsigned M, unsigned D) {
  Y -= M <= 2;
  const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
  const unsigned Yoe = static_cast<unsigned>(Y - Era * 400);
  const unsigned Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const unsigned Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  return Era * 146097 + static_cast<int64_t>(Doe) - 719468;
}

}  // namespace

FILETIME UnixTimeToFileTime(int64_t Seconds, uint32_t Nanoseconds) {
  constexpr int64_t EpochSeconds = static_cast<int64_t>(UnixEpochAsFileTime / TicksPerSecond);
  constexpr int64_t LastSeconds = INT64_MAX / TicksPerSecond - EpochSeconds - 1;
  if (Seconds < -EpochSeconds) return 0;
  if (Seconds > LastSeconds) Seconds = LastSeconds;  // a time stamp far beyond any calendar
  return static_cast<FILETIME>((Seconds + EpochSeconds) * TicksPerSecond + Nanoseconds % 1'000'000'000u / 100);
}

int64_t DateTimeToSeconds(TDateTime Value) {
  constexpr double Limit = static_cast<double>(INT64_MAX / SecondsPerDay / 2);
  if (!(Value > -Limit && Value < Limit)) return Value > 0 ? INT64_MAX : INT64_MIN;  // NaN too
  return std::llround(Value * static_cast<double>(SecondsPerDay));
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  return static_cast<double>(DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) +
                             DateTimeUnixEpoch);
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int Millisecond) {
  return static_cast<double>(((Hour * 60 + Minute) * 60 + Second) * 1000 + Millisecond) / static_cast<double>(MsPerDay);
}

TCivilDate CivilDateOfDay(int64_t Day) {
  // Days since 1970-01-01, shifted to an era that starts on 0000-03-01
  // (H. Hinnant's algorithm).
  const int64_t Z = Day - DateTimeUnixEpoch + 719468;
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const auto Doe = static_cast<unsigned>(Z - Era * 146097);
  const unsigned Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  const unsigned Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  const unsigned Mp = (5 * Doy + 2) / 153;
  const unsigned Month = Mp < 10 ? Mp + 3 : Mp - 9;
  return {static_cast<int64_t>(Yoe) + Era * 400 + (Month <= 2), Month, Doy - (153 * Mp + 2) / 5 + 1};
}

}  // namespace zelk
