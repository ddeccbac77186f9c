#pragma once
// A name index of real folders made the plain way, for the tests: for each
// root, recursive opendir/readdir in preorder and in listing order, every
// entry with its lstat record, then its subfolders (never through a link).
// Independent of the engine's walk, so it also serves as a reference for it.
// POSIX only.

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "index/NameIndex.h"
#include "platform/FileAttributes.h"
#include "platform/FileTime.h"

namespace zelk::test {

inline void AddReferenceFolder(TNameIndex& Index, uint32_t Folder, const std::string& Path) {
  DIR* Dir = ::opendir(Path.c_str());
  if (Dir == nullptr) return;
  std::vector<std::string> Subfolders;
  while (const dirent* Entry = ::readdir(Dir)) {
    const std::string Name = Entry->d_name;
    if (Name == "." || Name == "..") continue;
    struct stat Info {};
    if (::lstat((Path + Name).c_str(), &Info) != 0) continue;
    TIndexEntry Record;
    Record.Folder = Folder;
    Record.Name = Name;
    Record.Type = S_ISLNK(Info.st_mode)   ? TEntryType::Link
                  : S_ISDIR(Info.st_mode) ? TEntryType::Folder
                  : S_ISREG(Info.st_mode) ? TEntryType::File
                                          : TEntryType::Other;
    Record.Size = static_cast<int64_t>(Info.st_size);
    Record.LastWriteTime = FileTimeOfUnix(Info.st_mtim.tv_sec, static_cast<uint32_t>(Info.st_mtim.tv_nsec));
    Record.LastAccessTime = FileTimeOfUnix(Info.st_atim.tv_sec, static_cast<uint32_t>(Info.st_atim.tv_nsec));
    Record.CreationTime = Record.LastWriteTime;
    Record.Attributes = Record.Type == TEntryType::Folder ? FILE_ATTRIBUTE_DIRECTORY
                        : Record.Type == TEntryType::Link ? FILE_ATTRIBUTE_REPARSE_POINT
                                                          : FILE_ATTRIBUTE_ARCHIVE;
    Index.AddEntry(Record);
    if (S_ISDIR(Info.st_mode)) Subfolders.push_back(Name);
  }
  ::closedir(Dir);
  for (const std::string& Name : Subfolders)
    AddReferenceFolder(Index, Index.AddFolder(Folder, Name), Path + Name + "/");
}

// Roots: absolute folder paths ending in "/".
inline TNameIndex ReferenceIndexOf(const std::vector<std::string>& Roots) {
  TNameIndex Index;
  for (const std::string& Root : Roots) {
    const uint32_t Id = Index.AddRoot(Root);
    AddReferenceFolder(Index, Index.RootFolder(Id), Root);
  }
  return Index;
}

}  // namespace zelk::test
