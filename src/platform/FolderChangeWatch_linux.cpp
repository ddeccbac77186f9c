/*
 * Linux implementation of the folder watch. The constructor normalizes the roots, resolves their
 * real paths, collects the mounts under them, and opens a fanotify source, falling back to
 * inotify. Only when a source opens does it start a thread that runs Run. TWatchScope decides
 * which paths are reported and maps real paths back to the roots as given. TWatchState is shared
 * between that thread and callers under one mutex. Run polls an eventfd and the source descriptor,
 * drains events, opens a batch deadline and hands each batch to OnChanges. The destructor sets
 * Stopping and writes the eventfd.
 */
#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "FolderChangeWatch.h"
#include "FolderWatchSources_linux.h"

namespace zelk {
namespace folderwatch {
namespace {

// The loop stops at length 1, so "/" stays "/" while "/a//" becomes "/a".
std::string WithoutFinalDelimiter(std::string Path) {
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  return Path;
}

std::string RealPathOf(const std::string& Path) {
  char Buffer[PATH_MAX];
  // Gives an empty string on failure, leaving realpath's errno for the constructor to read right
  // after.
  if (::realpath(Path.c_str(), Buffer) == nullptr) return {};
  return Buffer;
}

}  // namespace

std::string SystemError(const char* Step, int Error) { return std::string(Step) + ": " + std::strerror(Error); }

bool TWatchScope::Reports(const std::string& Path) const {
  // Ignored folders are checked first, so an ignored folder inside a root is dropped; a path under
  // no root is dropped too.
  for (const std::string& Folder : Ignored)
    if (PathIsWithin(Path, Folder)) return false;
  for (const TWatchRoot& Root : Roots)
    if (PathIsWithin(Path, Root.Given)) return true;
  return false;
}

// The first root whose real path holds RealPath wins. Example: Given "/home/link" with Real
// "/data/u" maps "/data/u/x" to "/home/link/x". The "/" cases avoid a doubled or lost slash, and a
// path under no root gives an empty string.
std::string TWatchScope::FromReal(const std::string& RealPath) const {
  for (const TWatchRoot& Root : Roots) {
    if (Root.Real.empty() || !PathIsWithin(RealPath, Root.Real)) continue;
    const std::string Rest = Root.Real == "/" ? RealPath : RealPath.substr(Root.Real.size());
    if (Rest.empty()) return Root.Given;
    return Root.Given == "/" ? Rest : Root.Given + Rest;
  }
  return {};
}

std::vector<std::string> TWatchScope::GivenRoots() const {
  std::vector<std::string> Given;
  for (const TWatchRoot& Root : Roots) Given.push_back(Root.Given);
  return Given;
}

void TWatchState::AddUnwatched(std::string Folder) {
  std::lock_guard Lock(FMutex);
  FUnwatched.insert(std::move(Folder));
}

void TWatchState::ForgetUnwatchedWithin(const std::string& Folder) {
  std::lock_guard Lock(FMutex);
  std::erase_if(FUnwatched, [&](const std::string& Path) { return PathIsWithin(Path, Folder); });
}

std::vector<std::string> TWatchState::Unwatched() const {
  std::lock_guard Lock(FMutex);
  return {FUnwatched.begin(), FUnwatched.end()};
}

// Problems accumulate, joined by "; ".
void TWatchState::AddProblem(const std::string& Text) {
  std::lock_guard Lock(FMutex);
  if (!FProblem.empty()) FProblem += "; ";
  FProblem += Text;
}

std::string TWatchState::Problem() const {
  std::lock_guard Lock(FMutex);
  return FProblem;
}

void TWatchState::SetWatching() {
  {
    std::lock_guard Lock(FMutex);
    FWatching = true;
  }
  // Notifying after the lock is released keeps woken waiters from blocking on the mutex at once.
  FWatchingChanged.notify_all();
}

bool TWatchState::WaitUntilWatching(std::chrono::milliseconds Timeout) const {
  std::unique_lock Lock(FMutex);
  // The predicate returns at once when watching is already set and survives spurious wakeups; the
  // result is false on timeout.
  return FWatchingChanged.wait_for(Lock, Timeout, [&] { return FWatching; });
}

}  // namespace folderwatch

using namespace folderwatch;

class TFolderChangeWatch::TImpl {
public:
  TImpl(std::vector<std::string> Roots, std::function<void(TFolderChanges)> OnChanges, TFolderWatchOptions Options);
  ~TImpl();

  TKind Kind() const { return FSource ? FSource->Kind() : TKind::None; }
  TWatchState& State() { return FState; }

private:
  void Run();
  void GiveUp(const std::string& Why);

