#include "NameMask.h"

#include <algorithm>
#include <array>

#include "Wildcard.h"

namespace zelk {
namespace {

bool IsAscii(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// "*", "**", "*.*", "**.*" ...: with "." appended to a name that has none,
// every name has a "." for the middle of the pattern to meet.
bool IsEveryNameMask(std::string_view Mask) {
  const auto FirstNonStar = Mask.find_first_not_of('*');
  if (FirstNonStar == std::string_view::npos) return !Mask.empty();
  if (FirstNonStar == 0 || Mask[FirstNonStar] != '.' || FirstNonStar + 1 == Mask.size()) return false;
  return Mask.find_first_not_of('*', FirstNonStar + 1) == std::string_view::npos;
}

}  // namespace

TNameMask::TNameMask(std::string Mask)
    : FMask(Mask.substr(0, Mask.find('\0'))), FEveryName(IsEveryNameMask(FMask)), FAsciiMask(IsAscii(FMask)) {}

bool TNameMask::Selects(std::string_view Name) const {
  if (FEveryName) return true;
  if (!FAsciiMask || !IsAscii(Name) || Name.find('\0') != std::string_view::npos) return MaskMatch(Name, FMask);
  // ASCII on both sides: WildcardMatch folds A-Z in every locale where
  // MaskMatch would fold characters, and is MaskMatch itself elsewhere. The
  // rules about "." are MaskMatch's.
  if (Name.find('.') != std::string_view::npos) return WildcardMatch(Name, FMask);
  std::array<char, 512> Buffer;
  if (Name.size() + 1 > Buffer.size()) return MaskMatch(Name, FMask);
  std::copy(Name.begin(), Name.end(), Buffer.begin());
  Buffer[Name.size()] = '.';
  return WildcardMatch(std::string_view(Buffer.data(), Name.size() + 1), FMask) || WildcardMatch(Name, FMask);
}

bool AnyMaskSelects(const std::vector<TNameMask>& Masks, std::string_view Name) {
  for (const TNameMask& Mask : Masks)
    if (Mask.Selects(Name)) return true;
  return false;
}

std::vector<TNameMask> PrepareMasks(const std::vector<std::string>& Masks) {
  std::vector<TNameMask> Prepared;
  for (const std::string& Mask : Masks) {
    TNameMask Candidate(Mask);
    if (Candidate.SelectsEveryName()) return {std::move(Candidate)};
    const bool Repeat = std::any_of(Prepared.begin(), Prepared.end(),
                                    [&](const TNameMask& Seen) { return Seen.Mask() == Candidate.Mask(); });
    if (!Repeat) Prepared.push_back(std::move(Candidate));
  }
  return Prepared;
}

}  // namespace zelk
