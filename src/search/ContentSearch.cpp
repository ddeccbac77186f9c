#include "ContentSearch.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

#include "ContentScanners.h"
#include "platform/CodePage.h"
#include "platform/ContentFile.h"
#include "platform/MappedFile.h"

namespace zelk {

using namespace content;

namespace {

std::atomic<size_t> GBlockSize{DefaultContentBlockSize};

// --- Files --------------------------------------------------------------------

size_t ReadUpTo(TInputStream& Stream, uint8_t* Buffer, size_t Count) {
  size_t Done = 0;
  while (Done < Count) {
    const size_t Got = Stream.Read(Buffer + Done, Count - Done);
    if (Got == 0) break;
    Done += Got;
  }
  return Done;
}

void Rewind(TContentFile& File, uint64_t Offset) {
  if (!File.Seek(Offset)) throw EReadError("Cannot seek: " + File.Error());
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
std::atomic<size_t> GMapWindow{DefaultContentMapWindow};

// Bytes a scanner may look at before a candidate start and after the end of
// an occurrence: at least the Before and After of every scanner, and a
// multiple of the UTF-16 unit.
constexpr size_t RegionLookAround = 4;

// The scanners of one file, made before the first window is searched (they
// own memory, which must not be made where a SIGBUS may jump out) and kept
// from window to window with the state they carry.
struct TFileScanners {
  std::optional<TWideScanner> Wide;
  std::optional<TUtf8Scanner> Utf8;
  std::optional<TAnsiScanner> Ansi;
  std::optional<TLegacyScanner> Legacy;

  TFileScanners(const TPlan& Plan, const TStringVariants& V, TContentSearchOptions Options) {
    switch (Plan.Kind) {
      case TPlan::TKind::Wide: Wide = MakeWideScanner(V.Wide, Plan.Swap, Options); return;
      case TPlan::TKind::Utf8: Utf8 = MakeUtf8Scanner(V.Utf8, Options); return;
      case TPlan::TKind::Plain: break;
    }
    if (LocaleIsUtf8()) Utf8 = MakeUtf8Scanner(V.Ansi, Options);
    else Ansi = MakeAnsiScanner(V.Ansi, Options);
    if (HasLegacyForm(V)) Legacy = MakeLegacyScanner(V.Legacy, Options);
  }
  // Bytes the longest occurrence of any form may take.
  size_t MaxSpan() const {
    size_t Span = 0;
    if (Wide) Span = std::max(Span, Wide->MaxSpan);
    if (Utf8) Span = std::max(Span, Utf8->MaxSpan);
    if (Ansi) Span = std::max(Span, Ansi->MaxSpan);
    if (Legacy) Span = std::max(Span, Legacy->MaxSpan);
    return Span;
  }
};

// One window of a mapped file, searched in place. Nothing in here may own a
// resource: a SIGBUS (the file shrank) leaves it with siglongjmp.
struct TMappedSearch {
  TRegion Region;
  TFileScanners* Scanners;
  const TAbortTest* Abort;

  bool operator()() const {
    TFileScanners& S = *Scanners;
    if (S.Wide) return RunRegion(Region, *S.Wide, *Abort, TStopAtFirst{});
    // The phrase as typed and its legacy form, in one pass.
    if (S.Legacy) {
      return S.Utf8 ? RunRegionForEither(Region, *S.Utf8, *S.Legacy, *Abort, TStopAtFirst{})
                    : RunRegionForEither(Region, *S.Ansi, *S.Legacy, *Abort, TStopAtFirst{});
    }
    return S.Utf8 ? RunRegion(Region, *S.Utf8, *Abort, TStopAtFirst{})
                  : RunRegion(Region, *S.Ansi, *Abort, TStopAtFirst{});
  }
};

// Searches a file of Size bytes mapped window by window, so that at most one
// window (plus the few bytes an occurrence may straddle) is mapped at a time
// and a huge file does not fill the process's memory. False when a window
// cannot be mapped (the caller then reads the file).
enum class TMappedAnswer { False, True, NotMapped };

TMappedAnswer SearchMapped(TContentFile& File, uint64_t Size, const TStringVariants& Variants,
                           TContentSearchOptions Options, const TAbortTest& Abort) {
  uint8_t Head[3] = {0, 0, 0};
  const int64_t Got = File.ReadAt(Head, sizeof Head, 0);
  if (Got < 0) throw EReadError("Read error: " + File.Error());
  // Within the size examined: a file that grew since then is searched no further.
  const TPlan Plan = PlanFor(Head, static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(Got), Size)));
  size_t Length = 0;  // of the phrase searched
  switch (Plan.Kind) {
    case TPlan::TKind::Wide: Length = Variants.Wide.size(); break;
    case TPlan::TKind::Utf8: Length = Variants.Utf8.size(); break;
    case TPlan::TKind::Plain: Length = Variants.Ansi.size(); break;
  }
  if (Length == 0) return TMappedAnswer::True;
  TFileScanners Scanners(Plan, Variants, Options);

