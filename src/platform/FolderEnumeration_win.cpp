#include "FolderEnumeration_win.h"

#include <windows.h>

#include "WinText.h"

namespace zelk {
namespace {

FILETIME Ticks(const ::FILETIME& Time) { return (uint64_t{Time.dwHighDateTime} << 32) | Time.dwLowDateTime; }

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
    return Error == ERROR_FILE_NOT_FOUND || Error == ERROR_NO_MORE_FILES ? 0 : Error;
  }
  do {
    const std::wstring_view Name(Found.cFileName);
    if (Name == L"." || Name == L"..") continue;
    TFindData Data;
    Data.dwFileAttributes = Found.dwFileAttributes;
    Data.ftCreationTime = Ticks(Found.ftCreationTime);
    Data.ftLastAccessTime = Ticks(Found.ftLastAccessTime);
    Data.ftLastWriteTime = Ticks(Found.ftLastWriteTime);
    Data.nFileSizeHigh = Found.nFileSizeHigh;
    Data.nFileSizeLow = Found.nFileSizeLow;
    Data.cFileName = FromWinWide(Name);
    if (!OnEntry(std::move(Data))) return 0;
  } while (FindNextFileW(Search.Get(), &Found));
  const DWORD Error = GetLastError();
  return Error == ERROR_NO_MORE_FILES ? 0 : Error;
}

}  // namespace zelk
