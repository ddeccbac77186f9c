#include "Wildcard.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "CharTables.h"
#include "platform/CharClass.h"
#include "platform/CodePage.h"

namespace zelk {
namespace {

constexpr size_t Unknown = std::numeric_limits<size_t>::max();

// Folded units of a byte string.
struct TFoldedBytes {
  const uint8_t* Data;
  size_t Size;
  const uint8_t* Fold;
  uint32_t operator[](size_t I) const { return Fold[Data[I]]; }
};

// Already folded units (characters).
struct TFoldedUnits {
  const uint32_t* Data;
  size_t Size;
  uint32_t operator[](size_t I) const { return Data[I]; }
};

// A suspended search for the literal C (pattern position Next - 1) in the
// text from Start on; Pos is where it goes on.
struct TScan {
  size_t Start;
  size_t Pos;
  size_t Next;
  uint32_t C;
};

enum class TMaskStep { NoMatch, Match, Scan };

// Steps 1 to 5 of the match from text position T and pattern position P: the
// literal phase, then the skipped "*" and "?", then either a decision or the
// literal that must be searched for.
template <typename Seq>
TMaskStep Enter(const Seq& Text, const Seq& Pattern, size_t T, size_t P, TScan& Out) {
  while (T < Text.Size && P < Pattern.Size && Pattern[P] != '*') {
    if (Pattern[P] != '?' && Pattern[P] != Text[T]) return TMaskStep::NoMatch;
    ++T;
    ++P;
  }
  if (T < Text.Size && P == Pattern.Size) return TMaskStep::NoMatch;
  while (P < Pattern.Size && (Pattern[P] == '*' || Pattern[P] == '?')) ++P;
  if (T == Text.Size || P == Pattern.Size) return P == Pattern.Size ? TMaskStep::Match : TMaskStep::NoMatch;
  Out = TScan{T, T, P + 1, Pattern[P]};
  return TMaskStep::Scan;
}

// The backtracking match, run with an explicit stack. A search for the literal
// before pattern position Next that failed from text position S fails from
// every later position too, so ScannedFrom[Next] bounds all later searches:
// each (text position, pattern position) pair is tried at most once.
template <typename Seq>
bool MatchCore(const Seq& Text, const Seq& Pattern, TScan* Stack, size_t* ScannedFrom) {
  std::fill(ScannedFrom, ScannedFrom + Pattern.Size + 1, Unknown);
  size_t Depth = 0;
  TScan First{};
  switch (Enter(Text, Pattern, 0, 0, First)) {
    case TMaskStep::NoMatch: return false;
    case TMaskStep::Match: return true;
    case TMaskStep::Scan: Stack[Depth++] = First; break;
  }
  while (Depth > 0) {
    TScan& Top = Stack[Depth - 1];
    const size_t Limit = std::min(Text.Size, ScannedFrom[Top.Next]);
    size_t I = Top.Pos;
    while (I < Limit && Text[I] != Top.C) ++I;
    if (I >= Limit) {
      ScannedFrom[Top.Next] = std::min(ScannedFrom[Top.Next], Top.Start);
      --Depth;
      continue;
    }
    Top.Pos = I + 1;
    TScan Inner{};
    switch (Enter(Text, Pattern, I + 1, Top.Next, Inner)) {
      case TMaskStep::NoMatch: break;
      case TMaskStep::Match: return true;
      case TMaskStep::Scan: Stack[Depth++] = Inner; break;
    }
  }
  return false;
}

template <typename Seq>
bool Match(const Seq& Text, const Seq& Pattern) {
  // Every frame on the stack has a larger Next than the one below it, so the
  // depth never exceeds the pattern's length.
  constexpr size_t InlineSize = 65;
  if (Pattern.Size < InlineSize) {
    TScan Stack[InlineSize];
    size_t ScannedFrom[InlineSize];
    return MatchCore(Text, Pattern, Stack, ScannedFrom);
  }
  std::vector<TScan> Stack(Pattern.Size + 1);
  std::vector<size_t> ScannedFrom(Pattern.Size + 1);
  return MatchCore(Text, Pattern, Stack.data(), ScannedFrom.data());
}

std::string_view UpToZero(std::string_view S) { return S.substr(0, std::min(S.size(), S.find('\0'))); }

// UTF-8 characters, case-folded (MatchFoldChar, the rule of the content
// search); each byte of an invalid sequence becomes a
// unit of its own that equals no character.
std::vector<uint32_t> FoldedCharacters(std::string_view S) {
  std::vector<uint32_t> Out;
  Out.reserve(S.size());
  const auto* P = reinterpret_cast<const uint8_t*>(S.data());
  size_t I = 0;
  while (I < S.size()) {
    const uint8_t B = P[I];
    size_t Len = B < 0x80                   ? 1
                 : (B >= 0xC2 && B <= 0xDF) ? 2
                 : (B >= 0xE0 && B <= 0xEF) ? 3
                 : (B >= 0xF0 && B <= 0xF4) ? 4
                                            : 0;
    char32_t C = Len == 1 ? B : Len == 2 ? (B & 0x1F) : Len == 3 ? (B & 0x0F) : (B & 0x07);
    bool Valid = Len != 0 && I + Len <= S.size();
    for (size_t K = 1; Valid && K < Len; ++K) {
      Valid = (P[I + K] & 0xC0) == 0x80;
      C = (C << 6) | (P[I + K] & 0x3F);
    }
    static constexpr char32_t MinOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (Valid && (C < MinOfLength[Len] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))) Valid = false;
    if (!Valid) {
      Out.push_back(0x110000u + B);
      ++I;
      continue;
    }
    Out.push_back(static_cast<uint32_t>(MatchFoldChar(C)));
    I += Len;
  }
  return Out;
}

}  // namespace

bool WildcardMatch(std::string_view Text, std::string_view Pattern) {
  Text = UpToZero(Text);
  Pattern = UpToZero(Pattern);
  const uint8_t* Fold = CharTables().AnsiFoldMap;
  const TFoldedBytes T{reinterpret_cast<const uint8_t*>(Text.data()), Text.size(), Fold};
  const TFoldedBytes P{reinterpret_cast<const uint8_t*>(Pattern.data()), Pattern.size(), Fold};
  return Match(T, P);
}

namespace {

bool IsAsciiOnly(std::string_view S) {
  for (char C : S)
    if (static_cast<uint8_t>(C) >= 0x80) return false;
  return true;
}

bool MaskMatchAsIs(std::string_view Name, std::string_view Mask) {
  // ASCII text is one byte per character in every locale this runs in.
  if (!LocaleIsUtf8() || (IsAsciiOnly(Name) && IsAsciiOnly(Mask))) return WildcardMatch(Name, Mask);
  const std::vector<uint32_t> TextUnits = FoldedCharacters(Name);
  const std::vector<uint32_t> MaskUnits = FoldedCharacters(Mask);
  return Match(TFoldedUnits{TextUnits.data(), TextUnits.size()}, TFoldedUnits{MaskUnits.data(), MaskUnits.size()});
}

}  // namespace

bool MaskMatch(std::string_view Name, std::string_view Mask) {
  Name = UpToZero(Name);
  Mask = UpToZero(Mask);
  if (Name.find('.') != std::string_view::npos) return MaskMatchAsIs(Name, Mask);
  // A name without an extension is also tried as it is, so that the mask
  // "Makefile" finds the file Makefile.
  std::string Dotted;
  Dotted.reserve(Name.size() + 1);
  Dotted.append(Name).push_back('.');
  return MaskMatchAsIs(Dotted, Mask) || MaskMatchAsIs(Name, Mask);
}

}  // namespace zelk
