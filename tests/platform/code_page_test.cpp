/*
 * Tests the conversions between UTF-8, UTF-16 and the locale's narrow encoding, and between named
 * code pages through ConvertCodePage. All tests share the process locale. LocaleReady sets it once
 * before any test runs, to the user's locale or to C.UTF-8 when that is not UTF-8.
 * SingleByteLocale switches the locale and puts it back.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "platform/CodePage.h"

using namespace zelk;

namespace {

// Runs during static initialisation, before gtest starts any test, so the round-trip test can
// expect the ANSI conversions to match UTF-8.
const bool LocaleReady = [] {
  std::setlocale(LC_ALL, "");
  if (!LocaleIsUtf8()) std::setlocale(LC_ALL, "C.UTF-8");
  return true;
}();

TEST(CodePage, Utf8AndUtf16RoundTrip) {
  const std::string Text = "abc 中文 é 😀";
  const std::u16string Wide = Utf8ToWide(Text);
  EXPECT_EQ(Wide, u"abc 中文 é 😀");
  EXPECT_EQ(WideToUtf8(Wide), Text);
  EXPECT_EQ(AnsiToWide(Text), Wide);  // the locale is UTF-8
  EXPECT_EQ(WideToAnsi(Wide), Text);
}

// Each malformed sequence yields replacement characters; the truncated three-byte tail at the end
// gives two, one per byte.
TEST(CodePage, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf8ToWide("a\xff"
                       "b\xe4\xb8"),
            u"a\uFFFDb\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToWide("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong
  EXPECT_EQ(Utf8ToWide("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // a surrogate
  EXPECT_EQ(WideToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");            // a lone surrogate
}

TEST(CodePage, LegacyCodePages) {
  EXPECT_EQ(ConvertCodePage("中文", "UTF-8", "GB18030"), std::optional<std::string>("\xD6\xD0\xCE\xC4"));
  EXPECT_EQ(ConvertCodePage("\xD6\xD0\xCE\xC4", "GB18030", "UTF-8"), std::optional<std::string>("中文"));
  EXPECT_EQ(ConvertCodePage("中文", "UTF-8", "ISO-8859-1"), std::nullopt);  // cannot be written there
  EXPECT_EQ(ConvertCodePage("x", "UTF-8", "NO-SUCH-CODE-PAGE"), std::nullopt);
  EXPECT_EQ(ConvertCodePage("", "UTF-8", "GB18030"), std::optional<std::string>(""));
}

TEST(CodePage, SingleByteLocale) {
  // Copied into a string because the next setlocale call may invalidate the pointer this one
  // returns.
  const std::string Previous = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "en_US.ISO-8859-1") == nullptr && std::setlocale(LC_ALL, "de_DE.ISO-8859-1") == nullptr)
    GTEST_SKIP() << "no Latin-1 locale installed";
  EXPECT_FALSE(LocaleIsUtf8());
  EXPECT_EQ(AnsiToWide("caf\xE9"), u"café");
  // A character the single-byte locale cannot hold becomes '?', while é fits and stays a single
  // byte.
  EXPECT_EQ(WideToAnsi(u"café 中"), "caf\xE9 ?");
  std::setlocale(LC_ALL, Previous.c_str());
}

}  // namespace
