#pragma once
// File times and local times.
//
// TFileTime is an instant on the system clock (UTC) in 100-nanosecond ticks,
// the finest step a supported file system keeps. Its range is that of the
// file systems' own records: from 1601-01-01 00:00 UTC (FirstFileTime) to
// INT64_MAX ticks after it (LastFileTime); FileTimeOfUnix clamps to it.
//
// TLocalTime is a wall-clock time in the current time zone to the
// millisecond, as lists show it and as search bounds are given.
//
// The count of ticks since 1601 that Windows' FILETIME and the index file
// hold is converted only at those edges (WinTicksOf, FileTimeOfWinTicks).

#include <chrono>
#include <cstdint>

namespace zelk {

using TFileTicks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
using TFileTime = std::chrono::sys_time<TFileTicks>;
using TLocalTime = std::chrono::local_time<std::chrono::milliseconds>;

inline constexpr TFileTime FirstFileTime{std::chrono::sys_days{std::chrono::year{1601} / 1 / 1}};
inline constexpr TFileTime LastFileTime = FirstFileTime + TFileTicks{INT64_MAX};

// The local time a file time that the calendar cannot show reads as:
// 1899-12-30 00:00, the zero of the day count the stored forms once used.
inline constexpr TLocalTime UnknownLocalTime{std::chrono::local_days{std::chrono::year{1899} / 12 / 30}};

// A POSIX time (seconds and nanoseconds since 1970 UTC) as a file time,
// clamped to FirstFileTime..LastFileTime.
TFileTime FileTimeOfUnix(int64_t Seconds, uint32_t Nanoseconds);

// The ticks since 1601-01-01 UTC of Time (Windows' FILETIME, the index
// file's form), and back; a count beyond INT64_MAX clamps to LastFileTime.
uint64_t WinTicksOf(TFileTime Time);
TFileTime FileTimeOfWinTicks(uint64_t Ticks);

// Time in the current time zone (with its daylight-saving rule for that
// instant), cut to the millisecond. UnknownLocalTime when the calendar
// cannot show it.
TLocalTime LocalTimeOf(TFileTime Time);

// The inverse of LocalTimeOf, for callers that hold local times (and for
// building fixtures). A local time that the clock skips or repeats resolves
// as the C library's mktime does.
TFileTime FileTimeOfLocal(TLocalTime Time);

// How far east of UTC the current time zone is at the instant Time (its
// daylight-saving rule for that instant included); 0 when unknown.
std::chrono::seconds LocalZoneOffset(std::chrono::sys_seconds Time);

}  // namespace zelk
