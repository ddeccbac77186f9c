#include "EntryFacts.h"

#include <cerrno>

#include "FileAttributes.h"
#include "PathNames.h"

namespace zelk {

int ExamineEntryAt(const TFolderHandle& /*Folder*/, uint32_t /*FolderBits*/, const TDirEntry& Entry,
                   TEntryFacts& Facts) {
  TDirEntry Copy = Entry;  // the enumeration's record: nothing to read again
  Facts.Data = Copy.FindData();
  Facts.Device = 0;
  return 0;
}

int ExamineFolder(const std::string& Path, TEntryFacts& Facts) {
  // A folder's own record comes from its parent's enumeration; a root's write
  // time stays unknown, so a refresh always reads the root again.
  if (!IsExistingFolder(Path)) return PathExists(Path) ? ENOTDIR : ENOENT;
  Facts = TEntryFacts{};
  Facts.Data.Name = Path;
  Facts.Data.Attributes = FILE_ATTRIBUTE_DIRECTORY;
  return 0;
}

bool IsLeftOutFileSystemAt(const TFolderHandle& /*Parent*/, const std::string& /*Name*/) { return false; }
bool IsLeftOutFileSystem(const std::string& /*Path*/) { return false; }

}  // namespace zelk
