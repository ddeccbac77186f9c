#pragma once
// The two sources of folder changes behind TFolderChangeWatch on Linux
// (fanotify, inotify) and what they share. Internal to the platform layer.
//
// A source owns one descriptor that the watch's thread polls. Drain reads
// every event that is ready into the source's pending batch; TakeBatch hands
// the batch over (fanotify turns its file handles into paths only then, once
// per folder) and empties it. Everything here runs on the watch's thread,
// except TWatchState, which other threads read.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FolderChangeWatch.h"

namespace zelk::folderwatch {

class TUniqueFd {
public:
  TUniqueFd() = default;
  explicit TUniqueFd(int Fd) : FFd(Fd) {}
  ~TUniqueFd() { Reset(); }
  TUniqueFd(TUniqueFd&& Other) noexcept : FFd(Other.FFd) { Other.FFd = -1; }
  TUniqueFd& operator=(TUniqueFd&& Other) noexcept {
    if (this != &Other) {
      Reset();
      FFd = Other.FFd;
      Other.FFd = -1;
    }
    return *this;
  }
  int Get() const { return FFd; }
  bool Valid() const { return FFd >= 0; }
  void Reset() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }

private:
  int FFd = -1;
};

// A root as given (for reports) and as the system names it (symbolic links
// resolved, for matching the paths fanotify gives).
struct TWatchRoot {
  std::string Given;
  std::string Real;  // empty when the root cannot be resolved (missing)
};

// A file system mounted under a root, by the path the system names it.
struct TMountPoint {
  std::string RealPath;
  bool LeftOut = false;  // a pseudo or network file system: not watched, not listed
};

// Pseudo file systems (proc, sysfs, ...) and network ones (nfs, cifs, ...),
// by the type /proc/self/mountinfo names.
bool IsLeftOutFileSystem(std::string_view Type);
// The mount points strictly under the given real paths (stacked mounts
// once each), from /proc/self/mountinfo; empty when it cannot be read.
std::vector<TMountPoint> MountPointsWithin(const std::vector<std::string>& RealRoots);

// The roots, the folders to leave out, and the other file systems mounted
// under the roots; paths without a final delimiter (except "/").
struct TWatchScope {
  std::vector<TWatchRoot> Roots;
  std::vector<std::string> Ignored;
  std::vector<TMountPoint> Mounts;
  std::set<std::string> LeftOut;  // the left-out mount points, as paths under the given roots

  // Path (under a given root) is to be reported.
  bool Reports(const std::string& Path) const;
  // Path as the system names it, turned into the path under the given root
  // it lies in; empty when it lies under no root.
  std::string FromReal(const std::string& RealPath) const;
  std::vector<std::string> GivenRoots() const;
};

// What the watch tells other threads. Unwatched folders are kept sorted,
// each once.
class TWatchState {
public:
  std::atomic<bool> Stopping{false};

  void AddUnwatched(std::string Folder);
  void ForgetUnwatchedWithin(const std::string& Folder);
  std::vector<std::string> Unwatched() const;
  void AddProblem(const std::string& Text);
  std::string Problem() const;
  void SetWatching();
  bool WaitUntilWatching(std::chrono::milliseconds Timeout) const;

private:
  mutable std::mutex FMutex;
  mutable std::condition_variable FWatchingChanged;
  std::set<std::string> FUnwatched;
  std::string FProblem;
  bool FWatching = false;
};

class TChangeSource {
public:
  virtual ~TChangeSource() = default;
  virtual TFolderChangeWatch::TKind Kind() const = 0;
  virtual int Fd() const = 0;
  // Work before events are read (the inotify walk); asks State.Stopping.
  virtual void Start() {}
  virtual void Drain() = 0;
  virtual bool HasPending() const = 0;
  virtual TFolderChanges TakeBatch() = 0;
};

// Null with the reason in Problem when fanotify cannot watch every root.
std::unique_ptr<TChangeSource> OpenFanotifySource(const TWatchScope& Scope, TWatchState& State, std::string& Problem);
// Null with the reason in Problem when inotify is not available.
std::unique_ptr<TChangeSource> OpenInotifySource(const TWatchScope& Scope, TWatchState& State, size_t WatchBudget,
                                                 std::string& Problem);

std::string SystemError(const char* Step, int Error);  // "Step: the system's words"

}  // namespace zelk::folderwatch
