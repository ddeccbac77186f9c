/*
 * Exercises TDirListing and TDirEntry, each test on its own mkdtemp folder. It checks listing
 * without dot entries and deriving attribute bits from the name and d_type alone. A stat is made
 * only when bits are asked for that need one. Further tests cover opening a child without
 * following links, failure on missing or unreadable folders, and entries that vanish before their
 * stat. They also cover moving a listing, Examine over a given list of names, and the folder
 * attributes of kernel file systems.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/DirectoryReader.h"
#include "platform/FileAttributes.h"
#include "platform/FileAttributes_posix.h"

using namespace zelk;

namespace {

class DirectoryReader : public testing::Test {
protected:
  void SetUp() override {
    std::string Template = (std::filesystem::temp_directory_path() / "zelk-platform-XXXXXX").string();
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    // FRoot ends in a slash, so the tests build paths by plain concatenation, e.g. FRoot + "dir".
    FRoot = Template + "/";
  }
  void TearDown() override {
    std::error_code Ec;
    // The error_code overload keeps TearDown from throwing if removal fails.
    std::filesystem::remove_all(FRoot, Ec);
  }
  void Write(const std::string& Name, const std::string& Bytes) {
    std::ofstream(FRoot + Name, std::ios::binary) << Bytes;
  }
  // The map points into Listing's entries, so it must not be used after Listing is gone.
  std::map<std::string, TDirEntry*> ByName(TDirListing& Listing) {
    std::map<std::string, TDirEntry*> Out;
    for (TDirEntry& E : Listing.Entries()) Out[E.Name()] = &E;
    return Out;
  }

  std::string FRoot;
};

TEST_F(DirectoryReader, ReadsEveryEntryOnceWithTypesAndNoDotEntries) {
  Write("file.txt", "12345");
  Write(".hidden", "");
  // A name with a line break and one whose bytes are not valid UTF-8 check that names are kept and
  // found byte for byte.
  Write("line\nbreak", "");
  Write(std::string("bad\xff\xfe"), "");
  std::filesystem::create_directory(FRoot + "dir");
  std::filesystem::create_symlink("dir", FRoot + "link");
  ASSERT_EQ(mkfifo((FRoot + "fifo").c_str(), 0600), 0);

  TDirListing Listing = TDirListing::Open(FRoot);
  ASSERT_TRUE(Listing.IsOpen());
  EXPECT_EQ(Listing.Error(), 0);
  auto Entries = ByName(Listing);
  // Seven: the three plain files, the odd-byte name, dir, link and fifo, with neither dot entry.
  ASSERT_EQ(Entries.size(), 7u);
  EXPECT_EQ(Entries.count("."), 0u);

  struct TExpected {
    const char* Name;
    uint32_t Bits;
  };
  const std::string Bad("bad\xff\xfe");
  const TExpected Cases[] = {
      {"file.txt", FILE_ATTRIBUTE_ARCHIVE},    {".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
      {"line\nbreak", FILE_ATTRIBUTE_ARCHIVE}, {Bad.c_str(), FILE_ATTRIBUTE_ARCHIVE},
      {"dir", FILE_ATTRIBUTE_DIRECTORY},       {"link", FILE_ATTRIBUTE_REPARSE_POINT},
      {"fifo", FILE_ATTRIBUTE_DEVICE}};
  // The bits the cases table expects from the name and d_type: ARCHIVE for files, HIDDEN for a
  // leading dot, DIRECTORY, REPARSE_POINT for the link and DEVICE for the fifo.
  const uint32_t TypeAndName = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY |
                               FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  for (const TExpected& C : Cases) {
    ASSERT_EQ(Entries.count(C.Name), 1u) << C.Name;
    TDirEntry& E = *Entries[C.Name];
    // From the name and d_type alone (where the file system reports d_type).
    if (E.DType() != DT_UNKNOWN) {
      // With d_type known these bits need no stat, and asking for them must leave StatDone false.
      EXPECT_FALSE(E.NeedsStat(TypeAndName)) << C.Name;
      EXPECT_EQ(E.Attributes(TypeAndName) & TypeAndName, C.Bits) << C.Name;
      EXPECT_FALSE(E.StatDone()) << C.Name;
    }
    // FindData fills in everything, which forces the stat, and its bits must agree with the d_type
    // answer.
    EXPECT_EQ(E.FindData().Attributes & TypeAndName, C.Bits) << C.Name;
    EXPECT_TRUE(E.StatDone());
  }
  EXPECT_EQ(Entries["file.txt"]->Size(), 5);
  EXPECT_TRUE(Entries["link"]->IsSymbolicLink());
  // The link targets a folder but is not reported as one, because the entry is not followed.
  EXPECT_FALSE(Entries["link"]->IsDirectory());
}

TEST_F(DirectoryReader, StatOnlyBitsNeedStatxAndTimesComeWithIt) {
  Write("f", "x");
  const time_t Before = time(nullptr);
  TDirListing Listing = TDirListing::Open(FRoot);
  TDirEntry& E = Listing.Entries().at(0);
  // Bits that name and d_type cannot decide need the stat; OFFLINE and VIRTUAL are settled without
  // it.
  EXPECT_TRUE(E.NeedsStat(FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(E.NeedsStat(FILE_ATTRIBUTE_ENCRYPTED));
  EXPECT_FALSE(E.NeedsStat(FILE_ATTRIBUTE_NORMAL));  // the archive bit already rules it out
  EXPECT_FALSE(E.NeedsStat(FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_VIRTUAL));
  EXPECT_EQ(E.Attributes(FILE_ATTRIBUTE_READONLY) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_TRUE(E.StatDone());
  const TFileTime Written = E.LastWriteTime();
  // A two-second margin on each side of the time the file was written.
  EXPECT_GE(Written, FileTimeOfUnix(Before - 2, 0));
  EXPECT_LE(Written, FileTimeOfUnix(time(nullptr) + 2, 0));
  // The creation time comes from the same stat and must not be older either.
  EXPECT_GE(E.CreationTime(), FileTimeOfUnix(Before - 2, 0));
}

TEST_F(DirectoryReader, SparseFileBit) {
  const std::string Path = FRoot + "sparse";
  const int Fd = open(Path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(Fd, 0);
  // 64 << 20 is 64 MiB of length with no data written, which leaves a hole on file systems that
  // support them.
  ASSERT_EQ(ftruncate(Fd, 64 << 20), 0);
  close(Fd);
  TDirListing Listing = TDirListing::Open(FRoot);
  EXPECT_EQ(Listing.Entries().at(0).Attributes(FILE_ATTRIBUTE_SPARSE_FILE) & FILE_ATTRIBUTE_SPARSE_FILE,
            FILE_ATTRIBUTE_SPARSE_FILE);
}

TEST_F(DirectoryReader, OpenAtNeverFollowsALink) {
  std::filesystem::create_directory(FRoot + "real");
  Write("real/inside", "");
  std::filesystem::create_directory_symlink("real", FRoot + "link");
  TDirListing Root = TDirListing::Open(FRoot);
  TDirListing Real = TDirListing::OpenAt(Root, "real");
  ASSERT_TRUE(Real.IsOpen());
  EXPECT_EQ(Real.Entries().size(), 1u);
  TDirListing Link = TDirListing::OpenAt(Root, "link");
  // OpenAt refuses the link instead of listing its target, leaving an error code and no entries.
  EXPECT_FALSE(Link.IsOpen());
  EXPECT_NE(Link.Error(), 0);
  EXPECT_TRUE(Link.Entries().empty());
  // A link named by the user is followed.
  EXPECT_TRUE(TDirListing::Open(FRoot + "link").IsOpen());
}

TEST_F(DirectoryReader, MissingOrUnreadableFolderGivesAnEmptyListing) {
  TDirListing Missing = TDirListing::Open(FRoot + "nothing");
  EXPECT_FALSE(Missing.IsOpen());
  EXPECT_EQ(Missing.Error(), ENOENT);
  Write("file", "");
  EXPECT_FALSE(TDirListing::Open(FRoot + "file").IsOpen());
  // Root bypasses permission bits, so the unreadable case runs only for other users.
  if (geteuid() != 0) {
    std::filesystem::create_directory(FRoot + "locked");
    chmod((FRoot + "locked").c_str(), 0);
    EXPECT_FALSE(TDirListing::Open(FRoot + "locked").IsOpen());
    // Restores access so TearDown can remove the folder.
    chmod((FRoot + "locked").c_str(), 0700);
  }
}

TEST_F(DirectoryReader, EntryVanishedBeforeStatx) {
  Write("gone", "x");
  TDirListing Listing = TDirListing::Open(FRoot);
  std::filesystem::remove(FRoot + "gone");
  TDirEntry& E = Listing.Entries().at(0);
  // The failed stat is remembered; the entry keeps its name and reports zero size.
  EXPECT_FALSE(E.EnsureStat());
  EXPECT_TRUE(E.StatFailed());
  EXPECT_EQ(E.Size(), 0);
  EXPECT_EQ(E.FindData().Name, "gone");
}

TEST_F(DirectoryReader, MovedListingKeepsItsEntriesUsable) {
  Write("f", "abc");
  TDirListing First = TDirListing::Open(FRoot);
  TDirListing Second = std::move(First);
  EXPECT_FALSE(First.IsOpen());  // NOLINT(bugprone-use-after-move): moved-from state is defined
  EXPECT_EQ(Second.Entries().at(0).Size(), 3);
}

TEST_F(DirectoryReader, ExamineTakesTheGivenNamesInTheirOrderAndLeavesOutWhatIsGone) {
  Write("b.txt", "12345");
  Write(std::string("bad\xff"), "");
  std::filesystem::create_directory(FRoot + "dir");
  std::filesystem::create_symlink("dir", FRoot + "link");
  // "gone" and "dir/x" name nothing present and are left out; the rest keep the order given.
  TDirListing Listing = TDirListing::Examine(TFolderHandle::Open(FRoot),
                                             {"link", "gone", "b.txt", "dir", std::string("bad\xff"), "dir/x"});
  ASSERT_TRUE(Listing.IsOpen());
  EXPECT_EQ(Listing.Error(), 0);
  std::vector<std::string> Names;
  for (const TDirEntry& E : Listing.Entries()) Names.push_back(E.Name());
  EXPECT_EQ(Names, (std::vector<std::string>{"link", "b.txt", "dir", std::string("bad\xff")}));
  // Each is examined already, without following a link.
  for (TDirEntry& E : Listing.Entries()) EXPECT_TRUE(E.StatDone() && !E.StatFailed()) << E.Name();
  EXPECT_TRUE(Listing.Entries()[0].IsSymbolicLink());
  EXPECT_FALSE(Listing.Entries()[0].IsDirectory());
  EXPECT_EQ(Listing.Entries()[1].Size(), 5);
  EXPECT_TRUE(Listing.Entries()[2].IsDirectory());

  // A folder handle on a missing path gives a closed listing carrying ENOENT.
  TDirListing Missing = TDirListing::Examine(TFolderHandle::Open(FRoot + "no-such/"), {"b.txt"});
  EXPECT_FALSE(Missing.IsOpen());
  EXPECT_EQ(Missing.Error(), ENOENT);
  EXPECT_TRUE(Missing.Entries().empty());
}

TEST(FolderAttributes, KernelPseudoFileSystemsAreSystem) {
  struct statfs Facts {};
  // Skips unless statfs reports the file-system type the test expects at /proc.
  if (statfs("/proc", &Facts) != 0 || Facts.f_type != 0x9fa0) GTEST_SKIP() << "no procfs";
  const int Fd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(Fd, 0);
  EXPECT_EQ(FolderAttributesOfFd(Fd), FILE_ATTRIBUTE_SYSTEM);
  close(Fd);
}

TEST(FolderAttributes, TmpfsIsTemporary) {
  struct statfs Facts {};
  if (statfs("/dev/shm", &Facts) != 0 || Facts.f_type != 0x01021994) GTEST_SKIP() << "no tmpfs at /dev/shm";
  const int Fd = open("/dev/shm", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(Fd, 0);
  EXPECT_EQ(FolderAttributesOfFd(Fd), FILE_ATTRIBUTE_TEMPORARY);
  close(Fd);
}

}  // namespace
