#pragma once
// How the content search looks at bytes: the probe that finds candidate
// starts fast, the drivers that feed a stream block by block (keeping the
// unscanned tail, so that an occurrence straddling two blocks is seen whole)
// or a window of a mapped file chunk by chunk, and the three scanners that confirm a
// candidate with the case and whole-word rules of ANSI, UTF-8 and UTF-16 text.
// Internal to ContentSearch.cpp; ContentSearch.h is the public face.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "AbortTest.h"
#include "ByteScan.h"
#include "ContentCriteria.h"
#include "ContentSearch.h"

namespace zelk::content {

inline constexpr char16_t NotACharacter = 0xFFFD;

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

// --- The block driver --------------------------------------------------------

// Reads Stream in blocks behind the unconsumed tail of the previous block and
// hands each buffer to Scanner.Scan(Buf, Len, From, Limit, FileStart),
// which tests the candidate starts in [From, Limit). Everything a test may
// look at (Before bytes before a start, the phrase and After bytes after it)
// lies in the buffer; beyond Len at the end of the file there is nothing.
// Starts are multiples of Unit counted from the first byte of the stream.
template <typename TScanner>
bool RunBlocks(TInputStream& Stream, const TScanner& Scanner, size_t Length, const TAbortTest& Abort) {
  constexpr size_t Unit = TScanner::Unit;
  constexpr size_t Before = TScanner::Before;
  constexpr size_t After = TScanner::After;
  const size_t Block = std::max<size_t>(ContentBlockSize(), 1);
  const std::unique_ptr<uint8_t[]> Buffer(new uint8_t[Block + Before + Length + After + 2 * Unit]);
  uint8_t* Buf = Buffer.get();
  size_t Len = 0;
  size_t From = 0;
  bool FileStart = true;
  while (true) {
    if (Abort()) return false;
    const size_t Got = Stream.Read(Buf + Len, Block);
    const bool Eof = Got == 0;
    Len += Got;
    const size_t Usable = Len - Len % Unit;
    const size_t Need = Length + (Eof ? 0 : After);
    const size_t Limit = std::max(From, Usable >= Need ? Usable - Need + Unit : 0);
    if (Limit > From && Scanner.Scan(Buf, Usable, From, Limit, FileStart)) return true;
    if (Eof) return false;
    size_t Drop = Limit > Before ? Limit - Before : 0;
    Drop -= Drop % Unit;
    std::memmove(Buf, Buf + Drop, Len - Drop);
    Len -= Drop;
    From = Limit - Drop;
    if (Drop > 0) FileStart = false;
  }
}

// A stretch of text that is all in memory (a window of a mapped file): Len
// bytes at Data, of which the candidate starts [From, To) are tested.
// FileStart: Data[0] is the first byte of the text. A window that does not
// end the text holds the bytes a test looks at before From and beyond To.
struct TRegion {
  const uint8_t* Data;
  size_t Len;
  size_t From;
  size_t To;
  bool FileStart;
};

// Scans a region in blocks, so that Abort is asked between them.
template <typename TScanner>
bool RunRegion(const TRegion& Region, const TScanner& Scanner, size_t Length, const TAbortTest& Abort) {
  constexpr size_t Unit = TScanner::Unit;
  const size_t Usable = Region.Len - Region.Len % Unit;
  if (Usable < Length) return false;
  const size_t End = std::min(Region.To, Usable - Length + Unit);
  size_t Block = std::max<size_t>(ContentBlockSize(), Unit);
  Block -= Block % Unit;
  for (size_t From = Region.From; From < End; From += Block) {
    if (Abort()) return false;
    if (Scanner.Scan(Region.Data, Usable, From, std::min(End, From + Block), Region.FileStart)) return true;
  }
  return false;
}

// Two phrases in one pass over a region: each block is scanned for the second
// right after the first, while it is still in the cache.
template <typename TFirst, typename TSecond>
bool RunRegionForEither(const TRegion& Region, const TFirst& First, size_t FirstLength, const TSecond& Second,
                        size_t SecondLength, const TAbortTest& Abort) {
  static_assert(TFirst::Unit == 1 && TSecond::Unit == 1);
  const size_t Len = Region.Len;
  const auto EndFor = [&](size_t Length) { return std::min(Region.To, Len >= Length ? Len - Length + 1 : 0); };
  const size_t FirstEnd = EndFor(FirstLength), SecondEnd = EndFor(SecondLength);
  const size_t Block = std::max<size_t>(ContentBlockSize(), 1);
  for (size_t From = Region.From; From < std::max(FirstEnd, SecondEnd); From += Block) {
    if (Abort()) return false;
    if (From < FirstEnd && First.Scan(Region.Data, Len, From, std::min(FirstEnd, From + Block), Region.FileStart))
      return true;
    if (From < SecondEnd &&
        Second.Scan(Region.Data, Len, From, std::min(SecondEnd, From + Block), Region.FileStart))
      return true;
  }
  return false;
}

// Calls Check(start) for every candidate start in [From, Limit) whose probe
// byte(s) match, until Check answers true.
template <typename TCheck>
bool ForEachByteCandidate(const uint8_t* Buf, size_t From, size_t Limit, const TProbe& Probe, const uint8_t* Map,
                          uint8_t Target, TCheck&& Check) {
  if (Probe.HasPair) {
    size_t S = From;
    while (S < Limit) {
      S += FindPair(Buf + S, Limit - S, Probe.Pair);
      if (S >= Limit) return false;
      if (Check(S)) return true;
      ++S;
    }
    return false;
  }
  const uint8_t* P = Buf + From + Probe.Rare;
  const uint8_t* End = Buf + Limit + Probe.Rare;
  while (P < End) {
    if (Probe.Variants == 1) {
      P = FindByte(P, End, static_cast<uint8_t>(Probe.A));
    } else if (Probe.Variants == 2) {
      P = FindEitherByte(P, End, static_cast<uint8_t>(Probe.A), static_cast<uint8_t>(Probe.B));
    } else {
      while (P < End && Map[*P] != Target) ++P;
    }
    if (P >= End) return false;
    if (Check(static_cast<size_t>(P - Buf) - Probe.Rare)) return true;
    ++P;
  }
  return false;
}

inline bool EqualMapped(const uint8_t* Text, const uint8_t* Phrase, size_t Length, const uint8_t* Map, bool Exact) {
  if (Exact) return std::memcmp(Text, Phrase, Length) == 0;
  for (size_t I = 0; I < Length; ++I)
    if (Map[Text[I]] != Map[Phrase[I]]) return false;
  return true;
}
inline bool IsContinuation(uint8_t B) { return (B & 0xC0) == 0x80; }

inline size_t Utf8SequenceLength(uint8_t Lead) {
  if (Lead < 0x80) return 1;
  if (Lead >= 0xC2 && Lead <= 0xDF) return 2;
  if (Lead >= 0xE0 && Lead <= 0xEF) return 3;
  if (Lead >= 0xF0 && Lead <= 0xF4) return 4;
  return 0;
}
// The first UTF-16 unit of the character that is exactly Bytes[0, Count), or
// U+FFFD when those bytes are not one valid character.
inline char16_t DecodeExact(const uint8_t* Bytes, size_t Count) {
  if (Count == 0 || Utf8SequenceLength(Bytes[0]) != Count) return NotACharacter;
  return Utf8CharToWide(reinterpret_cast<const char*>(Bytes), Count);
}

// --- ANSI: bytes, byte boundaries ---------------------------------------------

struct TAnsiScanner {
  static constexpr size_t Unit = 1, Before = 1, After = 1;
  const uint8_t* Phrase;
  size_t Length;
  const uint8_t* Map;
  bool Exact;
  bool WholeWord;
  const uint8_t* NonWord;
  TProbe Probe;

