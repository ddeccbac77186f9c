#pragma once
// How the content search looks at bytes: the probe that finds candidate
// starts fast, the drivers that feed a stream block by block (keeping the
// unscanned tail, so that an occurrence straddling two blocks is seen whole)
// or a window of a file read into memory chunk by chunk, and the scanners that confirm
// candidates with the case and whole-word rules of each encoding.
// Internal to the content search (ContentSearch.cpp, ContentOccurrences.cpp,
// MatchingLines.cpp); ContentSearch.h and ContentOccurrences.h are its public face.
//
// Every scanner compares characters, not bytes: a codec cuts the text into
// characters from a character start and gives each a 32-bit code (its folded
// value, or its exact value with csoCaseSensitive), so that equal codes mean
// equal characters. The phrase is cut by the same codec. Candidates come from
// a fast probe (memchr or SIMD for one or two rare bytes of the phrase); the
// comparison runs left to right and, on a mismatch after j characters, moves
// the start by j minus the longest border of the j characters matched
// (Knuth-Morris-Pratt), keeping what is known to match. So the text position
// compared never moves back and every scanner runs in time linear in the text
// plus the phrase, whatever the phrase (a repeated "abab..." included).
//
// The word rule is the same everywhere: the character before an occurrence
// and the one after it, decoded to Unicode, must not be letters or digits
// (WideNonWord; the start and the end of the text count as boundaries). CJK
// ideographs are letters, so a Chinese phrase inside a run of Chinese text is
// not a whole word in any encoding. Every encoding looks at the whole
// character, also beyond the basic plane (a surrogate pair in UTF-16 text):
// CJK extension B ideographs are letters too (IsWordCodePoint).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "AbortTest.h"
#include "ByteScan.h"
#include "CharTables.h"
#include "ContentCriteria.h"
#include "ContentSearch.h"
#include "platform/ContentFile.h"
#include "LegacyText.h"

