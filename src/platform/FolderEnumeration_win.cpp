/*
 * Windows side of folder enumeration and checks. EnumerateFolder walks one folder through a find
 * handle that TFindHandle closes on every return, and turns each entry into a TFindData with its
 * 64-bit values joined from 32-bit halves and its name in UTF-8. CheckFolder and IdentifyFolder
 * ask the system about one path. ErrnoOfSystemError maps Windows error codes, such as those
 * EnumerateFolder answers, to errno values, and CheckFolder answers through it.
 */
#include "FolderEnumeration_win.h"

#include <windows.h>

#include <cerrno>

#include "WinText.h"

namespace zelk {
namespace {

// FILETIME holds its tick count in two 32-bit words: the high word is shifted up 32 bits and or-ed
// with the low one.
TFileTime FileTimeOfWin(const ::FILETIME& Time) {
  return FileTimeOfWinTicks((uint64_t{Time.dwHighDateTime} << 32) | Time.dwLowDateTime);
}

// Closes the search handle on every way out.
class TFindHandle {
public:
  explicit TFindHandle(HANDLE Handle) : FHandle(Handle) {}
  ~TFindHandle() {
    if (FHandle != INVALID_HANDLE_VALUE) FindClose(FHandle);
  }
  TFindHandle(const TFindHandle&) = delete;
  TFindHandle& operator=(const TFindHandle&) = delete;
  HANDLE Get() const { return FHandle; }

private:
  HANDLE FHandle;
};

}  // namespace

uint32_t EnumerateFolder(const std::string& Folder, const std::string& Mask,
                         const std::function<bool(TFindData&&)>& OnEntry) {
  const std::wstring Pattern = ToWinPath(Folder + Mask);
  WIN32_FIND_DATAW Found;
  const TFindHandle Search(FindFirstFileExW(Pattern.c_str(), FindExInfoBasic, &Found, FindExSearchNameMatch, nullptr,
                                            FIND_FIRST_EX_LARGE_FETCH));
  if (Search.Get() == INVALID_HANDLE_VALUE) {
    const DWORD Error = GetLastError();
    // A pattern that matches nothing fails the first call with one of these codes, which counts as
    // an empty folder.
    return Error == ERROR_FILE_NOT_FOUND || Error == ERROR_NO_MORE_FILES ? 0 : Error;
  }
  do {
    const std::wstring_view Name(Found.cFileName);
    // In a do-while, continue still runs FindNextFileW in the condition, so skipping "." and ".."
    // moves on to the next entry.
    if (Name == L"." || Name == L"..") continue;
    TFindData Data;
    Data.Attributes = Found.dwFileAttributes;
    Data.CreationTime = FileTimeOfWin(Found.ftCreationTime);
    Data.LastAccessTime = FileTimeOfWin(Found.ftLastAccessTime);
    Data.LastWriteTime = FileTimeOfWin(Found.ftLastWriteTime);
    Data.Size = static_cast<int64_t>((uint64_t{Found.nFileSizeHigh} << 32) | Found.nFileSizeLow);
    Data.Name = FromWinWide(Name);
    if (!OnEntry(std::move(Data))) return 0;
  } while (FindNextFileW(Search.Get(), &Found));
  const DWORD Error = GetLastError();
  // ERROR_NO_MORE_FILES is the normal end; any other code stopped the walk early and is answered.
  return Error == ERROR_NO_MORE_FILES ? 0 : Error;
}

int ErrnoOfSystemError(uint32_t Error) {
  switch (Error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
  }
}

int CheckFolder(const std::string& Path, bool FollowLink) {
  // Without its final "\" (a drive's root keeps it), so that a file answers
  // as a file and not as a path that is not there.
  const bool DropDelimiter = Path.size() > 3 && Path.back() == '\\';
  // For example, "C:\dir\" becomes "C:\dir", while "C:\" (size 3) is kept whole.
  const std::string_view Named(Path.data(), Path.size() - (DropDelimiter ? 1 : 0));
  const DWORD Attributes = GetFileAttributesW(ToWinPath(Named).c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOfSystemError(GetLastError());
  if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;
  // Links and junctions also carry the directory bit, so they are refused only after the folder
  // test, and only when not followed.
  if (!FollowLink && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ELOOP;
  return 0;
}

bool IdentifyFolder(const std::string& Path, uint64_t& Volume, uint64_t& Index) {
  // Backup semantics open a folder; reading its attributes needs no more rights.
  const HANDLE Folder =
      CreateFileW(ToWinPath(Path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (Folder == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION Info;
  const bool Known = GetFileInformationByHandle(Folder, &Info) != 0;
  // The handle is closed before the result is tested, so neither way out leaks it.
  CloseHandle(Folder);
  if (!Known) return false;
  Volume = Info.dwVolumeSerialNumber;
  Index = (uint64_t{Info.nFileIndexHigh} << 32) | Info.nFileIndexLow;
  return true;
}

}  // namespace zelk
