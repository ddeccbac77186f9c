/*
 * Converts between file times and local wall-clock times through the C library's time zone.
 * LocalTimeOf hands whole seconds to localtime_r and carries the milliseconds separately.
 * FileTimeOfLocal rebuilds a tm for mktime and passes the result through FileTimeOfUnix, which
 * clamps it. LocalZoneOffset reads tm_gmtoff and gives 0 when localtime_r fails.
 */
#include "FileTime.h"

// Local time through the C library's time zone (TZ, localtime_r, mktime).

#include <ctime>

namespace zelk {

TLocalTime LocalTimeOf(TFileTime Time) {
  using namespace std::chrono;
  const auto Seconds = floor<seconds>(Time);
  // Flooring keeps the milliseconds non-negative before 1970: 0.3 s before the epoch gives Seconds
  // -1 and Millis 700.
  const auto Millis = floor<milliseconds>(Time - Seconds);
  const auto UnixSeconds = static_cast<std::time_t>(Seconds.time_since_epoch().count());
  std::tm Local{};
  // When localtime_r fails, the result is UnknownLocalTime.
  if (::localtime_r(&UnixSeconds, &Local) == nullptr) return UnknownLocalTime;
  const local_days Day{year{Local.tm_year + 1900} / (Local.tm_mon + 1) / Local.tm_mday};
  return Day + hours{Local.tm_hour} + minutes{Local.tm_min} + seconds{Local.tm_sec} + Millis;
}

std::chrono::seconds LocalZoneOffset(std::chrono::sys_seconds Time) {
  const auto Seconds = static_cast<std::time_t>(Time.time_since_epoch().count());
  std::tm Local{};
  return std::chrono::seconds{::localtime_r(&Seconds, &Local) ? Local.tm_gmtoff : 0};
}

TFileTime FileTimeOfLocal(TLocalTime Time) {
  using namespace std::chrono;
  // The calendar parts, for mktime, which applies the local zone and its
  // daylight-saving rule.
  const auto Day = floor<days>(Time);
  const year_month_day Date{Day};
  const hh_mm_ss<milliseconds> OfDay{Time - Day};
  std::tm Local{};
  Local.tm_mday = static_cast<int>(static_cast<unsigned>(Date.day()));
  Local.tm_mon = static_cast<int>(static_cast<unsigned>(Date.month())) - 1;
  Local.tm_year = static_cast<int>(Date.year()) - 1900;
  Local.tm_hour = static_cast<int>(OfDay.hours().count());
  Local.tm_min = static_cast<int>(OfDay.minutes().count());
  Local.tm_sec = static_cast<int>(OfDay.seconds().count());
  // A value of -1 lets mktime decide whether daylight saving applies at that wall-clock time.
  Local.tm_isdst = -1;
  const std::time_t Seconds = ::mktime(&Local);
  // Milliseconds become nanoseconds: 250 ms gives 250000000 ns, which FileTimeOfUnix turns into
  // 2500000 ticks.
  return FileTimeOfUnix(Seconds, static_cast<uint32_t>(OfDay.subseconds().count()) * 1'000'000u);
}

}  // namespace zelk
