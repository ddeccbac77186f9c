#pragma once
// The subfolders of a listing, examined before they are listed themselves:
// their write time is read before their listing (so a change made while the
// index is built shows at the next refresh), and a mount point of a pseudo or
// network file system is found by its device (EntryFacts.h).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DirectoryReader.h"
#include "platform/FileTime.h"

namespace zelk {

struct TSubfolderFacts {
  std::string Name;
  bool Examined = false;                // its record could be read
  TFileTime WriteTime = FirstFileTime;  // TrustedWriteTime of it
  uint64_t Device = 0;
  bool LeftOut = false;  // on a file system the index leaves out
};

// Examines every folder among Entries (listed from Source, whose
// FolderAttributes are FolderBits and whose device is Device; links are no
// folders) with one statx each; each examined one is replaced by its complete
// record (TDirEntry::FromFindData), so it is not examined again. LeaveOut:
// whether a subfolder on another device is asked about its file system.
// Answers the folders in listing order.
std::vector<TSubfolderFacts> ExamineSubfolders(const TFolderHandle& Source, uint32_t FolderBits, uint64_t Device,
                                               bool LeaveOut, std::vector<TDirEntry>& Entries);

// The one subfolder Name of Source, examined the same way.
TSubfolderFacts ExamineSubfolder(const TFolderHandle& Source, uint32_t FolderBits, uint64_t Device, bool LeaveOut,
                                 const TDirEntry& Entry, TDirEntry* Complete = nullptr);

// Now, as a file time.
TFileTime FileTimeNow();

// A folder's write time as an index may record it when it was read at Now:
// FirstFileTime (unknown, so the folder is read again at the next refresh)
// when it lies less than RacyWriteMargin before Now or after it. A change made
// just after the listing may leave the write time as it was, since file
// systems keep times in coarse steps (a clock tick; 2 s on FAT).
inline constexpr TFileTicks RacyWriteMargin = std::chrono::seconds{2};
TFileTime TrustedWriteTime(TFileTime WriteTime, TFileTime Now);

}  // namespace zelk
