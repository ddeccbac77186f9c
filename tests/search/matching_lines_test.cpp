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

// Writes the byte-order mark, then each UTF-16 unit from Utf8ToWide as two bytes, low byte first
// for little-endian and high byte first for big-endian; U+4E2D becomes 2D 4E or 4E 2D.
std::string Utf16(const std::string& Utf8, bool BigEndian) {
  std::string Out = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t U : Utf8ToWide(Utf8)) {
    const char Low = static_cast<char>(U & 0xFF), High = static_cast<char>(U >> 8);
    Out += BigEndian ? std::string{High, Low} : std::string{Low, High};
  }
  return Out;
}

// One row of the encoding table: a label for failure output, the raw file bytes, and the encoding
// the search must report for them.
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
  // A one-byte block makes every multi-byte character, UTF-16 unit and occurrence straddle a read
  // boundary; both block sizes must give the same lines.
  for (size_t Block : {size_t{1}, DefaultContentBlockSize}) {
    const TContentReadOptions Read{.BlockSize = Block};
    // As the later tests show, the fourth argument caps the number of lines and the sixth the
    // bytes kept of a line; neither limit is reached here.
    const TMatchingLines Found =
        FindMatchingLines(File, PrepareVariants("中文"), 0, SIZE_MAX, UINT64_MAX, size_t{1} << 20, {}, Read);
    EXPECT_EQ(Found.Encoding, C.Encoding);
    EXPECT_FALSE(Found.Binary);
    EXPECT_TRUE(Found.Complete);
    ASSERT_EQ(Found.Lines.size(), 2u) << C.What;
    EXPECT_EQ(Found.Lines[0].Number, 2u);
    EXPECT_EQ(Found.Lines[0].Text, "这是中文搜索测试 END");  // the carriage return dropped
    // Hits are byte ranges, start inclusive and end exclusive, in the UTF-8 text, whatever the
    // file's encoding: 这是 takes 6 bytes, so 中文 spans 6 to 12.
    EXPECT_EQ(Found.Lines[0].Hits, (THits{{6, 12}}));
    EXPECT_EQ(Found.Lines[1].Number, 4u);
    EXPECT_EQ(Found.Lines[1].Text, "中文 again 中文");
    // 中文 and " again " take 6 + 7 bytes, so the second occurrence spans 13 to 19.
    EXPECT_EQ(Found.Lines[1].Hits, (THits{{0, 6}, {13, 19}}));

    // Lower-case "end" finds "END", so the default options ignore case; it counts as a whole word
    // because a space precedes it and the line ends after it.
    const TMatchingLines Word =
        FindMatchingLines(File, PrepareVariants("end"), csoWholeWord, SIZE_MAX, UINT64_MAX, size_t{1} << 20, {}, Read);
    ASSERT_EQ(Word.Lines.size(), 1u) << C.What;
    // Eight three-byte characters and a space put END at bytes 25 to 28.
    EXPECT_EQ(Word.Lines[0].Hits, (THits{{25, 28}}));
  }
}

// A UTF-8 file without a mark reports Plain and one with a mark reports Utf8; the GB18030 bytes
// come from converting the same text and report Legacy.
INSTANTIATE_TEST_SUITE_P(Encodings, MatchingLinesTable,
                         testing::Values(TLinesCase{"UTF-8", Utf8Text, TTextEncoding::Plain},
                                         TLinesCase{"UTF-8 with mark", "\xEF\xBB\xBF" + Utf8Text, TTextEncoding::Utf8},
                                         TLinesCase{"GB18030", ConvertCodePage(Utf8Text, "UTF-8", "GB18030").value(),
                                                    TTextEncoding::Legacy},
                                         TLinesCase{"UTF-16 LE", Utf16(Utf8Text, false), TTextEncoding::Utf16LE},
                                         TLinesCase{"UTF-16 BE", Utf16(Utf8Text, true), TTextEncoding::Utf16BE}));

TEST(MatchingLines, OverlappingOccurrencesAreOneHit) {
  TTempFolder Folder;
  // "aa" occurs at bytes 2 and 3 of "x aaa x"; the overlapping ranges merge into the single hit 2
  // to 5.
  const TMatchingLines Found = FindMatchingLines(Folder.Write("f", "x aaa x"), PrepareVariants("aa"), 0);
  ASSERT_EQ(Found.Lines.size(), 1u);
  EXPECT_EQ(Found.Lines[0].Hits, (THits{{2, 5}}));
}

TEST(MatchingLines, BinaryFileIsNeverDecoded) {
  TTempFolder Folder;
  // The NUL on the first line makes the file binary, so the needle on the second line is never
  // reported.
  const TMatchingLines Found =
      FindMatchingLines(Folder.Write("f", std::string("ab\0cd\nneedle\n", 13)), PrepareVariants("needle"), 0);
  EXPECT_TRUE(Found.Binary);
  EXPECT_TRUE(Found.Lines.empty());
}

