// The walk over awkward trees: FIFOs, sockets, link loops, entries that vanish
// while the walk runs, unreadable and very deep folders, names that are not
// valid text, and a stop in the middle of a huge file's content.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "FindFileTestSupport.h"
#include "support/WithoutCapabilities.h"

namespace zelk::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class WalkRobustnessTest : public ::testing::Test {
protected:
  WalkRobustnessTest() {
    Log.Attach(FindFile, Tree.Root());
    FindFile.Criteria().Clear();
    FindFile.Criteria().Files().SetLocation(Tree.Root());
  }

  TTempTree Tree;
  TZelkFindFile FindFile;
  TEventLog Log;
};

TEST_F(WalkRobustnessTest, FifosAndSocketsAreListedButNeverRead) {
  ASSERT_EQ(::mkfifo(Tree.Path("pipe").c_str(), 0600), 0);
  const int Socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(Socket, 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  const std::string SocketPath = Tree.Path("sock");
  ASSERT_LT(SocketPath.size(), sizeof Address.sun_path);
  std::copy(SocketPath.begin(), SocketPath.end(), Address.sun_path);
  ASSERT_EQ(::bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address), 0);
  Tree.File("text", "a phrase here");

  std::vector<TFileDetails> Matches;
  FindFile.OnFileMatch = [&](TZelkFindFile*, const TFileDetails& Info) { Matches.push_back(Info); };
  FindFile.Execute();
  ASSERT_EQ(Matches.size(), 3u);
  for (const auto& M : Matches) {
    if (M.Name != "text") {
      EXPECT_NE(M.Attributes & FILE_ATTRIBUTE_DEVICE, 0u) << M.Name;
    }
  }

  // With a phrase, only the regular file is opened; the FIFO has no writer
  // and would block a reader forever.
  Matches.clear();
  FindFile.Criteria().Content().SetPhrase("phrase");
  FindFile.Execute();
  ASSERT_EQ(Matches.size(), 1u);
  EXPECT_EQ(Matches[0].Name, "text");
  ::close(Socket);
}

TEST_F(WalkRobustnessTest, SymbolicLinksAreNeverFollowed) {
  Tree.File("a/file");
  std::filesystem::create_directory_symlink("..", Tree.Path("a/up"));
  std::filesystem::create_directory_symlink(Tree.Path("a"), Tree.Path("a/self"));
  std::filesystem::create_symlink("loop", Tree.Path("loop"));  // points at itself
  FindFile.Execute();
  EXPECT_THAT(Log.Only("folder "), UnorderedElementsAre(" 1", "a/ 2"));
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre("a", "loop", "a/file", "a/up", "a/self"));
}

TEST_F(WalkRobustnessTest, ATargetThatIsALinkIsFollowed) {
  Tree.File("real/inside");
  std::filesystem::create_directory_symlink(Tree.Path("real"), Tree.Path("link"));
  FindFile.Criteria().Files().SetLocation(Tree.Path("link"));
  FindFile.Execute();
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre("link/inside"));
}

TEST_F(WalkRobustnessTest, FilesDeletedDuringTheWalkAreLeftOut) {
  for (int I = 0; I < 20; ++I) Tree.File("d/f" + std::to_string(I), "content");
  // One thread: the walk then tests each entry after the handler of the one
  // before it has returned (more threads test ahead).
  FindFile.SetThreads(1);
  FindFile.Criteria().Size().SetMin(1);  // needs each entry's metadata
  std::vector<std::string> Matches;
  FindFile.OnFileMatch = [&](TZelkFindFile*, const TFileDetails& Info) {
    Matches.push_back(Info.Name);
    if (Matches.size() == 1)  // the folder was read; remove everything else in it
      for (int I = 0; I < 20; ++I) std::filesystem::remove(Tree.Path("d/f" + std::to_string(I)));
  };
  FindFile.Execute();
  EXPECT_EQ(Matches.size(), 1u);
}

