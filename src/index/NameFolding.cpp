/*
 * Folds letter case in names. ASCII is lowered byte by byte; any other valid UTF-8 character is
 * decoded by DecodeOne, mapped through MatchFoldChar, and re-encoded only when the mapping changed
 * it. A byte that begins no valid sequence is copied alone, and the scan resumes at the next byte.
 * Utf8Units decodes the same way but lifts each invalid byte above the code point range.
 */
#include "NameFolding.h"

#include "platform/CharClass.h"
#include "platform/CodePage.h"

namespace zelk {
namespace {

// One above U+10FFFF, so base plus any byte value (0 to 255) never equals a code point.
constexpr uint32_t InvalidUnitBase = 0x110000;

// The valid UTF-8 sequence at the start of Text: its length and code point;
// length 0 when the first byte begins none.
struct TDecoded {
  size_t Length;
  char32_t Code;
};

// Text must not be empty; every caller passes the text from an index below its size.
TDecoded DecodeOne(std::string_view Text) {
  const auto* P = reinterpret_cast<const uint8_t*>(Text.data());
  const uint8_t B = P[0];
  if (B < 0x80) return {1, B};
  // 0xC0 and 0xC1 are rejected as lead bytes because they begin only overlong two-byte forms, and
  // 0xF5 and up would pass U+10FFFF. For example, 0xC3 0xA9 decodes as ((0xC3 & 0x1F) << 6) |
  // (0xA9 & 0x3F) = 0xE9.
  const size_t Length = (B >= 0xC2 && B <= 0xDF) ? 2 : (B >= 0xE0 && B <= 0xEF) ? 3 : (B >= 0xF0 && B <= 0xF4) ? 4 : 0;
  // A sequence cut off by the end of Text counts as invalid.
  if (Length == 0 || Length > Text.size()) return {0, 0};
  char32_t C = Length == 2 ? (B & 0x1F) : Length == 3 ? (B & 0x0F) : (B & 0x07);
  for (size_t K = 1; K < Length; ++K) {
    if ((P[K] & 0xC0) != 0x80) return {0, 0};
    C = (C << 6) | (P[K] & 0x3F);
  }
  static constexpr char32_t MinOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};
  // This rejects overlong forms such as E0 80 80 (0 < 0x800) and UTF-16 surrogates.
  if (C < MinOfLength[Length] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) return {0, 0};
  return {Length, C};
}

}  // namespace

void AppendFoldedName(std::string_view Text, std::string& Out) {
  size_t I = 0;
  while (I < Text.size()) {
    const char B = Text[I];
    if (static_cast<uint8_t>(B) < 0x80) {
      Out += (B >= 'A' && B <= 'Z') ? static_cast<char>(B + ('a' - 'A')) : B;
      ++I;
      continue;
    }
    const TDecoded D = DecodeOne(Text.substr(I));
    if (D.Length == 0) {
      Out += B;
      ++I;
      continue;
    }
    const char32_t Folded = MatchFoldChar(D.Code);
    // An unchanged character keeps its original bytes, so no re-encoding is needed.
    if (Folded == D.Code)
      Out.append(Text.substr(I, D.Length));
    else
      AppendUtf8(Out, Folded);
    I += D.Length;
  }
}

std::string FoldedName(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  AppendFoldedName(Text, Out);
  return Out;
}

bool IsValidUtf8(std::string_view Text) {
  for (size_t I = 0; I < Text.size();) {
    const size_t Length = DecodeOne(Text.substr(I)).Length;
    if (Length == 0) return false;
    I += Length;
  }
  return true;
}

std::vector<uint32_t> Utf8Units(std::string_view Text) {
  std::vector<uint32_t> Units;
  Units.reserve(Text.size());
  for (size_t I = 0; I < Text.size();) {
    const TDecoded D = DecodeOne(Text.substr(I));
    if (D.Length == 0) {
      Units.push_back(InvalidUnitBase + static_cast<uint8_t>(Text[I]));
      ++I;
    } else {
      Units.push_back(D.Code);
      I += D.Length;
    }
  }
  return Units;
}

}  // namespace zelk
