// The keeper of an index: merged requests, refreshes from a real watch, the
// periodic look at unwatched folders, and a prompt stop.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "index/IndexKeeper.h"
#ifdef __linux__
#include "search/TempFolder.h"
#endif

using namespace zelk;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto Generous = 20s;

using TPaths = std::vector<std::string>;

// The refresh function of a test: records each request; can hold the first
// call until released.
class TRefreshLog {
public:
  explicit TRefreshLog(bool HoldFirst = false) : FHolding(HoldFirst) {}

  TIndexKeeper::TRefresh Function() {
    return [this](const TRefreshRequest& Request, const TAbortTest&) {
      std::unique_lock Lock(FMutex);
      FRequests.push_back(Request);
      FChanged.notify_all();
      FChanged.wait(Lock, [&] { return !FHolding; });
    };
  }
  void Release() {
    {
      std::lock_guard Lock(FMutex);
      FHolding = false;
    }
    FChanged.notify_all();
  }
  bool WaitForCalls(size_t Count) {
    std::unique_lock Lock(FMutex);
    return FChanged.wait_for(Lock, Generous, [&] { return FRequests.size() >= Count; });
  }
  // Waits until a request names Folder among its folders (or a subtree that
  // holds it, when Subtrees).
  bool WaitForFolder(const std::string& Folder) {
    std::unique_lock Lock(FMutex);
    return FChanged.wait_for(Lock, Generous, [&] {
      for (const TRefreshRequest& Request : FRequests)
        for (const std::string& Path : Request.Folders)
          if (Path == Folder) return true;
      return false;
    });
  }
  bool WaitForSubtrees(const TPaths& Subtrees) {
    std::unique_lock Lock(FMutex);
    return FChanged.wait_for(Lock, Generous, [&] {
      for (const TRefreshRequest& Request : FRequests)
        if (Request.Subtrees == Subtrees) return true;
      return false;
    });
  }
  std::vector<TRefreshRequest> Requests() {
    std::lock_guard Lock(FMutex);
    return FRequests;
  }

private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<TRefreshRequest> FRequests;
  bool FHolding;
};

// A root that is not there: its watch sees nothing, and with the periodic
// look turned off nothing refreshes it by itself.
std::string MissingRoot() { return (fs::temp_directory_path() / "zelk-keeper-test-no-such-folder").string(); }

TIndexKeeperOptions QuietOptions() {
  TIndexKeeperOptions Options;
  Options.UnwatchedRefreshInterval = 0ms;
  Options.Watch.ForceInotify = true;
  Options.Watch.BatchDelay = 50ms;
  return Options;
}

TEST(MergedRefreshRequest, EachPathOnceAndNothingWithinASubtree) {
  struct TRow {
    const char* What;
    TPaths Folders, Subtrees;
    TPaths MergedFolders, MergedSubtrees;
  };
  const std::vector<TRow> Rows = {
      {"sorted, each once", {"/r/b", "/r/a", "/r/b"}, {}, {"/r/a", "/r/b"}, {}},
      {"folders within a subtree drop", {"/r/s", "/r/s/x", "/r/sx", "/r/t"}, {"/r/s"}, {"/r/sx", "/r/t"}, {"/r/s"}},
      {"subtrees within subtrees drop", {}, {"/r/s/x/y", "/r/s", "/r/s-x", "/r/s/x", "/r/s"}, {}, {"/r/s", "/r/s-x"}},
      {"the root holds everything", {"/a", "/b/c"}, {"/b", "/"}, {}, {"/"}},
      {"a final delimiter", {"/r/s/x"}, {"/r/s/"}, {}, {"/r/s/"}},
  };
  for (const TRow& Row : Rows) {
    const TRefreshRequest Merged = MergedRefreshRequest(Row.Folders, Row.Subtrees);
    EXPECT_EQ(Merged.Folders, Row.MergedFolders) << Row.What;
    EXPECT_EQ(Merged.Subtrees, Row.MergedSubtrees) << Row.What;
  }
}

