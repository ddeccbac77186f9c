#include "TextCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/WholeFile.h"
#include "platform/WriteAll_posix.h"

namespace zelk {
namespace {

namespace fs = std::filesystem;

// The first bytes of an entry's text, with the version of its layout.
constexpr std::string_view EntryMagic = "ZelkText1";
// An entry whose text would be larger than this is damaged: the extractor
// never gives so much (its cap on one document's text is far lower).
constexpr uint64_t MaxEntryText = uint64_t{512} << 20;
constexpr std::string_view EntrySuffix = ".zst";

// --- Layout of an entry's text: numbers little-endian, strings with their length.

void PutNumber(std::string& Out, uint64_t Value) {
  for (int I = 0; I < 8; ++I) Out.push_back(static_cast<char>((Value >> (8 * I)) & 0xFF));
}
void PutString(std::string& Out, std::string_view Text) {
  PutNumber(Out, Text.size());
  Out.append(Text);
}

// One decompression and one compression context per thread, kept: making
// them anew for each entry costs more than most entries (their tables are
// allocated and touched each time).
ZSTD_DCtx* ThreadDecompressor() {
  thread_local const std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> Context(ZSTD_createDCtx(), ZSTD_freeDCtx);
  if (Context) ZSTD_DCtx_reset(Context.get(), ZSTD_reset_session_only);
  return Context.get();
}
ZSTD_CCtx* ThreadCompressor() {
  thread_local const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> Context(ZSTD_createCCtx(), ZSTD_freeCCtx);
  if (Context) ZSTD_CCtx_reset(Context.get(), ZSTD_reset_session_only);
  return Context.get();
}

// Reads an entry's text as it is decompressed, straight into the strings of
// the result (no copy of the whole text is made); every read fails once the
// text ends too soon or is damaged.
class TEntryReader {
public:
  explicit TEntryReader(std::string_view Compressed)
      : FContext(ThreadDecompressor()), FIn{Compressed.data(), Compressed.size(), 0} {
    const unsigned long long Size = ZSTD_getFrameContentSize(Compressed.data(), Compressed.size());
    FGood = FContext && Size != ZSTD_CONTENTSIZE_ERROR && Size != ZSTD_CONTENTSIZE_UNKNOWN && Size <= MaxEntryText;
    if (FGood) FLeft = Size;
  }
  uint64_t Left() const { return FLeft; }
  bool Number(uint64_t& Value) {
    uint8_t Bytes[8];
    if (!Read(reinterpret_cast<char*>(Bytes), sizeof Bytes)) return false;
    Value = 0;
    for (int I = 0; I < 8; ++I) Value |= uint64_t{Bytes[I]} << (8 * I);
    return true;
  }
  bool String(std::string& Text) {
    uint64_t Length = 0;
    if (!Number(Length) || Length > FLeft) return false;
    Text.resize(static_cast<size_t>(Length));
    return Read(Text.data(), Text.size());
  }
  bool Fixed(std::string_view Expected) {
    std::string Text(Expected.size(), '\0');
    return Read(Text.data(), Text.size()) && Text == Expected;
  }
  // The text has ended where the frame says, its checksum holds and no bytes follow.
  bool AtEnd() {
    if (!FGood || FLeft != 0) return false;
    if (FHint != 0) {  // the frame's end (its checksum) is still to be read
      char Spare;
      ZSTD_outBuffer Out{&Spare, 1, 0};
      FHint = ZSTD_decompressStream(FContext, &Out, &FIn);
      if (ZSTD_isError(FHint) || Out.pos != 0) return false;
    }
    return FHint == 0 && FIn.pos == FIn.size;
  }

private:
  bool Read(char* Data, size_t Size) {
    if (!FGood || Size > FLeft) return FGood = false;
    ZSTD_outBuffer Out{Data, Size, 0};
    while (Out.pos < Out.size) {
      const size_t Before = Out.pos, Consumed = FIn.pos;
      FHint = ZSTD_decompressStream(FContext, &Out, &FIn);
      if (ZSTD_isError(FHint) || (Out.pos == Before && FIn.pos == Consumed)) return FGood = false;
    }
    FLeft -= Size;
    return true;
  }

