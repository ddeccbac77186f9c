// Content search on real files: byte-order marks, legacy Chinese text, what
// is never opened, and failures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "ContentSearch.h"
#include "SearchCriteria.h"
#include "TempFolder.h"

using namespace zelk;

namespace {

// Files are either read block by block or mapped and searched in place, by
// size; every file test runs both ways.
constexpr size_t ReadThem = SIZE_MAX;
constexpr size_t MapThem = 0;
const size_t Modes[] = {ReadThem, MapThem};

struct TModeGuard {
  explicit TModeGuard(size_t Threshold) { SetContentMapThreshold(Threshold); }
  ~TModeGuard() { SetContentMapThreshold(DefaultContentMapThreshold); }
};

bool Contains(const std::string& File, const std::string& Phrase, TContentSearchOptions Options = 0) {
  TContentCriteria Content;
  Content.SetPhrase(Phrase);
  Content.SetOptions(Options);
  return Content.Matches(File);
}

struct TBomCase {
  const char* What;
  std::string Bytes;
  const char* Phrase;
  bool Expected;
};

void PrintTo(const TBomCase& C, std::ostream* Os) { *Os << C.What; }

class BomTable : public testing::TestWithParam<TBomCase> {};

TEST_P(BomTable, PicksTheEncodingFromTheMark) {
  const TBomCase& C = GetParam();
  TTempFolder Folder;
  const std::string File = Folder.Write("f", C.Bytes);
  for (size_t Mode : Modes) {
    TModeGuard Guard(Mode);
    EXPECT_EQ(Contains(File, C.Phrase), C.Expected) << C.What << (Mode == MapThem ? " (mapped)" : " (read)");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BomTable,
    testing::Values(
        TBomCase{"UTF-16 LE", std::string("\xFF\xFEH\0i\0 \0-N\x87\x65", 12), "hi 中文", true},
        TBomCase{"UTF-16 BE", std::string("\xFE\xFF\0H\0i\0 N-\x65\x87", 12), "hi 中文", true},
        TBomCase{"UTF-16 BE read as LE finds nothing", std::string("\xFF\xFE\0H\0i", 6), "hi", false},
        TBomCase{"UTF-8 with mark", "\xEF\xBB\xBFsay 中文", "中文", true},
        TBomCase{"the mark itself is not searched", "\xEF\xBB\xBFx", "\xEF\xBB\xBF", false},
        TBomCase{"UTF-8 without mark", "say 中文", "中文", true},
        TBomCase{"EF BB without BF: plain text", "\xEF\xBBzz", "\xEF\xBBz", true},
        TBomCase{"one byte", "a", "a", true},
        TBomCase{"empty file", "", "a", false},
        TBomCase{"UTF-16 without mark is plain bytes", std::string("H\0i\0", 4), "Hi", false}));

TEST(ContentFiles, LegacyChineseTextIsFoundByAChinesePhrase) {
  TTempFolder Folder;
  // "这是中文搜索测试" in GB18030.
  const std::string File =
      Folder.Write("gb.txt", "\xD5\xE2\xCA\xC7\xD6\xD0\xCE\xC4\xCB\xD1\xCB\xF7\xB2\xE2\xCA\xD4 end");
  for (size_t Block : {size_t{1}, size_t{3}, size_t{0}}) {
    SetContentBlockSize(Block);  // 0: the default
    for (size_t Mode : Modes) {
      TModeGuard Guard(Mode);
      EXPECT_TRUE(Contains(File, "搜索")) << Block;
      EXPECT_TRUE(Contains(File, "测试 END"));
      EXPECT_FALSE(Contains(File, "测试 END", csoCaseSensitive));
      EXPECT_TRUE(Contains(File, "测试", csoWholeWord));  // "end" follows after a blank
      EXPECT_FALSE(Contains(File, "文件"));
      SetLegacyCodePage("");
      EXPECT_FALSE(Contains(File, "搜索"));
      SetLegacyCodePage("GB18030");
    }
  }
}

TEST(ContentFiles, WholeWordDecidedAcrossTheDefaultBlockEnd) {
  TTempFolder Folder;
  const std::string Head(DefaultContentBlockSize - 4, '.');
  for (size_t Mode : Modes) {
    TModeGuard Guard(Mode);
    EXPECT_TRUE(Contains(Folder.Write("a", Head + " cats cat"), "cat", csoWholeWord));
    EXPECT_FALSE(Contains(Folder.Write("b", Head + " cats"), "cat", csoWholeWord));
    EXPECT_TRUE(Contains(Folder.Write("c", Head + " cat."), "cat", csoWholeWord));
    EXPECT_TRUE(Contains(Folder.Write("d", Head + "xxxxab"), "xab"));
  }
}

TEST(ContentFiles, FifoIsNeverReadAndDoesNotHang) {
  TTempFolder Folder;
  const std::string Fifo = Folder.Path() + "pipe";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  const auto Start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Contains(Fifo, "x"));
  EXPECT_FALSE(FileContainsPhrase(Fifo, PrepareVariants("x"), 0));

  TSearchCriteria Criteria;
  Criteria.Clear();
  Criteria.Content().SetPhrase("x");
  TDirListing Listing = TDirListing::Open(Folder.Path());
  ASSERT_EQ(Listing.Entries().size(), 1u);
  EXPECT_FALSE(Criteria.Matches(Folder.Path(), Listing.Entries()[0]));
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
}

TEST(ContentFiles, FailuresDoNotMatch) {
  TTempFolder Folder;
  EXPECT_THROW(FileContainsPhrase(Folder.Path() + "missing", PrepareVariants("x"), 0), EFOpenError);
  EXPECT_FALSE(Contains(Folder.Path() + "missing", "x"));
  EXPECT_FALSE(Contains(Folder.Path(), "x"));  // a folder
  EXPECT_TRUE(Contains(Folder.Path() + "missing", ""));  // no phrase: nothing opened
  if (geteuid() != 0) {
    const std::string Locked = Folder.Write("locked", "x");
    chmod(Locked.c_str(), 0);
    EXPECT_FALSE(Contains(Locked, "x"));
  }
}

TEST(ContentFiles, OpenedRelativeToTheFolderWithoutFollowingLinks) {
  TTempFolder Folder;
  Folder.Write("real.txt", "needle");
  symlink("real.txt", (Folder.Path() + "link").c_str());
  TDirListing Listing = TDirListing::Open(Folder.Path());
  const TStringVariants V = PrepareVariants("needle");
  EXPECT_TRUE(FileContainsPhraseAt(Listing.Fd(), "real.txt", V, 0));
  EXPECT_FALSE(FileContainsPhraseAt(Listing.Fd(), "link", V, 0));  // a link is not a regular file
  EXPECT_THROW(FileContainsPhraseAt(Listing.Fd(), "missing", V, 0), EFOpenError);
}

TEST(ContentFiles, AbortedSearchAnswersFalse) {
  TTempFolder Folder;
  const std::string File = Folder.Write("big", std::string(1 << 20, 'a') + "needle");
  TContentCriteria Content;
  Content.SetPhrase("needle");
  for (size_t Mode : Modes) {
    TModeGuard Guard(Mode);
    std::atomic<bool> Stop{false};
    EXPECT_TRUE(Content.Matches(File, TAbortTest(&Stop)));
    Stop = true;
    EXPECT_FALSE(Content.Matches(File, TAbortTest(&Stop)));
  }
}

TEST(ContentFiles, FileShrinkingWhileMappedIsAReadErrorNotACrash) {
  TTempFolder Folder;
  const std::string File = Folder.Write("shrinks", std::string(4 << 20, 'a') + "needle");
  TModeGuard Guard(MapThem);
  int Blocks = 0;
  // Cut the file to nothing after the first block: the rest of the mapping is gone.
  const TAbortTest CutAfterFirstBlock([&] {
    if (++Blocks == 2) {
      EXPECT_EQ(truncate(File.c_str(), 0), 0);
    }
    return false;
  });
  EXPECT_THROW(FileContainsPhrase(File, PrepareVariants("needle"), 0, CutAfterFirstBlock), EReadError);
  EXPECT_GE(Blocks, 2);
  // The guard is gone afterwards, and the next search works.
  Folder.Write("ok", std::string(100, 'b') + "needle");
  EXPECT_TRUE(Contains(Folder.Path() + "ok", "needle"));
}

}  // namespace
