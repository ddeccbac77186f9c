#include "FileTime.h"

// Local time through the system's time-zone settings: the rule of the instant
// converted, daylight saving included (SystemTimeToTzSpecificLocalTime and its
// inverse). The system's FILETIME is made and read only here.

#include <windows.h>

namespace zelk {
namespace {

::FILETIME ToWin(TFileTime Time) {
  const uint64_t Ticks = WinTicksOf(Time);
  ::FILETIME Out;
  Out.dwLowDateTime = static_cast<DWORD>(Ticks);
  Out.dwHighDateTime = static_cast<DWORD>(Ticks >> 32);
  return Out;
}

TFileTime FromWin(const ::FILETIME& Time) {
  return FileTimeOfWinTicks((uint64_t{Time.dwHighDateTime} << 32) | Time.dwLowDateTime);
}

// The last instant the system's calendar has (in the year 30827).
constexpr uint64_t LastCalendarTicks = 0x7FFF35F4F06C7FFFULL;

// The local calendar time of Time; that of the last instant the system's
// calendar has for one beyond it.
SYSTEMTIME LocalParts(TFileTime Time) {
  const ::FILETIME Utc = ToWin(Time);
  SYSTEMTIME UtcParts, Local;
  if (!FileTimeToSystemTime(&Utc, &UtcParts) || !SystemTimeToTzSpecificLocalTime(nullptr, &UtcParts, &Local))
    return LocalParts(FileTimeOfWinTicks(LastCalendarTicks));
  return Local;
}

}  // namespace

TLocalTime LocalTimeOf(TFileTime Time) {
  using namespace std::chrono;
  const SYSTEMTIME Local = LocalParts(Time);
  const local_days Day{year{Local.wYear} / Local.wMonth / Local.wDay};
  return Day + hours{Local.wHour} + minutes{Local.wMinute} + seconds{Local.wSecond} + milliseconds{Local.wMilliseconds};
}

std::chrono::seconds LocalZoneOffset(std::chrono::sys_seconds Time) {
  using namespace std::chrono;
  const TLocalTime Local = LocalTimeOf(TFileTime{Time});
  return floor<seconds>(Local.time_since_epoch()) - Time.time_since_epoch();
}

TFileTime FileTimeOfLocal(TLocalTime Time) {
  using namespace std::chrono;
  const auto Day = floor<days>(Time);
  const year_month_day Date{Day};
  if (Date.year() < year{1601}) return FirstFileTime;
  if (Date.year() > year{30827}) return LastFileTime;
  const hh_mm_ss<milliseconds> OfDay{Time - Day};
  SYSTEMTIME Local{};
  Local.wYear = static_cast<WORD>(static_cast<int>(Date.year()));
  Local.wMonth = static_cast<WORD>(static_cast<unsigned>(Date.month()));
  Local.wDay = static_cast<WORD>(static_cast<unsigned>(Date.day()));
  Local.wHour = static_cast<WORD>(OfDay.hours().count());
  Local.wMinute = static_cast<WORD>(OfDay.minutes().count());
  Local.wSecond = static_cast<WORD>(OfDay.seconds().count());
  Local.wMilliseconds = static_cast<WORD>(OfDay.subseconds().count());
  SYSTEMTIME Utc;
  ::FILETIME Out;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &Local, &Utc) || !SystemTimeToFileTime(&Utc, &Out)) return FirstFileTime;
  return FromWin(Out);
}

}  // namespace zelk
