/*
 * Platform-neutral helpers for folder watching: the printable name of a watch kind, and a
 * containment test by whole path names that decides which folders fall under a root or an ignored
 * folder.
 */
#include "FolderChangeWatch.h"

namespace zelk {
namespace {

bool IsDelimiter(char C) {
#ifdef _WIN32
  // Windows paths may use either separator.
  return C == '\\' || C == '/';
#else
  return C == '/';
#endif
}

}  // namespace

const char* FolderWatchKindName(TFolderChangeWatch::TKind Kind) {
  switch (Kind) {
    case TFolderChangeWatch::TKind::Fanotify: return "fanotify";
    case TFolderChangeWatch::TKind::Inotify: return "inotify";
    case TFolderChangeWatch::TKind::None: break;
  }
  return "none";
}

bool PathIsWithin(std::string_view Path, std::string_view Folder) {
  while (!Folder.empty() && IsDelimiter(Folder.back())) Folder.remove_suffix(1);
  if (Path.size() < Folder.size() || Path.compare(0, Folder.size(), Folder) != 0) return false;
  // Folder "/" (empty after trimming) holds every absolute path.
  return Path.size() == Folder.size() || IsDelimiter(Path[Folder.size()]);
}

}  // namespace zelk
