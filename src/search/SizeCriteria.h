/*
 * Holds two byte bounds that Matches tests a size against; either bound may be set alone.
 */
#pragma once
// Size criteria: inclusive bounds in bytes, 0 meaning no bound.

#include <cstdint>

#include "Persistent.h"

namespace zelk {

class TSizeCriteria : public TCustomCriteria {
public:
  int64_t Min() const { return FMin; }
  void SetMin(int64_t Value) { FMin = Value; }
  int64_t Max() const { return FMax; }
  void SetMax(int64_t Value) { FMax = Value; }

  bool IsActive() const { return FMin != 0 || FMax != 0; }
  // A bound of 0 is skipped. With Min 100 and Max 0, a size of 5000 matches and a size of 99 does
  // not.
  bool Matches(int64_t Size) const { return (FMin == 0 || Size >= FMin) && (FMax == 0 || Size <= FMax); }

  void Assign(const TPersistent* Source) override;
  void Clear() override;
  const char* ClassName() const override { return "TSizeCriteria"; }

private:
  int64_t FMin = 0;
  int64_t FMax = 0;
};

}  // namespace zelk