  TWatchScope FScope;
  std::function<void(TFolderChanges)> FOnChanges;
  std::chrono::milliseconds FBatchDelay;
  TWatchState FState;
  TUniqueFd FWake;
  std::unique_ptr<TChangeSource> FSource;
  std::thread FThread;
};

TFolderChangeWatch::TImpl::TImpl(std::vector<std::string> Roots, std::function<void(TFolderChanges)> OnChanges,
                                 TFolderWatchOptions Options)
    : FOnChanges(std::move(OnChanges)), FBatchDelay(Options.BatchDelay) {
  for (std::string& Root : Roots) {
    Root = WithoutFinalDelimiter(std::move(Root));
    TWatchRoot WatchRoot{Root, RealPathOf(Root)};
    // An unresolved root stays in Roots with an empty Real path, which FromReal and the source
    // setup skip, and it is listed as unwatched.
    if (WatchRoot.Real.empty()) {
      FState.AddProblem(SystemError(("root " + Root).c_str(), errno));
      FState.AddUnwatched(Root);
    }
    FScope.Roots.push_back(std::move(WatchRoot));
  }
  for (std::string& Folder : Options.IgnoredFolders) FScope.Ignored.push_back(WithoutFinalDelimiter(std::move(Folder)));
  std::vector<std::string> RealRoots;
  for (const TWatchRoot& Root : FScope.Roots)
    if (!Root.Real.empty()) RealRoots.push_back(Root.Real);
  FScope.Mounts = MountPointsWithin(RealRoots);
  for (const TMountPoint& Mount : FScope.Mounts)
    if (Mount.LeftOut) FScope.LeftOut.insert(FScope.FromReal(Mount.RealPath));

  // Non-blocking, so the destructor's write never waits.
  FWake = TUniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!FWake.Valid()) {
    FState.AddProblem(SystemError("eventfd", errno));
  } else {
    std::string Problem;
    // The fanotify failure reason is recorded even when inotify then works, so Problem tells why
    // fanotify was not used.
    if (!Options.ForceInotify) {
      FSource = OpenFanotifySource(FScope, FState, Problem);
      if (!FSource) FState.AddProblem(Problem);
    }
    if (!FSource) {
      FSource = OpenInotifySource(FScope, FState, Options.WatchBudget, Problem);
      if (!FSource) FState.AddProblem(Problem);
    }
  }
  // Without a source there is no thread. Resolved roots are listed here (unresolved ones already
  // are), and watching is marked so WaitUntilWatching returns at once.
  if (!FSource) {
    for (const TWatchRoot& Root : FScope.Roots)
      if (!Root.Real.empty()) FState.AddUnwatched(Root.Given);
    FState.SetWatching();
    return;
  }
  FThread = std::thread([this] { Run(); });
}

TFolderChangeWatch::TImpl::~TImpl() {
  // No thread was started when no source opened, so there is nothing to stop.
  if (!FThread.joinable()) return;
  // Set before the wake-up write, so the woken thread sees it and leaves its loop.
  FState.Stopping = true;
  const uint64_t One = 1;
  if (::write(FWake.Get(), &One, sizeof One) != sizeof One) {
    // An event counter only fails to take a write when it is full, which
    // leaves it readable: the thread wakes either way.
  }
  FThread.join();
}

void TFolderChangeWatch::TImpl::Run() {
  FSource->Start();
  // Marked only after Start, so with inotify WaitUntilWatching waits for the first walk.
  FState.SetWatching();
  using TClock = std::chrono::steady_clock;
  std::optional<TClock::time_point> Due;
  while (!FState.Stopping) {
    int Timeout = -1;
    if (Due) {
      // Rounded up so poll does not wake just before the deadline: 0.4 ms left becomes 1. A passed
      // deadline gives 0, and no open batch waits with no limit (-1).
      const auto Left = std::chrono::ceil<std::chrono::milliseconds>(*Due - TClock::now()).count();
      Timeout = static_cast<int>(std::max<decltype(Left)>(Left, 0));
    }
    pollfd Fds[2] = {{FWake.Get(), POLLIN, 0}, {FSource->Fd(), POLLIN, 0}};
    const int Ready = ::poll(Fds, 2, Timeout);
    // An interrupted poll just loops; any other error ends the thread, and GiveUp hands every root
    // to the periodic refresh.
    if (Ready < 0 && errno != EINTR) return GiveUp(SystemError("poll", errno));
    if (FState.Stopping || (Ready > 0 && (Fds[0].revents & POLLIN) != 0)) break;
    if (Ready > 0 && (Fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
      return GiveUp(std::string(FolderWatchKindName(Kind())) + ": the event descriptor failed");
    if (Ready > 0 && Fds[1].revents != 0) {
      FSource->Drain();
      // The deadline is set only when no batch is open, so later changes do not push the report
      // back.
      if (FSource->HasPending() && !Due) Due = TClock::now() + FBatchDelay;
    }
    if (Due && TClock::now() >= *Due) {
      Due.reset();
      TFolderChanges Changes = FSource->TakeBatch();
      // A batch left empty after filtering is not reported.
      if (!Changes.Folders.empty()) FOnChanges(std::move(Changes));
    }
  }
}

// Nothing more will come: the periodic refresh takes over every root.
void TFolderChangeWatch::TImpl::GiveUp(const std::string& Why) {
  FState.AddProblem(Why + "; watching stopped");
  // Every given root is listed, including those already unwatched.
  for (const std::string& Root : FScope.GivenRoots()) FState.AddUnwatched(Root);
}

TFolderChangeWatch::TFolderChangeWatch(std::vector<std::string> Roots, std::function<void(TFolderChanges)> OnChanges,
                                       TFolderWatchOptions Options)
    : FImpl(std::make_unique<TImpl>(std::move(Roots), std::move(OnChanges), std::move(Options))) {}

TFolderChangeWatch::~TFolderChangeWatch() = default;

TFolderChangeWatch::TKind TFolderChangeWatch::Kind() const { return FImpl->Kind(); }

std::vector<std::string> TFolderChangeWatch::UnwatchedFolders() const { return FImpl->State().Unwatched(); }

std::string TFolderChangeWatch::Problem() const { return FImpl->State().Problem(); }

bool TFolderChangeWatch::WaitUntilWatching(std::chrono::milliseconds Timeout) const {
  return FImpl->State().WaitUntilWatching(Timeout);
}

}  // namespace zelk