  bool Scan(const uint8_t* Buf, size_t Len, size_t From, size_t Limit, bool FileStart) const {
    return ForEachByteCandidate(Buf, From, Limit, Probe, Map, Map[Phrase[Probe.Rare]], [&](size_t S) {
      if (!EqualMapped(Buf + S, Phrase, Length, Map, Exact)) return false;
      if (!WholeWord) return true;
      const uint8_t Prev = (S == 0 && FileStart) ? 0 : Buf[S - 1];
      const size_t E = S + Length;
      const uint8_t Next = E < Len ? Buf[E] : 0;
      return NonWord[Prev] != 0 && NonWord[Next] != 0;
    });
  }
};

// --- UTF-8: bytes, character boundaries ---------------------------------------

struct TUtf8Scanner {
  static constexpr size_t Unit = 1, Before = 4, After = 4;
  const uint8_t* Phrase;
  size_t Length;
  const uint8_t* Map;
  bool Exact;
  bool WholeWord;
  const uint8_t* NonWord;  // WideNonWord
  TProbe Probe;

  // A character ends right before S: the unit it starts with (0 at the start
  // of the file).
  static char16_t CharBefore(const uint8_t* Buf, size_t S, bool FileStart) {
    if (S == 0) return 0;
    const size_t Floor = FileStart ? 0 : S - Before;
    size_t J = S - 1;
    if (Buf[J] < 0x80) return Buf[J];
    while (J > Floor && IsContinuation(Buf[J]) && S - J < 4) --J;
    return DecodeExact(Buf + J, S - J);
  }

