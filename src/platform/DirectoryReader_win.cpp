#include "DirectoryReader.h"

#include <utility>

#include "FileAttributes.h"
#include "FolderEnumeration_win.h"
#include "PathNames.h"

// No <windows.h> here: its FILE_ATTRIBUTE_* macros would replace the names of
// FileAttributes.h.

namespace zelk {

uint32_t FolderAttributesOfFd(int /*FolderFd*/) { return 0; }

// --- TDirEntry: every fact came with the enumeration ---------------------------

TDirEntry::TDirEntry(std::string Name, unsigned char DType, int FolderFd, uint32_t FolderBits)
    : FFolderFd(FolderFd), FFolderBits(FolderBits), FType(DType) {
  FData.cFileName = std::move(Name);
}

TDirEntry TDirEntry::FromFindData(const TFindData& Data) {
  TDirEntry Entry;
  Entry.FData = Data;
  Entry.FStatState = TStatState::Done;
  return Entry;
}

bool TDirEntry::TypeKnown() const { return true; }

uint32_t TDirEntry::FreeBits() const { return FData.dwFileAttributes; }

uint32_t TDirEntry::KnownAttributes() const { return ~uint32_t{0}; }

uint32_t TDirEntry::Attributes(uint32_t /*Mask*/) { return FData.dwFileAttributes; }

bool TDirEntry::IsDirectory() {
  return (FData.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
         FILE_ATTRIBUTE_DIRECTORY;
}

bool TDirEntry::IsRegularFile() {
  return (FData.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool TDirEntry::IsSymbolicLink() { return (FData.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

int64_t TDirEntry::Size() { return FData.Size(); }
FILETIME TDirEntry::CreationTime() { return FData.ftCreationTime; }
FILETIME TDirEntry::LastWriteTime() { return FData.ftLastWriteTime; }
FILETIME TDirEntry::LastAccessTime() { return FData.ftLastAccessTime; }
const TFindData& TDirEntry::FindData() { return FData; }
bool TDirEntry::EnsureStat() { return true; }

// --- TDirListing: read by path -------------------------------------------------

TDirListing::TDirListing(TDirListing&& Other) noexcept
    : FPath(std::move(Other.FPath)),
      FOpen(std::exchange(Other.FOpen, false)),
      FError(Other.FError),
      FFolderBits(Other.FFolderBits),
      FEntries(std::move(Other.FEntries)) {}

TDirListing& TDirListing::operator=(TDirListing&& Other) noexcept {
  if (this != &Other) {
    FPath = std::move(Other.FPath);
    FOpen = std::exchange(Other.FOpen, false);
    FError = Other.FError;
    FFolderBits = Other.FFolderBits;
    FEntries = std::move(Other.FEntries);
  }
  return *this;
}

TDirListing::~TDirListing() = default;

void TDirListing::Close() { FOpen = false; }

bool TDirListing::IsOpen() const { return FOpen; }

int TDirListing::Fd() const { return -1; }

TDirListing TDirListing::Open(const std::string& Path) {
  TDirListing Listing;
  Listing.FPath = Path;
  if (Listing.FPath.empty() || Listing.FPath.back() != PathDelimiter) Listing.FPath += PathDelimiter;
  Listing.FError = static_cast<int>(EnumerateFolder(Listing.FPath, "*", [&Listing](TFindData&& Data) {
    Listing.FEntries.push_back(TDirEntry::FromFindData(Data));
    return true;
  }));
  // A folder that failed part way keeps what was read before.
  Listing.FOpen = Listing.FError == 0 || !Listing.FEntries.empty();
  return Listing;
}

TDirListing TDirListing::OpenAt(const TDirListing& Parent, const std::string& Name) {
  return Open(Parent.FPath + Name + PathDelimiter);
}

}  // namespace zelk
