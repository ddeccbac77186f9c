/*
 * Finds a zip archive's central directory without libarchive, by searching the archive's tail for
 * the end record, and lists each entry's raw name with its UTF-8 flag. FindEnd and ParseDirectory
 * work on bytes the same way for an archive in memory and for one read from a file through ReadAt.
 * ZipNameToUtf8 then decodes a name, falling back to one character at a time, with U+FFFD where
 * code page 936 fails.
 */
#include "ZipDirectory.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <utility>

#include "ArchiveMembers.h"
#include "platform/CodePage.h"

namespace zelk {
namespace {

constexpr uint32_t EndSignature = 0x06054b50;
constexpr uint32_t EntrySignature = 0x02014b50;
constexpr size_t EndSize = 22;  // the end record without its comment
// The end record plus the longest comment its 16-bit length allows: the record must lie within
// this many bytes of the end.
constexpr size_t MaxEndSearch = EndSize + 0xFFFF;
constexpr size_t EntrySize = 46;  // a directory entry without its name, extra field and comment
// 64 MiB, a cap on the size of a directory read from a file.
constexpr uint64_t MaxDirectorySize = uint64_t{64} << 20;

// Reads Count bytes at At as a little-endian number: the bytes 0x50 0x4b with Count 2 give 0x4b50.
uint32_t Le(std::string_view Bytes, size_t At, int Count) {
  uint32_t Value = 0;
  for (int I = Count - 1; I >= 0; --I) Value = (Value << 8) | static_cast<uint8_t>(Bytes[At + static_cast<size_t>(I)]);
  return Value;
}

struct TEnd {
  size_t At;  // where the end record starts
  uint32_t DirectorySize;
};

// The last end record in Tail (which ends where the archive ends).
std::optional<TEnd> FindEnd(std::string_view Tail) {
  if (Tail.size() < EndSize) return std::nullopt;
  // Walks backward, so the first signature accepted is the one nearest the end.
  for (size_t At = Tail.size() - EndSize + 1; At-- > 0;) {
    if (Le(Tail, At, 4) != EndSignature) continue;
    if (At + EndSize + Le(Tail, At + 20, 2) > Tail.size()) continue;  // its comment would run past the end
    return TEnd{At, Le(Tail, At + 12, 4)};
  }
  return std::nullopt;
}

std::optional<std::vector<TZipRawName>> ParseDirectory(std::string_view Directory) {
  std::vector<std::pair<uint32_t, TZipRawName>> Entries;
  size_t At = 0;
  // Stops at the first record that is not a directory entry or is cut short, and keeps the entries
  // before it.
  while (At + EntrySize <= Directory.size() && Le(Directory, At, 4) == EntrySignature) {
    const uint32_t Flags = Le(Directory, At + 8, 2);
    const size_t NameSize = Le(Directory, At + 28, 2);
    // Rest is the name, extra field and comment lengths; added to the fixed 46 bytes, it steps to
    // the next entry.
    const size_t Rest = NameSize + Le(Directory, At + 30, 2) + Le(Directory, At + 32, 2);
    const uint32_t LocalHeader = Le(Directory, At + 42, 4);
    if (At + EntrySize + NameSize > Directory.size()) return std::nullopt;
    Entries.push_back({LocalHeader, {std::string(Directory.substr(At + EntrySize, NameSize)), (Flags & 0x0800) != 0}});
    At += EntrySize + Rest;
  }
  // A directory in which no entry is found counts as damaged.
  if (Entries.empty()) return std::nullopt;
  // Sorts by local header offset, so names come in the order the archive is read. Because the sort
  // is stable, entries sharing an offset keep their directory order, and unique keeps the first of
  // them. For example, offsets 300, 0 and 300 give the entry at 0, then the first of the two at
  // 300.
  std::stable_sort(Entries.begin(), Entries.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  Entries.erase(
      std::unique(Entries.begin(), Entries.end(), [](const auto& A, const auto& B) { return A.first == B.first; }),
      Entries.end());
  std::vector<TZipRawName> Names;
  Names.reserve(Entries.size());
  for (auto& Entry : Entries) Names.push_back(std::move(Entry.second));
  return Names;
}

bool ReadAt(std::ifstream& File, uint64_t Offset, std::string& Bytes) {
  File.seekg(static_cast<std::streamoff>(Offset));
  File.read(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  // Fails when fewer bytes come back than were asked for.
  return File.gcount() == static_cast<std::streamsize>(Bytes.size());
}

}  // namespace

std::optional<std::vector<TZipRawName>> ZipDirectoryNames(std::string_view Archive) {
  // Only the last MaxEndSearch bytes can hold the end record; a smaller archive is searched whole.
  const size_t TailStart = Archive.size() > MaxEndSearch ? Archive.size() - MaxEndSearch : 0;
  const std::optional<TEnd> End = FindEnd(Archive.substr(TailStart));
  if (!End) return std::nullopt;
  // The directory lies just before the end record (wherever the archive says
  // it starts: data put before the archive moves it).
  const size_t EndAt = TailStart + End->At;
  // A directory longer than everything before the end record cannot fit there.
  if (End->DirectorySize > EndAt) return std::nullopt;
  return ParseDirectory(Archive.substr(EndAt - End->DirectorySize, End->DirectorySize));
}

std::optional<std::vector<TZipRawName>> ZipDirectoryNamesOfFile(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  if (!File.seekg(0, std::ios::end)) return std::nullopt;
  const std::streamoff FileEnd = File.tellg();
  if (FileEnd < 0) return std::nullopt;
  const auto Size = static_cast<uint64_t>(FileEnd);
  const uint64_t TailStart = Size > MaxEndSearch ? Size - MaxEndSearch : 0;
  std::string Tail(Size - TailStart, '\0');
  if (!ReadAt(File, TailStart, Tail)) return std::nullopt;
  const std::optional<TEnd> End = FindEnd(Tail);
  if (!End) return std::nullopt;
  const uint64_t EndAt = TailStart + End->At;
  // Besides the fit check, refuses a directory over MaxDirectorySize before allocating it.
  if (End->DirectorySize > EndAt || End->DirectorySize > MaxDirectorySize) return std::nullopt;
  std::string Directory(End->DirectorySize, '\0');
  if (!ReadAt(File, EndAt - End->DirectorySize, Directory)) return std::nullopt;
  return ParseDirectory(Directory);
}

std::string ZipNameToUtf8(const TZipRawName& Name) {
  if (Name.Utf8) return ValidUtf8(Name.Bytes);
  // Tries the whole name first; the name is decoded character by character only when that
  // conversion fails.
  if (auto Whole = ConvertCodePage(Name.Bytes, "CP936", "UTF-8")) return ValidUtf8(*Whole);
  // Character by character: one byte or a lead byte and its trail byte.
  const std::string_view Bytes = Name.Bytes;
  std::string Out;
  size_t At = 0;
  while (At < Bytes.size()) {
    const auto Lead = static_cast<uint8_t>(Bytes[At]);
    if (Lead < 0x80) {
      Out.push_back(Bytes[At++]);
      continue;
    }
    // A lead byte from 0x81 to 0xFE with a byte after it starts a two-byte character; as the last
    // byte, it stands alone. For example, "a" followed by a final 0x81 gives 'a', then one attempt
    // on 0x81 alone.
    const size_t Length = Lead >= 0x81 && Lead <= 0xFE && At + 1 < Bytes.size() ? 2 : 1;
    if (auto Character = ConvertCodePage(Bytes.substr(At, Length), "CP936", "UTF-8")) {
      Out += ValidUtf8(*Character);
      At += Length;
    } else {
      // A sequence that does not convert yields one U+FFFD and advances by a single byte, so its
      // second byte gets its own try.
      AppendUtf8(Out, U'\uFFFD');
      ++At;
    }
  }
  return Out;
}

}  // namespace zelk
