#pragma once
// The in-memory name index: for each indexed root, its folders (parent, name
// bytes) and its entries (folder, name bytes, type, size, the three times,
// attribute bits), kept column by column so that millions of entries stay
// compact. Names are bytes as the file system holds them: not necessarily
// valid UTF-8, never interpreted here.
//
// Each folder keeps the modification time it had when its listing was read,
// so that a refresh re-reads only the folders whose time changed.
//
// Ids are dense and given in the order of adding: root ids, folder ids and
// entry ids each count from 0. A folder's parent always has a smaller id, so
// the folder chain of any entry ends at a root folder after at most
// FolderCount() steps. Each root owns one root folder (parent NoFolder) whose
// name is the root's path.
//
// Limits: fewer than 2^32 - 1 folders and entries, and at most 4 GiB of entry
// names and of folder names; the adders throw std::length_error beyond them
// and std::invalid_argument for an unknown parent or root.
//
// Threads: const members may be called from any number of threads at once;
// the adders need exclusive access.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileTime.h"
#include "platform/FindData.h"

namespace zelk {

inline constexpr uint32_t NoFolder = UINT32_MAX;

enum class TEntryType : uint8_t { File = 0, Folder = 1, Link = 2, Other = 3 };

struct TIndexRoot {
  std::string Path;            // as the walk was given it, e.g. "/home/u/" (the root folder's name)
  uint32_t Folder = NoFolder;  // its root folder
  TFileTime LastComplete = FirstFileTime;  // when a walk of the whole root last completed; FirstFileTime: never

  bool operator==(const TIndexRoot&) const = default;
};

// One entry as the walk reports it.
struct TIndexEntry {
  uint32_t Folder = NoFolder;
  std::string_view Name;
  TEntryType Type = TEntryType::File;
  int64_t Size = 0;
  TFileTime CreationTime = FirstFileTime;
  TFileTime LastWriteTime = FirstFileTime;
  TFileTime LastAccessTime = FirstFileTime;
  uint32_t Attributes = 0;  // FILE_ATTRIBUTE_* bits (platform/FileAttributes.h)
};

// The type an entry's attribute bits give it: a symbolic link is a link even
// when it points at a folder; devices, FIFOs and sockets are "other".
TEntryType EntryTypeOf(uint32_t Attributes);
// The entry of folder Folder that an enumeration record describes; its Name
// views Data.Name, so Data must outlive it.
TIndexEntry IndexEntryOf(uint32_t Folder, const TFindData& Data);

class TNameIndex {
public:
  // Adds a root and its root folder; answers the root id.
  uint32_t AddRoot(std::string Path, TFileTime LastComplete = FirstFileTime);
  void SetRootComplete(uint32_t Root, TFileTime LastComplete);
  // Adds a folder under Parent (an existing folder); answers its id.
  uint32_t AddFolder(uint32_t Parent, std::string_view Name, TFileTime WriteTime = FirstFileTime);
  // The modification time of Folder when its listing was read (FirstFileTime:
  // not known); a root folder's is set here.
  void SetFolderWriteTime(uint32_t Folder, TFileTime WriteTime);
  // Adds an entry of the existing folder Entry.Folder; answers its id.
  uint32_t AddEntry(const TIndexEntry& Entry);
  // Reserves room for about Entries entries with NameBytes bytes of names.
  void Reserve(size_t Entries, size_t NameBytes);

  size_t RootCount() const { return FRoots.size(); }
  size_t FolderCount() const { return FFolderParents.size(); }
  size_t EntryCount() const { return FEntryFolders.size(); }

  const TIndexRoot& Root(uint32_t Id) const { return FRoots[Id]; }
  uint32_t RootFolder(uint32_t Root) const { return FRoots[Root].Folder; }
  uint32_t FolderParent(uint32_t Folder) const { return FFolderParents[Folder]; }
  TFileTime FolderWriteTime(uint32_t Folder) const { return FFolderWriteTimes[Folder]; }
  std::string_view FolderName(uint32_t Folder) const {
    return std::string_view(FFolderNames)
        .substr(FFolderNameOffsets[Folder], FFolderNameOffsets[Folder + 1] - FFolderNameOffsets[Folder]);
  }
  // The entry Id (0 <= Id < EntryCount()); its Name views this index.
  TIndexEntry Entry(uint32_t Id) const;
  std::string_view EntryName(uint32_t Id) const {
    return std::string_view(FEntryNames)
        .substr(FEntryNameOffsets[Id], FEntryNameOffsets[Id + 1] - FEntryNameOffsets[Id]);
  }
  uint32_t EntryFolder(uint32_t Id) const { return FEntryFolders[Id]; }

  // Every entry name one after the other, and where each begins (EntryCount()
  // + 1 offsets, the last being the total size): for scans over all names.
  std::string_view EntryNameBlob() const { return FEntryNames; }
  const std::vector<uint32_t>& EntryNameOffsets() const { return FEntryNameOffsets; }

  // The full path of a folder and of an entry: the names of the folder chain
  // from the root path on, joined by Delimiter (none is doubled where a name
  // already ends in it). Cost: the depth of the chain.
  std::string FolderPath(uint32_t Folder, char Delimiter) const;
  std::string EntryPath(uint32_t Id, char Delimiter) const;

  bool operator==(const TNameIndex&) const = default;

private:
  std::vector<TIndexRoot> FRoots;
  std::vector<uint32_t> FFolderParents;
  std::vector<TFileTime> FFolderWriteTimes;
  std::string FFolderNames;
  std::vector<uint32_t> FFolderNameOffsets{0};
  std::vector<uint32_t> FEntryFolders;
  std::string FEntryNames;
  std::vector<uint32_t> FEntryNameOffsets{0};
  std::vector<uint8_t> FEntryTypes;
  std::vector<int64_t> FEntrySizes;
  std::vector<TFileTime> FCreationTimes;
  std::vector<TFileTime> FLastWriteTimes;
  std::vector<TFileTime> FLastAccessTimes;
  std::vector<uint32_t> FAttributes;

  uint32_t AppendFolder(uint32_t Parent, std::string_view Name, TFileTime WriteTime);
};

}  // namespace zelk
