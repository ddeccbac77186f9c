// The folder change watch on a temporary tree, with fanotify where the process
// may use it (root) and with inotify forced.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/FolderChangeWatch.h"
#include "search/TempFolder.h"

using namespace zelk;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto Generous = 20s;  // a report is due within 2 s; a loaded machine gets more

// Every batch the watch reported, for waiting on from the test's thread.
class TReports {
public:
  std::function<void(TFolderChanges)> Sink() {
    return [this](TFolderChanges Changes) {
      {
        std::lock_guard Lock(FMutex);
        FBatches.push_back(std::move(Changes));
      }
      FChanged.notify_all();
    };
  }
  // Waits until Folder was reported, or a batch said that events were lost
  // (everything under the roots changed, which holds Folder too).
  bool WaitFor(const std::string& Folder) {
    std::unique_lock Lock(FMutex);
    return FChanged.wait_for(Lock, Generous, [&] { return ReportedLocked(Folder); });
  }
  bool Reported(const std::string& Folder) {
    std::lock_guard Lock(FMutex);
    return ReportedLocked(Folder);
  }
  bool Overflowed() {
    std::lock_guard Lock(FMutex);
    for (const TFolderChanges& Batch : FBatches)
      if (Batch.Overflow) return true;
    return false;
  }
  void Clear() {
    std::lock_guard Lock(FMutex);
    FBatches.clear();
  }
  // No folder twice in one batch, and each batch sorted.
  bool BatchesCoalesced() {
    std::lock_guard Lock(FMutex);
    for (const TFolderChanges& Batch : FBatches)
      if (!std::is_sorted(Batch.Folders.begin(), Batch.Folders.end()) ||
          std::adjacent_find(Batch.Folders.begin(), Batch.Folders.end()) != Batch.Folders.end())
        return false;
    return true;
  }

private:
  bool ReportedLocked(const std::string& Folder) const {
    for (const TFolderChanges& Batch : FBatches)
      if (Batch.Overflow || std::find(Batch.Folders.begin(), Batch.Folders.end(), Folder) != Batch.Folders.end())
        return true;
    return false;
  }

  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<TFolderChanges> FBatches;
};

void WriteFile(const std::string& Path, const std::string& Bytes = "x") {
  std::ofstream(Path, std::ios::binary) << Bytes;
}

struct TWatchRow {
  const char* Name;
  bool ForceInotify;
};
void PrintTo(const TWatchRow& Row, std::ostream* Out) { *Out << Row.Name; }

class FolderChangeWatchTest : public testing::TestWithParam<TWatchRow> {
protected:
  void SetUp() override {
    Root = Temp.Path() + "root";
    for (const char* Folder : {"root", "root/a", "root/b", "root/a/deep", "root/ignored", "outside"})
      fs::create_directory(Temp.Path() + Folder);
    WriteFile(Root + "/a/old.txt");
    WriteFile(Root + "/a/deep/file.txt");
  }
  TFolderWatchOptions Options() const {
    TFolderWatchOptions Result;
    Result.ForceInotify = GetParam().ForceInotify;
    Result.BatchDelay = 50ms;
    Result.IgnoredFolders = {Root + "/ignored/"};
    return Result;
  }

  TTempFolder Temp;
  std::string Root;
  TReports Reports;
};