namespace zelk::content {

inline constexpr char16_t NotACharacter = 0xFFFD;

// A character of the text: its code and how many bytes it takes.
struct TTextChar {
  uint32_t Code;
  size_t Length;
};

// Codes of bytes that are not a valid character: apart from every Unicode value.
inline constexpr uint32_t InvalidByteCode = 0x110000;

// --- Finding candidates -------------------------------------------------------

// How a phrase is looked for: the byte (or unit) at index Rare of the phrase
// is searched with a fast scan; each hit is a candidate start that is then
// compared in full. Variants are the one or two raw values whose mapped value
// equals that of the phrase's; when a value has more than two, the scan falls
// back to mapping every position (Variants == 0). Byte phrases of two or more
// bytes scan for two of their bytes at once (Pair), which leaves far fewer
// candidates to compare.
struct TProbe {
  size_t Rare = 0;
  int Variants = 0;
  uint16_t A = 0;
  uint16_t B = 0;
  bool HasPair = false;
  TBytePair Pair{};
};

// The probe of a byte phrase through Map (exact or folded).
TProbe ChooseByteProbe(const uint8_t* Phrase, size_t Length, const uint8_t* Map);
// The probe of a UTF-16 phrase, its values as the file stores them (Swap: big-endian).
TProbe ChooseUnitProbe(std::u16string_view Phrase, const char16_t* Map, bool Swap);

// The first candidate start in [From, Limit) whose probe byte(s) match, or
// Limit. Without a fast variant every byte at Rare goes through SlowMap and
// is compared with SlowTarget.
inline size_t NextByteCandidate(const uint8_t* Buf, size_t From, size_t Limit, const TProbe& Probe,
                                const uint8_t* SlowMap, uint8_t SlowTarget) {
  if (From >= Limit) return Limit;
  if (Probe.HasPair) return From + FindPair(Buf + From, Limit - From, Probe.Pair);
  const uint8_t* P = Buf + From + Probe.Rare;
  const uint8_t* End = Buf + Limit + Probe.Rare;
  if (Probe.Variants == 1) {
    P = FindByte(P, End, static_cast<uint8_t>(Probe.A));
  } else if (Probe.Variants == 2) {
    P = FindEitherByte(P, End, static_cast<uint8_t>(Probe.A), static_cast<uint8_t>(Probe.B));
  } else {
    while (P < End && SlowMap[*P] != SlowTarget) ++P;
  }
  return P >= End ? Limit : static_cast<size_t>(P - Buf) - Probe.Rare;
}

// --- The block driver --------------------------------------------------------

// Called with the absolute text offsets [Start, End) of each accepted
// occurrence; answers true to stop the search.
struct TStopAtFirst {
  bool operator()(uint64_t, uint64_t) const { return true; }
};

// Reads Stream in blocks of BlockSize bytes (at least one) behind the
// unconsumed tail of the previous block and
// hands each buffer to Scanner.Scan(Buf, Len, From, Limit, Origin, Found),
// which tests the candidate starts in [From, Limit); Origin is the text offset
// of Buf[0]. Everything a test may look at (Before bytes before a start,
// MaxSpan bytes of an occurrence and After bytes after it) lies in the
// buffer; beyond Len at the end of the file there is nothing. Starts are
// multiples of Unit counted from the first byte of the stream.
template <typename TScanner, typename TFound>
bool RunBlocks(TInputStream& Stream, TScanner& Scanner, size_t BlockSize, const TAbortTest& Abort, TFound&& Found) {
  constexpr size_t Unit = TScanner::Unit;
  constexpr size_t Before = TScanner::Before;
  constexpr size_t After = TScanner::After;
  const size_t Block = std::max<size_t>(BlockSize, 1);
  const std::unique_ptr<uint8_t[]> Buffer(new uint8_t[Block + Before + Scanner.MaxSpan + After + 2 * Unit]);
  uint8_t* Buf = Buffer.get();
  size_t Len = 0;
  size_t From = 0;
  uint64_t Origin = 0;
  while (true) {
    if (Abort()) return false;
    const size_t Got = Stream.Read(Buf + Len, Block);
    const bool Eof = Got == 0;
    Len += Got;
    const size_t Usable = Len - Len % Unit;
    const size_t Need = Eof ? Scanner.MinSpan : Scanner.MaxSpan + After;
    const size_t Limit = std::max(From, Usable >= Need ? Usable - Need + Unit : 0);
    if (Limit > From && Scanner.Scan(Buf, Usable, From, Limit, Origin, Found)) return true;
    if (Eof) return false;
    size_t Drop = Limit > Before ? Limit - Before : 0;
    Drop -= Drop % Unit;
    std::memmove(Buf, Buf + Drop, Len - Drop);
    Len -= Drop;
    From = Limit - Drop;
    Origin += Drop;
  }
}

// A stretch of text that is all in memory (a window of a file): Len
// bytes at Data, of which the candidate starts [From, To) are tested. Origin
// is the text offset of Data[0]. A window that does not end the text holds
// the bytes a test looks at before From and beyond To.
struct TRegion {
  const uint8_t* Data;
  size_t Len;
  size_t From;
  size_t To;
  uint64_t Origin;
};

// The candidate starts of a region that an occurrence can take.
template <typename TScanner>
size_t RegionEnd(const TRegion& Region, const TScanner& Scanner) {
  const size_t Usable = Region.Len - Region.Len % TScanner::Unit;
  return std::min(Region.To, Usable >= Scanner.MinSpan ? Usable - Scanner.MinSpan + TScanner::Unit : 0);
}

// Scans a region in blocks of about BlockSize bytes, so that Abort is asked
// between them.
template <typename TScanner, typename TFound>
bool RunRegion(const TRegion& Region, TScanner& Scanner, size_t BlockSize, const TAbortTest& Abort, TFound&& Found) {
  constexpr size_t Unit = TScanner::Unit;
  const size_t Usable = Region.Len - Region.Len % Unit;
  const size_t End = RegionEnd(Region, Scanner);
  size_t Block = std::max<size_t>(BlockSize, Unit);
  Block -= Block % Unit;
  for (size_t From = Region.From; From < End; From += Block) {
    if (Abort()) return false;
    if (Scanner.Scan(Region.Data, Usable, From, std::min(End, From + Block), Region.Origin, Found)) return true;
  }
  return false;
}

// --- The scanner -------------------------------------------------------------

// A phrase cut into character codes, with its Knuth-Morris-Pratt borders.
struct TPhraseCodes {
  std::vector<uint32_t> Codes;
  std::vector<size_t> Border;  // Border[j]: the longest proper border of Codes[0, j)
};
TPhraseCodes MakePhraseCodes(std::vector<uint32_t> Codes);

// The matcher of one phrase in one encoding. TCodec provides:
//   Unit, Before, After                  as the drivers need them;
//   Read(Buf, P, Len) -> TTextChar       the character at the character start P;
//   NextCandidate(Buf, Len, From, Limit, Origin)
//                                        the next start in [From, Limit) worth
//                                        comparing that begins a character, or Limit;
//   Accept(Buf, Len, S, E, Origin)       the character and word rules of a
//                                        complete occurrence [S, E);
//   Finish(Buf, Len, Limit, Origin)      the end of one call (state to carry on).
// A partial match at the end of one call is carried into the next, in text
// offsets, so a phrase longer than a block costs no more than a short one.
template <typename TCodec>
struct TPhraseScanner {
  static constexpr size_t Unit = TCodec::Unit, Before = TCodec::Before, After = TCodec::After;
  TCodec Codec;
  TPhraseCodes Phrase;
  size_t MinSpan = 0;  // bytes an occurrence takes at least
  size_t MaxSpan = 0;  // and at most

