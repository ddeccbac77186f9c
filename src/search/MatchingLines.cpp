#include "MatchingLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ContentScanners.h"
#include "ContentSearch.h"
#include "LegacyText.h"
#include "MemoryContent.h"
#include "platform/CodePage.h"
#include "platform/ContentFile.h"

namespace zelk {
namespace {

constexpr char32_t ReplacementChar = 0xFFFD;

void DecodeUtf8Text(std::string_view Text, std::string& Out) {
  const auto* P = reinterpret_cast<const uint8_t*>(Text.data());
  for (size_t I = 0; I < Text.size();) {
    const content::TTextChar C = content::DecodeUtf8(P + I, Text.size() - I);
    if (C.Code >= content::InvalidByteCode)
      AppendUtf8(Out, ReplacementChar);
    else
      Out.append(Text.data() + I, C.Length);
    I += C.Length;
  }
}

void DecodeLegacyText(std::string_view Text, const std::string& CodePage, std::string& Out) {
  const TLegacyTable& Table = TLegacyTable::For(CodePage);
  const auto* P = reinterpret_cast<const uint8_t*>(Text.data());
  for (size_t I = 0; I < Text.size();) {
    const size_t Length = LegacyCharLength(P + I, Text.size() - I);
    AppendUtf8(Out, Table.Decode(P + I, Length));
    I += Length;
  }
}

void DecodeUtf16Text(std::string_view Text, bool BigEndian, std::string& Out) {
  const auto* P = reinterpret_cast<const uint8_t*>(Text.data());
  const auto UnitAt = [&](size_t I) {
    return BigEndian ? static_cast<char16_t>((P[I] << 8) | P[I + 1]) : static_cast<char16_t>(P[I] | (P[I + 1] << 8));
  };
  const size_t Count = Text.size() - Text.size() % 2;
  for (size_t I = 0; I < Count; I += 2) {
    const char16_t U = UnitAt(I);
    if (U >= 0xD800 && U <= 0xDBFF && I + 3 < Count) {
      const char16_t Low = UnitAt(I + 2);
      if (Low >= 0xDC00 && Low <= 0xDFFF) {
        AppendUtf8(Out, 0x10000 + ((U - 0xD800) << 10) + (Low - 0xDC00));
        I += 2;
        continue;
      }
    }
    AppendUtf8(Out, U);
  }
}

// Up to Count bytes at Offset; fewer at the end of the file.
template <class TFile>
size_t ReadAt(TFile& File, uint8_t* Buffer, size_t Count, uint64_t Offset) {
  size_t Done = 0;
  while (Done < Count) {
    const int64_t Got = File.ReadAt(Buffer + Done, Count - Done, Offset + Done);
    if (Got < 0) throw EReadError("Read error: " + File.Error());
    if (Got == 0) break;
    Done += static_cast<size_t>(Got);
  }
  return Done;
}

// Byte ranges of a file read in increasing order through one buffer, so
// that many short lines cost few reads.
template <class TFile>
class TWindowReader {
public:
  explicit TWindowReader(TFile& File) : FFile(File), FBuffer(size_t{1} << 20) {}
  // Up to Length bytes at Start (fewer at the end of the file); valid until the next call.
  std::string_view Get(uint64_t Start, size_t Length) {
    if (Start < FStart || Start + Length > FStart + FLength) {
      if (Length > FBuffer.size()) FBuffer.resize(Length);
      FStart = Start;
      FLength = ReadAt(FFile, FBuffer.data(), FBuffer.size(), Start);
    }
    const size_t Offset = static_cast<size_t>(Start - FStart);
    return {reinterpret_cast<const char*>(FBuffer.data()) + Offset, std::min(Length, FLength - Offset)};
  }

private:
  TFile& FFile;
  std::vector<uint8_t> FBuffer;
  uint64_t FStart = 0;
  size_t FLength = 0;
};

// A line holding occurrences First to Last - 1: bytes [Start, End) of the file.
struct TLineSpan {
  uint64_t Number;
  uint64_t Start;
  uint64_t End;
  size_t First;
  size_t Last;
};

bool IsWide(TTextEncoding Encoding) { return Encoding == TTextEncoding::Utf16LE || Encoding == TTextEncoding::Utf16BE; }

// Cuts the text [TextOffset, TextEnd) into lines up to the line of the last
// occurrence and answers the lines that hold occurrences.
template <class TFile>
std::vector<TLineSpan> SpanLines(TFile& File, const TFileOccurrences& Found, uint64_t TextEnd) {
  std::vector<TLineSpan> Lines;
  const std::vector<TOccurrence>& Items = Found.Items;
  const bool Wide = IsWide(Found.Encoding);
  const bool BigEndian = Found.Encoding == TTextEncoding::Utf16BE;
  const size_t Unit = Wide ? 2 : 1;
  std::vector<uint8_t> Block(size_t{1} << 16);
  uint64_t LineStart = Found.TextOffset, Number = 1;
  size_t Next = 0;  // the first occurrence not yet placed
  const auto EndLine = [&](uint64_t End) {
    const size_t First = Next;
    while (Next < Items.size() && Items[Next].Offset <= End) ++Next;
    if (Next > First) Lines.push_back({Number, LineStart, End, First, Next});
  };
  for (uint64_t Pos = Found.TextOffset; Pos < TextEnd && Next < Items.size();) {
    const size_t Got =
        ReadAt(File, Block.data(), static_cast<size_t>(std::min<uint64_t>(Block.size(), TextEnd - Pos)), Pos);
    if (Got < Unit) break;
    const size_t Usable = Got - Got % Unit;
    for (size_t I = 0; I < Usable && Next < Items.size(); I += Unit) {
      if (!Wide) {  // straight to the next line feed
        const void* Feed = std::memchr(Block.data() + I, '\n', Usable - I);
        if (Feed == nullptr) break;
        I = static_cast<size_t>(static_cast<const uint8_t*>(Feed) - Block.data());
      } else if (BigEndian ? !(Block[I] == 0 && Block[I + 1] == '\n') : !(Block[I] == '\n' && Block[I + 1] == 0)) {
        continue;
      }
      EndLine(Pos + I);
      LineStart = Pos + I + Unit;
      ++Number;
    }
    Pos += Usable;
  }
  if (Next < Items.size()) EndLine(TextEnd);
  return Lines;
}

// Where a cut line is marked: "…".
constexpr const char* CutMark = "\u2026";

// The first character start of Raw at or before Limit (a character start),
// for a line shown from the middle.
size_t FirstCharStart(std::string_view Raw, size_t Limit, TTextEncoding Encoding) {
  const auto* P = reinterpret_cast<const uint8_t*>(Raw.data());
  Limit = std::min(Limit, Raw.size());
  switch (Encoding) {
    case TTextEncoding::Legacy:
      // Characters can be cut reliably only after a byte that is one of its own.
      for (size_t I = 0; I < Limit; ++I)
        if (IsLegacySyncByte(P[I])) return I + 1;
      return Limit;
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE: {
      const size_t High = Encoding == TTextEncoding::Utf16LE ? 1 : 0;
      return Limit >= 2 && (P[High] & 0xFC) == 0xDC ? 2 : 0;  // not on the second half of a pair
    }
    default: {
      size_t I = 0;
      while (I < Limit && I < 3 && content::IsContinuation(P[I])) ++I;
      return I;
    }
  }
}

// Raw without a UTF-8 or UTF-16 character the cut at its end left incomplete.
std::string_view DropCutCharacter(std::string_view Raw, TTextEncoding Encoding) {
  const auto* P = reinterpret_cast<const uint8_t*>(Raw.data());
  if (Encoding == TTextEncoding::Utf16LE || Encoding == TTextEncoding::Utf16BE) {
    const size_t High = Encoding == TTextEncoding::Utf16LE ? 1 : 0;
    if (Raw.size() >= 2 && (P[Raw.size() - 2 + High] & 0xFC) == 0xD8) Raw.remove_suffix(2);
    return Raw;
  }
  if (Encoding == TTextEncoding::Legacy) return Raw;
  for (size_t Back = 1; Back <= std::min<size_t>(3, Raw.size()); ++Back) {
    const uint8_t B = P[Raw.size() - Back];
    if (content::IsContinuation(B)) continue;
    if (B >= 0x80 && content::Utf8SequenceLength(B) > Back) Raw.remove_suffix(Back);
    break;
  }
  return Raw;
}

// Whether the unit at Offset is a carriage return.
template <class TFile>
bool EndsWithCrAt(TWindowReader<TFile>& Reader, uint64_t Offset, TTextEncoding Encoding) {
  const size_t Unit = IsWide(Encoding) ? 2 : 1;
  const std::string_view At = Reader.Get(Offset, Unit);
  if (At.size() < Unit) return false;
  if (Unit == 1) return At[0] == '\r';
  return Encoding == TTextEncoding::Utf16BE ? At[0] == 0 && At[1] == '\r' : At[0] == '\r' && At[1] == 0;
}
}  // namespace

std::string DecodeToUtf8(std::string_view Text, TTextEncoding Encoding, const std::string& LegacyCodePage) {
  std::string Out;
  switch (Encoding) {
    case TTextEncoding::Plain:
    case TTextEncoding::Bytes:
      if (LocaleIsUtf8())
        DecodeUtf8Text(Text, Out);
      else
        Out = WideToUtf8(AnsiToWide(Text));
      break;
    case TTextEncoding::Utf8: DecodeUtf8Text(Text, Out); break;
    case TTextEncoding::Legacy: DecodeLegacyText(Text, LegacyCodePage, Out); break;
    case TTextEncoding::Utf16LE: DecodeUtf16Text(Text, false, Out); break;
    case TTextEncoding::Utf16BE: DecodeUtf16Text(Text, true, Out); break;
  }
  return Out;
}

namespace {

// What the occurrences alone tell: the encoding, whether the search was
// complete, and whether the text is binary (only said when the phrase is there).
TMatchingLines LinesHead(const TFileOccurrences& Found) {
  TMatchingLines Result;
  Result.Encoding = Found.Encoding;
  Result.Complete = Found.Complete;
  Result.Binary = !Found.Items.empty() && Found.HasNul;
  return Result;
}

// Whether the occurrences give lines to read.
bool HasLines(const TFileOccurrences& Found) { return !Found.Items.empty() && !Found.HasNul; }

// The matching lines of the open file File (a TContentFile, or a
// TMemoryContent for bytes in memory) whose occurrences Found holds.
template <class TFile>
TMatchingLines LinesOf(TFile& File, const TFileOccurrences& Found, const TStringVariants& Variants, size_t MaxLines,
                       const std::function<bool(TMatchingLine&)>& OnLine, uint64_t MaxBytes, size_t MaxLineBytes,
                       const TAbortTest& Abort) {
  TMatchingLines Result = LinesHead(Found);
  if (!HasLines(Found)) return Result;

  const uint64_t TextEnd = std::min<uint64_t>(File.Size(), MaxBytes);
  std::vector<TLineSpan> Spans = SpanLines(File, Found, TextEnd);
  if (Spans.size() > MaxLines) {
    Spans.resize(MaxLines);
    Result.Complete = false;
  }

  const size_t Unit = IsWide(Found.Encoding) ? 2 : 1;
  TWindowReader<TFile> Reader(File);
  for (const TLineSpan& Span : Spans) {
    if (Abort()) {
      Result.Complete = false;
      break;
    }
    // A line too long to show whole is shown from a little before its first
    // occurrence when that lies beyond the first MaxLineBytes.
    uint64_t KeepFrom = Span.Start;
    const TOccurrence& FirstHit = Found.Items[Span.First];
    if (FirstHit.Offset + FirstHit.Length - Span.Start > MaxLineBytes)
      KeepFrom = std::max(Span.Start, FirstHit.Offset - std::min<uint64_t>(FirstHit.Offset, MaxLineBytes / 4));
    KeepFrom -= (KeepFrom - Span.Start) % Unit;
    size_t Length = static_cast<size_t>(std::min<uint64_t>(Span.End - KeepFrom, MaxLineBytes));
    Length -= Length % Unit;
    // Nothing but the carriage return beyond the cut: the line is whole.
    const bool OnlyCrBeyond =
        Span.End - KeepFrom == Length + Unit && EndsWithCrAt(Reader, Span.End - Unit, Found.Encoding);
    std::string_view Raw = Reader.Get(KeepFrom, Length);
    if (KeepFrom > Span.Start) {
      const size_t Skip = FirstCharStart(Raw, static_cast<size_t>(FirstHit.Offset - KeepFrom), Found.Encoding);
      Raw.remove_prefix(Skip);
      KeepFrom += Skip;
    }
    const bool CutBefore = KeepFrom > Span.Start;
    const bool CutAfter = KeepFrom + Raw.size() < Span.End && !OnlyCrBeyond;
    if (CutAfter) Raw = DropCutCharacter(Raw, Found.Encoding);
    // A carriage return before the line feed is no part of the line.
    const bool EndsWithCr =
        Span.End - KeepFrom == Raw.size() && Raw.size() >= Unit &&
        (Unit == 1 ? Raw.back() == '\r'
                   : (Found.Encoding == TTextEncoding::Utf16BE ? Raw[Raw.size() - 2] == 0 && Raw.back() == '\r'
                                                               : Raw[Raw.size() - 2] == '\r' && Raw.back() == 0));
    if (EndsWithCr) Raw.remove_suffix(Unit);

    TMatchingLine Line;
    Line.Number = Span.Number;
    Line.Cut = CutBefore || CutAfter;
    if (CutBefore) Line.Text = CutMark;
    size_t Done = 0;  // bytes of Raw decoded
    for (size_t K = Span.First; K < Span.Last; ++K) {
      const TOccurrence& O = Found.Items[K];
      if (O.Offset < KeepFrom) continue;
      const size_t HitStart = std::max(static_cast<size_t>(O.Offset - KeepFrom), Done);
      const size_t HitEnd = std::min(static_cast<size_t>(O.Offset + O.Length - KeepFrom), Raw.size());
      if (HitStart >= HitEnd) continue;
      Line.Text += DecodeToUtf8(Raw.substr(Done, HitStart - Done), Found.Encoding, Variants.LegacyCodePage);
      const size_t From = Line.Text.size();
      Line.Text += DecodeToUtf8(Raw.substr(HitStart, HitEnd - HitStart), Found.Encoding, Variants.LegacyCodePage);
      if (!Line.Hits.empty() && Line.Hits.back().second == From && O.Offset - KeepFrom < Done)
        Line.Hits.back().second = Line.Text.size();  // overlaps the one before
      else
        Line.Hits.emplace_back(From, Line.Text.size());
      Done = HitEnd;
    }
    Line.Text += DecodeToUtf8(Raw.substr(Done), Found.Encoding, Variants.LegacyCodePage);
    if (CutAfter) Line.Text += CutMark;
    if (!OnLine(Line)) {
      Result.Complete = false;
      break;
    }
  }
  return Result;
}

// Where the lines come from: a file by its name, or bytes in memory.
struct TLinesSource {
  const std::string* FileName = nullptr;
  std::string_view Bytes;
};

// MaxCount: the occurrences looked for at most.
TMatchingLines WalkMatchingLines(const TLinesSource& Source, const TStringVariants& Variants,
                                 TContentSearchOptions Options, size_t MaxLines, size_t MaxCount,
                                 const std::function<bool(TMatchingLine&)>& OnLine, uint64_t MaxBytes,
                                 size_t MaxLineBytes, const TAbortTest& Abort, const TContentReadOptions& Read) {
  if (MaxLines == 0) return {};
  if (Source.FileName == nullptr) {
    TMemoryContent Content(Source.Bytes);
    const TFileOccurrences Found =
        FindOccurrencesInBuffer(Source.Bytes, Variants, Options, MaxCount, MaxBytes, Abort, Read);
    return LinesOf(Content, Found, Variants, MaxLines, OnLine, MaxBytes, MaxLineBytes, Abort);
  }
  const std::string& FileName = *Source.FileName;
  const TFileOccurrences Found = FindOccurrencesInFile(FileName, Variants, Options, MaxCount, MaxBytes, Abort, Read);
  if (!HasLines(Found)) return LinesHead(Found);
  TContentFile File = TContentFile::Open(FileName);
  if (!File.IsOpen()) throw EFOpenError("Cannot open file \"" + FileName + "\": " + File.Error());
  return LinesOf(File, Found, Variants, MaxLines, OnLine, MaxBytes, MaxLineBytes, Abort);
}

// Every line kept in Result.Lines.
TMatchingLines KeepMatchingLines(const TLinesSource& Source, const TStringVariants& Variants,
                                 TContentSearchOptions Options, size_t MaxLines, uint64_t MaxBytes,
                                 size_t MaxLineBytes, const TAbortTest& Abort, const TContentReadOptions& Read) {
  // Enough occurrences for MaxLines lines of a few each; more lines than that
  // with many each end the list early (Complete is then false).
  const size_t MaxCount = MaxLines > SIZE_MAX / 64 ? SIZE_MAX : MaxLines * 64;
  std::vector<TMatchingLine> Lines;
  TMatchingLines Result = WalkMatchingLines(
      Source, Variants, Options, MaxLines, MaxCount,
      [&Lines](TMatchingLine& Line) {
        Lines.push_back(std::move(Line));
        return true;
      },
      MaxBytes, MaxLineBytes, Abort, Read);
  Result.Lines = std::move(Lines);
  return Result;
}

}  // namespace

TMatchingLines FindMatchingLines(const std::string& FileName, const TStringVariants& Variants,
                                 TContentSearchOptions Options, size_t MaxLines, uint64_t MaxBytes, size_t MaxLineBytes,
                                 const TAbortTest& Abort, const TContentReadOptions& Read) {
  return KeepMatchingLines({&FileName, {}}, Variants, Options, MaxLines, MaxBytes, MaxLineBytes, Abort, Read);
}

TMatchingLines ForEachMatchingLine(const std::string& FileName, const TStringVariants& Variants,
                                   TContentSearchOptions Options, const std::function<bool(TMatchingLine&)>& OnLine,
                                   uint64_t MaxBytes, size_t MaxLineBytes, const TAbortTest& Abort,
                                   const TContentReadOptions& Read) {
  return WalkMatchingLines({&FileName, {}}, Variants, Options, SIZE_MAX, SIZE_MAX, OnLine, MaxBytes, MaxLineBytes,
                           Abort, Read);
}

TMatchingLines FindMatchingLinesInBuffer(std::string_view Bytes, const TStringVariants& Variants,
                                         TContentSearchOptions Options, size_t MaxLines, uint64_t MaxBytes,
                                         size_t MaxLineBytes, const TAbortTest& Abort,
                                         const TContentReadOptions& Read) {
  return KeepMatchingLines({nullptr, Bytes}, Variants, Options, MaxLines, MaxBytes, MaxLineBytes, Abort, Read);
}

TMatchingLines ForEachMatchingLineInBuffer(std::string_view Bytes, const TStringVariants& Variants,
                                           TContentSearchOptions Options,
                                           const std::function<bool(TMatchingLine&)>& OnLine, uint64_t MaxBytes,
                                           size_t MaxLineBytes, const TAbortTest& Abort,
                                           const TContentReadOptions& Read) {
  return WalkMatchingLines({nullptr, Bytes}, Variants, Options, SIZE_MAX, SIZE_MAX, OnLine, MaxBytes, MaxLineBytes,
                           Abort, Read);
}

}  // namespace zelk
