/*
 * Decides whether an entry's three time stamps fall within the configured Before and After bounds.
 * The entry's time is cut to its second and each bound taken to its nearest second. Both are then
 * reduced to the unit the bound's kind compares (a day count, seconds into the day, or absolute
 * seconds) and compared inclusively. Matches checks the created, modified and accessed pairs in
 * that order. RangeError uses each bound's first or last admitted second to find an After that
 * lies past its Before.
 */
#include "DateTimeCriteria.h"

#include <chrono>
#include <cstdint>

namespace zelk {
namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::local_seconds;
using std::chrono::seconds;

// One local time in whole seconds, and the two parts a bound may look at.
struct TSeconds {
  local_seconds Total;
  std::chrono::local_days Day() const { return floor<days>(Total); }
  seconds OfDay() const { return Total - Day(); }
};

// Value to its nearest second, a half second away from the day count's zero
// as the stored form always rounded.
TSeconds NearestSecond(TLocalTime Value) {
  const int64_t Ms = (Value - LocalTimeZero).count();
  // Rounds half away from zero: 1500 gives 2, 1499 gives 1 and -1500 gives -2, so negative values
  // round the same way as positive ones.
  const int64_t Whole = Ms >= 0 ? (Ms + 500) / 1000 : -((-Ms + 500) / 1000);
  // The rounded count is added to the zero's own second, so the result stays on the same scale as
  // an entry's time.
  return {floor<seconds>(LocalTimeZero) + seconds{Whole}};
}

// The bound's value in the unit its kind compares, and the same of the
// entry, as a count of that unit.
int64_t BoundUnits(const TDateTimeCriteria::TBound& Bound) {
  const TSeconds S = NearestSecond(Bound.Value);
  switch (Bound.Kind) {
    // A whole-day bound takes the date of the unrounded value, so 23:59:59.6 stays on its own day
    // instead of rounding into the next.
    case TTimeBoundKind::WholeDay: return floor<days>(Bound.Value).time_since_epoch().count();
    case TTimeBoundKind::TimeOfDay: return S.OfDay().count();
    case TTimeBoundKind::Instant:
    case TTimeBoundKind::None: break;
  }
  // Instant, and None (which callers skip), compare as absolute seconds.
  return S.Total.time_since_epoch().count();
}

int64_t EntryUnits(TSeconds Entry, TTimeBoundKind Kind) {
  switch (Kind) {
    case TTimeBoundKind::WholeDay: return Entry.Day().time_since_epoch().count();
    case TTimeBoundKind::TimeOfDay: return Entry.OfDay().count();
    case TTimeBoundKind::Instant:
    case TTimeBoundKind::None: break;
  }
  return Entry.Total.time_since_epoch().count();
}

using TBound = TDateTimeCriteria::TBound;

bool InRange(TSeconds Entry, const TBound& Before, const TBound& After) {
  // Inclusive bounds: a Before rejects only an entry with more units, an After only one with
  // fewer, so an entry equal to a bound passes.
  if (Before.Kind != TTimeBoundKind::None && EntryUnits(Entry, Before.Kind) > BoundUnits(Before)) return false;
  if (After.Kind != TTimeBoundKind::None && EntryUnits(Entry, After.Kind) < BoundUnits(After)) return false;
  return true;
}

bool PairMatches(TFileTime Time, const TBound& Before, const TBound& After) {
  // With neither bound set, the file time is never converted to local time.
  if (Before.Kind == TTimeBoundKind::None && After.Kind == TTimeBoundKind::None) return true;
  return InRange(TSeconds{floor<seconds>(LocalTimeOf(Time))}, Before, After);
}

// The first and the last second a bound admits on the absolute scale; a
// time-of-day bound has none.
local_seconds EarliestAdmitted(const TBound& After) {
  if (After.Kind == TTimeBoundKind::WholeDay) return floor<days>(After.Value);
  return NearestSecond(After.Value).Total;
}

local_seconds LatestAdmitted(const TBound& Before) {
  // A whole-day Before admits up to 23:59:59 of its date, the last whole second of that day.
  if (Before.Kind == TTimeBoundKind::WholeDay) return floor<days>(Before.Value) + days{1} - seconds{1};
  return NearestSecond(Before.Value).Total;
}

bool Reversed(const TBound& Before, const TBound& After) {
  if (Before.Kind == TTimeBoundKind::None || After.Kind == TTimeBoundKind::None) return false;
  const bool BeforeTimeOfDay = Before.Kind == TTimeBoundKind::TimeOfDay;
  const bool AfterTimeOfDay = After.Kind == TTimeBoundKind::TimeOfDay;
  // A time-of-day bound against a date or an instant can always be met, so such a pair is never
  // reported as reversed.
  if (BeforeTimeOfDay != AfterTimeOfDay) return false;
  // Compares seconds into the day: After 18:00 (64800) against Before 09:00 (32400) is reversed.
  if (BeforeTimeOfDay) return BoundUnits(After) > BoundUnits(Before);
  // Compares on the absolute scale: an After instant at 12:00 with a whole-day Before on the same
  // date gives 12:00 against 23:59:59, so the pair is not reversed.
  return EarliestAdmitted(After) > LatestAdmitted(Before);
}

TBound DayBound(TLocalTime Day) { return {floor<days>(Day), TTimeBoundKind::WholeDay}; }

}  // namespace