// Requests that arrive while a refresh runs make one refresh after it.
TEST(IndexKeeper, MergesRequestsWhileARefreshRuns) {
  TRefreshLog Log(/*HoldFirst=*/true);
  TIndexKeeper Keeper({MissingRoot()}, Log.Function(), QuietOptions());
  Keeper.RequestRefresh({{"/r/a"}, {}});
  ASSERT_TRUE(Log.WaitForCalls(1));
  Keeper.RequestRefresh({{"/r/c", "/r/b"}, {}});
  Keeper.RequestRefresh({{"/r/b", "/r/s/x"}, {"/r/s"}});
  Keeper.RequestRefresh({{"/r/c"}, {}});
  Log.Release();
  ASSERT_TRUE(Log.WaitForCalls(2));
  const std::vector<TRefreshRequest> Requests = Log.Requests();
  ASSERT_EQ(Requests.size(), 2u);
  EXPECT_EQ(Requests[0].Folders, TPaths{"/r/a"});
  EXPECT_EQ(Requests[1].Folders, (TPaths{"/r/b", "/r/c"}));
  EXPECT_EQ(Requests[1].Subtrees, TPaths{"/r/s"});
}

#ifdef __linux__
// A change under a root reaches the refresh function as its folder, by
// either kind of watch; RefreshEverything asks for the roots.
TEST(IndexKeeper, RefreshesTheFoldersOfChanges) {
  for (bool ForceInotify : {false, true}) {
    SCOPED_TRACE(ForceInotify ? "inotify" : "any");
    TTempFolder Temp;
    const std::string Root = Temp.Path() + "root";
    fs::create_directories(Root + "/sub");
    TRefreshLog Log;
    TIndexKeeperOptions Options = QuietOptions();
    Options.Watch.ForceInotify = ForceInotify;
    TIndexKeeper Keeper({Root}, Log.Function(), Options);
    ASSERT_TRUE(Keeper.Watch().WaitUntilWatching(Generous));
    std::ofstream(Root + "/sub/new.txt") << "x";
    EXPECT_TRUE(Log.WaitForFolder(Root + "/sub"));
    Keeper.RefreshEverything();
    EXPECT_TRUE(Log.WaitForSubtrees({Root}));
  }
}

// Folders beyond the watch budget are refreshed as subtrees at each interval.
TEST(IndexKeeper, RefreshesUnwatchedFoldersPeriodically) {
  TTempFolder Temp;
  const std::string Root = Temp.Path() + "root";
  for (const char* Folder : {"a", "b", "c"}) fs::create_directories(Root + "/" + Folder);
  TRefreshLog Log;
  TIndexKeeperOptions Options = QuietOptions();
  Options.Watch.WatchBudget = 2;
  Options.UnwatchedRefreshInterval = 100ms;
  TIndexKeeper Keeper({Root}, Log.Function(), Options);
  ASSERT_TRUE(Keeper.Watch().WaitUntilWatching(Generous));
  EXPECT_TRUE(Log.WaitForSubtrees({Root + "/b", Root + "/c"}));
  // And again at the next interval.
  ASSERT_TRUE(Log.WaitForCalls(2));
  EXPECT_EQ(Log.Requests()[1].Subtrees, (TPaths{Root + "/b", Root + "/c"}));
}
#else
// Without a folder change watch every root is refreshed at each interval.
TEST(IndexKeeper, RefreshesEveryRootPeriodicallyWithoutAWatch) {
  const std::string Root = fs::temp_directory_path().string();
  TRefreshLog Log;
  TIndexKeeperOptions Options = QuietOptions();
  Options.UnwatchedRefreshInterval = 100ms;
  TIndexKeeper Keeper({Root}, Log.Function(), Options);
  EXPECT_EQ(Keeper.Watch().Kind(), TFolderChangeWatch::TKind::None);
  EXPECT_TRUE(Log.WaitForSubtrees({Root}));
}
#endif

// Destroying the keeper while a refresh runs tells the refresh to stop and
// waits for it; nothing queued starts afterwards.
TEST(IndexKeeper, StopsARunningRefresh) {
  std::mutex Mutex;
  std::condition_variable Changed;
  int Started = 0;
  bool SawStop = false;
  {
    TIndexKeeper Keeper(
        {MissingRoot()},
        [&](const TRefreshRequest&, const TAbortTest& Stopping) {
          {
            std::lock_guard Lock(Mutex);
            ++Started;
          }
          Changed.notify_all();
          // A long refresh that asks between blocks of work.
          while (!Stopping()) std::this_thread::sleep_for(1ms);
          std::lock_guard Lock(Mutex);
          SawStop = true;
        },
        QuietOptions());
    Keeper.RefreshEverything();
    std::unique_lock Lock(Mutex);
    ASSERT_TRUE(Changed.wait_for(Lock, Generous, [&] { return Started == 1; }));
    Lock.unlock();
    Keeper.RequestRefresh({{"/queued"}, {}});
  }
  std::lock_guard Lock(Mutex);
  EXPECT_TRUE(SawStop);
  EXPECT_EQ(Started, 1);
}

}  // namespace