TEST_F(WalkRobustnessTest, AFolderRemovedBeforeItIsEnteredContributesNothing) {
  Tree.File("trigger");
  Tree.File("sub/inner/deep.txt");
  Tree.File("zz/other.txt");
  FindFile.SetThreads(1);  // more threads read ahead of the handlers
  FindFile.Criteria().Files().SetFileName("*.txt;trigger");
  FindFile.OnFileMatch = [&](TZelkFindFile*, const TFileDetails& Info) {
    Log.Add("match " + Info.Name);
    if (Info.Name == "trigger")  // the root's listing already holds sub/
      std::filesystem::remove_all(Tree.Path("sub"));
  };
  FindFile.Execute();
  EXPECT_THAT(Log.Only("folder "), UnorderedElementsAre(" 1", "sub/ 2", "zz/ 2"));
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre("trigger", "other.txt"));
  EXPECT_EQ(Log.Lines().back(), "finish");
}

TEST_F(WalkRobustnessTest, UnreadableFoldersAreSkipped) {
  Tree.File("locked/secret.txt");
  Tree.File("open/visible.txt");
  std::filesystem::permissions(Tree.Path("locked"), std::filesystem::perms::none);
  FindFile.Criteria().Files().SetFileName("*.txt");
  {
    TWithoutReadOverride Unprivileged;  // the walk runs in this thread
    if (const int Fd = ::open(Tree.Path("locked").c_str(), O_RDONLY | O_DIRECTORY); Fd >= 0) {
      ::close(Fd);
      std::filesystem::permissions(Tree.Path("locked"), std::filesystem::perms::owner_all);
      GTEST_SKIP() << "this process can read a folder without read permission";
    }
    FindFile.Execute();
  }
  std::filesystem::permissions(Tree.Path("locked"), std::filesystem::perms::owner_all);
  EXPECT_THAT(Log.Only("folder "), UnorderedElementsAre(" 1", "locked/ 2", "open/ 2"));
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre("open/visible.txt"));
  // The folder that could not be read is reported, right after its folder event.
  EXPECT_THAT(Log.Only("unreadable "), ElementsAre("locked/"));
  const auto Lines = Log.Lines();
  const auto Report = std::find(Lines.begin(), Lines.end(), "unreadable locked/");
  ASSERT_NE(Report, Lines.begin());
  EXPECT_EQ(*std::prev(Report), "folder locked/ 2");
  EXPECT_EQ(FindFile.UnreadableFolders(), 1);

  // A folder removed before it is read is not counted as unreadable.
  Log.Clear();
  FindFile.Criteria().Files().SetLocation(Tree.Path("missing"));
  FindFile.Execute();
  EXPECT_THAT(Log.Only("unreadable "), IsEmpty());
  EXPECT_EQ(FindFile.UnreadableFolders(), 0);
}

// Removes the entry named Victim just before it is tested: it vanished after
// its folder was read.
class TVanishingFindFile : public TZelkFindFile {
public:
  std::string Victim;

protected:
  bool IsAcceptedFile(const std::string& Folder, TDirEntry& Entry) override {
    if (Entry.Name() == Victim) std::filesystem::remove(Folder + Entry.Name());
    return TZelkFindFile::IsAcceptedFile(Folder, Entry);
  }
};

