#include "DirectoryReader.h"

#include <cerrno>
#include <utility>

#include "FileAttributes.h"
#include "FolderEnumeration_win.h"
#include "PathNames.h"

// No <windows.h> here: its FILE_ATTRIBUTE_* macros would replace the names of
// FileAttributes.h.

namespace zelk {

// --- TDirEntry: every fact came with the enumeration ---------------------------

TDirEntry TDirEntry::FromFindData(const TFindData& Data) {
  TDirEntry Entry;
  Entry.FData = Data;
  Entry.FStatState = TStatState::Done;
  return Entry;
}

bool TDirEntry::TypeKnown() const { return true; }

TDirEntry TDirEntry::WithFolderFd(int /*FolderFd*/) const { return *this; }

uint32_t TDirEntry::FreeBits() const { return FData.Attributes; }

uint32_t TDirEntry::KnownAttributes() const { return ~uint32_t{0}; }

uint32_t TDirEntry::Attributes(uint32_t /*Mask*/) { return FData.Attributes; }

bool TDirEntry::IsDirectory() {
  return (FData.Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
         FILE_ATTRIBUTE_DIRECTORY;
}

bool TDirEntry::IsRegularFile() {
  return (FData.Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) ==
         0;
}

bool TDirEntry::IsSymbolicLink() { return (FData.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

int64_t TDirEntry::Size() { return FData.Size; }
TFileTime TDirEntry::CreationTime() { return FData.CreationTime; }
TFileTime TDirEntry::LastWriteTime() { return FData.LastWriteTime; }
TFileTime TDirEntry::LastAccessTime() { return FData.LastAccessTime; }
const TFindData& TDirEntry::FindData() { return FData; }
bool TDirEntry::EnsureStat() { return true; }

// --- TFolderHandle: the folder's path -----------------------------------------

TFolderHandle::TFolderHandle(TFolderHandle&& Other) noexcept
    : FError(Other.FError), FPath(std::exchange(Other.FPath, {})) {}

TFolderHandle& TFolderHandle::operator=(TFolderHandle&& Other) noexcept {
  if (this != &Other) {
    FError = Other.FError;
    FPath = std::exchange(Other.FPath, {});
  }
  return *this;
}

bool TFolderHandle::IsOpen() const { return !FPath.empty(); }

void TFolderHandle::Close() { FPath.clear(); }

TFolderHandle TFolderHandle::Open(const std::string& Path) {
  TFolderHandle Folder;
  std::string Full = Path;
  if (Full.empty() || Full.back() != PathDelimiter) Full += PathDelimiter;
  // The folder the user named is followed even when it is a link.
  Folder.FError = CheckFolder(Full, true);
  if (Folder.FError == 0) Folder.FPath = std::move(Full);
  return Folder;
}

TFolderHandle TFolderHandle::OpenAt(const TFolderHandle& Parent, const std::string& Name) {
  TFolderHandle Folder;
  if (!Parent.IsOpen()) {
    Folder.FError = EBADF;
    return Folder;
  }
  std::string Full = Parent.FPath + Name + PathDelimiter;
  Folder.FError = CheckFolder(Full, false);
  if (Folder.FError == 0) Folder.FPath = std::move(Full);
  return Folder;
}

TFolderHandle TFolderHandle::OpenParent(const TFolderHandle& Child) {
  TFolderHandle Folder;
  // Child's path without its last name; a root has no parent here.
  const std::size_t End =
      Child.FPath.size() >= 2 ? Child.FPath.rfind(PathDelimiter, Child.FPath.size() - 2) : std::string::npos;
  if (End == std::string::npos) {
    Folder.FError = Child.IsOpen() ? ENOENT : EBADF;
    return Folder;
  }
  std::string Full = Child.FPath.substr(0, End + 1);
  Folder.FError = CheckFolder(Full, true);
  if (Folder.FError == 0) Folder.FPath = std::move(Full);
  return Folder;
}

TFolderHandle TFolderHandle::Duplicate() const {
  TFolderHandle Copy;
  Copy.FPath = FPath;
  Copy.FError = IsOpen() ? 0 : EBADF;
  return Copy;
}

bool TFolderHandle::Identify(uint64_t& Device, uint64_t& Inode) const {
  return IsOpen() && IdentifyFolder(FPath, Device, Inode);
}

// --- TDirListing: read by path -------------------------------------------------

TDirListing TDirListing::Read(TFolderHandle Folder) {
  TDirListing Listing;
  if (!Folder.IsOpen()) {
    Listing.FError = Folder.Error();
    return Listing;
  }
  Listing.FFolder = std::move(Folder);
  Listing.FError = ErrnoOfSystemError(EnumerateFolder(Listing.FFolder.FPath, "*", [&Listing](TFindData&& Data) {
    Listing.FEntries.push_back(TDirEntry::FromFindData(Data));
    return true;
  }));
  // A folder that vanished after it was found is gone, not unreadable.
  if (Listing.FError == ENOENT && Listing.FEntries.empty()) Listing.FFolder.Close();
  return Listing;
}

TDirListing TDirListing::Examine(TFolderHandle Folder, const std::vector<std::string>& Names) {
  TDirListing Listing;
  if (!Folder.IsOpen()) {
    Listing.FError = Folder.Error();
    return Listing;
  }
  Listing.FFolder = std::move(Folder);
  const std::string& Path = Listing.FFolder.FPath;
  for (const std::string& Name : Names) {
    TFindData Data;
    if (ExamineEntry(Path, Name, Data)) {
      Listing.FEntries.push_back(TDirEntry::FromFindData(Data));
      continue;
    }
    if (EntryIsGone(EntryExamineError(-1, Path, Name))) continue;
    // There but not examinable: kept by its name, with no details.
    Data = TFindData{};
    Data.Name = Name;
    Listing.FEntries.push_back(TDirEntry::FromFindData(Data));
  }
  return Listing;
}

TFolderHandle TDirListing::TakeFolder() && {
  FEntries = {};
  return std::move(FFolder);
}

bool ExamineEntry(const std::string& Folder, const std::string& Name, TFindData& Data) {
  // Names hold no wildcard characters on Windows, so the name is its own mask.
  bool Found = false;
  EnumerateFolder(Folder, Name, [&](TFindData&& Entry) {
    Found = Entry.Name == Name;
    if (Found) Data = std::move(Entry);
    return !Found;
  });
  return Found;
}

int EntryExamineError(int /*FolderFd*/, const std::string& Folder, const std::string& Name) {
  // CheckFolder answers ENOTDIR for an entry that is there but no folder.
  const int Error = CheckFolder(Folder + Name, true);
  return Error == ENOTDIR ? 0 : Error;
}

}  // namespace zelk