  const size_t Page = TMappedFile::PageSize();
  const uint64_t Text = Plan.Skip;  // file offset of the text
  const uint64_t TextSize = Size - Plan.Skip;
  const size_t Window = (std::max<size_t>(GMapWindow.load(std::memory_order_relaxed), 1) + Page - 1) / Page * Page;
  const uint64_t Slack = Scanners.MaxSpan() + RegionLookAround;
  // The abort question remembers its answer, so that a stop inside one window
  // ends the search without asking again.
  bool Stopped = false;
  const TAbortTest AskAbort([&Abort, &Stopped] { return Stopped = Abort(); });
  for (uint64_t CandFrom = 0; CandFrom < TextSize; CandFrom += Window) {
    const uint64_t CandTo = std::min<uint64_t>(TextSize, CandFrom + Window);
    const uint64_t First = CandFrom == 0 ? 0 : CandFrom - RegionLookAround;  // text offsets
    const uint64_t Last = std::min<uint64_t>(TextSize, CandTo + Slack);
    const uint64_t MapOffset = (Text + First) / Page * Page;  // file offsets
    const TMappedFile Map(File.Fd(), MapOffset, static_cast<size_t>(Text + Last - MapOffset));
    if (!Map.IsMapped()) {
      if (CandFrom == 0) return TMappedAnswer::NotMapped;
      throw EReadError("Cannot map the file");
    }
    const TRegion Region{Map.Data() + (Text + First - MapOffset), static_cast<size_t>(Last - First),
                         static_cast<size_t>(CandFrom - First), static_cast<size_t>(CandTo - First), First};
    TMappedSearch Search{Region, &Scanners, &AskAbort};
    const TGuardedResult Result =
        RunGuarded([](void* Context) { return (*static_cast<const TMappedSearch*>(Context))(); }, &Search);
    if (Result == TGuardedResult::BusError) throw EReadError("The file shrank while it was read");
    if (Result == TGuardedResult::True) return TMappedAnswer::True;
    if (Stopped) return TMappedAnswer::False;
  }
  return TMappedAnswer::False;
}

// Searches a regular file opened by TContentFile for every form of the phrase.
bool SearchOpenFileForms(TContentFile& File, const TStringVariants& Variants, TContentSearchOptions Options,
                    const TAbortTest& Abort) {
  // Large files are searched in place: no copy through a buffer.
  const uint64_t Size = File.Size();
  if (Size > 0 && Size >= GMapThreshold.load(std::memory_order_relaxed)) {
    const TMappedAnswer Answer = SearchMapped(File, Size, Variants, Options, Abort);
    if (Answer != TMappedAnswer::NotMapped) return Answer == TMappedAnswer::True;
  }

  TFileInputStream Stream(File);
  uint8_t Head[3] = {0, 0, 0};
  size_t Got = ReadUpTo(Stream, Head, 2);
  if (Got == 2 && Head[0] == 0xEF && Head[1] == 0xBB) Got += ReadUpTo(Stream, Head + 2, 1);
  const TPlan Plan = PlanFor(Head, Got);
  switch (Plan.Kind) {
    case TPlan::TKind::Wide:
      if (Got > Plan.Skip) Rewind(File, Plan.Skip);
      return SearchWideStream(Stream, Variants.Wide, Plan.Swap, Options, Abort);
    case TPlan::TKind::Utf8: return SearchUtf8Stream(Stream, Variants.Utf8, Options, Abort);
    case TPlan::TKind::Plain: break;
  }
  Rewind(File, 0);
  const bool Found = LocaleIsUtf8() ? SearchUtf8Stream(Stream, Variants.Ansi, Options, Abort)
                                    : SearchAnsiStream(Stream, Variants.Ansi, Options, Abort);
  if (Found || !HasLegacyForm(Variants) || Abort()) return Found;
  Rewind(File, 0);
  return SearchLegacyStream(Stream, Variants.Legacy, Options, Abort);
}

// An ASCII phrase has no legacy form of its own, so a text without a mark is
// searched for it once, by the locale's rules. When that finds it in a file
// that is no UTF-8 (legacy text), the answer is the legacy matcher's, so
// that a trail byte that looks like the phrase does not count.
bool SearchOpenFile(TContentFile& File, const TStringVariants& Variants, TContentSearchOptions Options,
                    const TAbortTest& Abort) {
  if (!SearchOpenFileForms(File, Variants, Options, Abort)) return false;
  if (!Variants.Legacy.empty() || Variants.Ansi.empty() || !LocaleIsUtf8() || LegacyCodePage().empty()) return true;
  uint8_t Head[3] = {0, 0, 0};
  const int64_t Got = File.ReadAt(Head, sizeof Head, 0);
  if (Got < 0) throw EReadError("Read error: " + File.Error());
  if (PlanFor(Head, static_cast<size_t>(Got)).Kind != TPlan::TKind::Plain) return true;
  if (HeadLooksLikeUtf8(File, File.Size())) return true;
  Rewind(File, 0);
  TFileInputStream Stream(File);
  return SearchLegacyStream(Stream, Variants.Ansi, Options, Abort);
}

[[noreturn]] void ThrowOpenError(const std::string& Name, const std::string& Why) {
  throw EFOpenError("Cannot open file \"" + Name + "\": " + Why);
}

}  // namespace

