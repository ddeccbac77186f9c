#include "ArchiveText.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "ArchiveMembers.h"
#include "ZipDirectory.h"

namespace zelk {
namespace {

constexpr size_t FileBlockSize = 64 * 1024;
// Counted for each part besides its bytes and names: about what holding it
// costs (the part, its list of names, the room a growing list keeps).
constexpr uint64_t PartOverhead = 128;
// Reserved at most ahead of a member's data on the word of its header.
constexpr uint64_t MaxReserve = uint64_t{16} << 20;
// Why names this many losses, then how many more there were.
constexpr size_t MaxNotes = 8;
// Headers that fail one after another before the archive counts as broken.
constexpr unsigned MaxFailedHeaders = 16;

struct TArchiveFree {
  void operator()(archive* A) const { archive_read_free(A); }
};
using TArchivePtr = std::unique_ptr<archive, TArchiveFree>;

// libarchive converts member names to the character set of the calling
// thread's locale. A UTF-8 character type makes that UTF-8 whatever locale
// the program runs in. Made once, kept for the life of the process.
locale_t Utf8CharacterType() {
  static const locale_t Locale = [] {
    for (const char* Name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
      if (const locale_t Made = newlocale(LC_CTYPE_MASK, Name, locale_t{})) return Made;
    return locale_t{};
  }();
  return Locale;
}

// The UTF-8 character type for the calling thread while it lives.
class TUtf8NamesScope {
public:
  TUtf8NamesScope() {
    if (const locale_t Utf8 = Utf8CharacterType()) FPrevious = uselocale(Utf8);
  }
  ~TUtf8NamesScope() {
    if (FPrevious) uselocale(FPrevious);
  }
  TUtf8NamesScope(const TUtf8NamesScope&) = delete;
  TUtf8NamesScope& operator=(const TUtf8NamesScope&) = delete;

private:
  locale_t FPrevious{};
};

// A reader of the named formats and filters only: no external programs, none
// of the rarer formats. A single compressed file is read raw (one member),
// unless it holds a tar archive.
TArchivePtr NewReader(bool SingleCompressedFile) {
  TArchivePtr Reader(archive_read_new());
  if (!Reader) throw std::bad_alloc();
  archive* A = Reader.get();
  archive_read_support_filter_gzip(A);
  archive_read_support_filter_bzip2(A);
  archive_read_support_filter_xz(A);
  archive_read_support_filter_zstd(A);
  archive_read_support_format_tar(A);
  if (SingleCompressedFile) {
    archive_read_support_format_raw(A);
  } else {
    archive_read_support_format_zip(A);
    archive_read_support_format_7zip(A);
    // Names without the UTF-8 flag are in code page 936 (GBK).
    archive_read_set_format_option(A, "zip", "hdrcharset", "CP936");
  }
  return Reader;
}

std::string ErrorOf(archive* A) {
  const char* Error = archive_error_string(A);
  return Error && *Error ? Error : "unknown error";
}

std::string SizeText(uint64_t Bytes) {
  if (Bytes >= (uint64_t{1} << 20) && Bytes % (uint64_t{1} << 20) == 0) return std::to_string(Bytes >> 20) + " MiB";
  return std::to_string(Bytes) + " bytes";
}

// Whether Head, the first bytes of a file, begin as a compressed stream or an
// archive of the enabled formats do (tar has no mark at its start).
bool LooksPacked(std::string_view Head) {
  static constexpr std::array<std::string_view, 6> Marks{
      std::string_view("\x1F\x8B", 2),            // gzip
      std::string_view("BZh", 3),                 // bzip2
      std::string_view("\3757zXZ\0", 6),          // xz
      std::string_view("\x28\xB5\x2F\xFD", 4),    // zstd
      std::string_view("PK\x03\x04", 4),          // zip
      std::string_view("7z\xBC\xAF\x27\x1C", 6),  // 7z
  };
  return std::any_of(Marks.begin(), Marks.end(), [&](std::string_view Mark) { return Head.starts_with(Mark); });
}

// Where the reader finds what libarchive cannot give: the file's first bytes
// and, for a zip name it cannot convert, the raw names.
struct TArchiveSource {
  std::string Head;
  std::function<std::optional<std::vector<TZipRawName>>()> ZipNames;
};

uint64_t NamesCost(const TExtractedPart& Part) {
  uint64_t Cost = PartOverhead;
  for (const std::string& Member : Part.Members) Cost += Member.size();
  return Cost;
}

// One pass over one opened archive, collecting its parts under the limits.
class TArchiveReader {
public:
  TArchiveReader(archive* A, TArchiveSource Source, const TExtractLimits& Limits, unsigned Depth,
                 const TNestedReader& Nested, std::optional<std::string> ContentName)
      : FArchive(A),
        FSource(std::move(Source)),
        FLimits(Limits),
        FDepth(Depth),
        FNested(Nested),
        FContentName(std::move(ContentName)) {}

  // Reads the archive that archive_read_open answered OpenRc for.
  TExtractResult Read(int OpenRc) {
    try {
      if (OpenRc == ARCHIVE_OK || OpenRc == ARCHIVE_WARN) {
        ReadEntries();
      } else {
        Broken(true);
      }
    } catch (const std::bad_alloc&) {
      Lose(TExtractStatus::Unreadable, "", "out of memory");
    } catch (const std::exception& Error) {
      Lose(TExtractStatus::Unreadable, "", Error.what());
    }
    if (FOmittedNotes > 0) FResult.Why += "; and " + std::to_string(FOmittedNotes) + " more";
    return std::move(FResult);
  }

private:
  enum class TStep { Next, Stop };
  enum class TData { Whole, OverLimit, Damaged, Broken };

  void ReadEntries() {
    unsigned FailedHeaders = 0;
    for (bool First = true;; First = false) {
      archive_entry* Entry = nullptr;
      const int Rc = archive_read_next_header(FArchive, &Entry);
      if (Rc == ARCHIVE_EOF) return;
      ++FEntries;
      if (Rc == ARCHIVE_FATAL) {
        Broken(First);
        return;
      }
      if (Rc != ARCHIVE_OK && Rc != ARCHIVE_WARN) {  // this entry cannot be read; later ones may be
        Lose(TExtractStatus::Unreadable, Entry ? EntryName(Entry) : "", ErrorOf(FArchive));
        if (++FailedHeaders >= MaxFailedHeaders) return;
        continue;
      }
      FailedHeaders = 0;
      if (First && archive_format(FArchive) == ARCHIVE_FORMAT_RAW && archive_filter_count(FArchive) <= 1) {
        NotAnArchive("not compressed");  // read raw but without a filter: a plain file
        return;
      }
      if (ReadEntry(Entry) == TStep::Stop) return;
    }
  }

  TStep ReadEntry(archive_entry* Entry) {
    if (archive_entry_filetype(Entry) != AE_IFREG || archive_entry_hardlink(Entry)) return TStep::Next;
    const bool Raw = archive_format(FArchive) == ARCHIVE_FORMAT_RAW;
    const std::string Name = Raw && FContentName ? *FContentName : EntryName(Entry);
    if (archive_entry_is_encrypted(Entry)) {
      Lose(TExtractStatus::Unreadable, Name, "encrypted");
      return TStep::Next;
    }
    if (FNested && DocumentKindOf(Name) != TDocumentKind::None) return ReadNested(Entry, Name);
    return ReadPlain(Entry, Name);
  }

  TStep ReadPlain(archive_entry* Entry, const std::string& Name) {
    TExtractedPart Part{{Name}, {}};
    const uint64_t Budget = FLimits.MaxText - std::min(FLimits.MaxText, FUsed + NamesCost(Part));
    const bool MemberLimit = FLimits.MaxMemberSize <= Budget;
    const uint64_t Limit = MemberLimit ? FLimits.MaxMemberSize : Budget;
    switch (ReadData(Entry, Limit, Part.Bytes)) {
      case TData::Whole: return AddPart(std::move(Part)) ? TStep::Next : TStep::Stop;
      case TData::OverLimit:
        if (!MemberLimit) {
          AddPart(std::move(Part));  // cuts it to what the text limit leaves
          return TStep::Stop;
        }
        Part.Bytes.resize(LineEndPrefix(Part.Bytes, Limit));
        AddPart(std::move(Part));
        Lose(TExtractStatus::TooLarge, Name, "larger than " + SizeText(Limit) + " unpacked");
        return TStep::Stop;
      case TData::Damaged: Lose(TExtractStatus::Unreadable, Name, ErrorOf(FArchive)); return TStep::Next;
      case TData::Broken: Lose(TExtractStatus::Unreadable, Name, ErrorOf(FArchive)); return TStep::Stop;
    }
    return TStep::Stop;
  }

  TStep ReadNested(archive_entry* Entry, const std::string& Name) {
    const unsigned MemberDepth = FDepth + 1;
    if (MemberDepth > FLimits.MaxDepth) {
      Lose(TExtractStatus::Unreadable, Name, "nested deeper than " + std::to_string(FLimits.MaxDepth) + " levels");
      return TStep::Next;
    }
    std::string Bytes;
    switch (ReadData(Entry, FLimits.MaxMemberSize, Bytes)) {
      case TData::Whole: break;
      case TData::OverLimit:
        Lose(TExtractStatus::TooLarge, Name, "larger than " + SizeText(FLimits.MaxMemberSize) + " unpacked");
        return TStep::Stop;
      case TData::Damaged: Lose(TExtractStatus::Unreadable, Name, ErrorOf(FArchive)); return TStep::Next;
      case TData::Broken: Lose(TExtractStatus::Unreadable, Name, ErrorOf(FArchive)); return TStep::Stop;
    }
    TExtractResult Inner = FNested(Name, Bytes, MemberDepth);
    if (Inner.Status == TExtractStatus::NotADocument)  // searched as it is
      return AddPart({{Name}, std::move(Bytes)}) ? TStep::Next : TStep::Stop;
    std::string().swap(Bytes);
    if (Inner.Status != TExtractStatus::Ok) Lose(Inner.Status, Name, Inner.Why);
    // A limit inside that cut the text cuts it here too: noted once.
    const bool NoteCut = Inner.Status != TExtractStatus::TooLarge;
    for (TExtractedPart& Part : Inner.Parts) {
      Part.Members.insert(Part.Members.begin(), Name);
      if (!AddPart(std::move(Part), NoteCut)) return TStep::Stop;
    }
    return TStep::Next;
  }

  // The data of the current entry into Bytes, up to Limit bytes: OverLimit
  // when there is more (Bytes then holds Limit + 1 bytes).
  TData ReadData(archive_entry* Entry, uint64_t Limit, std::string& Bytes) {
    const uint64_t Stop = Limit == UINT64_MAX ? Limit : Limit + 1;
    if (archive_entry_size_is_set(Entry) && archive_entry_size(Entry) > 0)
      Bytes.reserve(std::min({static_cast<uint64_t>(archive_entry_size(Entry)), Stop, MaxReserve}));
    for (;;) {
      const void* Block = nullptr;
      size_t Size = 0;
      la_int64_t Offset = 0;
      const int Rc = archive_read_data_block(FArchive, &Block, &Size, &Offset);
      if (Rc == ARCHIVE_EOF) return TData::Whole;
      if (Rc == ARCHIVE_FATAL) return TData::Broken;
      if (Rc != ARCHIVE_OK) return TData::Damaged;
      // A sparse member's holes are zeros.
      if (Offset > 0 && static_cast<uint64_t>(Offset) > Bytes.size())
        Bytes.append(std::min(static_cast<uint64_t>(Offset), Stop) - Bytes.size(), '\0');
      if (Bytes.size() >= Stop) return TData::OverLimit;
      const uint64_t Take = std::min<uint64_t>(Size, Stop - Bytes.size());
      // Growth never past the limit: a member cut at 64 MiB holds 64 MiB, not 128.
      if (Bytes.capacity() < Bytes.size() + Take)
        Bytes.reserve(std::min<uint64_t>(std::max<uint64_t>(Bytes.capacity() * 2, Bytes.size() + Take), Stop));
      Bytes.append(static_cast<const char*>(Block), Take);
      if (Bytes.size() >= Stop) return TData::OverLimit;
    }
  }

  // Adds Part within the text limit; false when the limit cut it (or left no
  // room for it): the reading stops.
  bool AddPart(TExtractedPart Part, bool NoteCut = true) {
    const uint64_t Names = NamesCost(Part);
    if (FUsed + Names + Part.Bytes.size() <= FLimits.MaxText) {
      FUsed += Names + Part.Bytes.size();
      FResult.Parts.push_back(std::move(Part));
      return true;
    }
    const std::string Member = Part.Members.empty() ? std::string() : Part.Members.front();
    if (FUsed + Names < FLimits.MaxText) {
      Part.Bytes.resize(LineEndPrefix(Part.Bytes, FLimits.MaxText - FUsed - Names));
      if (!Part.Bytes.empty()) FResult.Parts.push_back(std::move(Part));
    }
    FUsed = FLimits.MaxText;
    if (NoteCut) Lose(TExtractStatus::TooLarge, Member, "text of the archive beyond " + SizeText(FLimits.MaxText));
    return false;
  }

  // Something could not be read: the first loss gives the status, Why names
  // each (up to MaxNotes).
  void Lose(TExtractStatus Status, const std::string& Member, const std::string& Why) {
    if (FResult.Status == TExtractStatus::Ok) FResult.Status = Status;
    if (FNotes == MaxNotes) {
      ++FOmittedNotes;
      return;
    }
    ++FNotes;
    if (!FResult.Why.empty()) FResult.Why += "; ";
    FResult.Why += Member.empty() ? Why : Member + ": " + Why;
  }

  std::string EntryName(archive_entry* Entry) {
    const char* Name = archive_entry_pathname(Entry);
    if (!Name) Name = archive_entry_pathname_utf8(Entry);
    std::string Utf8 = Name ? MemberNameToUtf8(Name) : UnconvertedName();
    size_t Dots = 0;
    while (Utf8.compare(Dots, 2, "./") == 0) Dots += 2;
    return Utf8.erase(0, Dots);
  }

  // The name of the current entry when libarchive could not convert it.
  std::string UnconvertedName() {
    if ((archive_format(FArchive) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP && FSource.ZipNames) {
      if (!FZipNames) FZipNames = FSource.ZipNames();
      if (*FZipNames && FEntries - 1 < (*FZipNames)->size()) return ZipNameToUtf8((**FZipNames)[FEntries - 1]);
    }
    return "\uFFFD";
  }

  // The archive cannot be read on (from the start when First).
  void Broken(bool First) {
    // Neither a format nor a compression recognised: a plain file.
    if (First && archive_format(FArchive) == 0 && !LooksPacked(FSource.Head)) {
      NotAnArchive("no archive format recognised");
    } else {
      Lose(TExtractStatus::Unreadable, "", "damaged archive (" + ErrorOf(FArchive) + ")");
    }
  }

  void NotAnArchive(const std::string& Why) {
    FResult.Status = TExtractStatus::NotADocument;
    FResult.Why = Why;
  }

  archive* const FArchive;
  const TArchiveSource FSource;
  const TExtractLimits& FLimits;
  const unsigned FDepth;
  const TNestedReader& FNested;
  const std::optional<std::string> FContentName;
  TExtractResult FResult;
  uint64_t FUsed = 0;
  size_t FNotes = 0;
  size_t FOmittedNotes = 0;
  size_t FEntries = 0;                                               // headers read, the current one included
  std::optional<std::optional<std::vector<TZipRawName>>> FZipNames;  // loaded when first needed
};

TExtractResult Unreadable(std::string Why) { return {TExtractStatus::Unreadable, std::move(Why), {}}; }

constexpr size_t HeadSize = 8;

// The first bytes of the file at Path; false (errno set) when it cannot be read.
bool ReadHead(const std::string& Path, std::string& Head) {
  const std::unique_ptr<FILE, int (*)(FILE*)> File(std::fopen(Path.c_str(), "rb"), std::fclose);
  if (!File) return false;
  Head.resize(HeadSize);
  Head.resize(std::fread(Head.data(), 1, HeadSize, File.get()));
  return !std::ferror(File.get());
}

}  // namespace

TExtractResult ExtractArchiveBytes(std::string_view Name, std::string_view Bytes, const TExtractLimits& Limits,
                                   unsigned Depth, const TNestedReader& Nested) {
  if (Depth > Limits.MaxDepth) return Unreadable("nested deeper than " + std::to_string(Limits.MaxDepth) + " levels");
  const TUtf8NamesScope Utf8Names;
  try {
    std::optional<std::string> ContentName = CompressedContentName(Name);
    const TArchivePtr Reader = NewReader(ContentName.has_value());
    const int OpenRc = archive_read_open_memory(Reader.get(), Bytes.data(), Bytes.size());
    TArchiveSource Source{std::string(Bytes.substr(0, HeadSize)), [Bytes] { return ZipDirectoryNames(Bytes); }};
    return TArchiveReader(Reader.get(), std::move(Source), Limits, Depth, Nested, std::move(ContentName)).Read(OpenRc);
  } catch (const std::bad_alloc&) {
    return Unreadable("out of memory");
  }
}

TExtractResult ExtractArchiveFile(const std::string& Path, const TExtractLimits& Limits, const TNestedReader& Nested) {
  const TUtf8NamesScope Utf8Names;
  try {
    // A FIFO or a device would block the reading or never end.
    std::error_code Error;
    if (!std::filesystem::is_regular_file(Path, Error))
      return Unreadable(Error ? "cannot read the file (" + Error.message() + ")" : "not a regular file");
    TArchiveSource Source{{}, [Path] { return ZipDirectoryNamesOfFile(Path); }};
    if (!ReadHead(Path, Source.Head))
      return Unreadable("cannot read the file (" + std::string(std::strerror(errno)) + ")");
    std::optional<std::string> ContentName = CompressedContentName(Path);
    const TArchivePtr Reader = NewReader(ContentName.has_value());
    const int OpenRc = archive_read_open_filename(Reader.get(), Path.c_str(), FileBlockSize);
    return TArchiveReader(Reader.get(), std::move(Source), Limits, 0, Nested, std::move(ContentName)).Read(OpenRc);
  } catch (const std::bad_alloc&) {
    return Unreadable("out of memory");
  }
}

}  // namespace zelk