TTimeBoundKind BoundKindOf(TLocalTime Value) {
  // Tested first, because the zero is itself a midnight and would otherwise count as a whole day.
  if (Value == LocalTimeZero) return TTimeBoundKind::None;
  const auto Day = floor<days>(Value);
  if (Value == Day) return TTimeBoundKind::WholeDay;
  // A value that is not midnight but falls on the zero's date counts only by its time of day.
  if (Day == floor<days>(LocalTimeZero)) return TTimeBoundKind::TimeOfDay;
  return TTimeBoundKind::Instant;
}

bool DateTimeInRange(TLocalTime Value, TLocalTime Before, TLocalTime After) {
  // The value cut to its second like an entry's time.
  return InRange(TSeconds{floor<seconds>(Value)}, {Before, BoundKindOf(Before)}, {After, BoundKindOf(After)});
}

void TDateTimeCriteria::SetCreatedDays(TLocalTime FirstDay, TLocalTime LastDay) {
  FCreatedAfter = DayBound(FirstDay);
  FCreatedBefore = DayBound(LastDay);
}

void TDateTimeCriteria::SetModifiedDays(TLocalTime FirstDay, TLocalTime LastDay) {
  FModifiedAfter = DayBound(FirstDay);
  FModifiedBefore = DayBound(LastDay);
}

void TDateTimeCriteria::SetAccessedDays(TLocalTime FirstDay, TLocalTime LastDay) {
  FAccessedAfter = DayBound(FirstDay);
  FAccessedBefore = DayBound(LastDay);
}

std::string TDateTimeCriteria::RangeError() const {
  // The pairs are checked modified, then created, then accessed; only the first reversed pair is
  // named in the message.
  const char* Which = Reversed(FModifiedBefore, FModifiedAfter)   ? "修改时间"
                      : Reversed(FCreatedBefore, FCreatedAfter)   ? "创建时间"
                      : Reversed(FAccessedBefore, FAccessedAfter) ? "最后访问时间"
                                                                  : nullptr;
  if (Which == nullptr) return {};
  return std::string("时间范围无效: 文件") + Which + "的起始时间晚于结束时间.";
}

bool TDateTimeCriteria::IsActive() const {
  // Scans all six bounds; one set bound is enough.
  for (const TBound* Bound :
       {&FCreatedBefore, &FCreatedAfter, &FModifiedBefore, &FModifiedAfter, &FAccessedBefore, &FAccessedAfter})
    if (Bound->Kind != TTimeBoundKind::None) return true;
  return false;
}

bool TDateTimeCriteria::Matches(TFileTime Created, TFileTime Modified, TFileTime Accessed) const {
  return PairMatches(Created, FCreatedBefore, FCreatedAfter) &&
         PairMatches(Modified, FModifiedBefore, FModifiedAfter) &&
         PairMatches(Accessed, FAccessedBefore, FAccessedAfter);
}

void TDateTimeCriteria::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TDateTimeCriteria*>(Source);
  if (Other == nullptr) AssignError(Source);
  FCreatedBefore = Other->FCreatedBefore;
  FCreatedAfter = Other->FCreatedAfter;
  FModifiedBefore = Other->FModifiedBefore;
  FModifiedAfter = Other->FModifiedAfter;
  FAccessedBefore = Other->FAccessedBefore;
  FAccessedAfter = Other->FAccessedAfter;
}

void TDateTimeCriteria::Clear() {
  // Every bound returns to the default value LocalTimeZero with kind None, so IsActive then
  // answers false and Matches accepts any times.
  FCreatedBefore = FCreatedAfter = FModifiedBefore = FModifiedAfter = FAccessedBefore = FAccessedAfter = TBound{};
}

}  // namespace zelk
