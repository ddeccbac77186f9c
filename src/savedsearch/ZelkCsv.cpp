/*
 * Writes CSV fields and ISO 8601 times into a std::string. A time in seconds is split into a day
 * count and a time of day, and the day count becomes a civil date by pure arithmetic.
 * TLocalTimeFormatter first adds the local zone offset, cached per UTC day in a fixed table of
 * slots, and appends the offset. AppendLocalDateTime formats a time that is already local.
 */
#include "ZelkCsv.h"

#include <charconv>

#include "platform/FileTime.h"

namespace zelk::csv {
namespace {

struct TCivil {
  int64_t Year;
  unsigned Month, Day;
};

// The proleptic Gregorian date of a day count since 1970-01-01 (H. Hinnant's
// civil_from_days).
TCivil CivilFromDays(int64_t Days) {
  // This shifts day 0 to 0000-03-01, so each leap day falls at the end of a year; an era is 400
  // years, or 146097 days.
  Days += 719468;
  // Rounds toward minus infinity for days before the shifted epoch.
  const int64_t Era = (Days >= 0 ? Days : Days - 146096) / 146097;
  const unsigned DayOfEra = static_cast<unsigned>(Days - Era * 146097);
  const unsigned YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const unsigned DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const unsigned MonthIndex = (5 * DayOfYear + 2) / 153;
  const unsigned Day = DayOfYear - (153 * MonthIndex + 2) / 5 + 1;
  const unsigned Month = MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9;
  // Traced for Days = 0: 719468 gives Era 4, DayOfEra 135080, YearOfEra 369, DayOfYear 306,
  // MonthIndex 10, Day 1, Month 1. The year is 369 + 1600 + 1 = 1970, because January and February
  // count into the next year.
  return {static_cast<int64_t>(YearOfEra) + Era * 400 + (Month <= 2), Month, Day};
}

void AppendDigits(std::string& Out, int64_t Value, int Width) {
  char Buffer[24];
  // The digits of the magnitude are padded on the left to Width, after the sign. For example, 7
  // with Width 2 gives "07", and -7 gives "-07".
  const auto [End, Ec] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value < 0 ? -Value : Value);
  if (Value < 0) Out += '-';
  for (auto Length = End - Buffer; Length < Width; ++Length) Out += '0';
  Out.append(Buffer, End);
}

// Truncating division is moved down by one when the signs differ and there is a remainder.
// FloorDiv(-1, 86400) = -1, so one second before 1970 is 1969-12-31T23:59:59.
int64_t FloorDiv(int64_t A, int64_t B) { return A / B - (A % B != 0 && (A < 0) != (B < 0)); }

// "YYYY-MM-DDTHH:MM:SS" of seconds counted from 1970-01-01 00:00 on some clock.
void AppendCivilSeconds(std::string& Out, int64_t Seconds) {
  const int64_t Days = FloorDiv(Seconds, 86400);
  // Because of the floor division this is always in 0..86399.
  const int64_t TimeOfDay = Seconds - Days * 86400;
  const TCivil Date = CivilFromDays(Days);
  AppendDigits(Out, Date.Year, 4);
  Out += '-';
  AppendDigits(Out, Date.Month, 2);
  Out += '-';
  AppendDigits(Out, Date.Day, 2);
  Out += 'T';
  AppendDigits(Out, TimeOfDay / 3600, 2);
  Out += ':';
  AppendDigits(Out, TimeOfDay / 60 % 60, 2);
  Out += ':';
  AppendDigits(Out, TimeOfDay % 60, 2);
}

}  // namespace

bool NeedsQuotes(std::string_view Field) { return Field.find_first_of(",\"\r\n") != std::string_view::npos; }

void AppendField(std::string& Out, std::string_view Field) {
  if (!NeedsQuotes(Field)) {
    Out += Field;
    return;
  }
  Out += '"';
  for (size_t Start = 0;;) {
    const size_t Quote = Field.find('"', Start);
    // Copies up to and including a quote, and the next line adds a second quote, so a"b becomes
    // "a""b".
    Out += Field.substr(Start, Quote == std::string_view::npos ? std::string_view::npos : Quote + 1 - Start);
    if (Quote == std::string_view::npos) break;
    Out += '"';
    Start = Quote + 1;
  }
  Out += '"';
}

void AppendNumber(std::string& Out, int64_t Value) { AppendDigits(Out, Value, 1); }

std::chrono::seconds TLocalTimeFormatter::OffsetAt(std::chrono::sys_seconds Time) {
  using namespace std::chrono;
  // A zone's offset changes at most once a day: a day whose two ends agree
  // keeps one offset throughout; the day of a change asks for each instant.
  const sys_days Day = floor<days>(Time);
  const int64_t DayNumber = Day.time_since_epoch().count();
  // The slot is the day number mod 4096, and a slot holding another day is overwritten. A negative
  // day wraps in the unsigned cast but still maps to a slot.
  TDayOffset& Slot = FDays[static_cast<uint64_t>(DayNumber) % DayCacheSize];
  if (!Slot.Valid || Slot.Day != DayNumber) {
    const seconds Start = LocalZoneOffset(Day);
    // Constant holds when the offsets at 00:00:00 and 23:59:59 of the UTC day agree.
    Slot = {DayNumber, Start, Start == LocalZoneOffset(Day + days{1} - seconds{1}), true};
  }
  // On a day where the offset changes, every call asks the zone again.
  return Slot.Constant ? Slot.Offset : LocalZoneOffset(Time);
}

void TLocalTimeFormatter::Append(std::string& Out, std::chrono::sys_seconds Time) {
  const std::chrono::seconds ZoneOffset = OffsetAt(Time);
  // The offset is added before the split. For example, time 0 at +08:00 gives
  // 1970-01-01T08:00:00+08:00.
  AppendCivilSeconds(Out, (Time.time_since_epoch() + ZoneOffset).count());
  // A negative offset is written as a sign and a magnitude: -19800 seconds gives "-05:30".
  const int64_t Offset = ZoneOffset.count() < 0 ? -ZoneOffset.count() : ZoneOffset.count();
  Out += ZoneOffset.count() < 0 ? '-' : '+';
  AppendDigits(Out, Offset / 3600, 2);
  Out += ':';
  AppendDigits(Out, Offset / 60 % 60, 2);
}

void AppendLocalDateTime(std::string& Out, std::chrono::local_seconds Time) {
  AppendCivilSeconds(Out, Time.time_since_epoch().count());
}

}  // namespace zelk::csv
