#include "ContentSearch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "ByteScan.h"
#include "CharTables.h"
#include "platform/CodePage.h"
#include "platform/MappedFile.h"

namespace zelk {
namespace {

std::atomic<size_t> GBlockSize{DefaultContentBlockSize};

constexpr char16_t NotACharacter = 0xFFFD;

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

TProbe ChooseByteProbe(const uint8_t* Phrase, size_t Length, const uint8_t* Map) {
  struct TChoice {
    size_t Index;
    int Count;
    int Cost;
    uint8_t Found[2];
  };
  std::vector<TChoice> Choices;  // once per file, not per block
  for (size_t I = 0; I < Length; ++I) {
    TChoice C{I, 0, 0, {0, 0}};
    const uint8_t Target = Map[Phrase[I]];
    for (int V = 0; V < 256; ++V) {
      if (Map[V] != Target) continue;
      if (C.Count < 2) C.Found[C.Count] = static_cast<uint8_t>(V);
      ++C.Count;
      C.Cost += ByteFrequencyRank(static_cast<uint8_t>(V));
    }
    if (C.Count > 2) C.Cost += 1000;  // usable, but only by the slow scan
    Choices.push_back(C);
  }
  std::stable_sort(Choices.begin(), Choices.end(), [](const TChoice& X, const TChoice& Y) { return X.Cost < Y.Cost; });
  TProbe Probe;
  const TChoice& Best = Choices.front();
  Probe.Rare = Best.Index;
  Probe.Variants = Best.Count > 2 ? 0 : Best.Count;
  Probe.A = Best.Found[0];
  Probe.B = Best.Count == 2 ? Best.Found[1] : Best.Found[0];
  // The second byte: the next rarest with another value.
  for (size_t K = 1; K < Choices.size() && Probe.Variants != 0; ++K) {
    const TChoice& Second = Choices[K];
    if (Second.Count > 2) break;
    if (Map[Phrase[Second.Index]] == Map[Phrase[Best.Index]] && K + 1 < Choices.size()) continue;
    Probe.HasPair = true;
    Probe.Pair = TBytePair{Best.Index, static_cast<uint8_t>(Probe.A), static_cast<uint8_t>(Probe.B), Second.Index,
                           Second.Found[0], Second.Count == 2 ? Second.Found[1] : Second.Found[0]};
    break;
  }
  return Probe;
}

uint16_t Swapped(uint16_t U) { return static_cast<uint16_t>((U >> 8) | (U << 8)); }

int UnitFrequencyRank(char16_t U) { return U < 0x80 ? ByteFrequencyRank(static_cast<uint8_t>(U)) : 100; }

// A, B are raw units as stored in the file, read in native order. Units are
// tried from the rarest guess on; the first whose fold class has at most two
// members is taken (finding the class means one pass over the fold table).
TProbe ChooseUnitProbe(std::u16string_view Phrase, const char16_t* Map, bool Swap) {
  std::vector<size_t> Order(Phrase.size());
  for (size_t I = 0; I < Order.size(); ++I) Order[I] = I;
  std::stable_sort(Order.begin(), Order.end(), [&](size_t X, size_t Y) {
    return UnitFrequencyRank(Phrase[X]) < UnitFrequencyRank(Phrase[Y]);
  });
  const bool Exact = Map[0x41] == 0x41;  // the identity map
  const bool NativeLittle = std::endian::native == std::endian::little;
  const auto Raw = [&](char16_t U) { return NativeLittle == !Swap ? uint16_t{U} : Swapped(U); };
  TProbe Probe;
  Probe.Rare = Order.front();  // slow scan when no unit has a small class
  for (size_t I : Order) {
    const char16_t Target = Map[Phrase[I]];
    int Count = 0;
    char16_t Found[2] = {Phrase[I], Phrase[I]};
    if (Exact) {
      Count = 1;
    } else {
      for (uint32_t C = 0; C < 65536 && Count <= 2; ++C) {
        if (Map[C] != Target) continue;
        if (Count < 2) Found[Count] = static_cast<char16_t>(C);
        ++Count;
      }
    }
    if (Count > 2) continue;
    Probe.Rare = I;
    Probe.Variants = Count;
    Probe.A = Raw(Found[0]);
    Probe.B = Raw(Count == 2 ? Found[1] : Found[0]);
    break;
  }
  return Probe;
}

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

// The same over bytes that are all in memory (a mapped file): the whole
// region is one buffer, scanned in blocks so that Abort is asked between them.
template <typename TScanner>
bool RunRegion(const uint8_t* Data, size_t Size, const TScanner& Scanner, size_t Length, const TAbortTest& Abort) {
  constexpr size_t Unit = TScanner::Unit;
  const size_t Usable = Size - Size % Unit;
  if (Usable < Length) return false;
  const size_t End = Usable - Length + Unit;
  size_t Block = std::max<size_t>(ContentBlockSize(), Unit);
  Block -= Block % Unit;
  for (size_t From = 0; From < End; From += Block) {
    if (Abort()) return false;
    if (Scanner.Scan(Data, Usable, From, std::min(End, From + Block), true)) return true;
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

bool EqualMapped(const uint8_t* Text, const uint8_t* Phrase, size_t Length, const uint8_t* Map, bool Exact) {
  if (Exact) return std::memcmp(Text, Phrase, Length) == 0;
  for (size_t I = 0; I < Length; ++I)
    if (Map[Text[I]] != Map[Phrase[I]]) return false;
  return true;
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

bool IsContinuation(uint8_t B) { return (B & 0xC0) == 0x80; }

size_t Utf8SequenceLength(uint8_t Lead) {
  if (Lead < 0x80) return 1;
  if (Lead >= 0xC2 && Lead <= 0xDF) return 2;
  if (Lead >= 0xE0 && Lead <= 0xEF) return 3;
  if (Lead >= 0xF0 && Lead <= 0xF4) return 4;
  return 0;
}

// The first UTF-16 unit of the character that is exactly Bytes[0, Count), or
// U+FFFD when those bytes are not one valid character.
char16_t DecodeExact(const uint8_t* Bytes, size_t Count) {
  if (Count == 0 || Utf8SequenceLength(Bytes[0]) != Count) return NotACharacter;
  return Utf8CharToWide(reinterpret_cast<const char*>(Bytes), Count);
}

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

TAnsiScanner MakeAnsiScanner(std::string_view Phrase, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  TAnsiScanner S{};
  S.Phrase = reinterpret_cast<const uint8_t*>(Phrase.data());
  S.Length = Phrase.size();
  S.Exact = (Options & csoCaseSensitive) != 0;
  S.Map = S.Exact ? T.AnsiExactMap : T.AnsiFoldMap;
  S.WholeWord = (Options & csoWholeWord) != 0;
  S.NonWord = T.AnsiNonWord;
  S.Probe = ChooseByteProbe(S.Phrase, S.Length, S.Map);
  return S;
}

TUtf8Scanner MakeUtf8Scanner(std::string_view Phrase, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  TUtf8Scanner S{};
  S.Phrase = reinterpret_cast<const uint8_t*>(Phrase.data());
  S.Length = Phrase.size();
  S.Exact = (Options & csoCaseSensitive) != 0;
  S.Map = S.Exact ? T.AnsiExactMap : T.AnsiFoldMap;
  S.WholeWord = (Options & csoWholeWord) != 0;
  S.NonWord = T.WideNonWord;
  S.Probe = ChooseByteProbe(S.Phrase, S.Length, S.Map);
  return S;
}

TWideScanner MakeWideScanner(std::u16string_view Phrase, bool Swap, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  TWideScanner S{};
  S.Phrase = Phrase;
  S.Map = (Options & csoCaseSensitive) != 0 ? T.WideExactMap : T.WideFoldMap;
  S.Swap = Swap;
  S.WholeWord = (Options & csoWholeWord) != 0;
  S.NonWord = T.WideNonWord;
  S.Probe = ChooseUnitProbe(Phrase, S.Map, Swap);
  return S;
}

// --- Files --------------------------------------------------------------------

// An open descriptor, closed on every way out.
class TFileHandle {
public:
  explicit TFileHandle(int Fd) : FFd(Fd) {}
  ~TFileHandle() {
    if (FFd >= 0) close(FFd);
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  int Fd() const { return FFd; }

private:
  int FFd;
};

size_t ReadUpTo(TInputStream& Stream, uint8_t* Buffer, size_t Count) {
  size_t Done = 0;
  while (Done < Count) {
    const size_t Got = Stream.Read(Buffer + Done, Count - Done);
    if (Got == 0) break;
    Done += Got;
  }
  return Done;
}

void Rewind(int Fd, off_t Offset) {
  if (lseek(Fd, Offset, SEEK_SET) != Offset) throw EReadError(std::string("Cannot seek: ") + std::strerror(errno));
}

// Which matcher reads a file, and for which form of the phrase, from the
// file's first bytes: a byte-order mark picks one; without a mark the phrase
// as typed (UTF-8 rules in a UTF-8 locale) and then its legacy form.
struct TPlan {
  size_t Skip = 0;  // bytes of the mark
  enum class TKind { Wide, Utf8, Plain } Kind = TKind::Plain;
  bool Swap = false;
};

TPlan PlanFor(const uint8_t* Head, size_t Got) {
  if (Got >= 2 && Head[0] == 0xFF && Head[1] == 0xFE) return {2, TPlan::TKind::Wide, false};
  if (Got >= 2 && Head[0] == 0xFE && Head[1] == 0xFF) return {2, TPlan::TKind::Wide, true};
  if (Got >= 3 && Head[0] == 0xEF && Head[1] == 0xBB && Head[2] == 0xBF) return {3, TPlan::TKind::Utf8, false};
  return {};
}

bool HasLegacyForm(const TStringVariants& Variants) {
  return !Variants.Legacy.empty() && Variants.Legacy != Variants.Ansi;
}

std::atomic<size_t> GMapThreshold{DefaultContentMapThreshold};

// A mapped file, searched in place. Nothing in here may own a resource: a
// SIGBUS (the file shrank) leaves it with siglongjmp.
struct TMappedSearch {
  const uint8_t* Data;
  size_t Size;
  const TStringVariants* Variants;
  TContentSearchOptions Options;
  const TAbortTest* Abort;

  bool operator()() const {
    const TPlan Plan = PlanFor(Data, std::min<size_t>(Size, 3));
    const uint8_t* Text = Data + Plan.Skip;
    const size_t Length = Size - Plan.Skip;
    const TStringVariants& V = *Variants;
    switch (Plan.Kind) {
      case TPlan::TKind::Wide:
        if (V.Wide.empty()) return true;
        return RunRegion(Text, Length, MakeWideScanner(V.Wide, Plan.Swap, Options), 2 * V.Wide.size(), *Abort);
      case TPlan::TKind::Utf8:
        if (V.Utf8.empty()) return true;
        return RunRegion(Text, Length, MakeUtf8Scanner(V.Utf8, Options), V.Utf8.size(), *Abort);
      case TPlan::TKind::Plain: break;
    }
    if (V.Ansi.empty()) return true;
    const bool Found = LocaleIsUtf8()
                           ? RunRegion(Text, Length, MakeUtf8Scanner(V.Ansi, Options), V.Ansi.size(), *Abort)
                           : RunRegion(Text, Length, MakeAnsiScanner(V.Ansi, Options), V.Ansi.size(), *Abort);
    if (Found || !HasLegacyForm(V) || (*Abort)()) return Found;
    return RunRegion(Text, Length, MakeAnsiScanner(V.Legacy, Options), V.Legacy.size(), *Abort);
  }
};

bool SearchMapped(const TMappedFile& Map, const TStringVariants& Variants, TContentSearchOptions Options,
                  const TAbortTest& Abort) {
  TMappedSearch Search{Map.Data(), Map.Size(), &Variants, Options, &Abort};
  const TGuardedResult Result =
      RunGuarded([](void* Context) { return (*static_cast<const TMappedSearch*>(Context))(); }, &Search);
  if (Result == TGuardedResult::BusError) throw EReadError("The file shrank while it was read");
  return Result == TGuardedResult::True;
}

bool SearchOpenFile(int Fd, const TStringVariants& Variants, TContentSearchOptions Options,
                    const TAbortTest& Abort) {
  struct stat Info {};
  if (fstat(Fd, &Info) != 0) throw EReadError(std::string("Cannot examine file: ") + std::strerror(errno));
  if (!S_ISREG(Info.st_mode)) return false;

  // Large files are searched in place: no copy through a buffer.
  const auto Size = static_cast<uint64_t>(Info.st_size);
  if (sizeof(void*) >= 8 && Size > 0 && Size >= GMapThreshold.load(std::memory_order_relaxed)) {
    const TMappedFile Map(Fd, static_cast<size_t>(Size));
    if (Map.IsMapped()) return SearchMapped(Map, Variants, Options, Abort);
  }

  posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  TFdInputStream Stream(Fd);
  uint8_t Head[3] = {0, 0, 0};
  size_t Got = ReadUpTo(Stream, Head, 2);
  if (Got == 2 && Head[0] == 0xEF && Head[1] == 0xBB) Got += ReadUpTo(Stream, Head + 2, 1);
  const TPlan Plan = PlanFor(Head, Got);
  switch (Plan.Kind) {
    case TPlan::TKind::Wide:
      if (Got > Plan.Skip) Rewind(Fd, Plan.Skip);
      return SearchWideStream(Stream, Variants.Wide, Plan.Swap, Options, Abort);
    case TPlan::TKind::Utf8: return SearchUtf8Stream(Stream, Variants.Utf8, Options, Abort);
    case TPlan::TKind::Plain: break;
  }
  Rewind(Fd, 0);
  const bool Found = LocaleIsUtf8() ? SearchUtf8Stream(Stream, Variants.Ansi, Options, Abort)
                                    : SearchAnsiStream(Stream, Variants.Ansi, Options, Abort);
  if (Found || !HasLegacyForm(Variants) || Abort()) return Found;
  Rewind(Fd, 0);
  return SearchAnsiStream(Stream, Variants.Legacy, Options, Abort);
}

constexpr int ContentOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

[[noreturn]] void ThrowOpenError(const std::string& Name) {
  throw EFOpenError("Cannot open file \"" + Name + "\": " + std::strerror(errno));
}

}  // namespace

// --- Streams --------------------------------------------------------------------

size_t TMemoryInputStream::Read(void* Buffer, size_t Count) {
  const size_t N = std::min(Count, FData.size() - FPos);
  std::memcpy(Buffer, FData.data() + FPos, N);
  FPos += N;
  return N;
}

size_t TFdInputStream::Read(void* Buffer, size_t Count) {
  while (true) {
    const ssize_t Got = read(FFd, Buffer, Count);
    if (Got >= 0) return static_cast<size_t>(Got);
    if (errno != EINTR) throw EReadError(std::string("Read error: ") + std::strerror(errno));
  }
}

void SetContentMapThreshold(size_t Bytes) { GMapThreshold.store(Bytes); }

void SetContentBlockSize(size_t Bytes) { GBlockSize.store(Bytes == 0 ? DefaultContentBlockSize : Bytes); }
size_t ContentBlockSize() { return GBlockSize.load(std::memory_order_relaxed); }

char16_t Utf8CharToWide(const char* Bytes, size_t Count) {
  if (Count == 0) return 0;
  const auto* P = reinterpret_cast<const uint8_t*>(Bytes);
  const size_t Need = Utf8SequenceLength(P[0]);
  if (Need == 0 || Need > Count) return NotACharacter;
  if (Need == 1) return P[0];
  char32_t C = P[0] & (0xFF >> (Need + 1));
  for (size_t I = 1; I < Need; ++I) {
    if (!IsContinuation(P[I])) return NotACharacter;
    C = (C << 6) | (P[I] & 0x3F);
  }
  static constexpr char32_t MinOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (C < MinOfLength[Need] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) return NotACharacter;
  return C >= 0x10000 ? static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10)) : static_cast<char16_t>(C);
}

// --- Matchers -------------------------------------------------------------------

bool SearchAnsiStream(TInputStream& Stream, std::string_view Phrase, TContentSearchOptions Options,
                      const TAbortTest& Abort) {
  if (Phrase.empty()) return true;
  return RunBlocks(Stream, MakeAnsiScanner(Phrase, Options), Phrase.size(), Abort);
}

bool SearchUtf8Stream(TInputStream& Stream, std::string_view Phrase, TContentSearchOptions Options,
                      const TAbortTest& Abort) {
  if (Phrase.empty()) return true;
  return RunBlocks(Stream, MakeUtf8Scanner(Phrase, Options), Phrase.size(), Abort);
}

bool SearchWideStream(TInputStream& Stream, std::u16string_view Phrase, bool Swap, TContentSearchOptions Options,
                      const TAbortTest& Abort) {
  if (Phrase.empty()) return true;
  return RunBlocks(Stream, MakeWideScanner(Phrase, Swap, Options), 2 * Phrase.size(), Abort);
}

bool FileContainsPhrase(const std::string& FileName, const TStringVariants& Variants,
                        TContentSearchOptions Options, const TAbortTest& Abort) {
  const TFileHandle File(open(FileName.c_str(), ContentOpenFlags));
  if (File.Fd() < 0) ThrowOpenError(FileName);
  return SearchOpenFile(File.Fd(), Variants, Options, Abort);
}

bool FileContainsPhraseAt(int FolderFd, const std::string& Name, const TStringVariants& Variants,
                          TContentSearchOptions Options, const TAbortTest& Abort) {
  const TFileHandle File(openat(FolderFd, Name.c_str(), ContentOpenFlags | O_NOFOLLOW));
  if (File.Fd() < 0) ThrowOpenError(Name);
  return SearchOpenFile(File.Fd(), Variants, Options, Abort);
}

}  // namespace zelk
