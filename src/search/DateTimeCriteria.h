#pragma once
// Time-stamp criteria: a Before and an After bound for each of the creation,
// last write and last access times, local TDateTime values. 0 is no bound; a
// whole number is a date-only bound (the whole day counts), a value below 1 a
// time-of-day-only bound (any date). Bounds are inclusive.

#include "platform/FileTime.h"
#include "Persistent.h"

namespace zelk {

// True when V lies within the bounds (see above).
bool DateTimeInRange(TDateTime Value, TDateTime Before, TDateTime After);

class TDateTimeCriteria : public TCustomCriteria {
public:
  TDateTime CreatedBefore() const { return FCreatedBefore; }
  void SetCreatedBefore(TDateTime V) { FCreatedBefore = V; }
  TDateTime CreatedAfter() const { return FCreatedAfter; }
  void SetCreatedAfter(TDateTime V) { FCreatedAfter = V; }
  TDateTime ModifiedBefore() const { return FModifiedBefore; }
  void SetModifiedBefore(TDateTime V) { FModifiedBefore = V; }
  TDateTime ModifiedAfter() const { return FModifiedAfter; }
  void SetModifiedAfter(TDateTime V) { FModifiedAfter = V; }
  TDateTime AccessedBefore() const { return FAccessedBefore; }
  void SetAccessedBefore(TDateTime V) { FAccessedBefore = V; }
  TDateTime AccessedAfter() const { return FAccessedAfter; }
  void SetAccessedAfter(TDateTime V) { FAccessedAfter = V; }

  // True when any bound is set, i.e. Matches needs the entry's times.
  bool IsActive() const;
  // Pairs whose bounds are both 0 convert nothing and reject nothing.
  bool Matches(FILETIME Created, FILETIME Modified, FILETIME Accessed) const;

  void Assign(const TPersistent* Source) override;
  void Clear() override;
  const char* ClassName() const override { return "TDateTimeCriteria"; }

private:
  TDateTime FCreatedBefore = 0;
  TDateTime FCreatedAfter = 0;
  TDateTime FModifiedBefore = 0;
  TDateTime FModifiedAfter = 0;
  TDateTime FAccessedBefore = 0;
  TDateTime FAccessedAfter = 0;
};

}  // namespace zelk
