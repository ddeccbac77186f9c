#include "DateTimeCriteria.h"

#include <cmath>
#include <cstdint>

namespace zelk {
namespace {

constexpr int64_t SecondsPerDay = 86'400;

int64_t FloorDiv(int64_t A, int64_t B) {
  const int64_t Q = A / B;
  return (A % B != 0 && ((A < 0) != (B < 0))) ? Q - 1 : Q;
}

// One local time in whole seconds, and the two parts a bound may look at.
struct TSeconds {
  int64_t Total;
  int64_t Day() const { return FloorDiv(Total, SecondsPerDay); }
  int64_t OfDay() const { return Total - Day() * SecondsPerDay; }
};

// The bound's value in the unit its kind compares, and the same of the entry.
int64_t BoundUnits(const TDateTimeCriteria::TBound& Bound) {
  const TSeconds S{DateTimeToSeconds(Bound.Value)};
  switch (Bound.Kind) {
    case TTimeBoundKind::WholeDay: return FloorDiv(DateTimeToSeconds(std::floor(Bound.Value)), SecondsPerDay);
    case TTimeBoundKind::TimeOfDay: return S.OfDay();
    case TTimeBoundKind::Instant:
    case TTimeBoundKind::None: break;
  }
  return S.Total;
}

int64_t EntryUnits(TSeconds Entry, TTimeBoundKind Kind) {
  switch (Kind) {
    case TTimeBoundKind::WholeDay: return Entry.Day();
    case TTimeBoundKind::TimeOfDay: return Entry.OfDay();
    case TTimeBoundKind::Instant:
    case TTimeBoundKind::None: break;
  }
  return Entry.Total;
}

using TBound = TDateTimeCriteria::TBound;

bool InRange(TSeconds Entry, const TBound& Before, const TBound& After) {
  if (Before.Kind != TTimeBoundKind::None && EntryUnits(Entry, Before.Kind) > BoundUnits(Before)) return false;
  if (After.Kind != TTimeBoundKind::None && EntryUnits(Entry, After.Kind) < BoundUnits(After)) return false;
  return true;
}

bool PairMatches(FILETIME Time, const TBound& Before, const TBound& After) {
  if (Before.Kind == TTimeBoundKind::None && After.Kind == TTimeBoundKind::None) return true;
  return InRange(TSeconds{FileTimeToLocalSeconds(Time)}, Before, After);
}

// The first and the last second a bound admits on the absolute scale; a
// time-of-day bound has none.
int64_t EarliestAdmitted(const TBound& After) {
  const int64_t Units = BoundUnits(After);
  return After.Kind == TTimeBoundKind::WholeDay ? Units * SecondsPerDay : Units;
}

int64_t LatestAdmitted(const TBound& Before) {
  const int64_t Units = BoundUnits(Before);
  return Before.Kind == TTimeBoundKind::WholeDay ? Units * SecondsPerDay + SecondsPerDay - 1 : Units;
}

bool Reversed(const TBound& Before, const TBound& After) {
  if (Before.Kind == TTimeBoundKind::None || After.Kind == TTimeBoundKind::None) return false;
  const bool BeforeTimeOfDay = Before.Kind == TTimeBoundKind::TimeOfDay;
  const bool AfterTimeOfDay = After.Kind == TTimeBoundKind::TimeOfDay;
  if (BeforeTimeOfDay != AfterTimeOfDay) return false;
  if (BeforeTimeOfDay) return BoundUnits(After) > BoundUnits(Before);
  return EarliestAdmitted(After) > LatestAdmitted(Before);
}

TBound DayBound(TDateTime Day) { return {std::floor(Day), TTimeBoundKind::WholeDay}; }

}  // namespace

TTimeBoundKind BoundKindOf(TDateTime Value) {
  if (Value == 0) return TTimeBoundKind::None;
  double Whole = 0;
  const double Fraction = std::modf(Value, &Whole);
  if (Fraction == 0) return TTimeBoundKind::WholeDay;
  if (Whole == 0) return TTimeBoundKind::TimeOfDay;
  return TTimeBoundKind::Instant;
}

bool DateTimeInRange(TDateTime Value, TDateTime Before, TDateTime After) {
  // The value in whole seconds, cut like an entry's time: first to the
  // millisecond it was made from, then to its second.
  constexpr double MsPerDay = 86'400'000.0;
  const auto Ms = static_cast<int64_t>(std::llround(Value * MsPerDay));
  return InRange(TSeconds{FloorDiv(Ms, 1000)}, {Before, BoundKindOf(Before)}, {After, BoundKindOf(After)});
}

void TDateTimeCriteria::SetCreatedDays(TDateTime FirstDay, TDateTime LastDay) {
  FCreatedAfter = DayBound(FirstDay);
  FCreatedBefore = DayBound(LastDay);
}

void TDateTimeCriteria::SetModifiedDays(TDateTime FirstDay, TDateTime LastDay) {
  FModifiedAfter = DayBound(FirstDay);
  FModifiedBefore = DayBound(LastDay);
}

void TDateTimeCriteria::SetAccessedDays(TDateTime FirstDay, TDateTime LastDay) {
  FAccessedAfter = DayBound(FirstDay);
  FAccessedBefore = DayBound(LastDay);
}

std::string TDateTimeCriteria::RangeError() const {
  const char* Which = Reversed(FModifiedBefore, FModifiedAfter)   ? "修改时间"
                      : Reversed(FCreatedBefore, FCreatedAfter)   ? "创建时间"
                      : Reversed(FAccessedBefore, FAccessedAfter) ? "最后访问时间"
                                                                  : nullptr;
  if (Which == nullptr) return {};
  return std::string("时间范围无效: 文件") + Which + "的起始时间晚于结束时间.";
}

bool TDateTimeCriteria::IsActive() const {
  for (const TBound* Bound :
       {&FCreatedBefore, &FCreatedAfter, &FModifiedBefore, &FModifiedAfter, &FAccessedBefore, &FAccessedAfter})
    if (Bound->Kind != TTimeBoundKind::None) return true;
  return false;
}

bool TDateTimeCriteria::Matches(FILETIME Created, FILETIME Modified, FILETIME Accessed) const {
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
  FCreatedBefore = FCreatedAfter = FModifiedBefore = FModifiedAfter = FAccessedBefore = FAccessedAfter = TBound{};
}

}  // namespace zelk
