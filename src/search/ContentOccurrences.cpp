#include "ContentOccurrences.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ContentScanners.h"
#include "platform/ContentFile.h"
#include "platform/CodePage.h"

namespace zelk {

using namespace content;

namespace {

template <typename TScanner>
bool Collect(TInputStream& Stream, TScanner Scanner, size_t MaxCount, std::vector<TOccurrence>& Out,
             const TAbortTest& Abort) {
  const size_t Before = Out.size();
  const auto Found = [&](uint64_t Start, uint64_t End) {
    Out.push_back({Start, End - Start});
    return Out.size() - Before >= MaxCount;
  };
  if (RunBlocks(Stream, Scanner, Abort, Found)) return false;
  return !Abort();
}

// At most Limit bytes of another stream.
class TCappedStream final : public TInputStream {
public:
  TCappedStream(TInputStream& Inner, uint64_t Limit) : FInner(Inner), FLeft(Limit) {}
  size_t Read(void* Buffer, size_t Count) override {
    const size_t Got = FInner.Read(Buffer, static_cast<size_t>(std::min<uint64_t>(Count, FLeft)));
    FLeft -= Got;
    return Got;
  }

private:
  TInputStream& FInner;
  uint64_t FLeft;
};

void SeekTo(TContentFile& File, uint64_t Offset) {
  if (!File.Seek(Offset)) throw EReadError("Cannot seek: " + File.Error());
}

}  // namespace

bool FindOccurrencesInStream(TInputStream& Stream, TTextEncoding Encoding, const TStringVariants& Variants,
                             TContentSearchOptions Options, size_t MaxCount, std::vector<TOccurrence>& Out,
                             const TAbortTest& Abort) {
  if (MaxCount == 0) return false;
  switch (Encoding) {
    case TTextEncoding::Plain:
      if (Variants.Ansi.empty()) return true;
      return LocaleIsUtf8() ? Collect(Stream, MakeUtf8Scanner(Variants.Ansi, Options), MaxCount, Out, Abort)
                            : Collect(Stream, MakeAnsiScanner(Variants.Ansi, Options), MaxCount, Out, Abort);
    case TTextEncoding::Legacy:
      if (Variants.Legacy.empty()) return true;
      return Collect(Stream, MakeLegacyScanner(Variants.Legacy, Options), MaxCount, Out, Abort);
    case TTextEncoding::Utf8:
      if (Variants.Utf8.empty()) return true;
      return Collect(Stream, MakeUtf8Scanner(Variants.Utf8, Options), MaxCount, Out, Abort);
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE:
      if (Variants.Wide.empty()) return true;
      return Collect(Stream, MakeWideScanner(Variants.Wide, Encoding == TTextEncoding::Utf16BE, Options), MaxCount, Out,
                     Abort);
  }
  return true;
}

TFileOccurrences FindOccurrencesInFile(const std::string& FileName, const TStringVariants& Variants,
                                       TContentSearchOptions Options, size_t MaxCount, uint64_t MaxBytes,
                                       const TAbortTest& Abort) {
  TFileOccurrences Result;
  // Only a regular file is opened: opening a device can have effects of its own.
  TContentFile File = TContentFile::Open(FileName);
  if (File.NotRegular()) return Result;
  if (!File.IsOpen()) throw EFOpenError("Cannot open file \"" + FileName + "\": " + File.Error());

  TFileInputStream Raw(File);
  uint8_t Head[3] = {0, 0, 0};
  size_t Got = 0;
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
  const uint64_t Readable = std::min(Size, MaxBytes);
  const auto Search = [&](TTextEncoding Encoding) {
    SeekTo(File, Result.TextOffset);
    TCappedStream Stream(Raw, Readable > Result.TextOffset ? Readable - Result.TextOffset : 0);
    Result.Complete =
        FindOccurrencesInStream(Stream, Encoding, Variants, Options, MaxCount, Result.Items, Abort) && Size <= MaxBytes;
  };
  if (Result.Encoding == TTextEncoding::Plain && Variants.Legacy.empty() && !LegacyCodePage().empty() &&
      LocaleIsUtf8()) {
    // A phrase with no legacy form of its own (an ASCII one) in a text that is
    // no UTF-8 is looked for in the text's legacy characters, so that its
    // places and lines are those of the legacy text.
    if (!HeadLooksLikeUtf8(File, Readable)) {
      TStringVariants AsLegacy = Variants;
      AsLegacy.Legacy = Variants.Ansi;
      Result.Encoding = TTextEncoding::Legacy;
      SeekTo(File, 0);
      TCappedStream Stream(Raw, Readable);
      Result.Complete =
          FindOccurrencesInStream(Stream, TTextEncoding::Legacy, AsLegacy, Options, MaxCount, Result.Items, Abort) &&
          Size <= MaxBytes;
      return Result;
    }
  }
  Search(Result.Encoding);
  if (Result.Encoding == TTextEncoding::Plain && Result.Items.empty() && !Variants.Legacy.empty() && !Abort()) {
    Search(TTextEncoding::Legacy);
    if (!Result.Items.empty()) Result.Encoding = TTextEncoding::Legacy;
  }
  for (TOccurrence& Item : Result.Items) Item.Offset += Result.TextOffset;
  return Result;
}

}  // namespace zelk
