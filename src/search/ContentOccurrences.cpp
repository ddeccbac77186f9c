/*
 * Finds every byte offset where a phrase occurs in a file or in memory. FindOccurrencesInOpenFile
 * reads up to three bytes for a byte-order mark; without one, CheckText makes a first pass over
 * the readable bytes to choose UTF-8, legacy text or raw bytes. It then seeks past the mark and
 * hands a capped stream to FindOccurrencesInStream, which picks the phrase form and scanner for
 * that encoding. Collect gathers occurrences block by block until MaxCount, the end or an abort.
 */
#include "ContentOccurrences.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ContentScanners.h"
#include "MemoryContent.h"
#include "TextReading.h"
#include "platform/ContentFile.h"
#include "platform/CodePage.h"

namespace zelk {

using namespace content;

namespace {

template <typename TScanner>
bool Collect(TInputStream& Stream, TScanner Scanner, size_t BlockSize, size_t MaxCount, std::vector<TOccurrence>& Out,
             const TAbortTest& Abort) {
  const size_t Before = Out.size();
  // Counts only what this call added: with 5 items already in Out and MaxCount 2, Found asks to
  // stop once Out holds 7.
  const auto Found = [&](uint64_t Start, uint64_t End) {
    Out.push_back({Start, End - Start});
    return Out.size() - Before >= MaxCount;
  };
  // A true from RunBlocks, or an abort seen after the last block, makes the answer false, so true
  // means the whole stream was scanned.
  if (RunBlocks(Stream, Scanner, BlockSize, Abort, Found)) return false;
  return !Abort();
}

// At most Limit bytes of another stream.
class TCappedStream final : public TInputStream {
public:
  TCappedStream(TInputStream& Inner, uint64_t Limit) : FInner(Inner), FLeft(Limit) {}
  size_t Read(void* Buffer, size_t Count) override {
    // With Limit 10 and Count 65536 the inner stream is asked for 10 bytes; once FLeft is 0 every
    // read asks for none.
    const size_t Got = FInner.Read(Buffer, static_cast<size_t>(std::min<uint64_t>(Count, FLeft)));
    FLeft -= Got;
    return Got;
  }

private:
  TInputStream& FInner;
  uint64_t FLeft;
};

// An open file (TContentFile, TMemoryContent) from its current position.
template <class TFile>
class TOpenFileStream final : public TInputStream {
public:
  explicit TOpenFileStream(TFile& File) : FFile(File) {}
  size_t Read(void* Buffer, size_t Count) override {
    const int64_t Got = FFile.Read(Buffer, Count);
    // A negative count from the file becomes an exception, so the scanners never see it as a
    // length.
    if (Got < 0) throw EReadError("Read error: " + FFile.Error());
    return static_cast<size_t>(Got);
  }

private:
  TFile& FFile;
};

template <class TFile>
void SeekTo(TFile& File, uint64_t Offset) {
  if (!File.Seek(Offset)) throw EReadError("Cannot seek: " + File.Error());
}

// The check of the first Count bytes of a file without a mark.
template <class TFile>
TTextCheck CheckText(TFile& File, uint64_t Count, bool LegacyOn) {
  TTextCheck Check(true, LegacyOn, true);
  std::vector<uint8_t> Block(size_t{1} << 16);
  // ReadAt reads by absolute position in 64 KiB blocks; a zero read ends the check early at a
  // short file.
  for (uint64_t Pos = 0; Pos < Count;) {
    const int64_t Got =
        File.ReadAt(Block.data(), static_cast<size_t>(std::min<uint64_t>(Block.size(), Count - Pos)), Pos);
    if (Got < 0) throw EReadError("Read error: " + File.Error());
    if (Got == 0) break;
    Check.Feed(Block.data(), static_cast<size_t>(Got));
    Pos += static_cast<uint64_t>(Got);
  }
  Check.Finish();
  return Check;
}

}  // namespace

bool FindOccurrencesInStream(TInputStream& Stream, TTextEncoding Encoding, const TStringVariants& Variants,
                             TContentSearchOptions Options, size_t MaxCount, std::vector<TOccurrence>& Out,
                             const TAbortTest& Abort, const TContentReadOptions& Read) {
  // Nothing may be collected, so the search counts as cut short.
  if (MaxCount == 0) return false;
  switch (Encoding) {
    case TTextEncoding::Plain:
      // An empty form has nothing to find and answers complete.
      if (Variants.Ansi.empty()) return true;
      // In a UTF-8 locale the typed phrase is UTF-8, so its text is compared by UTF-8 rules.
      return LocaleIsUtf8()
                 ? Collect(Stream, MakeUtf8Scanner(Variants.Ansi, Options), Read.BlockSize, MaxCount, Out, Abort)
                 : Collect(Stream, MakeAnsiScanner(Variants.Ansi, Options), Read.BlockSize, MaxCount, Out, Abort);
    case TTextEncoding::Legacy: {
      const std::optional<std::string_view> Form = LegacyForm(Variants);
      if (!Form || Form->empty()) return true;
      return Collect(Stream, MakeLegacyScanner(*Form, Variants.LegacyCodePage, Options), Read.BlockSize, MaxCount, Out,
                     Abort);
    }
    case TTextEncoding::Bytes:
      if (Variants.Ansi.empty()) return true;
      return Collect(Stream, MakeAnsiScanner(Variants.Ansi, Options), Read.BlockSize, MaxCount, Out, Abort);
    case TTextEncoding::Utf8:
      if (Variants.Utf8.empty()) return true;
      return Collect(Stream, MakeUtf8Scanner(Variants.Utf8, Options), Read.BlockSize, MaxCount, Out, Abort);
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE:
      if (Variants.Wide.empty()) return true;
      return Collect(Stream, MakeWideScanner(Variants.Wide, Encoding == TTextEncoding::Utf16BE, Options),
                     Read.BlockSize, MaxCount, Out, Abort);
  }
  // Reached only for a value outside the listed encodings.
  return true;
}

namespace {

// The occurrences in the open file File (see FindOccurrencesInFile).
template <class TFile>
TFileOccurrences FindOccurrencesInOpenFile(TFile& File, const TStringVariants& Variants,
                                           TContentSearchOptions Options, size_t MaxCount, uint64_t MaxBytes,
                                           const TAbortTest& Abort, const TContentReadOptions& Read) {
  TFileOccurrences Result;
  TOpenFileStream<TFile> Raw(File);
  uint8_t Head[3] = {0, 0, 0};
  size_t Got = 0;
  // A read may return fewer bytes than asked; the loop stops early only at the end of the data.
  while (Got < sizeof Head) {
    const size_t N = Raw.Read(Head + Got, sizeof Head - Got);
    if (N == 0) break;
    Got += N;
  }
  if (Got >= 2 && Head[0] == 0xFF && Head[1] == 0xFE) {
    Result.Encoding = TTextEncoding::Utf16LE;
    Result.TextOffset = 2;
  } else if (Got >= 2 && Head[0] == 0xFE && Head[1] == 0xFF) {
    Result.Encoding = TTextEncoding::Utf16BE;
    Result.TextOffset = 2;
  } else if (Got == 3 && Head[0] == 0xEF && Head[1] == 0xBB && Head[2] == 0xBF) {
    Result.Encoding = TTextEncoding::Utf8;
    Result.TextOffset = 3;
  }
  const uint64_t Size = File.Size();
  // With Size 100 and MaxBytes 40, 40 bytes are checked and searched and Complete ends false.
  const uint64_t Readable = std::min(Size, MaxBytes);
  if (Result.Encoding == TTextEncoding::Plain) {
    const TTextCheck Check = CheckText(File, Readable, !Variants.LegacyCodePage.empty());
    Result.HasNul = Check.HasNul();
    switch (Check.Chosen()) {
      // UTF-8 content in a UTF-8 locale is read as Plain with the typed phrase; elsewhere it needs
      // the Utf8 form.
      case TTextReading::Utf8: Result.Encoding = LocaleIsUtf8() ? TTextEncoding::Plain : TTextEncoding::Utf8; break;
      case TTextReading::Legacy: Result.Encoding = TTextEncoding::Legacy; break;
      case TTextReading::Bytes: Result.Encoding = TTextEncoding::Bytes; break;
    }
  }
  // The mark test moved the position by up to three bytes, so it is set back to the first byte of
  // text.
  SeekTo(File, Result.TextOffset);
  // Readable 40 with a three-byte mark leaves 37 bytes; the guard gives 0 instead of wrapping when
  // Readable is below the mark's length.
  TCappedStream Stream(Raw, Readable > Result.TextOffset ? Readable - Result.TextOffset : 0);
  Result.Complete =
      FindOccurrencesInStream(Stream, Result.Encoding, Variants, Options, MaxCount, Result.Items, Abort, Read) &&
      Size <= MaxBytes;
  // Stream offsets count from the end of the mark; this turns them into file offsets.
  for (TOccurrence& Item : Result.Items) Item.Offset += Result.TextOffset;
  return Result;
}

}  // namespace

TFileOccurrences FindOccurrencesInFile(const std::string& FileName, const TStringVariants& Variants,
                                       TContentSearchOptions Options, size_t MaxCount, uint64_t MaxBytes,
                                       const TAbortTest& Abort, const TContentReadOptions& Read) {
  // Only a regular file is opened: opening a device can have effects of its own.
  TContentFile File = TContentFile::Open(FileName);
  // Anything but a regular file gives the default result: no items, complete.
  if (File.NotRegular()) return {};
  if (!File.IsOpen()) throw EFOpenError("Cannot open file \"" + FileName + "\": " + File.Error());
  return FindOccurrencesInOpenFile(File, Variants, Options, MaxCount, MaxBytes, Abort, Read);
}

TFileOccurrences FindOccurrencesInBuffer(std::string_view Bytes, const TStringVariants& Variants,
                                         TContentSearchOptions Options, size_t MaxCount, uint64_t MaxBytes,
                                         const TAbortTest& Abort, const TContentReadOptions& Read) {
  // Memory goes through the same mark test, text check and scan as a file.
  TMemoryContent Content(Bytes);
  return FindOccurrencesInOpenFile(Content, Variants, Options, MaxCount, MaxBytes, Abort, Read);
}

}  // namespace zelk
