// zelkfind --update-index and --index end to end: the file it writes holds
// the index a build gives, a second run refreshes it and keeps other roots,
// and a file that cannot be used is named and rebuilt.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "index/IndexFile.h"

// The inherited environment, appended after any extra variables passed in Env.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace zelk;

struct TIndexRun {
  int Status = -1;
  std::string Err;
};

struct TSpawned {
  // When posix_spawn fails, Pid is reset to 0, so WaitIndexing skips waitpid and its Status stays
  // -1.
  pid_t Pid = 0;  // 0: it could not start
  std::string ErrFile;
};

// Starts zelkfind with Args and the extra environment Env; stdout is dropped,
// stderr goes to a file that WaitIndexing reads.
TSpawned SpawnIndexing(const std::vector<std::string>& Args, const std::vector<std::string>& Env = {}) {
  // The process id plus a run counter gives each run its own stderr file, so runs from one test
  // process never overwrite each other's output.
  static int Runs = 0;
  const std::string ErrFile = fs::temp_directory_path() /
                              ("zelkfind-index-err-" + std::to_string(::getpid()) + "-" + std::to_string(++Runs));
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // Standard output is discarded; the tests look only at stderr, the exit status and the index
  // file.
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> Argv = {ZELKFIND_PATH};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  std::vector<char*> ArgPointers;
  for (std::string& A : Argv) ArgPointers.push_back(A.data());
  ArgPointers.push_back(nullptr);
  std::vector<std::string> Environment(Env);
  for (char** Var = environ; *Var != nullptr; ++Var) Environment.emplace_back(*Var);
  std::vector<char*> EnvPointers;
  for (std::string& E : Environment) EnvPointers.push_back(E.data());
  EnvPointers.push_back(nullptr);
  TSpawned Spawned{0, ErrFile};
  if (posix_spawn(&Spawned.Pid, ZELKFIND_PATH, &Actions, nullptr, ArgPointers.data(), EnvPointers.data()) != 0)
    Spawned.Pid = 0;
  posix_spawn_file_actions_destroy(&Actions);
  return Spawned;
}

