#include "ContentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zelk {
namespace {

constexpr int ContentOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Files larger than the kernel's default read-ahead are read from start to
// end: tell it so, and it reads further ahead. A smaller file costs a call
// that gains nothing.
void AdviseSequential(int Fd, uint64_t Size) {
  constexpr uint64_t DefaultReadAhead = 128 << 10;
  if (Size > DefaultReadAhead) posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

}  // namespace

TContentFile::TContentFile(TContentFile&& Other) noexcept
    : FFd(std::exchange(Other.FFd, -1)),
      FSize(Other.FSize),
      FNotRegular(Other.FNotRegular),
      FError(std::move(Other.FError)) {}

TContentFile& TContentFile::operator=(TContentFile&& Other) noexcept {
  if (this != &Other) {
    Close();
    FFd = std::exchange(Other.FFd, -1);
    FSize = Other.FSize;
    FNotRegular = Other.FNotRegular;
    FError = std::move(Other.FError);
  }
  return *this;
}

TContentFile TContentFile::Open(const std::string& Path) {
  // By path, a symbolic link given is followed (it is what the caller named).
  struct stat Info {};
  if (stat(Path.c_str(), &Info) != 0) return Failed(std::strerror(errno), false);
  if (!S_ISREG(Info.st_mode)) return NotARegularFile();
  return Adopt(open(Path.c_str(), ContentOpenFlags));
}

TContentFile TContentFile::OpenAt(int FolderFd, const std::string& Name, bool KnownRegular) {
  if (FolderFd < 0) return Open(Name);
  // Examined first: opening a device can have effects of its own, whatever the flags.
  if (!KnownRegular) {
    struct stat Info {};
    if (fstatat(FolderFd, Name.c_str(), &Info, AT_SYMLINK_NOFOLLOW) != 0) return Failed(std::strerror(errno), false);
    if (!S_ISREG(Info.st_mode)) return NotARegularFile();
  }
  return Adopt(openat(FolderFd, Name.c_str(), ContentOpenFlags | O_NOFOLLOW));
}

TContentFile TContentFile::Adopt(int Fd) {
  if (Fd < 0) return Failed(std::strerror(errno), false);
  TContentFile File;
  File.FFd = Fd;
  struct stat Opened {};
  if (fstat(Fd, &Opened) != 0 || !S_ISREG(Opened.st_mode)) return NotARegularFile();  // replaced in between
  File.FSize = static_cast<uint64_t>(Opened.st_size);
  AdviseSequential(Fd, File.FSize);
  return File;
}

bool TContentFile::IsOpen() const { return FFd >= 0; }

int64_t TContentFile::Read(void* Buffer, size_t Count) {
  while (true) {
    const ssize_t Got = read(FFd, Buffer, Count);
    if (Got >= 0) return Got;
    if (errno != EINTR) {
      FError = std::strerror(errno);
      return -1;
    }
  }
}

int64_t TContentFile::ReadAt(void* Buffer, size_t Count, uint64_t Offset) {
  while (true) {
    const ssize_t Got = pread(FFd, Buffer, Count, static_cast<off_t>(Offset));
    if (Got >= 0) return Got;
    if (errno != EINTR) {
      FError = std::strerror(errno);
      return -1;
    }
  }
}

bool TContentFile::Seek(uint64_t Offset) {
  if (lseek(FFd, static_cast<off_t>(Offset), SEEK_SET) != static_cast<off_t>(Offset)) {
    FError = std::strerror(errno);
    return false;
  }
  return true;
}

void TContentFile::Close() {
  if (FFd >= 0) close(FFd);
  FFd = -1;
}

}  // namespace zelk
