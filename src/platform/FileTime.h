#pragma once
// File times. FILETIME counts 100-nanosecond ticks since 1601-01-01 UTC;
// TDateTime counts days since 1899-12-30 in local time, the fraction being the
// time of day.

#include <cstdint>
#include <ctime>

namespace zelk {

using FILETIME = uint64_t;
using TDateTime = double;

// Ticks between 1601-01-01 and 1970-01-01.
inline constexpr uint64_t UnixEpochAsFileTime = 116444736000000000ULL;

// A POSIX time (seconds and nanoseconds since 1970 UTC) as a FILETIME.
// Times before 1601 clamp to 0.
FILETIME UnixTimeToFileTime(int64_t Seconds, uint32_t Nanoseconds);

// The FILETIME in the current time zone (with its daylight-saving rule for that
// instant), as a TDateTime with milliseconds.
TDateTime FileTimeToLocalDateTime(FILETIME Time);

// The same local time in whole seconds on the TDateTime scale (seconds since
// 1899-12-30 00:00), cut to its second; exact, without floating point.
int64_t FileTimeToLocalSeconds(FILETIME Time);

// Seconds east of UTC of the current time zone at the POSIX time UnixSeconds
// (its daylight-saving rule for that instant included); 0 when unknown.
long LocalZoneOffsetSeconds(int64_t UnixSeconds);

// A TDateTime in seconds on that scale, to the nearest second.
int64_t DateTimeToSeconds(TDateTime Value);

// The inverse of FileTimeToLocalDateTime (to the millisecond); for building
// fixtures and for callers that hold local times.
FILETIME LocalDateTimeToFileTime(TDateTime Value);

// Calendar helpers: a date-only and a time-only TDateTime.
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Minute, int Second, int Millisecond = 0);

// The calendar date (proleptic Gregorian) of a whole day of the TDateTime
// scale, day 0 being 1899-12-30.
struct TCivilDate {
  int64_t Year;
  unsigned Month, Day;
};
TCivilDate CivilDateOfDay(int64_t Day);

}  // namespace zelk
