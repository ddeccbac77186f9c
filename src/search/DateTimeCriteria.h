#pragma once
// Time-stamp criteria: a Before and an After bound for each of the creation,
// last write and last access times, local times (TLocalTime). Bounds are
// inclusive.
//
// Each bound has a kind that says how it is compared:
//   WholeDay   the bound's date; as Before it admits its whole day, up to
//              23:59:59.999, as After from 00:00:00 on
//   TimeOfDay  the bound's time of day, whatever the entry's date; midnight
//              (the value 0) is a bound like any other
//   Instant    the date and the time
//   None       no bound
// Setting a bound by its value alone takes the kind from the value as the
// stored form has always meant it (BoundKindOf): LocalTimeZero (1899-12-30
// 00:00) no bound, midnight of any other date that day, a time on
// 1899-12-30 that time of day, anything else an instant. Setting it with a
// kind says what the value means, so 00:00 can be a time of day and a date
// with the time 00:00 an instant.
//
// Times are compared in whole seconds: the entry's time is cut to its second
// (as a listing shows it) and a bound is taken to its nearest second, so a
// bound equal to the time shown for an entry always holds. A time-of-day
// bound's value counts only by its time of day, a whole-day bound's only by
// its date.

#include <string>

#include "platform/FileTime.h"
#include "Persistent.h"

namespace zelk {

enum class TTimeBoundKind : unsigned char { None, WholeDay, TimeOfDay, Instant };

// The value of a bound that is not set, in the stored form's sense (see
// above): the zero of the day count it once used.
inline constexpr TLocalTime LocalTimeZero = UnknownLocalTime;

// The kind a bare value stands for (see above).
TTimeBoundKind BoundKindOf(TLocalTime Value);

// True when Value (cut to its second) lies within the bounds, each of the
// kind its value stands for.
bool DateTimeInRange(TLocalTime Value, TLocalTime Before, TLocalTime After);

class TDateTimeCriteria : public TCustomCriteria {
public:
  TLocalTime CreatedBefore() const { return FCreatedBefore.Value; }
  void SetCreatedBefore(TLocalTime V) { FCreatedBefore = {V, BoundKindOf(V)}; }
  void SetCreatedBefore(TLocalTime V, TTimeBoundKind Kind) { FCreatedBefore = {V, Kind}; }
  TTimeBoundKind CreatedBeforeKind() const { return FCreatedBefore.Kind; }
  TLocalTime CreatedAfter() const { return FCreatedAfter.Value; }
  void SetCreatedAfter(TLocalTime V) { FCreatedAfter = {V, BoundKindOf(V)}; }
  void SetCreatedAfter(TLocalTime V, TTimeBoundKind Kind) { FCreatedAfter = {V, Kind}; }
  TTimeBoundKind CreatedAfterKind() const { return FCreatedAfter.Kind; }
  TLocalTime ModifiedBefore() const { return FModifiedBefore.Value; }
  void SetModifiedBefore(TLocalTime V) { FModifiedBefore = {V, BoundKindOf(V)}; }
  void SetModifiedBefore(TLocalTime V, TTimeBoundKind Kind) { FModifiedBefore = {V, Kind}; }
  TTimeBoundKind ModifiedBeforeKind() const { return FModifiedBefore.Kind; }
  TLocalTime ModifiedAfter() const { return FModifiedAfter.Value; }
  void SetModifiedAfter(TLocalTime V) { FModifiedAfter = {V, BoundKindOf(V)}; }
  void SetModifiedAfter(TLocalTime V, TTimeBoundKind Kind) { FModifiedAfter = {V, Kind}; }
  TTimeBoundKind ModifiedAfterKind() const { return FModifiedAfter.Kind; }
  TLocalTime AccessedBefore() const { return FAccessedBefore.Value; }
  void SetAccessedBefore(TLocalTime V) { FAccessedBefore = {V, BoundKindOf(V)}; }
  void SetAccessedBefore(TLocalTime V, TTimeBoundKind Kind) { FAccessedBefore = {V, Kind}; }
  TTimeBoundKind AccessedBeforeKind() const { return FAccessedBefore.Kind; }
  TLocalTime AccessedAfter() const { return FAccessedAfter.Value; }
  void SetAccessedAfter(TLocalTime V) { FAccessedAfter = {V, BoundKindOf(V)}; }
  void SetAccessedAfter(TLocalTime V, TTimeBoundKind Kind) { FAccessedAfter = {V, Kind}; }
  TTimeBoundKind AccessedAfterKind() const { return FAccessedAfter.Kind; }

  // Whole days, as date pickers mean them: from FirstDay 00:00:00 to LastDay
  // 23:59:59.999, local time. Only the dates of the values count (a time of
  // day they carry is ignored).
  void SetCreatedDays(TLocalTime FirstDay, TLocalTime LastDay);
  void SetModifiedDays(TLocalTime FirstDay, TLocalTime LastDay);
  void SetAccessedDays(TLocalTime FirstDay, TLocalTime LastDay);

  // Empty when every pair can be met; otherwise a message (UTF-8) for the
  // user: the first pair whose After bound lies past its Before bound, so
  // that no time meets both. A time-of-day bound against a date or an
  // instant can always be met.
  std::string RangeError() const;

  // True when any bound is set, i.e. Matches needs the entry's times.
  bool IsActive() const;
  // Pairs without bounds convert nothing and reject nothing.
  bool Matches(TFileTime Created, TFileTime Modified, TFileTime Accessed) const;

  void Assign(const TPersistent* Source) override;
  void Clear() override;
  const char* ClassName() const override { return "TDateTimeCriteria"; }

  struct TBound {
    TLocalTime Value = LocalTimeZero;
    TTimeBoundKind Kind = TTimeBoundKind::None;
  };

private:
  TBound FCreatedBefore;
  TBound FCreatedAfter;
  TBound FModifiedBefore;
  TBound FModifiedAfter;
  TBound FAccessedBefore;
  TBound FAccessedAfter;
};

}  // namespace zelk