  static char16_t CharAt(const uint8_t* Buf, size_t E, size_t Len) {
    if (E >= Len) return 0;
    if (Buf[E] < 0x80) return Buf[E];
    const size_t Need = Utf8SequenceLength(Buf[E]);
    if (Need == 0 || E + Need > Len) return NotACharacter;
    return DecodeExact(Buf + E, Need);
  }

  bool Scan(const uint8_t* Buf, size_t Len, size_t From, size_t Limit, bool FileStart) const {
    return ForEachByteCandidate(Buf, From, Limit, Probe, Map, Map[Phrase[Probe.Rare]], [&](size_t S) {
      if (!EqualMapped(Buf + S, Phrase, Length, Map, Exact)) return false;
      // A match starts on a character: not on a continuation byte of a
      // sequence (a stray one right after an ASCII byte is a character).
      if (S > 0 && IsContinuation(Buf[S]) && Buf[S - 1] >= 0x80) return false;
      if (!WholeWord) return true;
      return NonWord[CharBefore(Buf, S, FileStart)] != 0 && NonWord[CharAt(Buf, S + Length, Len)] != 0;
    });
  }
};

// --- UTF-16: units, unit boundaries -------------------------------------------

struct TWideScanner {
  static constexpr size_t Unit = 2, Before = 2, After = 2;
  std::u16string_view Phrase;
  const char16_t* Map;
  bool Swap;
  bool WholeWord;
  const uint8_t* NonWord;
  TProbe Probe;

  char16_t UnitAt(const uint8_t* P) const {
    return Swap ? static_cast<char16_t>((P[0] << 8) | P[1]) : static_cast<char16_t>(P[0] | (P[1] << 8));
  }

  bool Scan(const uint8_t* Buf, size_t Len, size_t From, size_t Limit, bool FileStart) const {
    const size_t N = Phrase.size();
    const char16_t Target = Map[Phrase[Probe.Rare]];
    size_t U = From / 2;
    const size_t LimitUnits = Limit / 2;
    while (U < LimitUnits) {
      const uint8_t* Base = Buf + 2 * (U + Probe.Rare);
      size_t Hit;
      if (Probe.Variants != 0) {
        Hit = FindEitherUnit(Base, LimitUnits - U, Probe.A, Probe.B);
      } else {
        Hit = 0;
        while (Hit < LimitUnits - U && Map[UnitAt(Base + 2 * Hit)] != Target) ++Hit;
      }
      U += Hit;
      if (U >= LimitUnits) return false;
      const uint8_t* Start = Buf + 2 * U;
      bool Equal = true;
      for (size_t I = 0; I < N && Equal; ++I) Equal = Map[UnitAt(Start + 2 * I)] == Map[Phrase[I]];
      if (Equal) {
        if (!WholeWord) return true;
        const char16_t Prev = (U == 0 && FileStart) ? 0 : UnitAt(Start - 2);
        const size_t E = 2 * (U + N);
        const char16_t Next = E + 2 <= Len ? UnitAt(Buf + E) : 0;
        if (NonWord[Prev] != 0 && NonWord[Next] != 0) return true;
      }
      ++U;
    }
    return false;
  }
};

// --- Setting up the scanners ---------------------------------------------------

// The phrase must outlive the scanner.
TAnsiScanner MakeAnsiScanner(std::string_view Phrase, TContentSearchOptions Options);
TUtf8Scanner MakeUtf8Scanner(std::string_view Phrase, TContentSearchOptions Options);
TWideScanner MakeWideScanner(std::u16string_view Phrase, bool Swap, TContentSearchOptions Options);

}  // namespace zelk::content