  template <typename TFound>
  bool Scan(const uint8_t* Buf, size_t Len, size_t From, size_t Limit, uint64_t Origin, TFound&& Found) {
    const std::vector<uint32_t>& Codes = Phrase.Codes;
    const size_t M = Codes.size();
    size_t S = From, P = From, J = 0;
    if (FMatched > 0 && FStart >= Origin + From) {
      S = static_cast<size_t>(FStart - Origin);
      P = static_cast<size_t>(FPos - Origin);
      J = FMatched;
    }
    FMatched = 0;
    while (true) {
      if (J == 0) {
        S = Codec.NextCandidate(Buf, Len, S, Limit, Origin);
        if (S >= Limit) break;
        P = S;
      } else if (S >= Limit) {
        FStart = Origin + S;
        FPos = Origin + P;
        FMatched = J;
        break;
      }
      while (J < M && P < Len) {
        const TTextChar C = Codec.Read(Buf, P, Len);
        if (C.Code != Codes[J]) break;
        P += C.Length;
        ++J;
      }
      if (J == M && Codec.Accept(Buf, Len, S, P, Origin) && Found(Origin + S, Origin + P)) return true;
      if (J == 0) {
        S += Unit;
        continue;
      }
      const size_t Keep = Phrase.Border[J];
      for (size_t K = J - Keep; K > 0; --K) S += Codec.Read(Buf, S, Len).Length;
      J = Keep;
    }
    Codec.Finish(Buf, Len, Limit, Origin);
    return false;
  }

private:
  uint64_t FStart = 0, FPos = 0;
  size_t FMatched = 0;
};

// --- Shared rules --------------------------------------------------------------

inline bool IsContinuation(uint8_t B) { return (B & 0xC0) == 0x80; }

inline size_t Utf8SequenceLength(uint8_t Lead) {
  if (Lead < 0x80) return 1;
  if (Lead >= 0xC2 && Lead <= 0xDF) return 2;
  if (Lead >= 0xE0 && Lead <= 0xEF) return 3;
  if (Lead >= 0xF0 && Lead <= 0xF4) return 4;
  return 0;
}

// The code point of the UTF-8 character at Text[0] (at most Count bytes)
// and its length, or (InvalidByteCode + byte, 1) for a byte that begins no
// valid character.
TTextChar DecodeUtf8(const uint8_t* Text, size_t Count);

// The code point of the character that is exactly Bytes[0, Count), or
// U+FFFD when those bytes are not one valid character.
inline char32_t DecodeExact(const uint8_t* Bytes, size_t Count) {
  if (Count == 0 || Utf8SequenceLength(Bytes[0]) != Count) return NotACharacter;
  const TTextChar C = DecodeUtf8(Bytes, Count);
  return C.Code >= InvalidByteCode ? NotACharacter : C.Code;
}

// Whether the code point C is no letter or digit: NonWord (WideNonWord) in
// the basic plane, the Unicode classes beyond it (CJK extension B...).
inline bool IsNonWordCode(const uint8_t* NonWord, const TCharTables& T, char32_t C) {
  return C < 0x10000 ? NonWord[C] != 0 : !IsWordCodePoint(T, C);
}

// --- ANSI (a single-byte locale): bytes ----------------------------------------

struct TAnsiCodec {
  static constexpr size_t Unit = 1, Before = 1, After = 1;
  const uint8_t* Map;
  const uint8_t* NonWord;
  bool WholeWord;
  TProbe Probe;
  uint8_t Target;  // Map of the probe byte