// One rule: a NUL byte anywhere in a file without a mark makes it binary,
// before or after the occurrences, near or far.
TEST(MatchingLines, BinaryWhereverTheNulLies) {
  TTempFolder Folder;
  const std::string Far(200 << 10, 'x');
  const struct {
    const char* What;
    std::string Bytes;
    bool Binary;
  } Cases[] = {
      {"NUL right after", std::string("needle\nab\0c\n", 13), true},
      {"NUL 200 KiB later", "needle\n" + Far + std::string("\0", 1), true},
      {"NUL 200 KiB before", std::string("\0", 1) + Far + "\nneedle\n", true},
      {"no NUL", "needle\n" + Far, false},
      {"UTF-16 holds NUL bytes", Utf16("needle\n", false), false},
  };
  for (const auto& C : Cases) {
    const TMatchingLines Found = FindMatchingLines(Folder.Write("f", C.Bytes), PrepareVariants("needle"), 0);
    EXPECT_EQ(Found.Binary, C.Binary) << C.What;
    // A binary file yields no lines and a text file yields the one needle line; in the UTF-16 row
    // the zero bytes are the high halves of ASCII units.
    EXPECT_EQ(Found.Lines.size(), C.Binary ? 0u : 1u) << C.What;
  }
}

// A line longer than the limit keeps its first hit and says where it was cut;
// a cut never splits a character.
TEST(MatchingLines, CutLineKeepsItsHitAndIsMarked) {
  TTempFolder Folder;
  const std::string Filler = "一二三四五六七八九十";  // three bytes a character
  // Filler is 30 bytes, so the needle starts at byte 91 of a 158-byte line, far past the 40-byte
  // limit.
  const std::string Long = Filler + Filler + Filler + " needle " + Filler + Filler + "\n";
  const std::string File = Folder.Write("f", "short needle\n" + Long);
  const TMatchingLines Found = FindMatchingLines(File, PrepareVariants("needle"), 0, SIZE_MAX, UINT64_MAX, 40);
  ASSERT_EQ(Found.Lines.size(), 2u);
  EXPECT_FALSE(Found.Lines[0].Cut);
  EXPECT_EQ(Found.Lines[0].Text, "short needle");
  const TMatchingLine& Cut = Found.Lines[1];
  EXPECT_TRUE(Cut.Cut);
  // rfind from position 0 tests a prefix, and the next check requires the last ellipsis to be the
  // final three bytes.
  EXPECT_EQ(Cut.Text.rfind("\u2026", 0), 0u) << Cut.Text;                 // cut before
  EXPECT_EQ(Cut.Text.size() - Cut.Text.rfind("\u2026"), 3u) << Cut.Text;  // and after
  ASSERT_EQ(Cut.Hits.size(), 1u);
  EXPECT_EQ(Cut.Text.substr(Cut.Hits[0].first, Cut.Hits[0].second - Cut.Hits[0].first), "needle");
  // A split character would have decoded as U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_EQ(Cut.Text.find("\xEF\xBF\xBD"), std::string::npos) << "a character split by the cut: " << Cut.Text;
  // A hit within the first bytes: shown from the start of the line.
  const TMatchingLines Head = FindMatchingLines(Folder.Write("g", "needle " + Filler + Filler + "\n"),
                                                PrepareVariants("needle"), 0, SIZE_MAX, UINT64_MAX, 20);
  ASSERT_EQ(Head.Lines.size(), 1u);
  // "needle " is 7 bytes and four characters add 12, making 19; a fifth would reach 22, past the
  // limit of 20, so the cut falls there and the ellipsis follows.
  EXPECT_EQ(Head.Lines[0].Text, "needle 一二三四\u2026");
  EXPECT_EQ(Head.Lines[0].Hits, (THits{{0, 6}}));
  // A line exactly as long as the limit, or with a carriage return beyond it, is whole.
  const TMatchingLines Exact =
      FindMatchingLines(Folder.Write("h", "needle\r\n"), PrepareVariants("needle"), 0, SIZE_MAX, UINT64_MAX, 6);
  ASSERT_EQ(Exact.Lines.size(), 1u);
  EXPECT_FALSE(Exact.Lines[0].Cut);
  EXPECT_EQ(Exact.Lines[0].Text, "needle");
}

TEST(MatchingLines, InvalidBytesBecomeReplacementCharacters) {
  TTempFolder Folder;
  // The invalid 0xFF becomes the three-byte U+FFFD, so the needle at raw byte 3 is reported at 5
  // to 11 of the decoded text.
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
  // A one-byte limit keeps only "a" of each line and appends the ellipsis.
  const TMatchingLines Short = FindMatchingLines(File, PrepareVariants("a"), 0, SIZE_MAX, SIZE_MAX, 1);
  ASSERT_EQ(Short.Lines.size(), 3u);
  EXPECT_EQ(Short.Lines[0].Text, "a\u2026");  // cut after one byte, and marked
  EXPECT_TRUE(Short.Lines[0].Cut);
  EXPECT_TRUE(FindMatchingLines(File, PrepareVariants("zzz"), 0).Lines.empty());
  EXPECT_THROW(FindMatchingLines(Folder.Path() + "vanished", PrepareVariants("a"), 0), EFOpenError);
}

}  // namespace