// Each step changes the tree and expects the folders whose listing or
// entries changed, in a batch after the change.
TEST_P(FolderChangeWatchTest, ReportsTheFoldersOfEachChange) {
  TFolderChangeWatch Watch({Root + "/"}, Reports.Sink(), Options());
  if (!GetParam().ForceInotify && Watch.Kind() != TFolderChangeWatch::TKind::Fanotify)
    GTEST_SKIP() << "fanotify not available here: " << Watch.Problem();
  if (GetParam().ForceInotify) {
    EXPECT_EQ(Watch.Kind(), TFolderChangeWatch::TKind::Inotify);
  }
  ASSERT_TRUE(Watch.WaitUntilWatching(Generous));
  EXPECT_TRUE(Watch.UnwatchedFolders().empty());

  const std::string A = Root + "/a", B = Root + "/b", Deep = Root + "/a/deep";
  struct TStep {
    const char* What;
    std::function<void()> Change;
    std::vector<std::string> Expected;
  };
  const std::vector<TStep> Steps = {
      {"file created in the root", [&] { WriteFile(Root + "/new.txt"); }, {Root}},
      {"file created deep down", [&] { WriteFile(Deep + "/new.txt"); }, {Deep}},
      {"content written", [&] { std::ofstream(A + "/old.txt", std::ios::app) << "more"; }, {A}},
      {"mode changed", [&] { ::chmod((Deep + "/file.txt").c_str(), 0600); }, {Deep}},
      {"file renamed across folders", [&] { fs::rename(A + "/old.txt", B + "/moved.txt"); }, {A, B}},
      {"file deleted", [&] { fs::remove(B + "/moved.txt"); }, {B}},
      {"folder created", [&] { fs::create_directory(B + "/fresh"); }, {B}},
      {"file in the new folder", [&] { WriteFile(B + "/fresh/inside.txt"); }, {B + "/fresh"}},
      {"folder moved", [&] { fs::rename(B + "/fresh", A + "/moved"); }, {A, B}},
      {"file in the moved folder", [&] { WriteFile(A + "/moved/again.txt"); }, {A + "/moved"}},
      {"subtree created at once", [&] { fs::create_directories(B + "/x/y/z"); }, {B}},
      {"file at the bottom of it", [&] { WriteFile(B + "/x/y/z/leaf.txt"); }, {B + "/x/y/z"}},
      {"folder deleted", [&] { fs::remove_all(A + "/moved"); }, {A}},
      {"名字 with a stray byte \xFF", [&] { fs::create_directory(Root + "/名字\xFF"); }, {Root}},
      {"file in it", [&] { WriteFile(Root + "/名字\xFF/f"); }, {Root + "/名字\xFF"}},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.What);
    Reports.Clear();
    Step.Change();
    for (const std::string& Folder : Step.Expected) EXPECT_TRUE(Reports.WaitFor(Folder)) << Folder;
  }
  EXPECT_TRUE(Reports.BatchesCoalesced());
}

// Changes in ignored folders and outside the roots are not reported: they
// happen before a reported change, so they would be in its batch or before.
TEST_P(FolderChangeWatchTest, LeavesOutIgnoredFoldersAndTheOutside) {
  TFolderChangeWatch Watch({Root}, Reports.Sink(), Options());
  if (!GetParam().ForceInotify && Watch.Kind() != TFolderChangeWatch::TKind::Fanotify)
    GTEST_SKIP() << "fanotify not available here: " << Watch.Problem();
  ASSERT_TRUE(Watch.WaitUntilWatching(Generous));
  WriteFile(Root + "/ignored/f.txt");
  WriteFile(Temp.Path() + "outside/f.txt");
  WriteFile(Root + "/b/marker.txt");
  ASSERT_TRUE(Reports.WaitFor(Root + "/b"));
  if (Reports.Overflowed()) GTEST_SKIP() << "events were lost on this busy machine; nothing to compare";
  EXPECT_FALSE(Reports.Reported(Root + "/ignored"));
  EXPECT_FALSE(Reports.Reported(Temp.Path() + "outside"));
}

// A stop while changes pour in and the callback is slow returns, and no
// callback runs after it.
TEST_P(FolderChangeWatchTest, StopsWhileBusy) {
  std::atomic<bool> Destroyed{false}, CalledAfter{false}, StopWriting{false};
  std::thread Writer([&] {
    for (int I = 0; !StopWriting; ++I) WriteFile(Root + "/a/busy" + std::to_string(I % 50));
  });
  {
    std::mutex Mutex;
    std::condition_variable Called;
    int Calls = 0;
    TFolderChangeWatch Watch(
        {Root},
        [&](TFolderChanges) {
          if (Destroyed) CalledAfter = true;
          {
            std::lock_guard Lock(Mutex);
            ++Calls;
          }
          Called.notify_all();
          std::this_thread::sleep_for(20ms);  // a slow consumer
        },
        Options());
    // Stop once the watch is mid-stream.
    std::unique_lock Lock(Mutex);
    EXPECT_TRUE(Called.wait_for(Lock, Generous, [&] { return Calls > 0; }));
  }
  Destroyed = true;
  StopWriting = true;
  Writer.join();
  EXPECT_FALSE(CalledAfter);
}

