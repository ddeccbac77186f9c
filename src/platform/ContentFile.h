#pragma once
// A regular file opened to read its content, and nothing else: a folder, a
// device, a pipe or a blocking pseudo file is refused before a byte is read,
// so a search never hangs on one.
//
// POSIX: openat (relative to a folder descriptor, or by path) with O_RDONLY,
// O_NONBLOCK, O_NOCTTY and O_CLOEXEC, checked with fstat. Windows: CreateFileW
// with full sharing (read, write and delete), so that a file another program
// has open, even for writing, is read and never locked, checked with
// GetFileType; wide and long paths.
//
// Threads: one object per thread. Movable, not copyable; closes the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace zelk {

class TContentFile {
public:
  TContentFile() = default;
  TContentFile(TContentFile&& Other) noexcept;
  TContentFile& operator=(TContentFile&& Other) noexcept;
  TContentFile(const TContentFile&) = delete;
  TContentFile& operator=(const TContentFile&) = delete;
  ~TContentFile() { Close(); }

  // Opens Path; IsOpen() tells whether it worked, NotRegular() whether it
  // was refused for not being a regular file, and Error() why it failed.
  static TContentFile Open(const std::string& Path);
  // Opens Name in the open folder FolderFd without following a symbolic link
  // (POSIX); on Windows, where entries carry no folder descriptor, Name is a
  // path and this is Open. KnownRegular: the folder's listing says Name is a
  // regular file, so its type is not asked before opening (the open file is
  // still checked).
  static TContentFile OpenAt(int FolderFd, const std::string& Name, bool KnownRegular = false);

  bool IsOpen() const;
  bool NotRegular() const { return FNotRegular; }
  // Why the file could not be opened or read, in words.
  const std::string& Error() const { return FError; }
  // The size when it was opened.
  uint64_t Size() const { return FSize; }
  // Reads up to Count bytes at the current position; 0 at the end, -1 on a
  // failure (Error() then says why).
  int64_t Read(void* Buffer, size_t Count);
  // The same at Offset, leaving the position alone.
  int64_t ReadAt(void* Buffer, size_t Count, uint64_t Offset);
  // Moves the position; false on failure.
  bool Seek(uint64_t Offset);
  void Close();

private:
  // A file that did not open: why, and whether it was refused for not being
  // a regular file.
  static TContentFile Failed(std::string Why, bool NotRegular) {
    TContentFile File;
    File.FNotRegular = NotRegular;
    File.FError = std::move(Why);
    return File;
  }
  static TContentFile NotARegularFile() { return Failed("not a regular file", true); }
  // POSIX: the file for the descriptor an open answered (-1: errno says
  // why), if it is a regular file.
  static TContentFile Adopt(int Fd);

  void* FHandle = nullptr;  // HANDLE (Windows)
  int FFd = -1;             // descriptor (POSIX)
  uint64_t FSize = 0;
  bool FNotRegular = false;
  std::string FError;
};

}  // namespace zelk
