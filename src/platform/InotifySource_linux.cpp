// Folder changes from inotify: a watch per folder, taken breadth first and in
// name order (so a budget that runs out leaves the deepest folders unwatched,
// always the same ones), paths kept per
// watch. A folder that appears (created or moved in) is walked and watched at
// once; a folder moved away loses the watches of everything under it, which
// it takes again if it reappears under a root (the kernel keeps a moved
// folder's watch, but its path would be wrong).

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>

#include "FolderWatchSources_linux.h"

namespace zelk::folderwatch {
namespace {

constexpr uint32_t InotifyEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_ONLYDIR | IN_EXCL_UNLINK;

size_t UserWatchLimit() {
  std::ifstream Limit("/proc/sys/fs/inotify/max_user_watches");
  size_t Value = 0;
  if (!(Limit >> Value) || Value == 0) Value = 8192;  // the kernel's historic default
  return Value;
}

std::string Child(const std::string& Folder, const char* Name) {
  return Folder == "/" ? "/" + std::string(Name) : Folder + "/" + Name;
}

// The subfolders of Folder (symbolic links are not followed); empty when it
// cannot be read.
std::vector<std::string> Subfolders(const std::string& Folder) {
  std::vector<std::string> Result;
  DIR* Dir = ::opendir(Folder.c_str());
  if (Dir == nullptr) return Result;
  const std::unique_ptr<DIR, int (*)(DIR*)> Closer(Dir, ::closedir);
  while (const dirent* Entry = ::readdir(Dir)) {
    if (std::strcmp(Entry->d_name, ".") == 0 || std::strcmp(Entry->d_name, "..") == 0) continue;
    bool IsFolder = Entry->d_type == DT_DIR;
    if (Entry->d_type == DT_UNKNOWN) {
      struct stat Status;
      IsFolder = ::fstatat(::dirfd(Dir), Entry->d_name, &Status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(Status.st_mode);
    }
    if (IsFolder) Result.push_back(Child(Folder, Entry->d_name));
  }
  // In name order, so that a budget always picks the same folders.
  std::sort(Result.begin(), Result.end());
  return Result;
}

class TInotifySource final : public TChangeSource {
public:
  TInotifySource(const TWatchScope& Scope, TWatchState& State, TUniqueFd Fd, size_t Budget)
      : FScope(Scope), FState(State), FFd(std::move(Fd)), FBudget(Budget) {}

  TFolderChangeWatch::TKind Kind() const override { return TFolderChangeWatch::TKind::Inotify; }
  int Fd() const override { return FFd.Get(); }
  bool HasPending() const override { return FOverflow || !FPending.empty(); }

  void Start() override { WatchTrees(ExistingRoots(), false, true); }

  void Drain() override {
    alignas(inotify_event) char Buffer[64 * 1024];
    bool Rescan = false;
    for (;;) {
      const ssize_t Length = ::read(FFd.Get(), Buffer, sizeof Buffer);
      if (Length <= 0) break;  // EAGAIN: drained
      for (ssize_t At = 0; At + static_cast<ssize_t>(sizeof(inotify_event)) <= Length;) {
        inotify_event Event;
        std::memcpy(&Event, Buffer + At, sizeof Event);
        const char* Name = Buffer + At + sizeof(inotify_event);
        At += static_cast<ssize_t>(sizeof(inotify_event) + Event.len);
        if ((Event.mask & IN_Q_OVERFLOW) != 0) {
          FOverflow = true;
          Rescan = true;
          continue;
        }
        Handle(Event, Event.len > 0 ? Name : nullptr);
      }
    }
    // Creations were lost with the events: watch what is not watched yet.
    if (Rescan) WatchTrees(ExistingRoots(), false, true);
  }

  TFolderChanges TakeBatch() override {
    TFolderChanges Changes;
    if (FOverflow) {
      Changes.Overflow = true;
      Changes.Folders = FScope.GivenRoots();
    } else {
      Changes.Folders.assign(FPending.begin(), FPending.end());
    }
    FPending.clear();
    FOverflow = false;
    return Changes;
  }

private:
  void Handle(const inotify_event& Event, const char* Name) {
    if ((Event.mask & IN_IGNORED) != 0) {
      Forget(Event.wd);
      return;
    }
    const auto Found = FPathOfWatch.find(Event.wd);
    if (Found == FPathOfWatch.end() || Name == nullptr) return;  // events on the folder itself: its parent saw them
    const std::string Folder = Found->second;
    if (FScope.Reports(Folder)) FPending.insert(Folder);
    if ((Event.mask & IN_ISDIR) == 0) return;
    const std::string Subfolder = Child(Folder, Name);
    if ((Event.mask & IN_MOVED_FROM) != 0) Unwatch(Subfolder);
    if ((Event.mask & IN_DELETE) != 0) FState.ForgetUnwatchedWithin(Subfolder);
    if ((Event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) WatchTrees({Subfolder}, true, false);
  }

  // Watches the folders under Tops, breadth first, within the budget, leaving
  // out the mount points of pseudo and network file systems. Report: the
  // folders are new, so their contents changed too. A root may be a symbolic
  // link to its folder; no folder under it is followed as one.
  void WatchTrees(const std::vector<std::string>& Tops, bool Report, bool TopsAreRoots) {
    std::deque<std::pair<std::string, bool>> Queue;  // a folder, whether it is a root
    for (const std::string& Top : Tops) Queue.emplace_back(Top, TopsAreRoots);
    while (!Queue.empty() && !FState.Stopping) {
      const auto [Folder, IsRoot] = std::move(Queue.front());
      Queue.pop_front();
      if (FScope.LeftOut.count(Folder) != 0 || !Watch(Folder, IsRoot)) continue;
      if (Report && FScope.Reports(Folder)) FPending.insert(Folder);
      for (std::string& Subfolder : Subfolders(Folder)) Queue.emplace_back(std::move(Subfolder), false);
    }
  }

  std::vector<std::string> ExistingRoots() const {
    std::vector<std::string> Roots;
    for (const TWatchRoot& Root : FScope.Roots)
      if (!Root.Real.empty()) Roots.push_back(Root.Given);
    return Roots;
  }

  // False when Folder gets no watch (gone, or listed as unwatched).
  bool Watch(const std::string& Folder, bool FollowLink) {
    const bool Known = FWatchOfPath.count(Folder) != 0;
    if (!Known && FPathOfWatch.size() >= FBudget) {
      FState.AddUnwatched(Folder);
      return false;
    }
    const int Wd = ::inotify_add_watch(FFd.Get(), Folder.c_str(), FollowLink ? InotifyEvents : InotifyEvents | IN_DONT_FOLLOW);
    if (Wd < 0) {
      const int Error = errno;
      if (Error == ENOENT || Error == ENOTDIR) return false;  // gone, or replaced by a file
      FState.AddUnwatched(Folder);                            // ENOSPC (the user's limit), EACCES, ...
      if (!FReportedAddError) FState.AddProblem(SystemError(("inotify_add_watch " + Folder).c_str(), Error));
      FReportedAddError = true;
      return false;
    }
    // The same folder reached by another path (a rescan after a missed move)
    // keeps one watch under its latest path.
    const auto Old = FPathOfWatch.find(Wd);
    if (Old != FPathOfWatch.end() && Old->second != Folder) FWatchOfPath.erase(Old->second);
    FPathOfWatch[Wd] = Folder;
    FWatchOfPath[Folder] = Wd;
    return true;
  }

  void Unwatch(const std::string& Folder) {
    // Paths under Folder share its bytes as a prefix, though others may sort
    // among them ("/a/b-x" between "/a/b" and "/a/b/c").
    for (auto It = FWatchOfPath.lower_bound(Folder);
         It != FWatchOfPath.end() && It->first.compare(0, Folder.size(), Folder) == 0;) {
      if (PathIsWithin(It->first, Folder)) {
        ::inotify_rm_watch(FFd.Get(), It->second);
        FPathOfWatch.erase(It->second);
        It = FWatchOfPath.erase(It);
      } else {
        ++It;
      }
    }
    FState.ForgetUnwatchedWithin(Folder);
  }

  void Forget(int Wd) {
    const auto Found = FPathOfWatch.find(Wd);
    if (Found == FPathOfWatch.end()) return;
    const auto Path = FWatchOfPath.find(Found->second);
    if (Path != FWatchOfPath.end() && Path->second == Wd) FWatchOfPath.erase(Path);
    FPathOfWatch.erase(Found);
  }

  const TWatchScope& FScope;
  TWatchState& FState;
  TUniqueFd FFd;
  size_t FBudget;
  std::unordered_map<int, std::string> FPathOfWatch;
  std::map<std::string, int> FWatchOfPath;
  std::set<std::string> FPending;
  bool FOverflow = false;
  bool FReportedAddError = false;
};

}  // namespace

std::unique_ptr<TChangeSource> OpenInotifySource(const TWatchScope& Scope, TWatchState& State, size_t WatchBudget,
                                                 std::string& Problem) {
  TUniqueFd Fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!Fd.Valid()) {
    Problem = SystemError("inotify_init1", errno);
    return nullptr;
  }
  if (WatchBudget == 0) WatchBudget = std::max<size_t>(UserWatchLimit() / 2, 1);
  return std::make_unique<TInotifySource>(Scope, State, std::move(Fd), WatchBudget);
}

}  // namespace zelk::folderwatch
