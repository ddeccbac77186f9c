#include "DirectoryReader.h"

#include <utility>

// The parts of a listing that are the same on every platform; reading a
// folder is in DirectoryReader_posix.cpp and DirectoryReader_win.cpp.

namespace zelk {

TDirEntry::TDirEntry(std::string Name, unsigned char DType, int FolderFd, uint32_t FolderBits)
    : FFolderFd(FolderFd), FFolderBits(FolderBits), FType(DType) {
  FData.Name = std::move(Name);
}

TDirListing TDirListing::Open(const std::string& Path) { return Read(TFolderHandle::Open(Path)); }

TDirListing TDirListing::OpenAt(const TDirListing& Parent, const std::string& Name) {
  return OpenAt(Parent.FFolder, Name);
}

TDirListing TDirListing::OpenAt(const TFolderHandle& Parent, const std::string& Name) {
  return Read(TFolderHandle::OpenAt(Parent, Name));
}

}  // namespace zelk
