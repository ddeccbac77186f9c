#include "FileTime.h"

// The conversions that are the same on every platform; the local time zone
// is the platform's (FileTime_posix.cpp, FileTime_win.cpp).

namespace zelk {
namespace {

constexpr int64_t TicksPerSecond = TFileTicks{std::chrono::seconds{1}}.count();
// Ticks from 1601-01-01 to 1970-01-01.
constexpr int64_t UnixEpochTicks = (TFileTime{} - FirstFileTime).count();

}  // namespace

TFileTime FileTimeOfUnix(int64_t Seconds, uint32_t Nanoseconds) {
  constexpr int64_t EpochSeconds = UnixEpochTicks / TicksPerSecond;
  constexpr int64_t LastSeconds = INT64_MAX / TicksPerSecond - EpochSeconds - 1;
  if (Seconds < -EpochSeconds) return FirstFileTime;
  if (Seconds > LastSeconds) Seconds = LastSeconds;  // a time stamp far beyond any calendar
  return TFileTime{TFileTicks{Seconds * TicksPerSecond + Nanoseconds % 1'000'000'000u / 100}};
}

uint64_t WinTicksOf(TFileTime Time) {
  if (Time <= FirstFileTime) return 0;
  return static_cast<uint64_t>((Time - FirstFileTime).count());
}

TFileTime FileTimeOfWinTicks(uint64_t Ticks) {
  if (Ticks > static_cast<uint64_t>(INT64_MAX)) return LastFileTime;
  return FirstFileTime + TFileTicks{static_cast<int64_t>(Ticks)};
}

}  // namespace zelk