  TTextChar Read(const uint8_t* Buf, size_t P, size_t) const { return {Map[Buf[P]], 1}; }
  size_t NextCandidate(const uint8_t* Buf, size_t, size_t From, size_t Limit, uint64_t) const {
    return NextByteCandidate(Buf, From, Limit, Probe, Map, Target);
  }
  bool Accept(const uint8_t* Buf, size_t Len, size_t S, size_t E, uint64_t Origin) const {
    if (!WholeWord) return true;
    const uint8_t Prev = (S == 0 && Origin == 0) ? 0 : Buf[S - 1];
    const uint8_t Next = E < Len ? Buf[E] : 0;
    return NonWord[Prev] != 0 && NonWord[Next] != 0;
  }
  void Finish(const uint8_t*, size_t, size_t, uint64_t) {}
};

// --- UTF-8 -----------------------------------------------------------------------

// Two ways: a phrase whose every character is ASCII or alone in its fold
// class (any phrase with csoCaseSensitive, a Chinese one, an English one) is
// compared byte by byte through the ASCII fold, with candidates from its
// rarest bytes; any other phrase (é, σ) character by character through the
// Unicode fold, with candidates from the first bytes its first character may
// take in the text.
struct TUtf8Codec {
  static constexpr size_t Unit = 1, Before = 4, After = 4;
  bool Decoded;
  const uint8_t* Map;      // byte by byte: AnsiExactMap or AnsiFoldMap
  const char16_t* Fold;    // decoded: WideFoldMap
  const uint8_t* NonWord;  // WideNonWord
  const TCharTables* Tables;
  bool WholeWord;
  TProbe Probe;
  uint8_t Target;  // Map of the probe byte
  // Decoded: the bytes the first character of the phrase may begin with in
  // the text, for a probe without fast variants.
  std::array<uint8_t, 256> Leads{};

  TTextChar Read(const uint8_t* Buf, size_t P, size_t Len) const {
    if (!Decoded) return {Map[Buf[P]], 1};
    TTextChar C = DecodeUtf8(Buf + P, Len - P);
    if (C.Code < 0x10000)
      C.Code = Fold[C.Code];
    else if (C.Code < InvalidByteCode)
      C.Code = FoldCodePoint(*Tables, C.Code);
    return C;
  }
  size_t NextCandidate(const uint8_t* Buf, size_t, size_t From, size_t Limit, uint64_t) const {
    return Decoded ? NextByteCandidate(Buf, From, Limit, Probe, Leads.data(), 1)
                   : NextByteCandidate(Buf, From, Limit, Probe, Map, Target);
  }

  // A character ends right before S: its code point (0 at the start of the file).
  static char32_t CharBefore(const uint8_t* Buf, size_t S, uint64_t Origin) {
    if (S == 0 && Origin == 0) return 0;
    const size_t Floor = Origin == 0 ? 0 : S - std::min(S, Before);
    size_t J = S - 1;
    if (Buf[J] < 0x80) return Buf[J];
    while (J > Floor && IsContinuation(Buf[J]) && S - J < 4) --J;
    return DecodeExact(Buf + J, S - J);
  }
  static char32_t CharAt(const uint8_t* Buf, size_t E, size_t Len) {
    if (E >= Len) return 0;
    if (Buf[E] < 0x80) return Buf[E];
    const size_t Need = Utf8SequenceLength(Buf[E]);
    if (Need == 0 || E + Need > Len) return NotACharacter;
    return DecodeExact(Buf + E, Need);
  }

  bool Accept(const uint8_t* Buf, size_t Len, size_t S, size_t E, uint64_t Origin) const {
    // A match starts on a character: not on a continuation byte of a
    // sequence (a stray one right after an ASCII byte is a character).
    if (S > 0 && IsContinuation(Buf[S]) && Buf[S - 1] >= 0x80) return false;
    if (!WholeWord) return true;
    return IsNonWordCode(NonWord, *Tables, CharBefore(Buf, S, Origin)) &&
           IsNonWordCode(NonWord, *Tables, CharAt(Buf, E, Len));
  }
  void Finish(const uint8_t*, size_t, size_t, uint64_t) {}
};

// --- UTF-16: units -----------------------------------------------------------------

// Without csoCaseSensitive a surrogate pair is one character, folded whole
// (Deseret capitals find their small letters).
struct TWideCodec {
  static constexpr size_t Unit = 2, Before = 4, After = 4;
  const char16_t* Map;
  bool Swap;
  bool Pairs;  // fold surrogate pairs as characters
  const uint8_t* NonWord;
  const TCharTables* Tables;
  bool WholeWord;
  TProbe Probe;
  char16_t Target;  // Map of the probe unit

