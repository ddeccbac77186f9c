#pragma once
// Keeps an index fresh: turns the batches of a folder change watch on its
// roots, and a periodic look at the folders the watch cannot see, into calls
// of a refresh function.
//
// A refresh request names folders whose listing to read again (with the
// details of their entries) and subtrees to refresh as a whole (every folder
// under them whose modification time changed, and every entry whose details
// may have). Requests that arrive while a refresh runs are merged into one:
// each folder and subtree once, sorted, and nothing that a subtree of the same
// request already holds. The next refresh starts as soon as the last one
// returns.
//
// A folder's listing changing also changes the folder's own times, which its
// parent's listing holds: refreshing a folder should take the folder's own
// details afresh too.
//
// Subtrees come from: a watch that lost events (the roots), the folders the
// watch leaves unwatched (every UnwatchedRefreshInterval; all roots when no
// watch is available), and RefreshEverything. The keeper does not refresh at
// start: the caller decides whether the index is old enough for that
// (RefreshEverything).
//
// The index's own files must not lie in a watched folder unless that folder
// is in Options.Watch.IgnoredFolders: each refresh would otherwise report its
// own write and start the next one.
//
// Threads: the keeper's thread runs Refresh, one call at a time; the watch's
// thread only hands batches over. Refresh gets a test that turns true when
// the keeper is being destroyed, and should then return soon; it must not
// throw. RequestRefresh,
// RefreshEverything and the other members may be called from any thread. The
// destructor stops the watch, then waits for a running refresh to return, and
// drops requests not yet started.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/FolderChangeWatch.h"
#include "search/AbortTest.h"

namespace zelk {

struct TRefreshRequest {
  std::vector<std::string> Folders;   // read these folders' listings again
  std::vector<std::string> Subtrees;  // refresh everything under these
  bool Empty() const { return Folders.empty() && Subtrees.empty(); }
};

struct TIndexKeeperOptions {
  std::chrono::milliseconds UnwatchedRefreshInterval = std::chrono::minutes(10);  // 0: never
  TFolderWatchOptions Watch;
};

class TIndexKeeper {
public:
  using TRefresh = std::function<void(const TRefreshRequest& Request, const TAbortTest& Stopping)>;

  // Starts the watch on Roots and the keeper's thread.
  TIndexKeeper(std::vector<std::string> Roots, TRefresh Refresh, TIndexKeeperOptions Options = {});
  ~TIndexKeeper();
  TIndexKeeper(const TIndexKeeper&) = delete;
  TIndexKeeper& operator=(const TIndexKeeper&) = delete;

  // Merges Request into the next refresh.
  void RequestRefresh(TRefreshRequest Request);
  // Every root as a subtree (the window's "立即更新").
  void RefreshEverything();

  const TFolderChangeWatch& Watch() const { return *FWatch; }

private:
  void Run();
  void OnChanges(TFolderChanges Changes);

  const std::vector<std::string> FRoots;
  const TRefresh FRefresh;
  const std::chrono::milliseconds FUnwatchedInterval;

  std::mutex FMutex;
  std::condition_variable FWake;
  std::vector<std::string> FPendingFolders;  // unsorted, repeated: merged when taken
  std::vector<std::string> FPendingSubtrees;
  bool FStopping = false;
  std::atomic<bool> FStoppingFlag{false};  // what Refresh's abort test reads

  std::thread FThread;
  std::unique_ptr<TFolderChangeWatch> FWatch;  // last: stops first, while the rest still lives
};

// The merged form of a request: sorted, each path once, without subtrees
// within other subtrees and without folders within a subtree.
TRefreshRequest MergedRefreshRequest(std::vector<std::string> Folders, std::vector<std::string> Subtrees);

}  // namespace zelk
