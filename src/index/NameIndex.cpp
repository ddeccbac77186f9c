/*
 * Builds the column-wise name index. AppendName packs each name into a byte blob and records its
 * end offset. AppendFolder serves both AddRoot and AddFolder, and AddEntry pushes one value onto
 * each entry column. The reading members rebuild entries from these columns, and rebuild paths by
 * following parent ids up to a root.
 */
#include "NameIndex.h"

#include <stdexcept>

#include "platform/FileAttributes.h"

namespace zelk {
namespace {

constexpr size_t MaxCount = UINT32_MAX - 1;  // NoFolder stays apart from every id
constexpr size_t MaxBlob = UINT32_MAX;

void AppendName(std::string& Blob, std::vector<uint32_t>& Offsets, std::string_view Name) {
  // The limit is checked by subtraction so the sum cannot overflow, and each end offset still fits
  // in uint32_t. The offsets start with 0, so name i spans Offsets[i] to Offsets[i+1]; for
  // example, "ab" then "c" give the blob "abc" and offsets {0, 2, 3}.
  if (Name.size() > MaxBlob - Blob.size()) throw std::length_error("name index: more than 4 GiB of names");
  Blob.append(Name);
  Offsets.push_back(static_cast<uint32_t>(Blob.size()));
}

void AppendPathPart(std::string& Path, std::string_view Part, char Delimiter) {
  // A delimiter is added only between parts, and only where the path does not already end in one:
  // "/home/u/" plus "a" gives "/home/u/a". The first part of an empty path is taken as is.
  if (!Path.empty() && Path.back() != Delimiter) Path += Delimiter;
  Path.append(Part);
}

}  // namespace

TEntryType EntryTypeOf(uint32_t Attributes) {
  // The reparse bit is tested before the directory bit, so a link to a folder counts as a Link.
  if (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) return TEntryType::Link;
  if (Attributes & FILE_ATTRIBUTE_DIRECTORY) return TEntryType::Folder;
  if (Attributes & FILE_ATTRIBUTE_DEVICE) return TEntryType::Other;
  return TEntryType::File;
}

TIndexEntry IndexEntryOf(uint32_t Folder, const TFindData& Data) {
  return TIndexEntry{Folder,
                     Data.Name,
                     EntryTypeOf(Data.Attributes),
                     Data.Size,
                     Data.CreationTime,
                     Data.LastWriteTime,
                     Data.LastAccessTime,
                     Data.Attributes};
}

uint32_t TNameIndex::AppendFolder(uint32_t Parent, std::string_view Name, TFileTime WriteTime) {
  if (FFolderParents.size() >= MaxCount) throw std::length_error("name index: too many folders");
  AppendName(FFolderNames, FFolderNameOffsets, Name);
  FFolderParents.push_back(Parent);
  FFolderWriteTimes.push_back(WriteTime);
  return static_cast<uint32_t>(FFolderParents.size() - 1);
}

uint32_t TNameIndex::AddRoot(std::string Path, TFileTime LastComplete) {
  // The root folder takes the root's path as its name. Path is copied into the name blob before it
  // is moved into the root.
  const uint32_t Folder = AppendFolder(NoFolder, Path, FirstFileTime);
  FRoots.push_back(TIndexRoot{std::move(Path), Folder, LastComplete});
  return static_cast<uint32_t>(FRoots.size() - 1);
}

void TNameIndex::SetRootComplete(uint32_t Root, TFileTime LastComplete) {
  if (Root >= FRoots.size()) throw std::invalid_argument("name index: no such root");
  FRoots[Root].LastComplete = LastComplete;
}

uint32_t TNameIndex::AddFolder(uint32_t Parent, std::string_view Name, TFileTime WriteTime) {
  // Parent must already exist, so it gets a smaller id than the new folder; FolderPath relies on
  // this to reach a root.
  if (Parent >= FFolderParents.size()) throw std::invalid_argument("name index: no such parent folder");
  return AppendFolder(Parent, Name, WriteTime);
}

void TNameIndex::SetFolderWriteTime(uint32_t Folder, TFileTime WriteTime) {
  if (Folder >= FFolderWriteTimes.size()) throw std::invalid_argument("name index: no such folder");
  FFolderWriteTimes[Folder] = WriteTime;
}

uint32_t TNameIndex::AddEntry(const TIndexEntry& Entry) {
  // Both checks run before any column grows, so a throw leaves all entry columns the same length.
  if (Entry.Folder >= FFolderParents.size()) throw std::invalid_argument("name index: no such folder");
  if (FEntryFolders.size() >= MaxCount) throw std::length_error("name index: too many entries");
  AppendName(FEntryNames, FEntryNameOffsets, Entry.Name);
  FEntryFolders.push_back(Entry.Folder);
  FEntryTypes.push_back(static_cast<uint8_t>(Entry.Type));
  FEntrySizes.push_back(Entry.Size);
  FCreationTimes.push_back(Entry.CreationTime);
  FLastWriteTimes.push_back(Entry.LastWriteTime);
  FLastAccessTimes.push_back(Entry.LastAccessTime);
  FAttributes.push_back(Entry.Attributes);
  return static_cast<uint32_t>(FEntryFolders.size() - 1);
}

void TNameIndex::Reserve(size_t Entries, size_t NameBytes) {
  FEntryNames.reserve(NameBytes);
  // There is one more offset than there are entries, because the offsets start with 0.
  FEntryNameOffsets.reserve(Entries + 1);
  FEntryFolders.reserve(Entries);
  FEntryTypes.reserve(Entries);
  FEntrySizes.reserve(Entries);
  FCreationTimes.reserve(Entries);
  FLastWriteTimes.reserve(Entries);
  FLastAccessTimes.reserve(Entries);
  FAttributes.reserve(Entries);
}

TIndexEntry TNameIndex::Entry(uint32_t Id) const {
  return TIndexEntry{FEntryFolders[Id],    EntryName(Id),      static_cast<TEntryType>(FEntryTypes[Id]),
                     FEntrySizes[Id],      FCreationTimes[Id], FLastWriteTimes[Id],
                     FLastAccessTimes[Id], FAttributes[Id]};
}

std::string TNameIndex::FolderPath(uint32_t Folder, char Delimiter) const {
  std::vector<uint32_t> Chain;
  // The chain is collected from the folder up to its root folder, whose parent is NoFolder, and
  // then joined in reverse. For example, root "/home/u/" (id 0) and "docs" (id 1, parent 0) give
  // "/home/u/docs".
  for (uint32_t F = Folder; F != NoFolder; F = FFolderParents[F]) Chain.push_back(F);
  std::string Path;
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) AppendPathPart(Path, FolderName(*It), Delimiter);
  return Path;
}

std::string TNameIndex::EntryPath(uint32_t Id, char Delimiter) const {
  // With '/', folder "/home/u/docs" and entry "a.txt" give "/home/u/docs/a.txt".
  std::string Path = FolderPath(FEntryFolders[Id], Delimiter);
  AppendPathPart(Path, EntryName(Id), Delimiter);
  return Path;
}

}  // namespace zelk