// Reaps the child, then reads its stderr file and removes it. Status uses the same encoding as in
// TRun: the exit code, or 128 plus the signal number, or -1 when the child never started.
TIndexRun WaitIndexing(const TSpawned& Spawned) {
  TIndexRun Result;
  if (Spawned.Pid != 0) {
    int Status = 0;
    ::waitpid(Spawned.Pid, &Status, 0);
    Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  }
  std::ifstream In(Spawned.ErrFile, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  Result.Err = Text.str();
  fs::remove(Spawned.ErrFile);
  return Result;
}

TIndexRun RunIndexing(const std::vector<std::string>& Args, const std::vector<std::string>& Env = {}) {
  return WaitIndexing(SpawnIndexing(Args, Env));
}

// The entry paths of the index file at Path, in id order; fails the test when
// it cannot be loaded.
std::vector<std::string> EntryPaths(const std::string& Path, TNameIndex& Index) {
  // Index is filled in place, so the caller can look at its roots after reading the paths.
  const TIndexStatus Loaded = LoadIndex(Path, Index);
  EXPECT_TRUE(Loaded.Ok()) << Loaded.Message;
  std::vector<std::string> Paths;
  for (uint32_t E = 0; E < Index.EntryCount(); ++E) Paths.push_back(Index.EntryPath(E, '/'));
  return Paths;
}

bool Contains(const std::vector<std::string>& Items, const std::string& Item) {
  return std::find(Items.begin(), Items.end(), Item) != Items.end();
}

class ZelkfindIndex : public testing::Test {
protected:
  // Builds the tree a/文件夹/报告.txt and b/other.txt. The cache folder of FIndexFile does not exist
  // yet, so the first --update-index run must create it.
  void SetUp() override {
    std::string Template = (fs::temp_directory_path() / "zelkfind-index-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    FBase = Template;
    fs::create_directories(FBase + "/a/文件夹");
    fs::create_directories(FBase + "/b");
    std::ofstream(FBase + "/a/文件夹/报告.txt") << "x";
    std::ofstream(FBase + "/b/other.txt") << "y";
    FIndexFile = FBase + "/cache/names.zelkidx";
  }
  void TearDown() override { fs::remove_all(FBase); }

  std::string FBase, FIndexFile;
};

TEST_F(ZelkfindIndex, BuildsThenRefreshesAndKeepsTheOtherRoots) {
  const TIndexRun First = RunIndexing({"--update-index", "--index", FIndexFile, "-p", FBase + "/a"});
  EXPECT_EQ(First.Status, 0) << First.Err;
  EXPECT_EQ(First.Err, "");  // no progress: stderr is no terminal
  struct stat Info {};
  ASSERT_EQ(::stat(FIndexFile.c_str(), &Info), 0);
  // The index file is written with mode 0600 (read and write for the owner only).
  EXPECT_EQ(Info.st_mode & 0777, 0600u);
  TNameIndex Index;
  EXPECT_EQ(EntryPaths(FIndexFile, Index),
            (std::vector<std::string>{FBase + "/a/文件夹", FBase + "/a/文件夹/报告.txt"}));
  ASSERT_EQ(Index.RootCount(), 1u);
  // A completed build sets LastComplete to something other than FirstFileTime.
  EXPECT_NE(Index.Root(0).LastComplete, FirstFileTime);

  // A refresh sees a new file; another folder becomes a second root.
  std::ofstream(FBase + "/a/文件夹/new.txt") << "n";
  // This exercises the --index= spelling. "/a/" with a trailing slash names the same root as "/a"
  // from the first run, so there are two roots, not three. Root paths are stored with a trailing
  // slash, and /a/ stays at position 0 although -p named /b first.
  const TIndexRun Second =
      RunIndexing({"--update-index", "--index=" + FIndexFile, "-p", FBase + "/b", "-p", FBase + "/a/"});
  EXPECT_EQ(Second.Status, 0) << Second.Err;
  const std::vector<std::string> Paths = EntryPaths(FIndexFile, Index);
  EXPECT_TRUE(Contains(Paths, FBase + "/a/文件夹/new.txt"));
  EXPECT_TRUE(Contains(Paths, FBase + "/b/other.txt"));
  ASSERT_EQ(Index.RootCount(), 2u);
  EXPECT_EQ(Index.Root(0).Path, FBase + "/a/");
  EXPECT_EQ(Index.Root(1).Path, FBase + "/b/");

  // Refreshing one root keeps the other as it is.
  fs::remove(FBase + "/b/other.txt");
  EXPECT_EQ(RunIndexing({"--update-index", "--index", FIndexFile, "-p", FBase + "/a"}).Status, 0);
  EXPECT_TRUE(Contains(EntryPaths(FIndexFile, Index), FBase + "/b/other.txt"));
}

TEST_F(ZelkfindIndex, TheDefaultFileLiesInTheCacheFolder) {
  // Without --index, the file goes to $XDG_CACHE_HOME/zelk/names.zelkidx.
  const TIndexRun Run = RunIndexing({"--update-index", "-p", FBase + "/b"}, {"XDG_CACHE_HOME=" + FBase + "/xdg"});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  TNameIndex Index;
  EXPECT_EQ(EntryPaths(FBase + "/xdg/zelk/names.zelkidx", Index), (std::vector<std::string>{FBase + "/b/other.txt"}));
}

TEST_F(ZelkfindIndex, AnIndexFileThatCannotBeUsedIsNamedAndRebuilt) {
  ASSERT_EQ(RunIndexing({"--update-index", "--index", FIndexFile, "-p", FBase + "/a"}).Status, 0);
  std::string Valid;
  {
    std::ifstream In(FIndexFile, std::ios::binary);
    std::ostringstream Bytes;
    Bytes << In.rdbuf();
    Valid = Bytes.str();
  }
  // More than 48 bytes guarantees that offsets 8 and size-3 lie inside the file, and that the
  // half-length "truncated" case is not empty.
  ASSERT_GT(Valid.size(), 48u);
  std::string Newer = Valid;
  Newer[8] = 9;  // the format version
  std::string Flipped = Valid;
  // Flips a single bit in the third byte from the end.
  Flipped[Valid.size() - 3] = static_cast<char>(Flipped[Valid.size() - 3] ^ 0x10);
  const std::vector<std::pair<std::string, std::string>> Cases = {
      {"foreign", "this is no index at all, just some text\n"},
      {"truncated", Valid.substr(0, Valid.size() / 2)},
      {"newer", Newer},
      {"bit flip", Flipped},
  };
  // Each case overwrites the file and reruns with only /b. Since the damaged file cannot be read,
  // the old /a root is lost, and the rebuilt index holds /b alone.
  for (const auto& [What, Bytes] : Cases) {
    SCOPED_TRACE(What);
    std::ofstream(FIndexFile, std::ios::binary | std::ios::trunc) << Bytes;
    const TIndexRun Run = RunIndexing({"--update-index", "--index", FIndexFile, "-p", FBase + "/b"});
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    // The warning on stderr must name the damaged file; the run still exits with status 0.
    EXPECT_NE(Run.Err.find(FIndexFile), std::string::npos) << Run.Err;
    EXPECT_NE(Run.Err.find("building a new index"), std::string::npos) << Run.Err;
    TNameIndex Index;
    EXPECT_EQ(EntryPaths(FIndexFile, Index), (std::vector<std::string>{FBase + "/b/other.txt"}));
  }
}

TEST_F(ZelkfindIndex, FaultsExitWithStatus2) {
  // A folder that is not there is named; the others are indexed.
  const TIndexRun Missing =
      RunIndexing({"--update-index", "--index", FIndexFile, "-p", FBase + "/gone;" + FBase + "/b"});
  EXPECT_EQ(Missing.Status, 2);
  // The missing folder is reported with a trailing slash added. /b is still indexed and the file
  // is still written, yet the status is 2.
  EXPECT_NE(Missing.Err.find("no such folder: " + FBase + "/gone/"), std::string::npos) << Missing.Err;
  TNameIndex Index;
  EXPECT_EQ(EntryPaths(FIndexFile, Index), (std::vector<std::string>{FBase + "/b/other.txt"}));
  // An index file that cannot be written.
  const TIndexRun Unwritable =
      RunIndexing({"--update-index", "--index", FBase + "/b/other.txt/names.zelkidx", "-p", FBase + "/a"});
  EXPECT_EQ(Unwritable.Status, 2);
  EXPECT_NE(Unwritable.Err.find("could not write the index"), std::string::npos) << Unwritable.Err;
  // --index needs a file.
  EXPECT_EQ(RunIndexing({"--update-index", "--index"}).Status, 2);
  EXPECT_EQ(RunIndexing({"--update-index", "--index="}).Status, 2);
}

// --watch: the index file follows the tree within seconds until the program is
// stopped; the index file may lie inside the watched tree without making each
// write start the next refresh.
TEST_F(ZelkfindIndex, WatchKeepsTheFileFreshUntilStopped) {
  // The index file lies inside the watched tree /a, so each write to it is itself a change in the
  // tree being watched.
  const std::string File = FBase + "/a/cache/names.zelkidx";
  const TSpawned Watching = SpawnIndexing({"--update-index", "--watch", "--index", File, "-p", FBase + "/a"});
  ASSERT_NE(Watching.Pid, 0);
  // Reloads the file on each call. A load that fails, for example while the file is not yet
  // written, counts as not holding the path.
  const auto Holds = [&File](const std::string& Path) {
    TNameIndex Index;
    if (!LoadIndex(File, Index).Ok()) return false;
    for (uint32_t E = 0; E < Index.EntryCount(); ++E)
      if (Index.EntryPath(E, '/') == Path) return true;
    return false;
  };
  const auto WaitFor = [&Holds](const std::string& Path) {
    // Polls every 100 ms, up to 600 times, which is about one minute.
    for (int Step = 0; Step < 600 && !Holds(Path); ++Step) ::usleep(100 * 1000);
    return Holds(Path);
  };
  EXPECT_TRUE(WaitFor(FBase + "/a/文件夹/报告.txt"));
  fs::create_directories(FBase + "/a/新文件夹");
  std::ofstream(FBase + "/a/新文件夹/后来的.txt") << "z";
  EXPECT_TRUE(WaitFor(FBase + "/a/新文件夹/后来的.txt"));
  fs::remove(FBase + "/a/文件夹/报告.txt");
  // Waits the same way for the deletion to show up in the file.
  for (int Step = 0; Step < 600 && Holds(FBase + "/a/文件夹/报告.txt"); ++Step) ::usleep(100 * 1000);
  EXPECT_FALSE(Holds(FBase + "/a/文件夹/报告.txt"));

  ::kill(Watching.Pid, SIGTERM);
  const TIndexRun Stopped = WaitIndexing(Watching);
  // WaitIndexing gives 128 + SIGTERM for a child killed by that signal. A plain exit with that
  // same code would read the same.
  EXPECT_EQ(Stopped.Status, 128 + SIGTERM) << Stopped.Err;
}

TEST(ZelkfindIndexOptions, WatchNeedsUpdateIndex) {
  // --watch without --update-index is rejected with status 2, and stderr says why.
  const TIndexRun Run = RunIndexing({"--watch", "x"});
  EXPECT_EQ(Run.Status, 2);
  EXPECT_NE(Run.Err.find("--watch needs --update-index"), std::string::npos) << Run.Err;
}

}  // namespace
