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

namespace zelk {

class TContentFile {
public:
  TContentFile() = default;
  TContentFile(TContentFile&& Other) noexcept;
  TContentFile& operator=(TContentFile&& Other) noexcept;
  TContentFile(const TContentFile&) = delete;
  TContentFile& operator=(const TContentFile&) = delete;
  ~TContentFile() { Close(); }

  // Opens Path; IsOpen() tells whether it worked and Error() why not.
  static TContentFile Open(const std::string& Path);

  bool IsOpen() const;
  // Why the file could not be opened or read, in words.
  const std::string& Error() const { return FError; }
  // The size when it was opened.
  uint64_t Size() const { return FSize; }
  // Reads up to Count bytes at the current position; 0 at the end, -1 on a
  // failure (Error() then says why).
  int64_t Read(void* Buffer, size_t Count);
  // Moves the position; false on failure.
  bool Seek(uint64_t Offset);
  void Close();

private:
  void* FHandle = nullptr;  // HANDLE
  uint64_t FSize = 0;
  std::string FError;
};

}  // namespace zelk
