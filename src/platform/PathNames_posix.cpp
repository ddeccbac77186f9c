/*
 * POSIX answers to path questions: the home folder, absolute folder paths, and whether a path
 * exists, is a folder or is writable, each from one system or std::filesystem call.
 */
#include "PathNames.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zelk {

std::string HomeFolder() {
  if (const char* Home = std::getenv("HOME"); Home != nullptr && *Home != '\0') return Home;
  const passwd* Entry = getpwuid(getuid());
  return Entry != nullptr && Entry->pw_dir != nullptr ? Entry->pw_dir : "/";
}

std::string AbsoluteFolderPath(std::string_view Path) {
  std::error_code Ec;
  std::filesystem::path Absolute = std::filesystem::absolute(std::filesystem::path(Path), Ec);
  // When absolute fails, the path as given is normalised instead.
  if (Ec) Absolute = std::filesystem::path(Path);
  std::string Result = Absolute.lexically_normal().string();
  while (Result.size() > 1 && Result.back() == '/') Result.pop_back();
  // For example, "/tmp/../usr//" normalises to "/usr/", loses its trailing delimiter and gains
  // exactly one again: "/usr/". "/" stays "/".
  if (Result.empty() || Result.back() != '/') Result += '/';
  return Result;
}

bool IsExistingFolder(const std::string& Path) {
  struct stat Info {};
  return ::stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

bool PathExists(const std::string& Path) {
  std::string Named = Path;
  while (Named.size() > 1 && Named.back() == '/') Named.pop_back();
  struct stat Info {};
  // lstat does not follow links, so a dangling symbolic link still counts as present.
  return !Named.empty() && ::lstat(Named.c_str(), &Info) == 0;
}

bool IsWritableFolder(const std::string& Path) { return !Path.empty() && ::access(Path.c_str(), W_OK | X_OK) == 0; }

}  // namespace zelk
