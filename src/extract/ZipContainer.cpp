/*
 * Reads a zip container's members through libarchive, either from a view of memory or from a
 * TContentFile. TSource holds the reading position that the read and seek callbacks share.
 * ForEachMember points libarchive at the TSource, resets the position on each pass, and pulls each
 * wanted member into one reused string in chunks, checking the size limit both before and while
 * unpacking. ReadMember is one such pass that stops at the first member with the given name.
 */
#include "ZipContainer.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/ContentFile.h"

namespace zelk {

// Where the container's bytes come from: memory, or an open regular file.
struct TZipContainer::TSource {
  // Set only by OfBytes; it is a view, so the memory it names must outlive the container.
  std::string_view Bytes;
  TContentFile File;
  bool IsFile = false;
  std::string OpenError;
  // Offset the next read starts from; ReadSource moves it, SeekSource sets it, and ForEachMember
  // puts it back to zero.
  uint64_t Position = 0;
  // Holds the last chunk read from File; libarchive gets a pointer into it that stays valid until
  // the next read.
  std::vector<char> Buffer;

  uint64_t Size() const { return IsFile ? File.Size() : Bytes.size(); }
};

namespace {

// 64 KiB: the size of each file read, and the step by which a member's buffer grows.
constexpr size_t ChunkSize = size_t{64} << 10;

la_ssize_t ReadSource(archive* Archive, void* Data, const void** Block) {
  auto& Source = *static_cast<TZipContainer::TSource*>(Data);
  // From memory, the block is a pointer straight into Bytes, at most 1 MiB at a time. For example,
  // with 3 MiB of bytes and Position at 1 MiB, Left is 2 MiB, Count is 1 MiB and the block starts
  // at offset 1 MiB. Once Position reaches the size, Left and Count are 0, which libarchive takes
  // as the end.
  if (!Source.IsFile) {
    const uint64_t Left = Source.Bytes.size() - std::min<uint64_t>(Source.Position, Source.Bytes.size());
    const size_t Count = static_cast<size_t>(std::min<uint64_t>(Left, size_t{1} << 20));
    *Block = Source.Bytes.data() + (Source.Bytes.size() - Left);
    Source.Position += Count;
    return static_cast<la_ssize_t>(Count);
  }
  Source.Buffer.resize(ChunkSize);
  // A count of 0 from the file is passed on as the end of the data; a negative one becomes a fatal
  // error carrying the file's message.
  const int64_t Count = Source.File.Read(Source.Buffer.data(), Source.Buffer.size());
  if (Count < 0) {
    archive_set_error(Archive, EIO, "%s", Source.File.Error().c_str());
    return ARCHIVE_FATAL;
  }
  *Block = Source.Buffer.data();
  Source.Position += static_cast<uint64_t>(Count);
  return static_cast<la_ssize_t>(Count);
}

la_int64_t SeekSource(archive*, void* Data, la_int64_t Offset, int Whence) {
  auto& Source = *static_cast<TZipContainer::TSource*>(Data);
  int64_t Base = 0;
  if (Whence == SEEK_CUR) Base = static_cast<int64_t>(Source.Position);
  if (Whence == SEEK_END) Base = static_cast<int64_t>(Source.Size());
  const int64_t Target = Base + Offset;
  if (Target < 0) return ARCHIVE_FATAL;
  // Past the end reads nothing, as with a file.
  const uint64_t Position = std::min<uint64_t>(static_cast<uint64_t>(Target), Source.Size());
  // Only the file needs a real seek; memory reads start from Position.
  if (Source.IsFile && !Source.File.Seek(Position)) return ARCHIVE_FATAL;
  Source.Position = Position;
  return static_cast<la_int64_t>(Position);
}

struct TZipArchiveCloser {
  void operator()(archive* Archive) const { archive_read_free(Archive); }
};
using TZipArchivePtr = std::unique_ptr<archive, TZipArchiveCloser>;

// Context alone is returned when libarchive has no message to add.
std::string ArchiveError(archive* Archive, std::string_view Context) {
  std::string Why(Context);
  if (const char* Text = archive_error_string(Archive)) {
    Why += ": ";
    Why += Text;
  }
  return Why;
}

TZipOutcome Failed(TZipStatus Status, std::string Why) { return {Status, std::move(Why)}; }

}  // namespace

TZipContainer::TZipContainer(std::unique_ptr<TSource> Source) : FSource(std::move(Source)) {}
TZipContainer::TZipContainer(TZipContainer&&) noexcept = default;
TZipContainer& TZipContainer::operator=(TZipContainer&&) noexcept = default;
TZipContainer::~TZipContainer() = default;

TZipContainer TZipContainer::OfBytes(std::string_view Bytes) {
  auto Source = std::make_unique<TSource>();
  Source->Bytes = Bytes;
  return TZipContainer(std::move(Source));
}

TZipContainer TZipContainer::OfFile(const std::string& Path) {
  auto Source = std::make_unique<TSource>();
  Source->IsFile = true;
  Source->File = TContentFile::Open(Path);
  if (!Source->File.IsOpen()) Source->OpenError = Source->File.Error();
  return TZipContainer(std::move(Source));
}

bool TZipContainer::Opened() const { return !FSource->IsFile || FSource->File.IsOpen(); }
const std::string& TZipContainer::OpenError() const { return FSource->OpenError; }

TZipOutcome TZipContainer::ForEachMember(const TWanted& Wanted, const TVisit& Visit, uint64_t MaxMemberSize) {
  // A file that failed to open reports the error that OfFile saved.
  if (!Opened()) return Failed(TZipStatus::Unreadable, FSource->OpenError);
  // Each pass starts from the beginning, because a previous pass left the position wherever it
  // stopped.
  FSource->Position = 0;
  if (FSource->IsFile && !FSource->File.Seek(0)) return Failed(TZipStatus::Unreadable, FSource->File.Error());

  TZipArchivePtr Archive(archive_read_new());
  if (!Archive) return Failed(TZipStatus::Unreadable, "out of memory");
  // The central directory names the members: a container cut short or
  // damaged there is refused instead of read in part.
  archive_read_support_format_zip_seekable(Archive.get());
  // The callbacks get FSource, which lives as long as the container and so outlives Archive, freed
  // when this call returns.
  archive_read_set_callback_data(Archive.get(), FSource.get());
  archive_read_set_read_callback(Archive.get(), ReadSource);
  archive_read_set_seek_callback(Archive.get(), SeekSource);
  if (archive_read_open1(Archive.get()) != ARCHIVE_OK)
    return Failed(TZipStatus::Unreadable, ArchiveError(Archive.get(), "damaged zip container"));

  std::string Bytes;
  for (;;) {
    archive_entry* Entry = nullptr;
    const int Next = archive_read_next_header(Archive.get(), &Entry);
    // Reaching the end of the directory ends the pass as Ok.
    if (Next == ARCHIVE_EOF) return {};
    // ARCHIVE_WARN passes; only results below it stop the pass.
    if (Next < ARCHIVE_WARN)
      return Failed(TZipStatus::Unreadable, ArchiveError(Archive.get(), "damaged zip container"));
    // Folders, links and other non-regular entries are never offered to Wanted.
    if (archive_entry_filetype(Entry) != AE_IFREG) continue;
    const char* Name = archive_entry_pathname_utf8(Entry);
    // Falls back to the raw name when libarchive has no UTF-8 form; a member with neither is
    // skipped.
    if (!Name) Name = archive_entry_pathname(Entry);
    if (!Name || !Wanted(Name)) continue;
    const std::string MemberName(Name);
    if (archive_entry_is_encrypted(Entry)) return Failed(TZipStatus::Unreadable, "encrypted member " + MemberName);
    // Refuses before unpacking when the header states a size over the limit; a member without a
    // stated size is checked only as it is read below.
    if (archive_entry_size_is_set(Entry) && static_cast<uint64_t>(archive_entry_size(Entry)) > MaxMemberSize)
      return Failed(TZipStatus::TooLarge, "member " + MemberName + " is over the size limit");

    // One string is reused for every member; Visit may move its content away, and clear restarts
    // it either way.
    Bytes.clear();
    for (;;) {
      const size_t Old = Bytes.size();
      // Grows by a chunk, reads into the new tail, then shrinks to what was read, so Bytes always
      // holds exactly the data so far; a read of 0 ends the member.
      Bytes.resize(Old + ChunkSize);
      const la_ssize_t Count = archive_read_data(Archive.get(), Bytes.data() + Old, ChunkSize);
      if (Count < 0) {
        return Failed(TZipStatus::Unreadable,
                      ArchiveError(Archive.get(), "damaged zip container (member " + MemberName + ")"));
      }
      Bytes.resize(Old + static_cast<size_t>(Count));
      if (Count == 0) break;
      // A member that unpacks to more than its stated size is caught here.
      if (Bytes.size() > MaxMemberSize)
        return Failed(TZipStatus::TooLarge, "member " + MemberName + " is over the size limit");
    }
    // Visit returning false ends the pass with an Ok outcome.
    if (!Visit(MemberName, Bytes)) return {};
  }
}

TZipOutcome TZipContainer::ReadMember(std::string_view Name, std::string& Bytes, uint64_t MaxMemberSize) {
  // Found separates an Ok pass that matched from one in which no member had the name.
  bool Found = false;
  TZipOutcome Outcome = ForEachMember([&](std::string_view Member) { return Member == Name; },
                                      [&](std::string_view, std::string& Member) {
                                        Bytes = std::move(Member);
                                        Found = true;
                                        // Stops after the first member with the name, so a later
                                        // duplicate is never unpacked.
                                        return false;
                                      },
                                      MaxMemberSize);
  if (Outcome.Ok() && !Found) return Failed(TZipStatus::Unreadable, "no member " + std::string(Name));
  return Outcome;
}

}  // namespace zelk
