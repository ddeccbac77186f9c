/*
 * Turns watch batches, explicit requests and a periodic look at unwatched folders into calls of
 * the refresh function, made one at a time on the keeper's own thread. OnChanges and
 * RequestRefresh only append to the two pending lists under FMutex and wake the thread. Run takes
 * both lists at once, merges them and calls Refresh with the lock released. The destructor raises
 * both stop flags, joins the thread, and only then destroys the watch.
 */
#include "IndexKeeper.h"

#include <set>
#include <utility>

namespace zelk {
namespace {

bool IsDelimiter(char C) {
#ifdef _WIN32
  return C == '\\' || C == '/';
#else
  return C == '/';
#endif
}

// Whether a folder above Path (not Path itself) is in Set, with or without a
// final delimiter.
bool AncestorIn(const std::set<std::string>& Set, const std::string& Path) {
  if (Set.empty()) return false;
  // Stopping before the last character means a final delimiter of Path is never tested, so Path
  // itself never counts. For "/a/b" this looks up "/", "/a/" and "/a".
  for (size_t I = 0; I + 1 < Path.size(); ++I) {
    if (!IsDelimiter(Path[I])) continue;
    if (Set.count(Path.substr(0, I + 1)) != 0) return true;
    // I > 0 keeps a leading delimiter from looking up the empty string.
    if (I > 0 && Set.count(Path.substr(0, I)) != 0) return true;
  }
  return false;
}

}  // namespace

TRefreshRequest MergedRefreshRequest(std::vector<std::string> Folders, std::vector<std::string> Subtrees) {
  const std::set<std::string> AllSubtrees(std::make_move_iterator(Subtrees.begin()),
                                          std::make_move_iterator(Subtrees.end()));
  TRefreshRequest Merged;
  for (const std::string& Subtree : AllSubtrees)
    if (!AncestorIn(AllSubtrees, Subtree)) Merged.Subtrees.push_back(Subtree);
  const std::set<std::string> AllFolders(std::make_move_iterator(Folders.begin()),
                                         std::make_move_iterator(Folders.end()));
  for (const std::string& Folder : AllFolders)
    if (AllSubtrees.count(Folder) == 0 && !AncestorIn(AllSubtrees, Folder)) Merged.Folders.push_back(Folder);
  return Merged;
}

TIndexKeeper::TIndexKeeper(std::vector<std::string> Roots, TRefresh Refresh, TIndexKeeperOptions Options)
    : FRoots(std::move(Roots)), FRefresh(std::move(Refresh)), FUnwatchedInterval(Options.UnwatchedRefreshInterval) {
  FWatch = std::make_unique<TFolderChangeWatch>(
      FRoots, [this](TFolderChanges Changes) { OnChanges(std::move(Changes)); }, std::move(Options.Watch));
  FThread = std::thread([this] { Run(); });
}

TIndexKeeper::~TIndexKeeper() {
  {
    std::lock_guard Lock(FMutex);
    FStopping = true;
  }
  // Refresh runs without the lock, so its abort test reads this atomic rather than FStopping.
  FStoppingFlag = true;
  FWake.notify_all();
  FThread.join();
  // The watch may still hand batches over until it is gone: they only queue.
  FWatch.reset();
}

void TIndexKeeper::OnChanges(TFolderChanges Changes) {
  {
    std::lock_guard Lock(FMutex);
    // An overflowed batch lost events, so its folders must be refreshed as whole subtrees.
    std::vector<std::string>& Into = Changes.Overflow ? FPendingSubtrees : FPendingFolders;
    for (std::string& Folder : Changes.Folders) Into.push_back(std::move(Folder));
  }
  FWake.notify_all();
}

void TIndexKeeper::RequestRefresh(TRefreshRequest Request) {
  {
    std::lock_guard Lock(FMutex);
    for (std::string& Folder : Request.Folders) FPendingFolders.push_back(std::move(Folder));
    for (std::string& Subtree : Request.Subtrees) FPendingSubtrees.push_back(std::move(Subtree));
  }
  FWake.notify_all();
}

void TIndexKeeper::RefreshEverything() { RequestRefresh({{}, FRoots}); }

void TIndexKeeper::Run() {
  using TClock = std::chrono::steady_clock;
  const bool LookAtUnwatched = FUnwatchedInterval.count() > 0;
  // With no interval, time_point::max() means the unwatched look never falls due.
  auto NextUnwatchedLook = LookAtUnwatched ? TClock::now() + FUnwatchedInterval : TClock::time_point::max();
  std::unique_lock Lock(FMutex);
  for (;;) {
    const auto Woken = [&] { return FStopping || !FPendingFolders.empty() || !FPendingSubtrees.empty(); };
    if (LookAtUnwatched)
      FWake.wait_until(Lock, NextUnwatchedLook, Woken);
    else
      FWake.wait(Lock, Woken);
    if (FStopping) return;
    if (LookAtUnwatched && TClock::now() >= NextUnwatchedLook) {
      for (std::string& Folder : FWatch->UnwatchedFolders()) FPendingSubtrees.push_back(std::move(Folder));
      NextUnwatchedLook = TClock::now() + FUnwatchedInterval;
    }
    // A timed wake with no unwatched folders leaves nothing to do.
    if (FPendingFolders.empty() && FPendingSubtrees.empty()) continue;
    const TRefreshRequest Request =
        MergedRefreshRequest(std::exchange(FPendingFolders, {}), std::exchange(FPendingSubtrees, {}));
    // Requests arriving during Refresh queue up and are merged into the next call.
    Lock.unlock();
    FRefresh(Request, TAbortTest(&FStoppingFlag));
    Lock.lock();
  }
}

}  // namespace zelk
