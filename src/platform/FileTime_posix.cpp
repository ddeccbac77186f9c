#include "FileTime.h"

// Local time through the C library's time zone (TZ, localtime_r, mktime).

#include <cmath>
#include <cstdint>
#include <ctime>

namespace zelk {
namespace {

constexpr int64_t TicksPerSecond = 10'000'000;
constexpr int64_t MsPerDay = 86'400'000;
// Days from 1899-12-30 (TDateTime zero) to 1970-01-01.
constexpr int64_t DateTimeUnixEpoch = 25'569;

int64_t FloorDiv(int64_t A, int64_t B) {
  const int64_t Q = A / B;
  return (A % B != 0 && ((A < 0) != (B < 0))) ? Q - 1 : Q;
}

}  // namespace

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
  Result.Days = static_cast<int64_t>(EncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday));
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
  return Local.Days * 86'400 + Local.DayMs / 1000;
}

long LocalZoneOffsetSeconds(int64_t UnixSeconds) {
  const std::time_t Time = static_cast<std::time_t>(UnixSeconds);
  std::tm Local{};
  return ::localtime_r(&Time, &Local) ? Local.tm_gmtoff : 0;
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

}  // namespace zelk
