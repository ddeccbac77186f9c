/*
 * Windows mapping for TMappedFile. Open opens the file, creates a mapping from it and then a
 * read-only view of the whole file. Each handle is closed as soon as the next object holds it, so
 * only the view is left for Close to undo. A failure names its step and the numeric system error.
 */
#include "MappedFile.h"

#include <windows.h>

#include <utility>

#include "WinText.h"

namespace zelk {
namespace {

// For example, Failure("map", 5) gives "map: system error 5".
TWholeFileStatus Failure(const char* Step, DWORD Error) {
  return {TWholeFileError::Failed, std::string(Step) + ": system error " + std::to_string(Error)};
}

}  // namespace

TMappedFile::TMappedFile(TMappedFile&& Other) noexcept
    : FData(std::exchange(Other.FData, nullptr)), FSize(std::exchange(Other.FSize, 0)) {}

TMappedFile& TMappedFile::operator=(TMappedFile&& Other) noexcept {
  if (this != &Other) {
    Close();
    FData = std::exchange(Other.FData, nullptr);
    FSize = std::exchange(Other.FSize, 0);
  }
  return *this;
}

void TMappedFile::Close() {
  if (FData != nullptr) UnmapViewOfFile(FData);
  FData = nullptr;
  FSize = 0;
}

TWholeFileStatus TMappedFile::Open(const std::string& Path) {
  Close();
  HANDLE File = CreateFileW(ToWinPath(Path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) {
    const DWORD Error = GetLastError();
    if (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND)
      return {TWholeFileError::NotFound, "no such file"};
    return Failure("open", Error);
  }
  LARGE_INTEGER Size{};
  if (!GetFileSizeEx(File, &Size)) {
    const DWORD Error = GetLastError();
    CloseHandle(File);
    return Failure("size", Error);
  }
  // CreateFileMappingW refuses a file of size 0, so an empty file succeeds here with nothing
  // mapped.
  if (Size.QuadPart == 0) {
    CloseHandle(File);
    return {};
  }
  HANDLE Mapping = CreateFileMappingW(File, nullptr, PAGE_READONLY, 0, 0, nullptr);
  // The error is taken before CloseHandle, which may change the last error.
  const DWORD MappingError = GetLastError();
  CloseHandle(File);  // the mapping keeps the file
  if (Mapping == nullptr) return Failure("map", MappingError);
  // An offset of 0 and a length of 0 map the whole file, whose size was read above.
  const void* Data = MapViewOfFile(Mapping, FILE_MAP_READ, 0, 0, 0);
  const DWORD ViewError = GetLastError();
  CloseHandle(Mapping);  // the view keeps the mapping
  if (Data == nullptr) return Failure("map view", ViewError);
  FData = Data;
  FSize = static_cast<size_t>(Size.QuadPart);
  return {};
}

}  // namespace zelk
