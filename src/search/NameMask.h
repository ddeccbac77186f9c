#pragma once
// One name mask of a target, prepared for testing many names.
//
// Selects exactly the names MaskMatch selects (Wildcard.h). The common cases
// are cheaper: a mask that selects every name ("*", "*.*") tests nothing, and
// a name and mask that are both ASCII are matched byte by byte, where folding
// A-Z is all the letter-case folding there is. Other names take MaskMatch.

#include <string>
#include <string_view>
#include <vector>

namespace zelk {

class TNameMask {
public:
  explicit TNameMask(std::string Mask);

  bool Selects(std::string_view Name) const;
  bool SelectsEveryName() const { return FEveryName; }
  const std::string& Mask() const { return FMask; }

private:
  std::string FMask;
  bool FEveryName = false;
  bool FAsciiMask = false;
};

// Whether any of Masks selects Name: a name is one entry, however many of a
// target's masks select it.
bool AnyMaskSelects(const std::vector<TNameMask>& Masks, std::string_view Name);
// The masks of a target prepared, repeats dropped (a folder named twice
// carries its masks twice); just one when a mask selects every name.
std::vector<TNameMask> PrepareMasks(const std::vector<std::string>& Masks);

}  // namespace zelk