  ZSTD_DCtx* FContext;  // the thread's
  ZSTD_inBuffer FIn;
  uint64_t FLeft = 0;
  size_t FHint = 1;  // what the last step answered: 0 once the frame has ended
  bool FGood = false;
};

// An entry's text as pieces to compress one after another: its framing
// (numbers, names, the reason) held here, the parts' bytes only viewed.
class TEntryPieces {
public:
  TEntryPieces(const std::string& Key, const TExtractResult& Result) {
    FFraming.reserve(Result.Parts.size() + 1);  // no reallocation: the views stay valid
    std::string& Head = FFraming.emplace_back(EntryMagic);
    PutString(Head, Key);
    PutNumber(Head, static_cast<uint64_t>(Result.Status));
    PutString(Head, Result.Why);
    PutNumber(Head, Result.Parts.size());
    for (const TExtractedPart& Part : Result.Parts) {
      std::string& Framing = &Part == &Result.Parts.front() ? Head : FFraming.emplace_back();
      PutNumber(Framing, Part.Members.size());
      for (const std::string& Member : Part.Members) PutString(Framing, Member);
      PutNumber(Framing, Part.Bytes.size());
      FBytes.push_back(Part.Bytes);
    }
  }
  // Framing 0, bytes 0, framing 1, bytes 1, ... (the head is framing 0).
  std::vector<std::string_view> Pieces() const {
    std::vector<std::string_view> All;
    for (size_t I = 0; I < FFraming.size(); ++I) {
      All.push_back(FFraming[I]);
      if (I < FBytes.size()) All.push_back(FBytes[I]);
    }
    return All;
  }
  uint64_t Size() const {
    uint64_t Total = 0;
    for (const std::string_view Piece : Pieces()) Total += Piece.size();
    return Total;
  }

private:
  std::vector<std::string> FFraming;
  std::vector<std::string_view> FBytes;
};

// Compresses Entry to Fd as one zstd frame that records its size and a
// checksum (so a damaged entry is told from a sound one), a block at a
// time; adds the bytes written to Written.
bool CompressTo(int Fd, const TEntryPieces& Entry, uint64_t& Written) {
  ZSTD_CCtx* const Context = ThreadCompressor();
  if (Context == nullptr) return false;
  ZSTD_CCtx_setParameter(Context, ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_setParameter(Context, ZSTD_c_compressionLevel, 3);
  if (ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(Context, Entry.Size()))) return false;
  // Kept too: a block's worth of memory mapped, zeroed and unmapped for each entry costs more than the block.
  thread_local std::string Buffer(ZSTD_CStreamOutSize(), '\0');
  const auto Pump = [&](std::string_view Piece, ZSTD_EndDirective Mode) {
    ZSTD_inBuffer In{Piece.data(), Piece.size(), 0};
    size_t Left;
    do {
      ZSTD_outBuffer Out{Buffer.data(), Buffer.size(), 0};
      Left = ZSTD_compressStream2(Context, &Out, &In, Mode);
      if (ZSTD_isError(Left) || !WriteAll(Fd, std::string_view(Buffer.data(), Out.pos))) return false;
      Written += Out.pos;
    } while (Mode == ZSTD_e_end ? Left != 0 : In.pos < In.size);
    return true;
  };
  for (const std::string_view Piece : Entry.Pieces())
    if (!Pump(Piece, ZSTD_e_continue)) return false;
  return Pump({}, ZSTD_e_end);
}

std::optional<TExtractResult> DecodeEntry(std::string_view Compressed, const std::string& Key) {
  TEntryReader Reader(Compressed);
  std::string StoredKey;
  uint64_t Status = 0, PartCount = 0;
  TExtractResult Result;
  if (!Reader.Fixed(EntryMagic) || !Reader.String(StoredKey) || StoredKey != Key || !Reader.Number(Status) ||
      Status > static_cast<uint64_t>(TExtractStatus::TooLarge) || !Reader.String(Result.Why) ||
      !Reader.Number(PartCount) || PartCount > Reader.Left())
    return std::nullopt;
  Result.Status = static_cast<TExtractStatus>(Status);
  Result.Parts.resize(static_cast<size_t>(PartCount));
  for (TExtractedPart& Part : Result.Parts) {
    uint64_t MemberCount = 0;
    if (!Reader.Number(MemberCount) || MemberCount > Reader.Left()) return std::nullopt;
    Part.Members.resize(static_cast<size_t>(MemberCount));
    for (std::string& Member : Part.Members)
      if (!Reader.String(Member)) return std::nullopt;
    if (!Reader.String(Part.Bytes)) return std::nullopt;
  }
  if (!Reader.AtEnd()) return std::nullopt;
  return Result;
}

// A hash of the key for the entry's name (FNV-1a, 64 bits).
std::string HashName(std::string_view Key) {
  uint64_t Hash = 0xcbf29ce484222325ULL;
  for (const char C : Key) {
    Hash ^= static_cast<uint8_t>(C);
    Hash *= 0x100000001b3ULL;
  }
  static constexpr char Digits[] = "0123456789abcdef";
  std::string Name(16, '0');
  for (int I = 15; I >= 0; --I, Hash >>= 4) Name[static_cast<size_t>(I)] = Digits[Hash & 0xF];
  return Name;
}

// Makes the missing folders of Folder, each for its owner only.
void MakeFolders(const std::string& Folder) {
  for (size_t At = Folder.find('/', 1);; At = Folder.find('/', At + 1)) {
    ::mkdir(Folder.substr(0, At).c_str(), 0700);
    if (At == std::string::npos) break;
  }
}

// Writes the entry compressed to a new file beside Path and renames it over
// Path, so that a reader sees the old entry or the new one; Written: its
// bytes. Unlike WriteWholeFileReplacing it does not flush to the disk (two
// flushes cost more than reading most documents anew): an entry lost or cut
// short by a crash of the system is a miss, told by its checksum.
bool WriteEntry(const std::string& Path, const TEntryPieces& Entry, uint64_t& Written) {
  std::string Temporary = Path + ".tmp-XXXXXX";
  int Fd = ::mkostemp(Temporary.data(), O_CLOEXEC);
  if (Fd < 0 && errno == ENOENT) {
    MakeFolders(Path.substr(0, Path.rfind('/')));
    Temporary = Path + ".tmp-XXXXXX";  // a failed try may have changed it
    Fd = ::mkostemp(Temporary.data(), O_CLOEXEC);
  }
  if (Fd < 0) return false;
  Written = 0;
  bool Done = ::fchmod(Fd, 0600) == 0 && CompressTo(Fd, Entry, Written);
  Done = ::close(Fd) == 0 && Done && ::rename(Temporary.c_str(), Path.c_str()) == 0;
  if (!Done) ::unlink(Temporary.c_str());
  return Done;
}

bool IsEntryName(const std::string& Name) {
  return Name.size() == 16 + EntrySuffix.size() && Name.ends_with(EntrySuffix);
}

}  // namespace

std::string DefaultTextCacheFolder() { return UserCacheFolder() + "/zelk/text"; }

TTextCache::TTextCache(TTextCacheOptions Options) : FOptions(std::move(Options)) {}

std::optional<std::string> TTextCache::KeyOf(const std::string& Path, const std::string& ExtractorVersion) {
  struct stat Info {};
  if (::stat(Path.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode)) return std::nullopt;
  const int64_t ModifiedNs = static_cast<int64_t>(Info.st_mtim.tv_sec) * 1000000000 + Info.st_mtim.tv_nsec;
  std::string Key;
  PutNumber(Key, static_cast<uint64_t>(Info.st_dev));
  PutNumber(Key, static_cast<uint64_t>(Info.st_ino));
  PutNumber(Key, static_cast<uint64_t>(Info.st_size));
  PutNumber(Key, static_cast<uint64_t>(ModifiedNs));
  PutString(Key, ExtractorVersion);
  return Key;
}

std::string TTextCache::EntryPath(const std::string& Key) const {
  return FOptions.Folder + "/" + HashName(Key) + std::string(EntrySuffix);
}

std::optional<TExtractResult> TTextCache::Find(const std::string& Key) {
  const std::string Path = EntryPath(Key);
  std::string Bytes;
  if (!ReadWholeFile(Path, Bytes).Ok()) return std::nullopt;
  std::optional<TExtractResult> Result = DecodeEntry(Bytes, Key);
  if (!Result) {
    // Another key with the same hash is replaced by the next store anyway.
    std::error_code Ignored;
    fs::remove(Path, Ignored);
    return std::nullopt;
  }
  // Stamped by the file system's own clock, as a new entry is.
  ::utimensat(AT_FDCWD, Path.c_str(), nullptr, 0);
  return Result;
}

void TTextCache::Store(const std::string& Key, const TExtractResult& Result) {
  const std::string Path = EntryPath(Key);
  std::error_code Ignored;
  const uintmax_t Replaced = fs::file_size(Path, Ignored);
  uint64_t Written = 0;
  if (!WriteEntry(Path, TEntryPieces(Key, Result), Written)) return;
  const bool Oversized = Written > FOptions.MaxBytes;  // it would push out everything else
  if (Oversized) fs::remove(Path, Ignored);
  const std::lock_guard Held(FLock);
  if (!FBytes) {
    FBytes = 0;
    Trim();  // counts what is there
  } else {
    if (!Oversized) *FBytes += Written;
    if (Replaced != static_cast<uintmax_t>(-1)) *FBytes -= std::min<uint64_t>(*FBytes, Replaced);
  }
  if (*FBytes > FOptions.MaxBytes) Trim();
}

void TTextCache::Trim() {
  struct TEntry {
    fs::file_time_type Used;
    uint64_t Size;
    fs::path Path;
  };
  std::vector<TEntry> Entries;
  uint64_t Total = 0;
  std::error_code Error;
  for (fs::directory_iterator It(FOptions.Folder, Error), End; !Error && It != End; It.increment(Error)) {
    std::error_code EntryError;
    if (!IsEntryName(It->path().filename().string()) || !It->is_regular_file(EntryError)) continue;
    const uintmax_t Size = It->file_size(EntryError);
    const fs::file_time_type Used = It->last_write_time(EntryError);
    if (EntryError) continue;  // gone meanwhile
    Entries.push_back({Used, Size, It->path()});
    Total += Size;
  }
  FBytes = Total;
  if (Total <= FOptions.MaxBytes) return;
  std::sort(Entries.begin(), Entries.end(),
            [](const TEntry& A, const TEntry& B) { return std::tie(A.Used, A.Path) < std::tie(B.Used, B.Path); });
  const uint64_t Goal = FOptions.MaxBytes / 10 * 9;
  for (const TEntry& Entry : Entries) {
    if (Total <= Goal) break;
    std::error_code Ignored;
    fs::remove(Entry.Path, Ignored);
    Total -= Entry.Size;
  }
  FBytes = Total;
}

TCachedDocumentSource::TCachedDocumentSource(std::shared_ptr<TTextCache> Cache, std::string ExtractorVersion,
                                             std::unique_ptr<TDocumentSource> Inner)
    : FCache(std::move(Cache)), FVersion(std::move(ExtractorVersion)), FInner(std::move(Inner)) {}

TExtractResult TCachedDocumentSource::Extract(const std::string& Path, const TAbortTest& Abort) {
  const std::optional<std::string> Key = TTextCache::KeyOf(Path, FVersion);
  if (Key) {
    if (std::optional<TExtractResult> Kept = FCache->Find(*Key)) return std::move(*Kept);
  }
  TExtractResult Result = FInner->Extract(Path, Abort);
  const bool Stopped = Abort() || (Result.Status == TExtractStatus::Unreadable && Result.Why.empty());
  // Kept only when the document is still what was read.
  if (Key && !Stopped && TTextCache::KeyOf(Path, FVersion) == Key) FCache->Store(*Key, Result);
  return Result;
}

TDocumentSourceFactory MakeCachedSourceFactory(std::shared_ptr<TTextCache> Cache, std::string ExtractorVersion,
                                               TDocumentSourceFactory Inner) {
  return [Cache = std::move(Cache), Version = std::move(ExtractorVersion),
          Inner = std::move(Inner)]() -> std::unique_ptr<TDocumentSource> {
    return std::make_unique<TCachedDocumentSource>(Cache, Version, Inner());
  };
}

}  // namespace zelk
