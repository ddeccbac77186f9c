/*
 * Keeps one status per attribute bit, spread over four masks, so Matches can test a whole
 * attribute word with a few mask operations.
 */
#include "AttributesCriteria.h"

namespace zelk {
namespace {

// Index 1 is bit 0. An index outside 1..32 gives no bit, so GetStatus reports fsIgnore and
// SetStatus changes nothing.
uint32_t BitOfIndex(int Index) { return (Index >= 1 && Index <= 32) ? uint32_t{1} << (Index - 1) : 0; }

}  // namespace

TFileAttributeStatus TAttributesCriteria::GetStatus(int Index) const {
  const uint32_t M = BitOfIndex(Index);
  if (FSetBits & M) return fsSet;
  if (FUnsetBits & M) return fsUnset;
  if (FAnySetBits & M) return fsAnySet;
  if (FAnyUnsetBits & M) return fsAnyUnset;
  return fsIgnore;
}

void TAttributesCriteria::SetStatus(int Index, TFileAttributeStatus Value) {
  const uint32_t M = BitOfIndex(Index);
  // The bit is cleared from all four masks first, so an attribute sits in at most one of them.
  FSetBits &= ~M;
  FUnsetBits &= ~M;
  FAnySetBits &= ~M;
  FAnyUnsetBits &= ~M;
  switch (Value) {
    case fsSet: FSetBits |= M; break;
    case fsUnset: FUnsetBits |= M; break;
    case fsAnySet: FAnySetBits |= M; break;
    case fsAnyUnset: FAnyUnsetBits |= M; break;
    case fsIgnore: break;
  }
}

bool TAttributesCriteria::Matches(uint32_t A) const {
  // Example: UnsetBits Hidden|System with AnySetBits Readonly|Archive accepts a file only if it is
  // neither hidden nor system and has at least one of the other two.
  return (A & FSetBits) == FSetBits && (~A & FUnsetBits) == FUnsetBits &&
         (FAnySetBits == 0 || (A & FAnySetBits) != 0) && (FAnyUnsetBits == 0 || (~A & FAnyUnsetBits) != 0);
}

void TAttributesCriteria::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TAttributesCriteria*>(Source);
  if (Other == nullptr) AssignError(Source);
  FSetBits = Other->FSetBits;
  FUnsetBits = Other->FUnsetBits;
  FAnySetBits = Other->FAnySetBits;
  FAnyUnsetBits = Other->FAnyUnsetBits;
}

void TAttributesCriteria::Clear() { FSetBits = FUnsetBits = FAnySetBits = FAnyUnsetBits = 0; }

}  // namespace zelk
