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

// Reads an entry's text; every read fails once the text ends too soon.
class TEntryReader {
public:
  explicit TEntryReader(std::string_view Text) : FText(Text) {}
  bool Number(uint64_t& Value) {
    if (FText.size() < 8) return false;
    Value = 0;
    for (int I = 0; I < 8; ++I) Value |= uint64_t{static_cast<uint8_t>(FText[I])} << (8 * I);
    FText.remove_prefix(8);
    return true;
  }
  bool String(std::string& Text) {
    uint64_t Length = 0;
    if (!Number(Length) || Length > FText.size()) return false;
    Text.assign(FText.substr(0, Length));
    FText.remove_prefix(Length);
    return true;
  }
  bool Fixed(std::string_view Expected) {
    if (FText.substr(0, Expected.size()) != Expected) return false;
    FText.remove_prefix(Expected.size());
    return true;
  }
  bool AtEnd() const { return FText.empty(); }

private:
  std::string_view FText;
};

std::string EncodeEntry(const std::string& Key, const TExtractResult& Result) {
  std::string Out(EntryMagic);
  PutString(Out, Key);
  PutNumber(Out, static_cast<uint64_t>(Result.Status));
  PutString(Out, Result.Why);
  PutNumber(Out, Result.Parts.size());
  for (const TExtractedPart& Part : Result.Parts) {
    PutNumber(Out, Part.Members.size());
    for (const std::string& Member : Part.Members) PutString(Out, Member);
    PutString(Out, Part.Bytes);
  }
  return Out;
}

std::optional<TExtractResult> DecodeEntry(std::string_view Text, const std::string& Key) {
  TEntryReader Reader(Text);
  std::string StoredKey;
  uint64_t Status = 0, PartCount = 0;
  TExtractResult Result;
  if (!Reader.Fixed(EntryMagic) || !Reader.String(StoredKey) || StoredKey != Key || !Reader.Number(Status) ||
      Status > static_cast<uint64_t>(TExtractStatus::TooLarge) || !Reader.String(Result.Why) ||
      !Reader.Number(PartCount) || PartCount > Text.size())
    return std::nullopt;
  Result.Status = static_cast<TExtractStatus>(Status);
  Result.Parts.resize(static_cast<size_t>(PartCount));
  for (TExtractedPart& Part : Result.Parts) {
    uint64_t MemberCount = 0;
    if (!Reader.Number(MemberCount) || MemberCount > Text.size()) return std::nullopt;
    Part.Members.resize(static_cast<size_t>(MemberCount));
    for (std::string& Member : Part.Members)
      if (!Reader.String(Member)) return std::nullopt;
    if (!Reader.String(Part.Bytes)) return std::nullopt;
  }
  if (!Reader.AtEnd()) return std::nullopt;
  return Result;
}

std::optional<std::string> Compress(const std::string& Text) {
  std::string Out(ZSTD_compressBound(Text.size()), '\0');
  const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> Context(ZSTD_createCCtx(), ZSTD_freeCCtx);
  if (!Context) return std::nullopt;
  // A checksum, so that a damaged entry is told from a sound one.
  ZSTD_CCtx_setParameter(Context.get(), ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_setParameter(Context.get(), ZSTD_c_compressionLevel, 3);
  const size_t Size = ZSTD_compress2(Context.get(), Out.data(), Out.size(), Text.data(), Text.size());
  if (ZSTD_isError(Size)) return std::nullopt;
  Out.resize(Size);
  return Out;
}

std::optional<std::string> Decompress(const std::string& Bytes) {
  const unsigned long long Size = ZSTD_getFrameContentSize(Bytes.data(), Bytes.size());
  if (Size == ZSTD_CONTENTSIZE_ERROR || Size == ZSTD_CONTENTSIZE_UNKNOWN || Size > MaxEntryText) return std::nullopt;
  std::string Text(static_cast<size_t>(Size), '\0');
  const size_t Got = ZSTD_decompress(Text.data(), Text.size(), Bytes.data(), Bytes.size());
  if (ZSTD_isError(Got) || Got != Size) return std::nullopt;
  return Text;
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

// Writes an entry: to a new file beside Path, renamed over it, so that a
// reader sees the old entry or the new one. Unlike WriteWholeFileReplacing it
// does not flush to the disk (two flushes cost more than reading most
// documents anew): an entry lost or cut short by a crash of the system is a
// miss, told by its checksum. Missing folders are made through
// WriteWholeFileReplacing.
bool WriteEntry(const std::string& Path, std::string_view Bytes) {
  std::string Temporary = Path + ".tmp-XXXXXX";
  const int Fd = ::mkostemp(Temporary.data(), O_CLOEXEC);
  if (Fd < 0) return errno == ENOENT && WriteWholeFileReplacing(Path, Bytes).Ok();
  bool Written = ::fchmod(Fd, 0600) == 0;
  while (Written && !Bytes.empty()) {
    const ssize_t Put = ::write(Fd, Bytes.data(), Bytes.size());
    if (Put < 0 && errno == EINTR) continue;
    Written = Put > 0;
    if (Written) Bytes.remove_prefix(static_cast<size_t>(Put));
  }
  Written = ::close(Fd) == 0 && Written && ::rename(Temporary.c_str(), Path.c_str()) == 0;
  if (!Written) ::unlink(Temporary.c_str());
  return Written;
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
  std::optional<TExtractResult> Result;
  if (const std::optional<std::string> Text = Decompress(Bytes)) Result = DecodeEntry(*Text, Key);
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
  const std::optional<std::string> Bytes = Compress(EncodeEntry(Key, Result));
  if (!Bytes || Bytes->size() > FOptions.MaxBytes) return;
  const std::string Path = EntryPath(Key);
  std::error_code Ignored;
  const uintmax_t Replaced = fs::file_size(Path, Ignored);
  if (!WriteEntry(Path, *Bytes)) return;
  const std::lock_guard Held(FLock);
  if (!FBytes) {
    FBytes = 0;
    Trim();  // counts what is there
  } else {
    *FBytes += Bytes->size();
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
