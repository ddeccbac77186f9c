// Content search on real files: byte-order marks, legacy Chinese text, what
// is never opened, and failures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>

#include "search/ContentSearch.h"
#include "platform/CodePage.h"
#include "search/SearchCriteria.h"
#include "TempFolder.h"

using namespace zelk;

namespace {

bool Contains(const std::string& File, const std::string& Phrase, TContentSearchOptions Options = 0,
              const TContentReadOptions& Read = {}, const std::string& LegacyCodePage = DefaultLegacyCodePage()) {
  TContentCriteria Content;
  Content.SetLegacyCodePage(LegacyCodePage);
  Content.SetReadOptions(Read);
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
  EXPECT_EQ(Contains(File, C.Phrase), C.Expected) << C.What;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BomTable,
    testing::Values(TBomCase{"UTF-16 LE", std::string("\xFF\xFEH\0i\0 \0-N\x87\x65", 12), "hi 中文", true},
                    TBomCase{"UTF-16 BE", std::string("\xFE\xFF\0H\0i\0 N-\x65\x87", 12), "hi 中文", true},
                    TBomCase{"UTF-16 BE read as LE finds nothing", std::string("\xFF\xFE\0H\0i", 6), "hi", false},
                    TBomCase{"UTF-8 with mark", "\xEF\xBB\xBFsay 中文", "中文", true},
                    TBomCase{"the mark itself is not searched", "\xEF\xBB\xBFx", "\xEF\xBB\xBF", false},
                    TBomCase{"UTF-8 without mark", "say 中文", "中文", true},
                    TBomCase{"EF BB without BF: plain text", "\xEF\xBBzz", "\xEF\xBBz", true},
                    TBomCase{"one byte", "a", "a", true}, TBomCase{"empty file", "", "a", false},
                    TBomCase{"UTF-16 without mark is plain bytes", std::string("H\0i\0", 4), "Hi", false}));

TEST(ContentFiles, LegacyChineseTextIsFoundByAChinesePhrase) {
  TTempFolder Folder;
  // "这是中文搜索测试" in GB18030.
  const std::string File =
      Folder.Write("gb.txt", "\xD5\xE2\xCA\xC7\xD6\xD0\xCE\xC4\xCB\xD1\xCB\xF7\xB2\xE2\xCA\xD4 end");
  for (size_t Block : {size_t{1}, size_t{3}, DefaultContentBlockSize}) {
    const TContentReadOptions Read{.BlockSize = Block};
    EXPECT_TRUE(Contains(File, "搜索", 0, Read)) << Block;
    EXPECT_TRUE(Contains(File, "测试 END", 0, Read));
    EXPECT_FALSE(Contains(File, "测试 END", csoCaseSensitive, Read));
    // CJK ideographs are letters: 测试 follows 索, so it is no whole word;
    // the whole sentence is one (the file's start, a blank after it).
    EXPECT_FALSE(Contains(File, "测试", csoWholeWord, Read));
    EXPECT_TRUE(Contains(File, "这是中文搜索测试", csoWholeWord, Read));
    EXPECT_FALSE(Contains(File, "文件", 0, Read));
    EXPECT_FALSE(Contains(File, "搜索", 0, Read, ""));  // the legacy search off
    EXPECT_TRUE(Contains(File, "搜索", 0, Read, "GB18030"));
  }
}

// An ASCII phrase is searched once in a file without a mark; in legacy text
// (no UTF-8) a trail byte that looks like it does not count: 緒 is BE 77.
TEST(ContentFiles, AsciiPhraseInLegacyTextIsNotFoundInATrailByte) {
  TTempFolder Folder;
  const std::string Legacy = Folder.Write("gb.txt", "\xBE\x77 say \xD6\xD0");  // 緒 say 中
  const std::string Utf8 = Folder.Write("utf8.txt", "\xE7\xB7\x92 say w");
  EXPECT_FALSE(Contains(Legacy, "w"));
  EXPECT_FALSE(Contains(Legacy, "W"));
  EXPECT_TRUE(Contains(Legacy, "SAY"));
  EXPECT_TRUE(Contains(Utf8, "W"));
}

TEST(ContentFiles, WholeWordDecidedAcrossTheDefaultBlockEnd) {
  TTempFolder Folder;
  const std::string Head(DefaultContentBlockSize - 4, '.');
  EXPECT_TRUE(Contains(Folder.Write("a", Head + " cats cat"), "cat", csoWholeWord));
  EXPECT_FALSE(Contains(Folder.Write("b", Head + " cats"), "cat", csoWholeWord));
  EXPECT_TRUE(Contains(Folder.Write("c", Head + " cat."), "cat", csoWholeWord));
  EXPECT_TRUE(Contains(Folder.Write("d", Head + "xxxxab"), "xab"));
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
  EXPECT_FALSE(Contains(Folder.Path(), "x"));            // a folder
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
  std::atomic<bool> Stop{false};
  EXPECT_TRUE(Content.Matches(File, TAbortTest(&Stop)));
  Stop = true;
  EXPECT_FALSE(Content.Matches(File, TAbortTest(&Stop)));
}

// A search started from inside another one's abort test on the same thread
// (a handler run while it waits) gets a buffer of its own: the outer search
// still sees its own bytes.
TEST(ContentFiles, SearchInsideAnAbortTestLeavesTheOuterSearchAlone) {
  const TContentReadOptions Read{.ReadWindow = 64};
  TTempFolder Folder;
  const std::string Outer = Folder.Write("outer", std::string(1000, 'a') + "needle");
  const std::string Inner = Folder.Write("inner", std::string(1000, 'b'));
  const TStringVariants V = PrepareVariants("needle");
  int InnerSearches = 0;
  const TAbortTest SearchMeanwhile([&] {
    EXPECT_FALSE(FileContainsPhrase(Inner, V, 0, {}, Read));
    ++InnerSearches;
    return false;
  });
  EXPECT_TRUE(FileContainsPhrase(Outer, V, 0, SearchMeanwhile, Read));
  EXPECT_GT(InnerSearches, 1);
}

// A file is searched one window at a time. With windows of one page, phrases
// planted right around the window ends must be found (or, as whole words,
// rejected) exactly as when the file is read at once.
TEST(ContentFiles, WindowsAgreeWithReadingAroundEveryWindowEnd) {
  const size_t Page = 4096;
  const std::u16string Filler = u"aa \u00E9\u4E2D";
  const std::u16string Phrases[] = {u"b", u"bc", u"b\u4E2Dc", u"\u00E9bx", u"cb b"};
  const std::u16string Neighbours[] = {u" ", u"a", u"\u4E2D", u"\u00E9"};
  TTempFolder Folder;
  std::mt19937 Rng(4242u);
  int Found = 0, Total = 0;
  for (int Round = 0; Round < 120; ++Round) {
    const int Kind = Round % 5;  // no mark, UTF-8 mark, UTF-16 LE, UTF-16 BE, GB18030
    const size_t CharBytes = (Kind == 2 || Kind == 3) ? 2 : 1;
    std::u16string Text;
    while (Text.size() * CharBytes < 3 * Page + 64) Text += Filler[Rng() % Filler.size()];
    const std::u16string& Phrase = Phrases[Rng() % std::size(Phrases)];
    // Near the end of a window, counted in characters of a text whose
    // multi-byte characters shift it a little: close enough to straddle.
    const size_t Boundary = (1 + Rng() % 2) * Page / CharBytes;
    const size_t At = Boundary - std::min<size_t>(Boundary, Rng() % 12) + Rng() % 4;
    std::u16string Planted = Phrase;
    if (Rng() % 3 == 0) Planted[0] = u'B';
    Text.replace(At, Planted.size(), Planted);
    if (Rng() % 2 == 0) Text[At + Planted.size()] = Neighbours[Rng() % std::size(Neighbours)][0];
    if (Rng() % 2 == 0 && At > 0) Text[At - 1] = Neighbours[Rng() % std::size(Neighbours)][0];

    std::string Bytes;
    if (Kind == 4) {
      Bytes = ConvertCodePage(WideToUtf8(Text), "UTF-8", "GB18030").value();
    } else if (Kind < 2) {
      Bytes = (Kind == 1 ? "\xEF\xBB\xBF" : "") + WideToUtf8(Text);
    } else {
      Bytes = Kind == 2 ? "\xFF\xFE" : "\xFE\xFF";
      for (char16_t C : Text) {
        const char Low = static_cast<char>(C & 0xFF), High = static_cast<char>(C >> 8);
        Bytes += Kind == 2 ? std::string{Low, High} : std::string{High, Low};
      }
    }
    const std::string File = Folder.Write("windows", Bytes);
    const TStringVariants Variants = PrepareVariants(WideToUtf8(Phrase));
    for (TContentSearchOptions Options = 0; Options < 4; ++Options) {
      const bool Read = FileContainsPhrase(File, Variants, Options);
      const bool ReadInPages = FileContainsPhrase(File, Variants, Options, {}, {.ReadWindow = Page});
      ASSERT_EQ(ReadInPages, Read) << "round " << Round << " at " << At << " options " << int(Options);
      Found += Read;
      ++Total;
    }
  }
  // Both answers must come up.
  EXPECT_GT(Found, Total / 10);
  EXPECT_LT(Found, Total - Total / 10);
}

}  // namespace
