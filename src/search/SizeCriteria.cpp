/*
 * Copies both bounds from another size criteria, and clears them to 0, which makes IsActive false.
 */
#include "SizeCriteria.h"

namespace zelk {

void TSizeCriteria::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TSizeCriteria*>(Source);
  if (Other == nullptr) AssignError(Source);
  FMin = Other->FMin;
  FMax = Other->FMax;
}

void TSizeCriteria::Clear() { FMin = FMax = 0; }

}  // namespace zelk
