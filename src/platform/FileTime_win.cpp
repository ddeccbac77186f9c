#include "FileTime.h"

// Local time through the system's time-zone settings: the rule of the instant
// converted, daylight saving included (SystemTimeToTzSpecificLocalTime and its
// inverse).

#include <windows.h>

#include <cmath>
#include <cstdint>

namespace zelk {
namespace {

constexpr int64_t MsPerDay = 86'400'000;

::FILETIME ToWin(zelk::FILETIME Time) {
  ::FILETIME Out;
  Out.dwLowDateTime = static_cast<DWORD>(Time);
  Out.dwHighDateTime = static_cast<DWORD>(Time >> 32);
  return Out;
}

zelk::FILETIME FromWin(const ::FILETIME& Time) { return (uint64_t{Time.dwHighDateTime} << 32) | Time.dwLowDateTime; }

}  // namespace

namespace {

// The local calendar time of Time; the last instant the system's calendar
// has for one beyond it (after the year 30827).
SYSTEMTIME LocalParts(FILETIME Time) {
  if (Time > static_cast<FILETIME>(INT64_MAX)) Time = static_cast<FILETIME>(INT64_MAX);
  const ::FILETIME Utc = ToWin(Time);
  SYSTEMTIME UtcParts, Local;
  if (!FileTimeToSystemTime(&Utc, &UtcParts) || !SystemTimeToTzSpecificLocalTime(nullptr, &UtcParts, &Local))
    return LocalParts(0x7FFF35F4F06C7FFFULL);
  return Local;
}

}  // namespace

TDateTime FileTimeToLocalDateTime(FILETIME Time) {
  const SYSTEMTIME Local = LocalParts(Time);
  return EncodeDate(Local.wYear, Local.wMonth, Local.wDay) +
         EncodeTime(Local.wHour, Local.wMinute, Local.wSecond, Local.wMilliseconds);
}

int64_t FileTimeToLocalSeconds(FILETIME Time) {
  const SYSTEMTIME Local = LocalParts(Time);
  const auto Days = static_cast<int64_t>(EncodeDate(Local.wYear, Local.wMonth, Local.wDay));
  return Days * 86'400 + (Local.wHour * 60 + Local.wMinute) * 60 + Local.wSecond;
}

long LocalZoneOffsetSeconds(int64_t UnixSeconds) {
  // Days from 1899-12-30 (TDateTime zero) to 1970-01-01.
  constexpr int64_t DateTimeUnixEpoch = 25'569;
  const int64_t Local = FileTimeToLocalSeconds(UnixTimeToFileTime(UnixSeconds, 0));
  return static_cast<long>(Local - (UnixSeconds + DateTimeUnixEpoch * 86'400));
}

FILETIME LocalDateTimeToFileTime(TDateTime Value) {
  const double WholeDays = std::floor(Value);
  int64_t DayMs = std::llround((Value - WholeDays) * static_cast<double>(MsPerDay));
  int64_t Day = static_cast<int64_t>(WholeDays);
  if (DayMs >= MsPerDay) {
    DayMs -= MsPerDay;
    ++Day;
  }
  const TCivilDate Date = CivilDateOfDay(Day);
  if (Date.Year < 1601 || Date.Year > 30827) return Date.Year < 1601 ? 0 : static_cast<FILETIME>(INT64_MAX);
  SYSTEMTIME Local{};
  Local.wYear = static_cast<WORD>(Date.Year);
  Local.wMonth = static_cast<WORD>(Date.Month);
  Local.wDay = static_cast<WORD>(Date.Day);
  Local.wHour = static_cast<WORD>(DayMs / 3'600'000);
  Local.wMinute = static_cast<WORD>(DayMs / 60'000 % 60);
  Local.wSecond = static_cast<WORD>(DayMs / 1000 % 60);
  Local.wMilliseconds = static_cast<WORD>(DayMs % 1000);
  SYSTEMTIME Utc;
  ::FILETIME Out;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &Local, &Utc) || !SystemTimeToFileTime(&Utc, &Out)) return 0;
  return FromWin(Out);
}

}  // namespace zelk
