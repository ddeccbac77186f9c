#include "DateTimeCriteria.h"

#include <cmath>

namespace zelk {
namespace {

enum class TBoundKind { DateOnly, TimeOnly, Full };

TBoundKind KindOf(TDateTime Bound) {
  double Whole = 0;
  const double Fraction = std::modf(Bound, &Whole);
  if (Fraction == 0) return TBoundKind::DateOnly;
  if (Whole == 0) return TBoundKind::TimeOnly;
  return TBoundKind::Full;
}

double IntPart(TDateTime V) { return std::trunc(V); }
double FracPart(TDateTime V) { return V - std::trunc(V); }

bool PairMatches(FILETIME Time, TDateTime Before, TDateTime After) {
  if (Before == 0 && After == 0) return true;
  return DateTimeInRange(FileTimeToLocalDateTime(Time), Before, After);
}

}  // namespace

bool DateTimeInRange(TDateTime Value, TDateTime Before, TDateTime After) {
  bool Result = true;
  if (Before != 0) {
    switch (KindOf(Before)) {
      case TBoundKind::DateOnly: Result = IntPart(Value) <= Before; break;
      case TBoundKind::TimeOnly: Result = FracPart(Value) <= Before; break;
      case TBoundKind::Full: Result = Value <= Before; break;
    }
  }
  if (After != 0) {
    switch (KindOf(After)) {
      case TBoundKind::DateOnly: Result = Result && IntPart(Value) >= After; break;
      case TBoundKind::TimeOnly: Result = Result && FracPart(Value) >= After; break;
      case TBoundKind::Full: Result = Result && Value >= After; break;
    }
  }
  return Result;
}

bool TDateTimeCriteria::IsActive() const {
  return FCreatedBefore != 0 || FCreatedAfter != 0 || FModifiedBefore != 0 || FModifiedAfter != 0 ||
         FAccessedBefore != 0 || FAccessedAfter != 0;
}

bool TDateTimeCriteria::Matches(FILETIME Created, FILETIME Modified, FILETIME Accessed) const {
  return PairMatches(Created, FCreatedBefore, FCreatedAfter) && PairMatches(Modified, FModifiedBefore, FModifiedAfter) &&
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
  FCreatedBefore = FCreatedAfter = FModifiedBefore = FModifiedAfter = FAccessedBefore = FAccessedAfter = 0;
}

}  // namespace zelk
