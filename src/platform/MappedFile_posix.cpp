/*
 * POSIX mapping for TMappedFile. Open checks with fstat that the file is regular, maps its whole
 * size read-only and closes the descriptor, which the mapping outlives. Close unmaps the file, and
 * a move hands the pointer and size over, leaving the source empty.
 */
#include "MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zelk {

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
  if (FData != nullptr) ::munmap(const_cast<void*>(FData), FSize);
  FData = nullptr;
  FSize = 0;
}

TWholeFileStatus TMappedFile::Open(const std::string& Path) {
  Close();
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) {
    const int Error = errno;
    if (Error == ENOENT || Error == ENOTDIR) return {TWholeFileError::NotFound, std::strerror(Error)};
    return {TWholeFileError::Failed, std::string("open: ") + std::strerror(Error)};
  }
  struct stat Info {};
  if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    ::close(Fd);
    return {TWholeFileError::Failed, "not a regular file"};
  }
  const auto Size = static_cast<size_t>(Info.st_size);
  // mmap refuses a length of 0, so an empty file succeeds here with nothing mapped and Bytes()
  // empty.
  if (Size == 0) {
    ::close(Fd);
    return {};
  }
  void* Data = ::mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0);
  // errno is read before close, which may overwrite it.
  const int Error = errno;
  ::close(Fd);  // the mapping keeps the file
  if (Data == MAP_FAILED) return {TWholeFileError::Failed, std::string("mmap: ") + std::strerror(Error)};
  FData = Data;
  FSize = Size;
  return {};
}

}  // namespace zelk