  char16_t UnitAt(const uint8_t* P) const {
    return Swap ? static_cast<char16_t>((P[0] << 8) | P[1]) : static_cast<char16_t>(P[0] | (P[1] << 8));
  }
  static bool IsHigh(char16_t U) { return (U & 0xFC00) == 0xD800; }
  static bool IsLow(char16_t U) { return (U & 0xFC00) == 0xDC00; }
  static char32_t Join(char16_t High, char16_t Low) { return 0x10000 + ((High - 0xD800u) << 10) + (Low - 0xDC00u); }
  TTextChar Read(const uint8_t* Buf, size_t P, size_t Len) const {
    const char16_t U = UnitAt(Buf + P);
    if (Pairs && IsHigh(U) && P + 4 <= Len && IsLow(UnitAt(Buf + P + 2)))
      return {FoldCodePoint(*Tables, Join(U, UnitAt(Buf + P + 2))), 4};
    return {Map[U], 2};
  }
  size_t NextCandidate(const uint8_t* Buf, size_t, size_t From, size_t Limit, uint64_t) const {
    if (From >= Limit) return Limit;
    const uint8_t* Base = Buf + From + 2 * Probe.Rare;
    const size_t Count = (Limit - From) / 2;
    size_t Hit = 0;
    if (Probe.Variants != 0) {
      Hit = FindEitherUnit(Base, Count, Probe.A, Probe.B);
    } else {
      while (Hit < Count && Map[UnitAt(Base + 2 * Hit)] != Target) ++Hit;
    }
    return Hit >= Count ? Limit : From + 2 * Hit;
  }
  bool Accept(const uint8_t* Buf, size_t Len, size_t S, size_t E, uint64_t Origin) const {
    if (!WholeWord) return true;
    // The characters around, a surrogate pair taken whole.
    char32_t Prev = (S == 0 && Origin == 0) ? 0 : UnitAt(Buf + S - 2);
    if (IsLow(static_cast<char16_t>(Prev)) && (S >= 4 || Origin > 0) && IsHigh(UnitAt(Buf + S - 4)))
      Prev = Join(UnitAt(Buf + S - 4), static_cast<char16_t>(Prev));
    char32_t Next = E + 2 <= Len ? UnitAt(Buf + E) : 0;
    if (IsHigh(static_cast<char16_t>(Next)) && E + 4 <= Len && IsLow(UnitAt(Buf + E + 2)))
      Next = Join(static_cast<char16_t>(Next), UnitAt(Buf + E + 2));
    return IsNonWordCode(NonWord, *Tables, Prev) && IsNonWordCode(NonWord, *Tables, Next);
  }
  void Finish(const uint8_t*, size_t, size_t, uint64_t) {}
};

// --- Legacy (GB18030): one-, two- and four-byte characters -------------------------

// Single-byte ASCII letters fold as bytes; a two- or four-byte character
// folds as the Unicode character it stands for (through the decode table),
// never byte by byte, so a trail byte that looks like a letter never folds.
// A phrase without a multi-byte character that has case partners (a Chinese
// one) compares multi-byte characters by their bytes and finds candidates by
// its rarest bytes; any other (é, σ in GB18030) decodes and folds, and finds
// candidates by the lead bytes its first character may take.
// Matches begin on characters: a walker cuts the text into characters ahead
// of the candidates (resuming after a byte that is always a character of its
// own), its position carried from call to call in text offsets.
struct TLegacyCodec {
  static constexpr size_t Unit = 1, Before = 4, After = 4;
  static constexpr uint32_t FoldedCode = 0x200000;  // + a folded Unicode value
  bool Exact;
  bool Decoded;
  const char16_t* Fold;      // WideFoldMap
  const uint8_t* FoldAlone;  // WideFoldAlone
  const uint8_t* NonWord;    // WideNonWord
  const TCharTables* Tables;
  const TLegacyTable* Table;
  bool WholeWord;
  TProbe Probe;
  const uint8_t* ProbeMap;  // the probe's fold (ASCII letters, or identity)
  uint8_t ProbeTarget;
  std::array<uint8_t, 256> Leads{};  // Decoded: the bytes an occurrence may begin with
  uint64_t WalkNext = 0;             // a character starts here, and every start before it is known
  uint64_t WalkPrev = 0;             // where the character before WalkNext starts (when WalkNext > 0)