// --- Streams --------------------------------------------------------------------

size_t TMemoryInputStream::Read(void* Buffer, size_t Count) {
  const size_t N = std::min(Count, FData.size() - FPos);
  std::memcpy(Buffer, FData.data() + FPos, N);
  FPos += N;
  return N;
}

size_t TFileInputStream::Read(void* Buffer, size_t Count) {
  const int64_t Got = FFile.Read(Buffer, Count);
  if (Got < 0) throw EReadError("Read error: " + FFile.Error());
  return static_cast<size_t>(Got);
}

void SetContentMapThreshold(size_t Bytes) { GMapThreshold.store(Bytes); }
void SetContentMapWindow(size_t Bytes) { GMapWindow.store(Bytes == 0 ? DefaultContentMapWindow : Bytes); }

void SetContentBlockSize(size_t Bytes) { GBlockSize.store(Bytes == 0 ? DefaultContentBlockSize : Bytes); }
size_t ContentBlockSize() { return GBlockSize.load(std::memory_order_relaxed); }

char16_t Utf8CharToWide(const char* Bytes, size_t Count) {
  if (Count == 0) return 0;
  const TTextChar C = DecodeUtf8(reinterpret_cast<const uint8_t*>(Bytes), Count);
  if (C.Code >= InvalidByteCode) return NotACharacter;
  return C.Code >= 0x10000 ? static_cast<char16_t>(0xD800 + ((C.Code - 0x10000) >> 10)) : static_cast<char16_t>(C.Code);
}

// --- Matchers -------------------------------------------------------------------

bool SearchAnsiStream(TInputStream& Stream, std::string_view Phrase, TContentSearchOptions Options,
                      const TAbortTest& Abort) {
  if (Phrase.empty()) return true;
  TAnsiScanner Scanner = MakeAnsiScanner(Phrase, Options);
  return RunBlocks(Stream, Scanner, Abort, TStopAtFirst{});
}

bool SearchUtf8Stream(TInputStream& Stream, std::string_view Phrase, TContentSearchOptions Options,
                      const TAbortTest& Abort) {
  if (Phrase.empty()) return true;
  TUtf8Scanner Scanner = MakeUtf8Scanner(Phrase, Options);
  return RunBlocks(Stream, Scanner, Abort, TStopAtFirst{});
}

bool SearchWideStream(TInputStream& Stream, std::u16string_view Phrase, bool Swap, TContentSearchOptions Options,
                      const TAbortTest& Abort) {
  if (Phrase.empty()) return true;
  TWideScanner Scanner = MakeWideScanner(Phrase, Swap, Options);
  return RunBlocks(Stream, Scanner, Abort, TStopAtFirst{});
}

bool SearchLegacyStream(TInputStream& Stream, std::string_view Phrase, TContentSearchOptions Options,
                        const TAbortTest& Abort) {
  if (Phrase.empty()) return true;
  TLegacyScanner Scanner = MakeLegacyScanner(Phrase, Options);
  return RunBlocks(Stream, Scanner, Abort, TStopAtFirst{});
}

namespace {

// Searches File when it is a regular file (TContentFile opens nothing else:
// opening a device can have effects of its own, whatever the flags).
bool SearchRegularFile(TContentFile File, const std::string& Name, const TStringVariants& Variants,
                       TContentSearchOptions Options, const TAbortTest& Abort) {
  if (File.NotRegular()) return false;
  if (!File.IsOpen()) ThrowOpenError(Name, File.Error());
  return SearchOpenFile(File, Variants, Options, Abort);
}

}  // namespace

bool FileContainsPhrase(const std::string& FileName, const TStringVariants& Variants,
                        TContentSearchOptions Options, const TAbortTest& Abort) {
  return SearchRegularFile(TContentFile::Open(FileName), FileName, Variants, Options, Abort);
}

bool FileContainsPhraseAt(int FolderFd, const std::string& Name, const TStringVariants& Variants,
                          TContentSearchOptions Options, const TAbortTest& Abort, bool KnownRegular) {
  return SearchRegularFile(TContentFile::OpenAt(FolderFd, Name, KnownRegular), Name, Variants, Options, Abort);
}

}  // namespace zelk
