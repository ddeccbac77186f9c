// Building and refreshing the name index on a generated mixed tree, against an
// independent reference: a plain recursive opendir/readdir/lstat walk in
// preorder, each folder's entries in listing order.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/WithoutCapabilities.h"
#include "index/IndexBuilder.h"
#include "index/IndexRefresh.h"
#include "platform/EntryFacts.h"

using namespace zelk;
namespace fs = std::filesystem;

namespace {

// The type an index gives an entry that lstat describes.
TEntryType TypeOfMode(mode_t Mode) {
  if (S_ISLNK(Mode)) return TEntryType::Link;
  if (S_ISDIR(Mode)) return TEntryType::Folder;
  if (S_ISREG(Mode)) return TEntryType::File;
  return TEntryType::Other;
}

std::string EntryLine(const std::string& Path, TEntryType Type, int64_t Size, TFileTime WriteTime) {
  return Path + " | type " + std::to_string(static_cast<int>(Type)) + " | size " + std::to_string(Size) + " | mtime " +
         std::to_string(WriteTime.time_since_epoch().count());
}

// What the reference walk and an index both tell: folders in preorder (a
// folder that cannot be read is still one), entries in walk order.
struct TListing {
  std::vector<std::string> Folders;
  std::vector<std::string> Entries;
};

void ReferenceWalk(const std::string& Folder, TListing& Out) {
  Out.Folders.push_back(Folder);
  DIR* Dir = ::opendir(Folder.c_str());
  if (Dir == nullptr) return;
  std::vector<std::string> Names;
  while (const dirent* Entry = ::readdir(Dir)) {
    const std::string Name = Entry->d_name;
    if (Name != "." && Name != "..") Names.push_back(Name);
  }
  ::closedir(Dir);
  const std::string Prefix = Folder.back() == '/' ? Folder : Folder + "/";
  std::vector<std::string> Subfolders;
  for (const std::string& Name : Names) {
    struct stat Info {};
    if (::lstat((Prefix + Name).c_str(), &Info) != 0) continue;
    Out.Entries.push_back(EntryLine(Prefix + Name, TypeOfMode(Info.st_mode), Info.st_size,
                                    FileTimeOfUnix(Info.st_mtim.tv_sec, static_cast<uint32_t>(Info.st_mtim.tv_nsec))));
    if (S_ISDIR(Info.st_mode)) Subfolders.push_back(Prefix + Name);
  }
  for (const std::string& Subfolder : Subfolders) ReferenceWalk(Subfolder, Out);
}

TListing ListingOf(const TNameIndex& Index) {
  TListing Out;
  for (uint32_t F = 0; F < Index.FolderCount(); ++F) Out.Folders.push_back(Index.FolderPath(F, '/'));
  for (uint32_t E = 0; E < Index.EntryCount(); ++E) {
    const TIndexEntry Entry = Index.Entry(E);
    Out.Entries.push_back(EntryLine(Index.EntryPath(E, '/'), Entry.Type, Entry.Size, Entry.LastWriteTime));
  }
  return Out;
}

// Everything an index holds but access times (reading a folder changes its
// own), and, unless FolderDetails, the size and times of entries that are
// folders (a refresh keeps them as recorded in an unchanged parent).
std::vector<std::string> Snapshot(const TNameIndex& Index, bool FolderDetails) {
  std::vector<std::string> Lines;
  for (uint32_t R = 0; R < Index.RootCount(); ++R)
    Lines.push_back("root " + Index.Root(R).Path + " folder " + std::to_string(Index.Root(R).Folder));
  for (uint32_t F = 0; F < Index.FolderCount(); ++F)
    Lines.push_back("folder " + std::to_string(F) + " in " + std::to_string(Index.FolderParent(F)) + " " +
                    std::string(Index.FolderName(F)) + " written " +
                    std::to_string(Index.FolderWriteTime(F).time_since_epoch().count()));
  for (uint32_t E = 0; E < Index.EntryCount(); ++E) {
    const TIndexEntry Entry = Index.Entry(E);
    std::string Line = "entry " + std::to_string(E) + " in " + std::to_string(Entry.Folder) + " " +
                       std::string(Entry.Name) + " type " + std::to_string(static_cast<int>(Entry.Type));
    if (Entry.Type != TEntryType::Folder || FolderDetails)
      Line += " size " + std::to_string(Entry.Size) + " attributes " + std::to_string(Entry.Attributes) + " times " +
              std::to_string(Entry.CreationTime.time_since_epoch().count()) + " " +
              std::to_string(Entry.LastWriteTime.time_since_epoch().count());
    Lines.push_back(Line);
  }
  return Lines;
}

void WriteFile(const fs::path& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

// Sets the write time of every folder of the tree an hour back, so that the
// refreshes below see later changes (and an index does not take the folders'
// times as too recent to trust).
void AgeFolders(const fs::path& Root) {
  const auto Hour = std::chrono::system_clock::now() - std::chrono::hours(1);
  const timespec Past{std::chrono::system_clock::to_time_t(Hour), 0};
  const timespec Times[2] = {Past, Past};
  std::vector<fs::path> Folders = {Root};
  for (auto It = fs::recursive_directory_iterator(Root, fs::directory_options::skip_permission_denied);
       It != fs::recursive_directory_iterator(); ++It)
    if (fs::is_directory(It->symlink_status())) Folders.push_back(It->path());
  for (const fs::path& Folder : Folders) ::utimensat(AT_FDCWD, Folder.c_str(), Times, AT_SYMLINK_NOFOLLOW);
}

class IndexBuild : public testing::Test {
protected:
  void SetUp() override {
    std::string Template = (fs::temp_directory_path() / "zelk-index-build-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    FBase = Template;
    FRoot = FBase + "/";
    MakeTree();
  }
  void TearDown() override {
    ::chmod((FBase + "/locked").c_str(), 0700);
    std::error_code Ignored;
    fs::remove_all(FBase, Ignored);
  }

  // Chinese, invalid UTF-8 and hidden names, links (to a file, to a folder,
  // dangling, a loop, one up the tree), a FIFO, an unreadable folder and a
  // chain of 60 folders.
  void MakeTree() {
    const fs::path B = FBase;
    WriteFile(B / "readme.txt", "0123456789");
    WriteFile(B / "文件报告.doc", std::string(3000, 'x'));
    WriteFile(B / "\xFF\xFE"
                  "bad.bin",
              "bytes");
    WriteFile(B / ".hidden", "");
    fs::create_directories(B / ".hdir");
    WriteFile(B / ".hdir" / "inner.txt", "in");
    fs::create_directories(B / "sub" / "搜索");
    WriteFile(B / "sub" / "搜索" / "deep.txt", "deep");
    fs::create_symlink("readme.txt", B / "link-file");
    fs::create_directory_symlink("sub", B / "link-dir");
    fs::create_symlink("nowhere", B / "dangling");
    fs::create_symlink("loop2", B / "loop1");
    fs::create_symlink("loop1", B / "loop2");
    fs::create_directory_symlink("..", B / "sub" / "up");
    ASSERT_EQ(::mkfifo((B / "pipe").c_str(), 0600), 0);
    fs::path Deep = B / "deep";
    for (int Level = 0; Level < 60; ++Level) Deep /= "d" + std::to_string(Level);
    fs::create_directories(Deep);
    WriteFile(Deep / "leaf.txt", "leaf");
    fs::create_directories(B / "locked");
    WriteFile(B / "locked" / "secret.txt", "s");
    AgeFolders(B);
    ASSERT_EQ(::chmod((B / "locked").c_str(), 0), 0);
  }

  std::string DeepFolder(int Levels) const {
    std::string Path = FBase + "/deep";
    for (int Level = 0; Level < Levels; ++Level) Path += "/d" + std::to_string(Level);
    return Path;
  }

  TNameIndex Build(unsigned Threads, TIndexProgress* Progress = nullptr) const {
    return BuildIndex(TIndexBuildOptions{{FRoot}, Threads}, Progress);
  }

  // Whether this process can read the locked folder anyway (root with its
  // capabilities); then nothing is unreadable.
  bool LockedIsReadable() const {
    DIR* Dir = ::opendir((FBase + "/locked").c_str());
    if (Dir != nullptr) ::closedir(Dir);
    return Dir != nullptr;
  }

  std::string FBase;  // the tree, without the final "/"
  std::string FRoot;  // the tree as the index's root
};

TEST_F(IndexBuild, EqualsAnIndependentWalkOfAMixedTree) {
  TWithoutReadOverride Unprivileged;
  TListing Reference;
  ReferenceWalk(FRoot, Reference);
  std::vector<std::string> FirstSnapshot;
  for (const unsigned Threads : {1u, 3u}) {
    SCOPED_TRACE("threads " + std::to_string(Threads));
    TIndexProgress Progress;
    const auto Began = std::chrono::system_clock::now();
    const TNameIndex Index = Build(Threads, &Progress);
    const TListing Built = ListingOf(Index);
    EXPECT_EQ(Built.Folders, Reference.Folders);
    EXPECT_EQ(Built.Entries, Reference.Entries);
    ASSERT_EQ(Index.RootCount(), 1u);
    EXPECT_EQ(Index.Root(0).Path, FRoot);
    EXPECT_GE(Index.Root(0).LastComplete, std::chrono::time_point_cast<TFileTicks>(Began) - std::chrono::seconds(1));
    EXPECT_EQ(Progress.Listings + Progress.UnreadableFolders, Reference.Folders.size());
    EXPECT_EQ(Progress.Entries, Index.EntryCount());
    // The same index, ids included, whatever the threads.
    const std::vector<std::string> Lines = Snapshot(Index, true);
    if (FirstSnapshot.empty())
      FirstSnapshot = Lines;
    else
      EXPECT_EQ(Lines, FirstSnapshot);

    // An unreadable folder is kept without entries, to be read at every refresh.
    const bool Locked = !LockedIsReadable();
    EXPECT_EQ(Progress.UnreadableFolders, Locked ? 1u : 0u);
    for (uint32_t F = 0; F < Index.FolderCount(); ++F)
      if (Index.FolderPath(F, '/') == FBase + "/locked") {
        EXPECT_EQ(Index.FolderWriteTime(F) == FirstFileTime, Locked);
      } else {
        EXPECT_NE(Index.FolderWriteTime(F), FirstFileTime) << Index.FolderPath(F, '/');
      }
  }
}

TEST_F(IndexBuild, RefreshOfAnUnchangedTreeListsNoFolder) {
  TWithoutReadOverride Unprivileged;
  TIndexProgress BuildProgress;
  const TNameIndex Built = Build(0, &BuildProgress);
  TIndexProgress Progress;
  const TNameIndex Refreshed = RefreshIndex(Built, TIndexBuildOptions{{FRoot}, 0}, &Progress);
  // Only the unreadable folder is tried again.
  EXPECT_EQ(Progress.Listings, 0u);
  EXPECT_EQ(Progress.UnreadableFolders, LockedIsReadable() ? 0u : 1u);
  EXPECT_EQ(Progress.KeptFolders + Progress.UnreadableFolders,
            BuildProgress.Listings + BuildProgress.UnreadableFolders);
  EXPECT_GT(BuildProgress.Listings, 60u);
  EXPECT_EQ(Snapshot(Refreshed, true), Snapshot(Built, true));
  EXPECT_GE(Refreshed.Root(0).LastComplete, Built.Root(0).LastComplete);
}

// Creates, renames and deletes entries; answers the folders that changed, as a
// watcher would name them: a gone folder and a new one named without their
// parents.
std::vector<std::string> ChangeTree(const std::string& Base, const std::string& Deep) {
  const fs::path B = Base;
  WriteFile(fs::path(Deep) / "new.txt", "new");
  fs::create_directories(B / "deep" / "d0" / "fresh" / "inner");
  WriteFile(B / "deep" / "d0" / "fresh" / "inner" / "f.txt", "f");
  fs::remove_all(B / "sub" / "搜索");
  fs::rename(B / "文件报告.doc", B / "报告2.doc");
  fs::rename(B / ".hdir", B / ".hdir2");
  fs::remove(B / "readme.txt");
  return {Deep, Base + "/deep/d0/fresh/", Base + "/sub/搜索", Base, Base + "/.hdir"};
}

TEST_F(IndexBuild, RefreshAfterChangesEqualsAFreshBuild) {
  TWithoutReadOverride Unprivileged;
  TIndexProgress BuildProgress;
  const TNameIndex Old = Build(0, &BuildProgress);
  const std::vector<std::string> Changed = ChangeTree(FBase, DeepFolder(60));

  TIndexProgress Progress;
  const TNameIndex Refreshed = RefreshIndex(Old, TIndexBuildOptions{{FRoot}, 2}, &Progress);
  const TNameIndex Fresh = Build(2);
  EXPECT_EQ(Snapshot(Refreshed, false), Snapshot(Fresh, false));
  TListing Reference;
  ReferenceWalk(FRoot, Reference);
  EXPECT_EQ(ListingOf(Refreshed).Folders, Reference.Folders);
  EXPECT_LT(Progress.Listings * 3, BuildProgress.Listings);

  // Refreshing just the named folders gives the same, without looking at the others.
  TIndexProgress NamedProgress;
  const TNameIndex Named = RefreshFolders(Old, Changed, TIndexBuildOptions{{}, 1}, &NamedProgress);
  EXPECT_EQ(Snapshot(Named, false), Snapshot(Refreshed, false));
  EXPECT_EQ(Named.Root(0).LastComplete, Old.Root(0).LastComplete);
  EXPECT_LE(NamedProgress.Listings, Progress.Listings);
}

TEST_F(IndexBuild, RefreshFoldersOutsideEveryRootChangesNothing) {
  const TNameIndex Old = Build(1);
  TIndexProgress Progress;
  const TNameIndex Same = RefreshFolders(Old, {"/nowhere/at/all", ""}, {}, &Progress);
  EXPECT_EQ(Snapshot(Same, true), Snapshot(Old, true));
  EXPECT_EQ(Progress.Listings, 0u);
}

TEST_F(IndexBuild, ARefreshKeepsOtherRootsAndAddsNewOnes) {
  const std::string Sub = FBase + "/sub/";
  const TNameIndex Old = BuildIndex(TIndexBuildOptions{{Sub}, 1});
  const TNameIndex Both = RefreshIndex(Old, TIndexBuildOptions{{FRoot}, 1});
  ASSERT_EQ(Both.RootCount(), 2u);
  EXPECT_EQ(Both.Root(0).Path, Sub);
  EXPECT_EQ(Both.Root(1).Path, FRoot);
  EXPECT_EQ(Snapshot(Both, true), Snapshot(RefreshIndex(TNameIndex(), TIndexBuildOptions{{Sub, FRoot}, 1}), true));
}

TEST_F(IndexBuild, AStoppedBuildLeavesItsRootIncomplete) {
  TIndexProgress Progress;
  Progress.ProgressInterval = 3;
  Progress.OnProgress = [&Progress](const TIndexProgress&) { Progress.StopRequested = true; };
  const TNameIndex Index = Build(2, &Progress);
  ASSERT_EQ(Index.RootCount(), 1u);
  EXPECT_EQ(Index.Root(0).LastComplete, FirstFileTime);
  EXPECT_LT(Index.FolderCount(), 10u);
  // So does a stopped refresh.
  const TNameIndex Old = Build(1);
  TIndexProgress RefreshProgress;
  RefreshProgress.ProgressInterval = 3;
  RefreshProgress.OnProgress = [&RefreshProgress](const TIndexProgress&) { RefreshProgress.StopRequested = true; };
  const TNameIndex Refreshed = RefreshIndex(Old, TIndexBuildOptions{{FRoot}, 1}, &RefreshProgress);
  ASSERT_EQ(Refreshed.RootCount(), 1u);
  EXPECT_EQ(Refreshed.Root(0).LastComplete, FirstFileTime);
}

TEST(IndexBuildFileSystems, PseudoFileSystemsBelowARootAreLeftOut) {
  struct statfs Facts {};
  if (::statfs("/dev/pts", &Facts) != 0 || Facts.f_type != 0x1cd1 /* devpts */)
    GTEST_SKIP() << "no devpts at /dev/pts here";
  EXPECT_TRUE(IsLeftOutFileSystem("/dev/pts"));
  EXPECT_FALSE(IsLeftOutFileSystem(fs::temp_directory_path().string()));

  const TNameIndex Dev = BuildIndex(TIndexBuildOptions{{"/dev"}, 1});
  bool PtsEntry = false;
  for (uint32_t E = 0; E < Dev.EntryCount(); ++E) {
    const std::string Path = Dev.EntryPath(E, '/');
    PtsEntry = PtsEntry || Path == "/dev/pts";
    EXPECT_FALSE(Path.starts_with("/dev/pts/")) << Path;
  }
  EXPECT_TRUE(PtsEntry);  // the mount point stays an entry of its parent
  // A root that lies on one is indexed.
  const TNameIndex Pts = BuildIndex(TIndexBuildOptions{{"/dev/pts"}, 1});
  EXPECT_GT(Pts.EntryCount(), 0u);
}

}  // namespace