  uint32_t CodeOf(const uint8_t* Bytes, size_t Length) const {
    const uint8_t B = Bytes[0];
    if (Length == 1) {
      if (B >= 0x80) return InvalidByteCode + B;
      return (!Exact && B >= 'A' && B <= 'Z') ? B + ('a' - 'A') : B;
    }
    if (Decoded) {
      const char32_t C = Table->Decode(Bytes, Length);
      if (C >= 0x80 && C != NotACharacter && !FoldsAlone(*Tables, C)) return FoldedCode + FoldCodePoint(*Tables, C);
    }
    uint32_t Code = 0;
    for (size_t I = 0; I < Length; ++I) Code = (Code << 8) | Bytes[I];
    return Length == 2 ? 0x10000 + Code : Code;  // four bytes: at least 0x81300000
  }
  TTextChar Read(const uint8_t* Buf, size_t P, size_t Len) const {
    const size_t Length = LegacyCharLength(Buf + P, Len - P);
    return {CodeOf(Buf + P, Length), Length};
  }

  // The drivers keep Before bytes ahead of every start, so the walker never
  // falls behind the buffer.
  void WalkTo(const uint8_t* Buf, size_t Len, size_t T, uint64_t Origin) {
    size_t W = WalkNext >= Origin ? static_cast<size_t>(WalkNext - Origin) : 0;
    if (W >= T) return;
    for (size_t Y = T; Y > W; --Y) {
      if (IsLegacySyncByte(Buf[Y - 1])) {
        WalkPrev = Origin + Y - 1;
        W = Y;
        break;
      }
    }
    while (W < T) {
      WalkPrev = Origin + W;
      W += LegacyCharLength(Buf + W, Len - W);
    }
    WalkNext = Origin + W;
  }
  size_t NextCandidate(const uint8_t* Buf, size_t Len, size_t From, size_t Limit, uint64_t Origin) {
    for (size_t S = From;; ++S) {
      S = Decoded ? NextByteCandidate(Buf, S, Limit, Probe, Leads.data(), 1)
                  : NextByteCandidate(Buf, S, Limit, Probe, ProbeMap, ProbeTarget);
      if (S >= Limit) return Limit;
      WalkTo(Buf, Len, S, Origin);
      if (WalkNext == Origin + S) return S;
    }
  }
  bool IsNonWord(const uint8_t* Bytes, size_t Length) const {
    return IsNonWordCode(NonWord, *Tables, Table->Decode(Bytes, Length));
  }
  bool Accept(const uint8_t* Buf, size_t Len, size_t S, size_t E, uint64_t Origin) {
    if (!WholeWord) return true;
    WalkTo(Buf, Len, S, Origin);
    if (WalkNext > 0) {
      const size_t Prev = static_cast<size_t>(WalkPrev - Origin);
      if (!IsNonWord(Buf + Prev, S - Prev)) return false;
    }
    return E >= Len || IsNonWord(Buf + E, LegacyCharLength(Buf + E, Len - E));
  }
  void Finish(const uint8_t* Buf, size_t Len, size_t Limit, uint64_t Origin) { WalkTo(Buf, Len, Limit, Origin); }
};

// --- Setting up the scanners ---------------------------------------------------

// The form of the phrase searched in a file without a mark read as UTF-8, and
// as legacy text (none when the legacy code page cannot write the phrase).
std::string_view Utf8Form(const TStringVariants& V);
std::optional<std::string_view> LegacyForm(const TStringVariants& V);

using TAnsiScanner = TPhraseScanner<TAnsiCodec>;
using TUtf8Scanner = TPhraseScanner<TUtf8Codec>;
using TWideScanner = TPhraseScanner<TWideCodec>;
using TLegacyScanner = TPhraseScanner<TLegacyCodec>;

// Each scanner keeps its own copy of the phrase's codes and carries the state
// of one pass over one text.
TAnsiScanner MakeAnsiScanner(std::string_view Phrase, TContentSearchOptions Options);
TUtf8Scanner MakeUtf8Scanner(std::string_view Phrase, TContentSearchOptions Options);
TWideScanner MakeWideScanner(std::u16string_view Phrase, bool Swap, TContentSearchOptions Options);
// Legacy text in CodePage (an iconv name, LegacyText.h).
TLegacyScanner MakeLegacyScanner(std::string_view Phrase, const std::string& CodePage, TContentSearchOptions Options);

}  // namespace zelk::content
