/*
 * Windows side of TContentFile: a file is opened by path with CreateFileW, and it counts as open
 * only after it is checked to be a disk file that is not a folder. FHandle alone marks an open
 * file. Read, ReadAt and Seek work on that handle and store a system message in FError when they
 * fail. Close and the move operations release the handle or hand it over.
 */
#include "ContentFile.h"

#include <windows.h>

#include <utility>

#include "WinText.h"

namespace zelk {
namespace {

// Turns a Windows error code into the system's text in UTF-8, with trailing line breaks and spaces
// removed; an empty text becomes "system error" followed by the number.
std::string SystemMessage(DWORD Error) {
  wchar_t* Text = nullptr;
  const DWORD Length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, Error, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
  std::string Message = Length > 0 ? FromWinWide(std::wstring_view(Text, Length)) : "";
  LocalFree(Text);
  while (!Message.empty() && (Message.back() == '\n' || Message.back() == '\r' || Message.back() == ' '))
    Message.pop_back();
  return Message.empty() ? "system error " + std::to_string(Error) : Message;
}

}  // namespace

// Takes the handle and leaves Other holding nullptr, so only one object ever closes it.
TContentFile::TContentFile(TContentFile&& Other) noexcept
    : FHandle(std::exchange(Other.FHandle, nullptr)),
      FSize(Other.FSize),
      FNotRegular(Other.FNotRegular),
      FError(std::move(Other.FError)) {}

TContentFile& TContentFile::operator=(TContentFile&& Other) noexcept {
  if (this != &Other) {
    Close();
    FHandle = std::exchange(Other.FHandle, nullptr);
    FSize = Other.FSize;
    FNotRegular = Other.FNotRegular;
    FError = std::move(Other.FError);
  }
  return *this;
}

TContentFile TContentFile::OpenAt(int /*FolderFd*/, const std::string& Name, bool /*KnownRegular*/) {
  return Open(Name);
}

int64_t TContentFile::ReadAt(void* Buffer, size_t Count, uint64_t Offset) {
  if (!FHandle) return -1;
  OVERLAPPED At{};
  At.Offset = static_cast<DWORD>(Offset);
  At.OffsetHigh = static_cast<DWORD>(Offset >> 32);
  DWORD Got = 0;
  // Each call asks for at most 1 << 30 bytes (1073741824), so the count fits a DWORD; the caller
  // reads again for the rest.
  const DWORD Want = static_cast<DWORD>(Count < (1u << 30) ? Count : (1u << 30));
  // A synchronous handle moves its position with an OVERLAPPED read too: put it back.
  LARGE_INTEGER Zero{}, Position{};
  SetFilePointerEx(static_cast<HANDLE>(FHandle), Zero, &Position, FILE_CURRENT);
  const BOOL Ok = ReadFile(static_cast<HANDLE>(FHandle), Buffer, Want, &Got, &At);
  // The error is captured before SetFilePointerEx can overwrite it.
  const DWORD Error = GetLastError();
  SetFilePointerEx(static_cast<HANDLE>(FHandle), Position, nullptr, FILE_BEGIN);
  // A read at or past the end fails with ERROR_HANDLE_EOF; that is reported as 0, the end, not as
  // a failure.
  if (!Ok && Error != ERROR_HANDLE_EOF) {
    FError = SystemMessage(Error);
    return -1;
  }
  return Ok ? Got : 0;
}

TContentFile TContentFile::Open(const std::string& Path) {
  const HANDLE Handle =
      CreateFileW(ToWinPath(Path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) {
    const DWORD Error = GetLastError();
    // A folder cannot be opened this way at all: it is no regular file, not a failure.
    const DWORD Attributes = GetFileAttributesW(ToWinPath(Path).c_str());
    // Only a path that exists as a folder is refused as not regular; every other failure keeps the
    // error from CreateFileW.
    if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return NotARegularFile();
    return Failed(SystemMessage(Error), false);
  }
  BY_HANDLE_FILE_INFORMATION Info;
  LARGE_INTEGER Size;
  // A device or a pipe is not FILE_TYPE_DISK. That case, a folder, or information or a size that
  // cannot be read closes the handle and reports the file as not regular.
  if (GetFileType(Handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(Handle, &Info) ||
      (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !GetFileSizeEx(Handle, &Size)) {
    CloseHandle(Handle);
    return NotARegularFile();
  }
  TContentFile File;
  File.FHandle = Handle;
  File.FSize = static_cast<uint64_t>(Size.QuadPart);
  return File;
}

bool TContentFile::IsOpen() const { return FHandle != nullptr; }

int64_t TContentFile::Read(void* Buffer, size_t Count) {
  if (!FHandle) return -1;
  DWORD Got = 0;
  const DWORD Want = static_cast<DWORD>(Count < (1u << 30) ? Count : (1u << 30));
  if (!ReadFile(static_cast<HANDLE>(FHandle), Buffer, Want, &Got, nullptr)) {
    FError = SystemMessage(GetLastError());
    return -1;
  }
  return Got;
}

bool TContentFile::Seek(uint64_t Offset) {
  LARGE_INTEGER Distance;
  Distance.QuadPart = static_cast<LONGLONG>(Offset);
  if (!FHandle || !SetFilePointerEx(static_cast<HANDLE>(FHandle), Distance, nullptr, FILE_BEGIN)) {
    FError = FHandle ? SystemMessage(GetLastError()) : "the file is not open";
    return false;
  }
  return true;
}

void TContentFile::Close() {
  if (FHandle) CloseHandle(static_cast<HANDLE>(FHandle));
  FHandle = nullptr;
}

}  // namespace zelk