// Files whose content cannot be read, and a folder that can be listed but
// not entered, are reported one by one, where their matches would have come;
// a file that vanished is not.
TEST(WalkUnreadableFiles, EachFileThatCannotBeReadIsReported) {
  TTempTree Tree;
  Tree.File("locked.txt", "a phrase");
  Tree.File("open.txt", "a phrase");
  Tree.File("gone.txt", "a phrase");
  Tree.File("listed-only/inner.txt", "a phrase");
  Tree.File("sized/big.txt", "a phrase, long enough");
  std::filesystem::permissions(Tree.Path("locked.txt"), std::filesystem::perms::none);
  std::filesystem::permissions(Tree.Path("listed-only"), std::filesystem::perms::owner_read);
  TVanishingFindFile FindFile;
  FindFile.Victim = "gone.txt";
  TEventLog Log;
  Log.Attach(FindFile, Tree.Root());
  FindFile.SetThreads(1);  // the walk and its tests run in this thread only
  FindFile.Criteria().Clear();
  FindFile.Criteria().Files().SetLocation(Tree.Root());
  FindFile.Criteria().Content().SetPhrase("phrase");
  {
    TWithoutReadOverride Unprivileged;
    if (const int Fd = ::open(Tree.Path("locked.txt").c_str(), O_RDONLY); Fd >= 0) {
      ::close(Fd);
      std::filesystem::permissions(Tree.Path("listed-only"), std::filesystem::perms::owner_all);
      GTEST_SKIP() << "this process can read a file without read permission";
    }
    FindFile.Execute();
  }
  std::filesystem::permissions(Tree.Path("listed-only"), std::filesystem::perms::owner_all);
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre("open.txt", "sized/big.txt"));
  EXPECT_THAT(Log.Only("cannot read "),
              UnorderedElementsAre("locked.txt: Permission denied", "listed-only/inner.txt: Permission denied"));
  EXPECT_EQ(FindFile.UnreadableFiles(), 2);
  // Reported after the event of its own folder.
  const auto Lines = Log.Lines();
  const auto Inner = std::find(Lines.begin(), Lines.end(), "cannot read listed-only/inner.txt: Permission denied");
  ASSERT_NE(Inner, Lines.end());
  EXPECT_EQ(*std::prev(Inner), "folder listed-only/ 2");

  // The count starts again with the next search.
  Log.Clear();
  FindFile.Criteria().Content().SetPhrase("long enough");
  FindFile.Execute();
  EXPECT_THAT(Log.Only("match "), ElementsAre("sized/big.txt"));
  EXPECT_EQ(FindFile.UnreadableFiles(), 0);
}

