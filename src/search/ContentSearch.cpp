#include "ContentSearch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ContentScanners.h"
#include "MemoryContent.h"
#include "TextReading.h"
#include "platform/CodePage.h"
#include "platform/ContentFile.h"

namespace zelk {

using namespace content;

namespace {

// --- Files --------------------------------------------------------------------

template <class TFile>
void Rewind(TFile& File, uint64_t Offset) {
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

bool IsAscii(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

bool IsUtf8Text(std::string_view Text) {
  TTextCheck Check(true, false);
  Check.Feed(reinterpret_cast<const uint8_t*>(Text.data()), Text.size());
  Check.Finish();
  return Check.Utf8();
}

}  // namespace

std::string_view content::Utf8Form(const TStringVariants& V) { return LocaleIsUtf8() ? V.Ansi : V.Utf8; }

std::optional<std::string_view> content::LegacyForm(const TStringVariants& V) {
  if (!V.Legacy.empty()) return V.Legacy;
  // No legacy form of its own: the same bytes there (ASCII, or the locale's
  // code page is the legacy one, or bytes that are no text of the locale and
  // are searched as they are), or none at all.
  if (IsAscii(V.Ansi) || LocaleCodePage() == V.LegacyCodePage || (LocaleIsUtf8() && !IsUtf8Text(V.Ansi))) return V.Ansi;
  return std::nullopt;
}

namespace {

// Bytes a scanner may look at before a candidate start and after the end of
// an occurrence: at least the Before and After of every scanner, and a
// multiple of the UTF-16 unit.
constexpr size_t RegionLookAround = 4;

// What one window of a pass leads to.
enum class TStep { More, Found, NotFound, Restart };

// The scanner of one file, made before the first window is searched and kept
// from window to window with the state it carries.
//
// A file with a mark is read in the mark's encoding. A file without one is
// read in one encoding (TextReading.h), in passes over the file: the first
// follows UTF-8; when the check proves that reading wrong (at once, in a
// later window or at the end), the next pass starts over from the first byte
// in the next reading (legacy text, then the bytes as they are). A match in a
// checked reading counts only once the whole file was checked, so a pass that
// found one still reads on, checking without searching.
class TFileScanners {
public:
  TFileScanners(const TPlan& Plan, const TStringVariants& V, TContentSearchOptions Options, size_t BlockSize)
      : FVariants(V), FOptions(Options), FBlockSize(std::max<size_t>(BlockSize, 1)) {
    switch (Plan.Kind) {
      case TPlan::TKind::Wide: Wide = MakeWideScanner(V.Wide, Plan.Swap, Options); return;
      case TPlan::TKind::Utf8: Utf8 = MakeUtf8Scanner(V.Utf8, Options); return;
      case TPlan::TKind::Plain: break;
    }
    FLegacyOn = !V.LegacyCodePage.empty();
    FAsciiPhrase = IsAscii(Utf8Form(V));
    // A phrase compared byte by byte (no character of it folds to other
    // bytes), the same bytes in the UTF-8 and the bytes reading, is first
    // searched unchecked (see Window).
    const std::string_view Form = Utf8Form(V);
    const TContentSearchOptions Loose = Options & ~csoWholeWord;
    Utf8 = MakeUtf8Scanner(Form, Loose);
    if (Utf8->Codec.Decoded || Form != V.Ansi || !IsUtf8Text(Form)) {
      Begin(TTextReading::Utf8);
    } else {
      FUnchecked = true;
      if (!FAsciiPhrase && FLegacyOn) {
        if (const std::optional<std::string_view> LegacyBytes = LegacyForm(V))
          LegacyRaw = MakeAnsiScanner(*LegacyBytes, Loose);
      }
    }
  }
  // Bytes of the phrase searched: none means it is found at once.
  static size_t PhraseLength(const TPlan& Plan, const TStringVariants& V) {
    switch (Plan.Kind) {
      case TPlan::TKind::Wide: return V.Wide.size();
      case TPlan::TKind::Utf8: return V.Utf8.size();
      case TPlan::TKind::Plain: break;
    }
    return V.Ansi.size();
  }
  // Bytes the longest occurrence of the current reading's form may take.
  size_t MaxSpan() const {
    size_t Span = 0;
    if (Wide) Span = std::max(Span, Wide->MaxSpan);
    if (Utf8) Span = std::max(Span, Utf8->MaxSpan);
    if (Ansi) Span = std::max(Span, Ansi->MaxSpan);
    if (Legacy) Span = std::max(Span, Legacy->MaxSpan);
    if (LegacyRaw) Span = std::max(Span, LegacyRaw->MaxSpan);
    return Span;
  }

  // Checks and searches the candidates [From, To) of one window; the
  // windows of a pass tile the text. Allocates nothing.
  TStep Window(const TRegion& Region, const TAbortTest& Abort) {
    if (FUnchecked) {
      // The first pass of a phrase compared byte by byte looks for its bytes
      // without the word rule and without checking the reading. Every
      // reading finds its occurrences among those bytes (or among the bytes
      // of the legacy form), so where there are none no reading finds the
      // phrase. An occurrence of an ASCII phrase that every reading finds
      // (or rejects) alike decides at once; any other asks for the checked pass.
      TAgreement First = TAgreement::No;
      RunRegion(Region, *Utf8, FBlockSize, Abort, [&](uint64_t Start, uint64_t End) {
        First = Agreement(Region, Start, End);
        return First != TAgreement::No;
      });
      if (First == TAgreement::Yes) return TStep::Found;
      if (First == TAgreement::Unknown ||
          (LegacyRaw && RunRegion(Region, *LegacyRaw, FBlockSize, Abort, TStopAtFirst{}))) {
        FUnchecked = false;
        FRecheck = true;
        return TStep::Restart;
      }
      return TStep::More;
    }
    if (!FCheck) {
      // A mark's encoding, or the bytes (the last reading): nothing can disprove it.
      if (!FMatched) {
        FMatched = Wide   ? RunRegion(Region, *Wide, FBlockSize, Abort, TStopAtFirst{})
                   : Utf8 ? RunRegion(Region, *Utf8, FBlockSize, Abort, TStopAtFirst{})
                          : RunRegion(Region, *Ansi, FBlockSize, Abort, TStopAtFirst{});
      }
      return FMatched ? TStep::Found : TStep::More;
    }
    // A block at a time, checked and then searched while it is in the cache.
    const size_t Block = FBlockSize;
    for (size_t From = Region.From; From < Region.To; From += Block) {
      TRegion Part = Region;
      Part.From = From;
      Part.To = std::min(Region.To, From + Block);
      FCheck->Feed(Region.Data + Part.From, Part.To - Part.From);
      if (!ReadingHolds()) return TStep::Restart;
      if (FMatched) continue;  // only checking on
      bool Everywhere = false;
      FMatched = Search(Part, Abort, Everywhere);
      if (Everywhere) return TStep::Found;
    }
    return TStep::More;
  }
  // The end of the text of a pass.
  TStep End() {
    if (FUnchecked) return TStep::NotFound;
    if (!FCheck) return FMatched ? TStep::Found : TStep::NotFound;
    FCheck->Finish();
    if (!ReadingHolds()) return TStep::Restart;
    return FMatched ? TStep::Found : TStep::NotFound;
  }
  // After Restart: the next reading, for a pass from the first byte.
  void Next() {
    if (std::exchange(FRecheck, false)) return Begin(TTextReading::Utf8);
    Begin(FReading == TTextReading::Utf8 && FLegacyOn ? TTextReading::Legacy : TTextReading::Bytes);
  }

  std::optional<TWideScanner> Wide;
  std::optional<TUtf8Scanner> Utf8;
  std::optional<TAnsiScanner> Ansi;
  std::optional<TLegacyScanner> Legacy;
  std::optional<TAnsiScanner> LegacyRaw;  // the unchecked pass: the legacy form's bytes

private:
  void Begin(TTextReading Reading) {
    FReading = Reading;
    FMatched = false;
    Utf8.reset();
    Ansi.reset();
    Legacy.reset();
    LegacyRaw.reset();
    FCheck.reset();
    switch (Reading) {
      case TTextReading::Utf8:
        Utf8 = MakeUtf8Scanner(Utf8Form(FVariants), FOptions);
        FCheck.emplace(true, false);
        break;
      case TTextReading::Legacy:
        if (const std::optional<std::string_view> Form = LegacyForm(FVariants))
          Legacy = MakeLegacyScanner(*Form, FVariants.LegacyCodePage, FOptions);
        FCheck.emplace(false, true);
        break;
      case TTextReading::Bytes: Ansi = MakeAnsiScanner(FVariants.Ansi, FOptions); break;
    }
  }
  bool ReadingHolds() const { return FReading == TTextReading::Utf8 ? FCheck->Utf8() : FCheck->Legacy(); }
  // Searches a checked reading for its first occurrence. Everywhere: every
  // reading finds that occurrence, so it counts whatever the rest of the
  // file holds.
  bool Search(const TRegion& Region, const TAbortTest& Abort, bool& Everywhere) {
    if (Utf8) {
      return RunRegion(Region, *Utf8, FBlockSize, Abort, [&](uint64_t Start, uint64_t End) {
        Everywhere = Agreement(Region, Start, End) == TAgreement::Yes;
        return true;
      });
    }
    if (Legacy) return RunRegion(Region, *Legacy, FBlockSize, Abort, TStopAtFirst{});
    return false;  // legacy text cannot hold the phrase
  }
  // An ASCII phrase is the same bytes in every reading; its occurrence in the
  // UTF-8 reading is one in the others too (Yes) when it begins on a
  // character of the legacy code page (counted from a byte that is always a
  // character of its own); with the word rule its neighbours must be ASCII,
  // and then decide alike everywhere (Yes, or No when they are letters).
  enum class TAgreement { Yes, No, Unknown };
  TAgreement Agreement(const TRegion& Region, uint64_t Start, uint64_t End) const {
    if (!FAsciiPhrase) return TAgreement::Unknown;
    const uint8_t* Data = Region.Data;
    const size_t S = static_cast<size_t>(Start - Region.Origin), E = static_cast<size_t>(End - Region.Origin);
    const bool AtTextStart = S == 0 && Region.Origin == 0;
    bool SingleBefore = !AtTextStart && Data[S - 1] < 0x80;
    if (FLegacyOn && !AtTextStart) {
      size_t W = S;
      while (W > 0 && !IsLegacySyncByte(Data[W - 1])) --W;
      if (W == 0 && Region.Origin != 0) return TAgreement::Unknown;  // no character start in view
      size_t Previous = S - 1;
      while (W < S) {
        Previous = W;
        W += LegacyCharLength(Data + W, Region.Len - W);
      }
      if (W != S) return TAgreement::Unknown;  // inside a legacy character
      SingleBefore = SingleBefore && Previous == S - 1;
    }
    if ((FOptions & csoWholeWord) == 0) return TAgreement::Yes;
    const bool AtTextEnd = E >= Region.Len;
    if (!(AtTextStart || SingleBefore) || !(AtTextEnd || Data[E] < 0x80)) return TAgreement::Unknown;
    const auto IsAsciiWord = [](uint8_t B) {
      return (B >= '0' && B <= '9') || (B >= 'A' && B <= 'Z') || (B >= 'a' && B <= 'z');
    };
    const bool Bounded = (AtTextStart || !IsAsciiWord(Data[S - 1])) && (AtTextEnd || !IsAsciiWord(Data[E]));
    return Bounded ? TAgreement::Yes : TAgreement::No;
  }

  const TStringVariants& FVariants;
  TContentSearchOptions FOptions;
  size_t FBlockSize;
  bool FLegacyOn = false;
  bool FAsciiPhrase = false;
  bool FUnchecked = false;  // the first pass, see Window
  bool FRecheck = false;    // the next pass repeats the UTF-8 reading, checked
  TTextReading FReading = TTextReading::Utf8;
  std::optional<TTextCheck> FCheck;
  bool FMatched = false;
};

// The buffer a thread reads files into, kept from file to file so that a
// search allocates no buffer per file; it grows to the largest size asked
// for. A search that begins while its thread's buffer is in use (from inside
// an abort test) gets a buffer of its own.
class TReadBuffer {
public:
  TReadBuffer() {
    if (std::exchange(Busy(), true)) FOwn = std::make_unique<std::vector<uint8_t>>();
  }
  ~TReadBuffer() {
    if (!FOwn) Busy() = false;
  }
  TReadBuffer(const TReadBuffer&) = delete;
  TReadBuffer& operator=(const TReadBuffer&) = delete;

  std::vector<uint8_t>& Bytes() { return FOwn ? *FOwn : Shared(); }

private:
  static bool& Busy() {
    thread_local bool InUse = false;
    return InUse;
  }
  static std::vector<uint8_t>& Shared() {
    thread_local std::vector<uint8_t> Buffer;
    return Buffer;
  }
  std::unique_ptr<std::vector<uint8_t>> FOwn;
};

// Reads File from its current position into Buffer[Have, Want) and answers
// how many bytes Buffer then holds. Read counts the bytes read so far; End
// is set at the end of the file. A short read that reaches the size the file
// had when it was opened is taken as its end, so a small file costs one read.
template <class TFile>
size_t Fill(TFile& File, uint8_t* Buffer, size_t Have, size_t Want, uint64_t& Read, bool& End) {
  while (Have < Want && !End) {
    const int64_t Got = File.Read(Buffer + Have, Want - Have);
    if (Got < 0) throw EReadError("Read error: " + File.Error());
    Have += static_cast<size_t>(Got);
    Read += static_cast<uint64_t>(Got);
    End = Got == 0 || (Have < Want && File.Size() > 0 && Read >= File.Size());
  }
  return Have;
}

// Searches a file (positioned at its start) by reading it window by window
// into the thread's buffer, each window behind the bytes of the previous one
// that a test may look back at or an occurrence may straddle, so the scanners
// see the text as one stretch and carry their state across.
// A file that fits in one window is read once, whatever the passes. TFile
// is an open TContentFile, or a TMemoryContent for bytes in memory.
template <class TFile>
bool SearchOpenFile(TFile& File, const TStringVariants& Variants, TContentSearchOptions Options,
                    const TAbortTest& Abort, const TContentReadOptions& ReadOptions) {
  size_t Window = std::max<size_t>(ReadOptions.ReadWindow, 4);
  Window += Window % 2;  // windows begin on UTF-16 units
  TReadBuffer Reserved;
  std::vector<uint8_t>& Buffer = Reserved.Bytes();
  if (Buffer.size() < Window) Buffer.resize(Window);
  uint64_t Read = 0;
  bool End = false;
  size_t Have = Fill(File, Buffer.data(), 0, Window, Read, End);

  const TPlan Plan = PlanFor(Buffer.data(), Have);
  if (TFileScanners::PhraseLength(Plan, Variants) == 0) return true;
  TFileScanners Scanners(Plan, Variants, Options, ReadOptions.BlockSize);

  // The abort question remembers its answer, so that a stop inside one window
  // ends the search without asking again.
  bool Stopped = false;
  const TAbortTest AskAbort([&Abort, &Stopped] { return Stopped = Abort(); });
  while (true) {  // one pass per reading
    // A window's candidates are followed by what their tests look at.
    const size_t Slack = Scanners.MaxSpan() + RegionLookAround;
    const size_t Capacity = RegionLookAround + Window + Slack;
    if (Buffer.size() < Capacity) Buffer.resize(Capacity);
    uint8_t* const Data = Buffer.data();
    size_t Base = std::min(Plan.Skip, Have);  // where the text begins in Data
    uint64_t Origin = 0;                      // the text offset of Data[Base]
    TStep Step = TStep::More;
    while (Step == TStep::More) {
      Have = Fill(File, Data, Have, Capacity, Read, End);
      const size_t Len = Have - Base;
      const size_t From = Origin == 0 ? 0 : RegionLookAround;
      const size_t To = End ? Len : Len - Slack;
      const TRegion Region{Data + Base, Len, From, To, Origin};
      Step = Scanners.Window(Region, AskAbort);
      if (Stopped) return false;
      if (Step != TStep::More) break;
      if (End) {
        Step = Scanners.End();
        break;
      }
      // The next window's candidates begin at To: keep what a test there looks
      // back at and what was read beyond it.
      const size_t Keep = To - RegionLookAround;
      std::memmove(Data, Data + Base + Keep, Len - Keep);
      Have = Len - Keep;
      Base = 0;
      Origin += Keep;
    }
    if (Step == TStep::Found) return true;
    if (Step == TStep::NotFound) return false;
    Scanners.Next();
    // The next pass starts at the first byte: still in the buffer when the
    // whole file is, else read again.
    if (Origin != 0 || !End) {
      Rewind(File, 0);
      Read = 0;
      End = false;
      Have = Fill(File, Data, 0, Window, Read, End);
    }
  }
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

char16_t Utf8CharToWide(const char* Bytes, size_t Count) {
  if (Count == 0) return 0;
  const TTextChar C = DecodeUtf8(reinterpret_cast<const uint8_t*>(Bytes), Count);
  if (C.Code >= InvalidByteCode) return NotACharacter;
  return C.Code >= 0x10000 ? static_cast<char16_t>(0xD800 + ((C.Code - 0x10000) >> 10)) : static_cast<char16_t>(C.Code);
}

// --- Matchers -------------------------------------------------------------------

bool SearchAnsiStream(TInputStream& Stream, std::string_view Phrase, TContentSearchOptions Options,
                      const TAbortTest& Abort, const TContentReadOptions& Read) {
  if (Phrase.empty()) return true;
  TAnsiScanner Scanner = MakeAnsiScanner(Phrase, Options);
  return RunBlocks(Stream, Scanner, Read.BlockSize, Abort, TStopAtFirst{});
}

bool SearchUtf8Stream(TInputStream& Stream, std::string_view Phrase, TContentSearchOptions Options,
                      const TAbortTest& Abort, const TContentReadOptions& Read) {
  if (Phrase.empty()) return true;
  TUtf8Scanner Scanner = MakeUtf8Scanner(Phrase, Options);
  return RunBlocks(Stream, Scanner, Read.BlockSize, Abort, TStopAtFirst{});
}

bool SearchWideStream(TInputStream& Stream, std::u16string_view Phrase, bool Swap, TContentSearchOptions Options,
                      const TAbortTest& Abort, const TContentReadOptions& Read) {
  if (Phrase.empty()) return true;
  TWideScanner Scanner = MakeWideScanner(Phrase, Swap, Options);
  return RunBlocks(Stream, Scanner, Read.BlockSize, Abort, TStopAtFirst{});
}

bool SearchLegacyStream(TInputStream& Stream, std::string_view Phrase, const std::string& CodePage,
                        TContentSearchOptions Options, const TAbortTest& Abort, const TContentReadOptions& Read) {
  if (Phrase.empty()) return true;
  TLegacyScanner Scanner = MakeLegacyScanner(Phrase, CodePage, Options);
  return RunBlocks(Stream, Scanner, Read.BlockSize, Abort, TStopAtFirst{});
}

namespace {

// Searches File when it is a regular file (TContentFile opens nothing else:
// opening a device can have effects of its own, whatever the flags).
bool SearchRegularFile(TContentFile File, const std::string& Name, const TStringVariants& Variants,
                       TContentSearchOptions Options, const TAbortTest& Abort, const TContentReadOptions& Read) {
  if (File.NotRegular()) return false;
  if (!File.IsOpen()) ThrowOpenError(Name, File.Error());
  return SearchOpenFile(File, Variants, Options, Abort, Read);
}

}  // namespace

bool FileContainsPhrase(const std::string& FileName, const TStringVariants& Variants, TContentSearchOptions Options,
                        const TAbortTest& Abort, const TContentReadOptions& Read) {
  return SearchRegularFile(TContentFile::Open(FileName), FileName, Variants, Options, Abort, Read);
}

bool FileContainsPhraseAt(int FolderFd, const std::string& Name, const TStringVariants& Variants,
                          TContentSearchOptions Options, const TAbortTest& Abort, bool KnownRegular,
                          const TContentReadOptions& Read) {
  return SearchRegularFile(TContentFile::OpenAt(FolderFd, Name, KnownRegular), Name, Variants, Options, Abort, Read);
}

bool BufferContainsPhrase(std::string_view Bytes, const TStringVariants& Variants, TContentSearchOptions Options,
                          const TAbortTest& Abort, const TContentReadOptions& Read) {
  TMemoryContent Content(Bytes);
  return SearchOpenFile(Content, Variants, Options, Abort, Read);
}

}  // namespace zelk
