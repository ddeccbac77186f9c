// The lines that hold the phrase, decoded from each file's encoding into
// UTF-8, with the places of the phrase.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "search/ContentSearch.h"
#include "search/MatchingLines.h"
#include "platform/CodePage.h"
#include "TempFolder.h"

using namespace zelk;

namespace {

using THits = std::vector<std::pair<size_t, size_t>>;

// The same four lines in every encoding: a CRLF line, a line with two
// occurrences, a line without one.
const std::string Utf8Text = "第一行\n这是中文搜索测试 END\r\nnothing here\n中文 again 中文";

std::string Utf16(const std::string& Utf8, bool BigEndian) {
  std::string Out = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t U : Utf8ToWide(Utf8)) {
    const char Low = static_cast<char>(U & 0xFF), High = static_cast<char>(U >> 8);
    Out += BigEndian ? std::string{High, Low} : std::string{Low, High};
  }
  return Out;
}

struct TLinesCase {
  const char* What;
  std::string Bytes;
  TTextEncoding Encoding;
};

void PrintTo(const TLinesCase& C, std::ostream* Os) { *Os << C.What; }

class MatchingLinesTable : public testing::TestWithParam<TLinesCase> {};

TEST_P(MatchingLinesTable, DecodedLinesWithTheirHits) {
  const TLinesCase& C = GetParam();
  TTempFolder Folder;
  const std::string File = Folder.Write("f", C.Bytes);
  for (size_t Block : {size_t{1}, size_t{0}}) {
    SetContentBlockSize(Block);  // 0: the default
    const TMatchingLines Found = FindMatchingLines(File, PrepareVariants("中文"), 0);
    EXPECT_EQ(Found.Encoding, C.Encoding);
    EXPECT_FALSE(Found.Binary);
    EXPECT_TRUE(Found.Complete);
    ASSERT_EQ(Found.Lines.size(), 2u) << C.What;
    EXPECT_EQ(Found.Lines[0].Number, 2u);
    EXPECT_EQ(Found.Lines[0].Text, "这是中文搜索测试 END");  // the carriage return dropped
    EXPECT_EQ(Found.Lines[0].Hits, (THits{{6, 12}}));
    EXPECT_EQ(Found.Lines[1].Number, 4u);
    EXPECT_EQ(Found.Lines[1].Text, "中文 again 中文");
    EXPECT_EQ(Found.Lines[1].Hits, (THits{{0, 6}, {13, 19}}));

    const TMatchingLines Word = FindMatchingLines(File, PrepareVariants("end"), csoWholeWord);
    ASSERT_EQ(Word.Lines.size(), 1u) << C.What;
    EXPECT_EQ(Word.Lines[0].Hits, (THits{{25, 28}}));
  }
  SetContentBlockSize(0);
}

INSTANTIATE_TEST_SUITE_P(Encodings, MatchingLinesTable,
                         testing::Values(TLinesCase{"UTF-8", Utf8Text, TTextEncoding::Plain},
                                         TLinesCase{"UTF-8 with mark", "\xEF\xBB\xBF" + Utf8Text, TTextEncoding::Utf8},
                                         TLinesCase{"GB18030", ConvertCodePage(Utf8Text, "UTF-8", "GB18030").value(),
                                                    TTextEncoding::Legacy},
                                         TLinesCase{"UTF-16 LE", Utf16(Utf8Text, false), TTextEncoding::Utf16LE},
                                         TLinesCase{"UTF-16 BE", Utf16(Utf8Text, true), TTextEncoding::Utf16BE}));

TEST(MatchingLines, OverlappingOccurrencesAreOneHit) {
  TTempFolder Folder;
  const TMatchingLines Found = FindMatchingLines(Folder.Write("f", "x aaa x"), PrepareVariants("aa"), 0);
  ASSERT_EQ(Found.Lines.size(), 1u);
  EXPECT_EQ(Found.Lines[0].Hits, (THits{{2, 5}}));
}

TEST(MatchingLines, BinaryFileIsNeverDecoded) {
  TTempFolder Folder;
  const TMatchingLines Found =
      FindMatchingLines(Folder.Write("f", std::string("ab\0cd\nneedle\n", 13)), PrepareVariants("needle"), 0);
  EXPECT_TRUE(Found.Binary);
  EXPECT_TRUE(Found.Lines.empty());
}

TEST(MatchingLines, InvalidBytesBecomeReplacementCharacters) {
  TTempFolder Folder;
  const TMatchingLines Found = FindMatchingLines(Folder.Write("f", "a\xFF needle"), PrepareVariants("needle"), 0);
  ASSERT_EQ(Found.Lines.size(), 1u);
  EXPECT_EQ(Found.Lines[0].Text, "a\xEF\xBF\xBD needle");
  EXPECT_EQ(Found.Lines[0].Hits, (THits{{5, 11}}));
}

TEST(MatchingLines, LimitsAndFailures) {
  TTempFolder Folder;
  const std::string File = Folder.Write("f", "a1\nb\na2\na3\n");
  const TMatchingLines Two = FindMatchingLines(File, PrepareVariants("a"), 0, 2);
  ASSERT_EQ(Two.Lines.size(), 2u);
  EXPECT_EQ(Two.Lines[1].Number, 3u);
  EXPECT_FALSE(Two.Complete);
  const TMatchingLines Short = FindMatchingLines(File, PrepareVariants("a"), 0, SIZE_MAX, SIZE_MAX, 1);
  ASSERT_EQ(Short.Lines.size(), 3u);
  EXPECT_EQ(Short.Lines[0].Text, "a\u2026");  // cut after one byte, and marked
  EXPECT_TRUE(Short.Lines[0].Cut);
  EXPECT_TRUE(FindMatchingLines(File, PrepareVariants("zzz"), 0).Lines.empty());
  EXPECT_THROW(FindMatchingLines(Folder.Path() + "vanished", PrepareVariants("a"), 0), EFOpenError);
}

}  // namespace