// A chain of folders "d/d/d/..." below Root, built and removed relative to
// open descriptors, since its paths are far longer than the system's limit.
class TDeepChain {
public:
  // Depth folders; a file "f.txt" in every folder whose depth is a multiple of FileEvery.
  TDeepChain(const std::string& Root, int Depth, int FileEvery) : FRoot(Root) {
    int Fd = ::open(Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int Level = 1; Level <= Depth && Fd >= 0; ++Level) {
      const int Next = ::mkdirat(Fd, "d", 0700) == 0 ? ::openat(Fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
      ::close(Fd);
      Fd = Next;
      if (Fd >= 0 && Level % FileEvery == 0) ::close(::openat(Fd, "f.txt", O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
      FBuilt = Level;
    }
    if (Fd >= 0) ::close(Fd);
  }
  // Removes the chain from the top: the second folder is moved up beside the
  // first, the first (now holding at most f.txt) is removed, and so on.
  ~TDeepChain() {
    const int Root = ::open(FRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (bool More = true; More;) {
      const int Top = ::openat(Root, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (Top < 0) break;
      ::unlinkat(Top, "f.txt", 0);
      More = ::renameat(Top, "d", Root, "next") == 0;
      ::close(Top);
      ::unlinkat(Root, "d", AT_REMOVEDIR);
      if (More) ::renameat(Root, "next", Root, "d");
    }
    ::close(Root);
  }
  TDeepChain(const TDeepChain&) = delete;
  TDeepChain& operator=(const TDeepChain&) = delete;

  int Built() const { return FBuilt; }

private:
  std::string FRoot;
  int FBuilt = 0;
};

int OpenDescriptors() {
  int Count = 0;
  for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) ++Count;
  return Count;
}

// A folder in memory when the system has one: removing a folder from some
// disks takes milliseconds, and a deep chain has thousands of them.
std::filesystem::path FastTemporaryFolder() {
  if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// A search whose checks wait at a gate until the walker has gone as far as
// it can without them (the count of open descriptors has stopped rising), and
// that notes the most descriptors seen meanwhile.
class TGatedChecksFindFile : public TZelkFindFile {
public:
  int MostDescriptors = 0;

protected:
  bool IsAcceptedFile(const std::string& Folder, TDirEntry& Entry) override {
    std::call_once(FGate, [this] {
      using namespace std::chrono;
      const auto GiveUp = steady_clock::now() + seconds(10);
      auto LastRise = steady_clock::now();
      while (steady_clock::now() - LastRise < milliseconds(300) && steady_clock::now() < GiveUp) {
        const int Now = OpenDescriptors();
        if (Now > MostDescriptors) {
          MostDescriptors = Now;
          LastRise = steady_clock::now();
        }
        std::this_thread::sleep_for(milliseconds(10));
      }
    });
    return TZelkFindFile::IsAcceptedFile(Folder, Entry);
  }

private:
  std::once_flag FGate;
};

TEST(WalkDescriptors, ChecksThatLagBehindAWalkOfManyFoldersHoldFewDescriptors) {
  constexpr int FolderCount = 600;
  const TTempTree Tree(FastTemporaryFolder());
  for (int I = 0; I < FolderCount; ++I) Tree.File("d" + std::to_string(I) + "/f.txt");
  TGatedChecksFindFile FindFile;
  FindFile.Criteria().Clear();
  FindFile.Criteria().Files().SetLocation(Tree.Root());
  FindFile.SetThreads(4);
  int Matches = 0;
  FindFile.OnFileMatch = [&](TZelkFindFile*, const TFileDetails&) { ++Matches; };
  const int DescriptorsBefore = OpenDescriptors();
  FindFile.Execute();

  EXPECT_EQ(Matches, 2 * FolderCount);
  EXPECT_EQ(FindFile.UnreadableFolders(), 0);
  EXPECT_LT(FindFile.MostDescriptors - DescriptorsBefore, 100);
}

TEST(WalkDepth, EveryEntryOfATreeTenThousandFoldersDeepIsFound) {
  constexpr int Depth = 10000, FileEvery = 1000;
  const TTempTree Tree(FastTemporaryFolder());
  TZelkFindFile FindFile;
  TEventLog Log;
  Log.Attach(FindFile, Tree.Root());
  FindFile.Criteria().Clear();
  FindFile.Criteria().Files().SetLocation(Tree.Root());
  const TDeepChain Chain(Tree.Root(), Depth, FileEvery);
  ASSERT_EQ(Chain.Built(), Depth);
  const int DescriptorsBefore = OpenDescriptors();
  int Folders = 0, MostDescriptors = 0;
  std::size_t LongestPath = 0;
  FindFile.OnFolderChange = [&](TZelkFindFile*, const std::string& Folder, int32_t Level, TFolderIgnore&) {
    ++Folders;
    LongestPath = std::max(LongestPath, Folder.size());
    if (Level % 2500 == 0) MostDescriptors = std::max(MostDescriptors, OpenDescriptors());
  };
  int Subfolders = 0;
  std::vector<std::string> Files;
  FindFile.OnFileMatch = [&](TZelkFindFile*, const TFileDetails& Info) {
    if (Info.Name == "d")
      ++Subfolders;
    else
      Files.push_back(Info.Location.substr(Tree.Root().size()) + Info.Name);
  };
  FindFile.Execute();

  EXPECT_EQ(Folders, Depth + 1);
  EXPECT_EQ(Subfolders + static_cast<int>(Files.size()), Depth + Depth / FileEvery);
  ASSERT_EQ(Files.size(), static_cast<std::size_t>(Depth / FileEvery));
  std::string Deepest;
  for (int I = 0; I < Depth; ++I) Deepest += "d/";
  EXPECT_EQ(Files.back(), Deepest + "f.txt");
  EXPECT_GT(LongestPath, 4096u);
  // The walk holds a bounded number of folders open, however deep it goes.
  EXPECT_LT(MostDescriptors - DescriptorsBefore, 100);
  EXPECT_EQ(FindFile.UnreadableFolders(), 0);
  EXPECT_THAT(Log.Only("unreadable "), IsEmpty());
  EXPECT_EQ(FindFile.Level(), 0);
}

TEST_F(WalkRobustnessTest, AThousandFoldersDeep) {
  constexpr int Depth = 1000;
  std::string Relative;
  {
    int Fd = ::open(Tree.Root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(Fd, 0);
    for (int I = 0; I < Depth; ++I) {
      ASSERT_EQ(::mkdirat(Fd, "d", 0700), 0);
      const int Next = ::openat(Fd, "d", O_RDONLY | O_DIRECTORY);
      ::close(Fd);
      ASSERT_GE(Next, 0);
      Fd = Next;
      Relative += "d/";
    }
    const int File = ::openat(Fd, "bottom.txt", O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(File, 0);
    ::close(File);
    ::close(Fd);
  }
  FindFile.Criteria().Files().SetFileName("bottom.txt");
  int Folders = 0, DeepestLevel = 0;
  FindFile.OnFolderChange = [&](TZelkFindFile*, const std::string&, int32_t Level, TFolderIgnore&) {
    ++Folders;
    DeepestLevel = std::max(DeepestLevel, Level);
  };
  FindFile.Execute();
  EXPECT_EQ(Folders, Depth + 1);
  EXPECT_EQ(DeepestLevel, Depth + 1);
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre(Relative + "bottom.txt"));
  EXPECT_EQ(FindFile.Level(), 0);
}

TEST_F(WalkRobustnessTest, NamesThatAreNotValidTextAreReportedAsTheyAre) {
  const std::string Invalid = "bad\xff\xfe name.txt";
  const std::string LineBreak = "line\nbreak.txt";
  const std::string Chinese = "报告.txt";
  Tree.File(Invalid);
  Tree.File(LineBreak);
  Tree.File(Chinese);
  Tree.File("dir\xc3/inner.txt");  // a truncated UTF-8 sequence in a folder name
  FindFile.Criteria().Files().SetFileName("*.txt");
  FindFile.Execute();
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre(Invalid, LineBreak, Chinese, std::string("dir\xc3/inner.txt")));

  Log.Clear();
  FindFile.Criteria().Files().SetFileName("bad*;line?break*");
  FindFile.Execute();
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre(Invalid, LineBreak));
}

// Counts how often the content search asks whether to stop, and tells when
// it is under way.
class TAskCountingFindFile : public TZelkFindFile {
public:
  using TZelkFindFile::TZelkFindFile;
  std::atomic<int> Asks{0};
  std::mutex Mutex;
  std::condition_variable Reading;
  bool UnderWay = false;

protected:
  bool IsAcceptedFile(const std::string& Folder, TDirEntry& Entry) override {
    const TAbortTest CountingTest([this] {
      if (++Asks == 3) {  // two blocks are behind us: the scan runs
        std::lock_guard Guard(Mutex);
        UnderWay = true;
        Reading.notify_all();
      }
      return Aborted();
    });
    return !Aborted() && ActiveCriteria()->Matches(Folder, Entry, CountingTest);
  }
};

TEST(WalkStop, StopDuringAPhraseSearchInAHugeFileTakesEffectWithinABlock) {
  TTempTree Tree;
  constexpr off_t Size = off_t{8} << 30;  // 8 GiB of holes: nothing on disk
  {
    const int Fd = ::open(Tree.Path("huge.bin").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(Fd, 0);
    if (::ftruncate(Fd, Size) != 0) {
      ::close(Fd);
      GTEST_SKIP() << "the file system refuses a sparse file of 8 GiB";
    }
    ::close(Fd);
  }
  auto Dispatcher = std::make_shared<TQueueDispatcher>();
  TAskCountingFindFile FindFile(Dispatcher);
  FindFile.Criteria().Files().SetLocation(Tree.Root());
  FindFile.Criteria().Content().SetPhrase("needle");
  std::atomic<int> AsksAtAbort{-1};
  bool Matched = false;
  FindFile.OnSearchAbort = [&](TZelkFindFile*) { AsksAtAbort = FindFile.Asks.load(); };
  FindFile.OnFileMatch = [&](TZelkFindFile*, const TFileDetails&) { Matched = true; };
  FindFile.SetThreaded(true);
  FindFile.Execute();
  {
    std::unique_lock Guard(FindFile.Mutex);
    FindFile.Reading.wait(Guard, [&] { return FindFile.UnderWay; });
  }
  FindFile.Abort();
  while (FindFile.Searching()) Dispatcher->WaitAndProcess();

  EXPECT_FALSE(Matched);
  ASSERT_GE(AsksAtAbort.load(), 3);
  // Aborted was set before OnSearchAbort: at most the block being read then
  // is finished, and the next question ends the scan.
  EXPECT_LE(FindFile.Asks.load() - AsksAtAbort.load(), 1);
}

}  // namespace
}  // namespace zelk::test