// Stopping during the first walk of a large tree (inotify) does not wait for
// the walk to end.
TEST(FolderChangeWatchStop, StopsDuringTheFirstWalk) {
  TTempFolder Temp;
  const std::string Root = Temp.Path() + "root";
  for (int I = 0; I < 100; ++I) fs::create_directories(Root + "/" + std::to_string(I) + "/a/b");
  TFolderWatchOptions Options;
  Options.ForceInotify = true;
  for (int Round = 0; Round < 5; ++Round) {
    TFolderChangeWatch Watch(
        {Root}, [](TFolderChanges) {}, Options);
  }
  TFolderChangeWatch Watch(
      {Root}, [](TFolderChanges) {}, Options);
  EXPECT_TRUE(Watch.WaitUntilWatching(Generous));
  EXPECT_TRUE(Watch.UnwatchedFolders().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, FolderChangeWatchTest,
                         testing::Values(TWatchRow{"Fanotify", false}, TWatchRow{"Inotify", true}),
                         [](const testing::TestParamInfo<TWatchRow>& Info) { return std::string(Info.param.Name); });

// With a budget of a few watches, the walk watches the shallowest folders
// (breadth first) and lists the rest, each with its subtree, as unwatched;
// the watched ones still report, and a folder that appears beyond the budget
// is listed too.
TEST(FolderChangeWatchBudget, ListsFoldersBeyondTheBudget) {
  TTempFolder Temp;
  const std::string Root = Temp.Path() + "root";
  for (const char* Folder : {"root", "root/a", "root/b", "root/c", "root/a/x", "root/a/x/y", "root/b/x"})
    fs::create_directory(Temp.Path() + Folder);
  TReports Reports;
  TFolderWatchOptions Options;
  Options.ForceInotify = true;
  Options.WatchBudget = 3;
  Options.BatchDelay = 50ms;
  TFolderChangeWatch Watch({Root}, Reports.Sink(), Options);
  ASSERT_TRUE(Watch.WaitUntilWatching(Generous));
  EXPECT_EQ(Watch.UnwatchedFolders(), (std::vector<std::string>{Root + "/a/x", Root + "/b/x", Root + "/c"}));

  fs::create_directory(Root + "/b/later");
  EXPECT_TRUE(Reports.WaitFor(Root + "/b"));
  EXPECT_EQ(Watch.UnwatchedFolders(),
            (std::vector<std::string>{Root + "/a/x", Root + "/b/later", Root + "/b/x", Root + "/c"}));
  // Deleting an unwatched folder takes it off the list.
  fs::remove(Root + "/b/later");
  Reports.Clear();
  WriteFile(Root + "/b/marker");
  EXPECT_TRUE(Reports.WaitFor(Root + "/b"));
  EXPECT_EQ(Watch.UnwatchedFolders(), (std::vector<std::string>{Root + "/a/x", Root + "/b/x", Root + "/c"}));
}

// A root that does not exist is unwatched and named as a problem; a root
// reached through a symbolic link is watched, and its folders reported under
// the link's path.
TEST(FolderChangeWatchRoots, MissingAndLinkedRoots) {
  TTempFolder Temp;
  const std::string Missing = Temp.Path() + "missing";
  const std::string Present = Temp.Path() + "present";
  const std::string Link = Temp.Path() + "link";
  fs::create_directories(Present + "/sub");
  fs::create_directory_symlink(Present, Link);
  for (bool ForceInotify : {false, true}) {
    SCOPED_TRACE(ForceInotify ? "inotify" : "any");
    TReports Reports;
    TFolderWatchOptions Options;
    Options.ForceInotify = ForceInotify;
    Options.BatchDelay = 50ms;
    TFolderChangeWatch Watch({Missing, Link}, Reports.Sink(), Options);
    ASSERT_TRUE(Watch.WaitUntilWatching(Generous));
    EXPECT_EQ(Watch.UnwatchedFolders(), std::vector<std::string>{Missing});
    EXPECT_NE(Watch.Problem().find(Missing), std::string::npos) << Watch.Problem();
    WriteFile(Present + "/sub/f" + std::to_string(ForceInotify));
    EXPECT_TRUE(Reports.WaitFor(Link + "/sub"));
    EXPECT_FALSE(Reports.Reported(Present + "/sub"));
  }
}

// Other file systems mounted under a root are watched too; pseudo file
// systems are left out (not walked, not listed). The mounts live in a mount
// namespace of the test's own, gone when it ends.
TEST(FolderChangeWatchMounts, WatchesMountedFileSystemsAndLeavesOutPseudoOnes) {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace of our own here: " << std::strerror(errno);
  TTempFolder Temp;
  const std::string Root = Temp.Path() + "root";
  fs::create_directories(Root + "/disk");
  fs::create_directories(Root + "/proc");
  ASSERT_EQ(::mount("zelk-test", (Root + "/disk").c_str(), "tmpfs", 0, nullptr), 0) << std::strerror(errno);
  ASSERT_EQ(::mount("proc", (Root + "/proc").c_str(), "proc", 0, nullptr), 0) << std::strerror(errno);
  fs::create_directories(Root + "/disk/inner");
  for (bool ForceInotify : {false, true}) {
    SCOPED_TRACE(ForceInotify ? "inotify" : "any");
    TReports Reports;
    TFolderWatchOptions Options;
    Options.ForceInotify = ForceInotify;
    Options.WatchBudget = 3;  // the root, disk and inner; the process folders of proc would not fit
    Options.BatchDelay = 50ms;
    TFolderChangeWatch Watch({Root}, Reports.Sink(), Options);
    ASSERT_TRUE(Watch.WaitUntilWatching(Generous));
    EXPECT_EQ(Watch.UnwatchedFolders(), std::vector<std::string>{}) << Watch.Problem();
    WriteFile(Root + "/disk/inner/f" + std::to_string(ForceInotify));
    EXPECT_TRUE(Reports.WaitFor(Root + "/disk/inner"));
  }
  ::umount2((Root + "/proc").c_str(), MNT_DETACH);
  ::umount2((Root + "/disk").c_str(), MNT_DETACH);
}

// When the system's queue overflows (the callback holds the thread while
// more events come than the queue takes), the batch says so and names the
// roots; folders created meanwhile are watched by the walk that follows.
TEST(FolderChangeWatchOverflow, InotifyOverflowReportsTheRootsAndWatchesNewFolders) {
  size_t QueueLimit = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> QueueLimit;
  if (QueueLimit == 0 || QueueLimit > 100000) GTEST_SKIP() << "queue limit " << QueueLimit << " too large to fill";
  TTempFolder Temp;
  const std::string Root = Temp.Path() + "root";
  fs::create_directory(Root);
  fs::create_directory(Root + "/flood");

  std::mutex Mutex;
  std::condition_variable Changed;
  bool Holding = false, Release = false, Overflow = false;
  std::vector<std::string> AfterOverflow;
  TFolderWatchOptions Options;
  Options.ForceInotify = true;
  Options.BatchDelay = 20ms;
  TFolderChangeWatch Watch(
      {Root},
      [&](TFolderChanges Changes) {
        std::unique_lock Lock(Mutex);
        if (!Holding) {  // hold the first batch until the flood is done
          Holding = true;
          Changed.notify_all();
          Changed.wait(Lock, [&] { return Release; });
          return;
        }
        if (Changes.Overflow) {
          Overflow = true;
          EXPECT_EQ(Changes.Folders, std::vector<std::string>{Root});
        } else if (Overflow) {
          AfterOverflow.insert(AfterOverflow.end(), Changes.Folders.begin(), Changes.Folders.end());
        }
        Changed.notify_all();
      },
      Options);
  ASSERT_TRUE(Watch.WaitUntilWatching(Generous));
  WriteFile(Root + "/first");
  {
    std::unique_lock Lock(Mutex);
    ASSERT_TRUE(Changed.wait_for(Lock, Generous, [&] { return Holding; }));
  }
  fs::create_directory(Root + "/during");
  // Distinct names: the kernel merges an event that repeats the last one.
  // Two events a file (created, written): more than the queue holds.
  for (size_t I = 0; I < QueueLimit / 2 + 64; ++I) WriteFile(Root + "/flood/" + std::to_string(I));
  {
    std::lock_guard Lock(Mutex);
    Release = true;
  }
  Changed.notify_all();
  {
    std::unique_lock Lock(Mutex);
    ASSERT_TRUE(Changed.wait_for(Lock, Generous, [&] { return Overflow; }));
  }
  WriteFile(Root + "/during/f");
  std::unique_lock Lock(Mutex);
  EXPECT_TRUE(Changed.wait_for(Lock, Generous, [&] {
    return std::find(AfterOverflow.begin(), AfterOverflow.end(), Root + "/during") != AfterOverflow.end();
  }));
}

TEST(PathIsWithin, ComparesWholeNames) {
  struct TRow {
    const char* Path;
    const char* Folder;
    bool Within;
  };
  for (const TRow& Row : std::vector<TRow>{{"/a/b", "/a/b", true},
                                           {"/a/b/c", "/a/b", true},
                                           {"/a/b/c", "/a/b/", true},
                                           {"/a/bc", "/a/b", false},
                                           {"/a", "/a/b", false},
                                           {"/x", "/", true},
                                           {"/", "/", true}})
    EXPECT_EQ(PathIsWithin(Row.Path, Row.Folder), Row.Within) << Row.Path << " in " << Row.Folder;
}

}  // namespace
