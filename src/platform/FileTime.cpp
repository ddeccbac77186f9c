#include "FileTime.h"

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

int64_t FloorDiv(int64_t A, int64_t B) {
  const int64_t Q = A / B;
  return (A % B != 0 && ((A < 0) != (B < 0))) ? Q - 1 : Q;
}

}  // namespace

FILETIME UnixTimeToFileTime(int64_t Seconds, uint32_t Nanoseconds) {
  constexpr int64_t EpochSeconds = static_cast<int64_t>(UnixEpochAsFileTime / TicksPerSecond);
  constexpr int64_t LastSeconds = INT64_MAX / TicksPerSecond - EpochSeconds - 1;
  if (Seconds < -EpochSeconds) return 0;
  if (Seconds > LastSeconds) Seconds = LastSeconds;  // a time stamp far beyond any calendar
  return static_cast<FILETIME>((Seconds + EpochSeconds) * TicksPerSecond + Nanoseconds % 1'000'000'000u / 100);
}

namespace {

struct TLocalTime {
  int64_t Days = 0;   // since 1899-12-30
  int64_t DayMs = 0;  // milliseconds since local midnight
  bool Valid = false;
};

TLocalTime ToLocalTime(FILETIME Time) {
  if (Time > static_cast<FILETIME>(INT64_MAX)) Time = static_cast<FILETIME>(INT64_MAX);
  const int64_t Ticks = static_cast<int64_t>(Time) - static_cast<int64_t>(UnixEpochAsFileTime);
  const int64_t Seconds = FloorDiv(Ticks, TicksPerSecond);
  const int64_t Millis = (Ticks - Seconds * TicksPerSecond) / 10'000;
  const time_t UnixSeconds = static_cast<time_t>(Seconds);
  struct tm Local {};
  if (localtime_r(&UnixSeconds, &Local) == nullptr) return {};
  TLocalTime Result;
  Result.Days = DaysFromCivil(Local.tm_year + 1900, static_cast<unsigned>(Local.tm_mon + 1),
                              static_cast<unsigned>(Local.tm_mday)) +
                DateTimeUnixEpoch;
  Result.DayMs = ((Local.tm_hour * 60 + Local.tm_min) * 60 + Local.tm_sec) * 1000 + Millis;
  Result.Valid = true;
  return Result;
}

}  // namespace

TDateTime FileTimeToLocalDateTime(FILETIME Time) {
  const TLocalTime Local = ToLocalTime(Time);
  if (!Local.Valid) return 0;
  return static_cast<double>(Local.Days) + static_cast<double>(Local.DayMs) / static_cast<double>(MsPerDay);
}

int64_t FileTimeToLocalSeconds(FILETIME Time) {
  const TLocalTime Local = ToLocalTime(Time);
  if (!Local.Valid) return 0;
  return Local.Days * SecondsPerDay + Local.DayMs / 1000;
}

int64_t DateTimeToSeconds(TDateTime Value) {
  constexpr double Limit = static_cast<double>(INT64_MAX / SecondsPerDay / 2);
  if (!(Value > -Limit && Value < Limit)) return Value > 0 ? INT64_MAX : INT64_MIN;  // NaN too
  return std::llround(Value * static_cast<double>(SecondsPerDay));
}

FILETIME LocalDateTimeToFileTime(TDateTime Value) {
  const double WholeDays = std::floor(Value);
  int64_t DayMs = std::llround((Value - WholeDays) * static_cast<double>(MsPerDay));
  int64_t Days = static_cast<int64_t>(WholeDays) - DateTimeUnixEpoch;
  if (DayMs >= MsPerDay) {
    DayMs -= MsPerDay;
    ++Days;
  }
  // Civil date of Days, for mktime, which applies the local zone and its
  // daylight-saving rule.
  const TCivilDate Date = CivilDateOfDay(Days + DateTimeUnixEpoch);
  struct tm Local {};
  Local.tm_mday = static_cast<int>(Date.Day);
  Local.tm_mon = static_cast<int>(Date.Month) - 1;
  Local.tm_year = static_cast<int>(Date.Year - 1900);
  const int64_t SecondsOfDay = DayMs / 1000;
  Local.tm_hour = static_cast<int>(SecondsOfDay / 3600);
  Local.tm_min = static_cast<int>(SecondsOfDay / 60 % 60);
  Local.tm_sec = static_cast<int>(SecondsOfDay % 60);
  Local.tm_isdst = -1;
  const time_t Seconds = mktime(&Local);
  return UnixTimeToFileTime(Seconds, static_cast<uint32_t>(DayMs % 1000) * 1'000'000u);
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  return static_cast<double>(DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) +
                             DateTimeUnixEpoch);
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int Millisecond) {
  return static_cast<double>(((Hour * 60 + Minute) * 60 + Second) * 1000 + Millisecond) /
         static_cast<double>(MsPerDay);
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
