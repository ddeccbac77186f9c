// How the readers build a document's text: lines, white space, the limit.
#include <gtest/gtest.h>

#include <utility>

#include "extract/DocumentText.h"

namespace zelk {
namespace {

std::string BytesOf(TDocumentText&& Text) {
  TExtractResult Result = std::move(Text).Result();
  EXPECT_EQ(Result.Parts.size(), 1u);
  return Result.Parts.empty() ? std::string() : Result.Parts[0].Bytes;
}

// Leading, repeated and trailing EndBlock calls on an empty line add nothing, while every
// LineBreak adds a newline, so "二" followed by two breaks yields "二\n\n".
TEST(DocumentText, BlocksEndLinesButEmptyBlocksAddNone) {
  TDocumentText Text(1000);
  Text.EndBlock();
  Text.Append("一");
  Text.Append("段");
  Text.EndBlock();
  Text.EndBlock();
  Text.Append("二");
  Text.LineBreak();
  Text.LineBreak();
  Text.Append("三");
  Text.EndBlock();
  EXPECT_EQ(BytesOf(std::move(Text)), "\xEF\xBB\xBF一段\n二\n\n三\n");
}

// Collapsing drops white space at the start of a block and before EndBlock, and turns inner runs
// into one space; Append keeps its spaces as given and adds none, hence "secondthird".
TEST(DocumentText, CollapsedSpaceIsOneBetweenWordsAndNoneAtTheEdges) {
  TDocumentText Text(1000);
  Text.AppendCollapsing("\n   first \t\n ");
  Text.AppendCollapsing("  second");
  Text.Append("third");
  Text.AppendCollapsing(" \n");
  Text.EndBlock();
  Text.AppendCollapsing("  next");
  Text.Append("  kept  ");
  Text.EndBlock();
  EXPECT_EQ(BytesOf(std::move(Text)),
            "\xEF\xBB\xBF"
            "first secondthird\nnext  kept  \n");
}

TEST(DocumentText, LimitCutsBeforeAPartialCharacterAndCountsTheByteOrderMark) {
  // The three BOM bytes count against the limit and "文" and "字" take three bytes each: at 3 + 7,
  // "ab文" uses 5 and "字" would reach 8, so it is left out whole.
  for (const auto& [Limit, Expected] : {std::pair<uint64_t, std::string>{3 + 8, "ab文字"},
                                        {3 + 7, "ab文"},
                                        {3 + 5, "ab文"},
                                        {3 + 4, "ab"},
                                        {3 + 2, "ab"},
                                        {3, ""},
                                        {0, ""}}) {
    TDocumentText Text(Limit);
    Text.Append("ab");
    Text.Append("文字");
    // Only the limit 3 + 8 holds everything exactly; one more byte then fills it.
    EXPECT_EQ(Text.Full(), Limit < 3 + 8) << Limit;
    Text.Append("x");
    EXPECT_TRUE(Text.Full());
    TExtractResult Result = std::move(Text).Result();
    EXPECT_EQ(Result.Status, TExtractStatus::TooLarge);
    EXPECT_EQ(Result.Parts.at(0).Bytes, "\xEF\xBB\xBF" + Expected) << Limit;
  }
}

}  // namespace
}  // namespace zelk
