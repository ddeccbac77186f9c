#pragma once
// One name mask of a target, prepared for testing many names.
//
// Selects exactly the names MaskMatch selects (Wildcard.h). The common cases
// are cheaper: a mask that selects every name ("*", "*.*") tests nothing, and
// a name and mask that are both ASCII are matched byte by byte, where folding
// A-Z is all the letter-case folding there is. Other names take MaskMatch.

#include <string>
#include <string_view>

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

}  // namespace zelk
