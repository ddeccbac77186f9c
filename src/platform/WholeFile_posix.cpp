/*
 * Writes whole files through a temporary file beside the target, which is filled, synced, closed
 * and renamed over it, and reads whole regular files into a string. Failure turns a step name and
 * errno into a status with the system's text. MakeFolders creates the target's missing folders
 * before the temporary file is made. UserCacheFolder prefers an absolute XDG_CACHE_HOME, trimmed
 * of trailing slashes, over the home folder's ".cache".
 */
#include "WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "PathNames.h"
#include "WriteAll_posix.h"

namespace zelk {
namespace {

TWholeFileStatus Failure(const char* Step, int Error) {
  return {TWholeFileError::Failed, std::string(Step) + ": " + std::strerror(Error)};
}

// Creates the missing folders of Folder, each for its owner only.
void MakeFolders(const std::string& Folder) {
  // The search starts at 1, so a leading "/" gives no empty prefix: "/a/b" tries "/a", then
  // "/a/b". A mkdir failure, such as the folder already existing, is ignored.
  for (size_t At = Folder.find('/', 1);; At = Folder.find('/', At + 1)) {
    const std::string Part = Folder.substr(0, At);
    if (!Part.empty()) ::mkdir(Part.c_str(), 0700);
    if (At == std::string::npos) break;
  }
}

}  // namespace

std::string UserCacheFolder() {
  if (const char* Cache = std::getenv("XDG_CACHE_HOME"); Cache != nullptr && Cache[0] == '/') {
    std::string Folder = Cache;
    while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
    return Folder;
  }
  std::string Home = HomeFolder();
  while (!Home.empty() && Home.back() == '/') Home.pop_back();
  return Home + "/.cache";
}

TWholeFileStatus WriteWholeFileReplacing(const std::string& Path, std::string_view Bytes) {
  const size_t Slash = Path.rfind('/');
  // "a.txt" lies in ".", "/a.txt" in "/", and "/x/a.txt" in "/x".
  const std::string Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
  MakeFolders(Folder);
  std::string Temporary = Path + ".tmp-XXXXXX";
  // mkostemp replaces the six X with a unique part and creates the file exclusively. O_CLOEXEC
  // keeps the descriptor out of child processes.
  const int Fd = ::mkostemp(Temporary.data(), O_CLOEXEC);
  if (Fd < 0) return Failure("create", errno);
  const auto Fail = [&](const char* Step) {
    // errno is saved before close and unlink can overwrite it.
    const int Error = errno;
    ::close(Fd);
    ::unlink(Temporary.c_str());
    return Failure(Step, Error);
  };
  if (::fchmod(Fd, 0600) != 0) return Fail("chmod");
  if (!WriteAll(Fd, Bytes)) return Fail("write");
  if (::fsync(Fd) != 0) return Fail("fsync");
  // The descriptor is gone after close even when close fails, so only the unlink is left to do.
  if (::close(Fd) != 0) {
    const int Error = errno;
    ::unlink(Temporary.c_str());
    return Failure("close", Error);
  }
  // The temporary file lies in Path's own folder, so the rename replaces Path in one step and
  // readers never see a partial file.
  if (::rename(Temporary.c_str(), Path.c_str()) != 0) {
    const int Error = errno;
    ::unlink(Temporary.c_str());
    return Failure("rename", Error);
  }
  // Makes the rename itself durable; a failure here loses nothing written.
  if (const int Dir = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); Dir >= 0) {
    ::fsync(Dir);
    ::close(Dir);
  }
  return {};
}

TWholeFileStatus ReadWholeFile(const std::string& Path, std::string& Bytes) {
  Bytes.clear();
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) {
    const int Error = errno;
    // ENOTDIR, where part of the path is not a folder, also counts as nothing there.
    if (Error == ENOENT || Error == ENOTDIR) return {TWholeFileError::NotFound, std::strerror(Error)};
    return Failure("open", Error);
  }
  struct stat Info {};
  if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    ::close(Fd);
    return {TWholeFileError::Failed, "not a regular file"};
  }
  Bytes.resize(static_cast<size_t>(Info.st_size) + 1);
  size_t Have = 0;
  for (;;) {
    if (Have == Bytes.size()) Bytes.resize(Bytes.size() * 2);
    const ssize_t Got = ::read(Fd, Bytes.data() + Have, Bytes.size() - Have);
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) {
      const int Error = errno;
      ::close(Fd);
      Bytes.clear();
      return Failure("read", Error);
    }
    if (Got == 0) break;
    Have += static_cast<size_t>(Got);
  }
  ::close(Fd);
  // Trims the unused tail, so Bytes holds exactly the bytes read.
  Bytes.resize(Have);
  return {};
}

}  // namespace zelk
