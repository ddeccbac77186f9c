// Bytes in memory are matched exactly as a file holding them: the same
// reading (byte-order marks, UTF-8, the legacy code page, raw bytes), the
// same case and whole-word rules, the same matching lines.
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "search/ContentCriteria.h"
#include "search/ContentSearch.h"
#include "search/MatchingLines.h"

using namespace zelk;

namespace {

// Options 0 sets no flag; Expected is whether the phrase is found.
struct TBufferCase {
  const char* What;
  std::string Bytes;
  const char* Phrase;
  TContentSearchOptions Options;
  bool Expected;
};

// Lets gtest name a failing case by What instead of printing its raw bytes.
void PrintTo(const TBufferCase& C, std::ostream* Os) { *Os << C.What; }

class BufferAsFile : public testing::TestWithParam<TBufferCase> {};

// Small windows and blocks too, so that a reading a late byte disproves is
// searched again from the start, and a match straddles two windows.
const TContentReadOptions ReadSizes[] = {{}, {.BlockSize = 3, .ReadWindow = 8}};

// For both read sizes, the file answer must equal Expected and the buffer answer must equal the
// file answer. The matching lines must then agree in encoding, binary flag, count, line numbers,
// text and hit spans.
TEST_P(BufferAsFile, SameAnswerAndSameLines) {
  const TBufferCase& C = GetParam();
  TTempFolder Folder;
  const std::string File = Folder.Write("f", C.Bytes);
  const TStringVariants Variants = PrepareVariants(C.Phrase);
  for (const TContentReadOptions& Read : ReadSizes) {
    const bool InFile = FileContainsPhrase(File, Variants, C.Options, {}, Read);
    EXPECT_EQ(InFile, C.Expected) << C.What;
    EXPECT_EQ(BufferContainsPhrase(C.Bytes, Variants, C.Options, {}, Read), InFile) << C.What;

    const TMatchingLines FromFile =
        FindMatchingLines(File, Variants, C.Options, SIZE_MAX, UINT64_MAX, 1 << 20, {}, Read);
    const TMatchingLines FromBuffer =
        FindMatchingLinesInBuffer(C.Bytes, Variants, C.Options, SIZE_MAX, UINT64_MAX, 1 << 20, {}, Read);
    EXPECT_EQ(FromBuffer.Encoding, FromFile.Encoding) << C.What;
    EXPECT_EQ(FromBuffer.Binary, FromFile.Binary) << C.What;
    ASSERT_EQ(FromBuffer.Lines.size(), FromFile.Lines.size()) << C.What;
    // A binary match yields no lines, so the binary flag counts as found.
    EXPECT_EQ(!FromFile.Lines.empty() || FromFile.Binary, C.Expected) << C.What;
    for (size_t I = 0; I < FromFile.Lines.size(); ++I) {
      EXPECT_EQ(FromBuffer.Lines[I].Number, FromFile.Lines[I].Number) << C.What;
      EXPECT_EQ(FromBuffer.Lines[I].Text, FromFile.Lines[I].Text) << C.What;
      EXPECT_EQ(FromBuffer.Lines[I].Hits, FromFile.Lines[I].Hits) << C.What;
    }
  }
}

// Cases with a NUL are built with an explicit length, because a std::string made from a C string
// stops at the first NUL. The two mixed cases show that one reading is chosen for the whole
// content, so the UTF-8 phrase early in the text counts only when the end is read the same way.
INSTANTIATE_TEST_SUITE_P(
    Encodings, BufferAsFile,
    testing::Values(TBufferCase{"UTF-8 with mark",
                                "\xEF\xBB\xBF"
                                "first\nsay 中文 here\n",
                                "中文", 0, true},
                    TBufferCase{"UTF-8 without mark, folded", "one\nΣΊΣΥΦΟΣ\nthree", "σίσυφος", 0, true},
                    TBufferCase{"UTF-8, case kept", "one\nΣΊΣΥΦΟΣ\n", "σίσυφος", csoCaseSensitive, false},
                    TBufferCase{"UTF-16 LE", std::string("\xFF\xFEH\0i\0\n\0-N\x87\x65", 12), "中文", 0, true},
                    TBufferCase{"UTF-16 BE", std::string("\xFE\xFF\0H\0i\0\nN-\x65\x87", 12), "中文", 0, true},
                    // "这是中文搜索测试" in GB18030.
                    TBufferCase{"legacy text",
                                "x\n\xD5\xE2\xCA\xC7\xD6\xD0\xCE\xC4\xCB\xD1\xCB\xF7\xB2\xE2\xCA\xD4 end", "搜索", 0,
                                true},
                    TBufferCase{"legacy text, whole word", "\xD5\xE2\xCA\xC7\xD6\xD0\xCE\xC4\xCB\xD1\xCB\xF7", "搜索",
                                csoWholeWord, false},
                    TBufferCase{"UTF-8 at first, legacy at its end: read as legacy, found at the end",
                                "中文 and more text\n\xD6\xD0\xCE\xC4", "中文", 0, true},
                    TBufferCase{"UTF-8 at first, legacy at its end: the UTF-8 form does not count",
                                "中文 and more text\n\xB2\xE2", "中文", 0, false},
                    TBufferCase{"Latin-1 bytes",
                                "caf\xE9"
                                "cole\nthe end",
                                "cole", 0, true},
                    TBufferCase{"whole word in raw bytes",
                                "caf\xE9"
                                "cole",
                                "cole", csoWholeWord, true},
                    TBufferCase{"binary", std::string("ab\0cd phrase", 12), "phrase", 0, true},
                    TBufferCase{"empty", "", "a", 0, false}));

TEST(BufferMatching, EachOccurrenceWithItsLineAndHits) {
  const std::string Text = "a needle\r\nno\nneedle and NEEDLE\n";
  const TMatchingLines Found = FindMatchingLinesInBuffer(Text, PrepareVariants("needle"), 0);
  ASSERT_EQ(Found.Lines.size(), 2u);
  EXPECT_EQ(Found.Lines[0].Number, 1u);
  EXPECT_EQ(Found.Lines[0].Text, "a needle");
  EXPECT_EQ(Found.Lines[1].Number, 3u);
  EXPECT_EQ(Found.Lines[1].Hits, (std::vector<std::pair<size_t, size_t>>{{0, 6}, {11, 17}}));
}

}  // namespace
