// The Windows side of the platform layer (run under wine by ./test.sh, with
// LANG=zh_CN.UTF-8, so the ANSI code page is 936, and TZ=Europe/Berlin).
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/CharClass.h"
#include "platform/CodePage.h"
#include "platform/FileTime.h"
#include "platform/PathNames.h"

using namespace zelk;

namespace {

TEST(WinCodePage, TheAnsiCodePageIsTheLegacyOne) {
  ASSERT_EQ(GetACP(), 936u);
  EXPECT_EQ(DefaultLegacyCodePage(), "CP936");
  EXPECT_TRUE(LocaleIsUtf8());  // the program's own narrow strings
  EXPECT_EQ(ConvertCodePage("中文", "UTF-8", "CP936"), std::optional<std::string>("\xD6\xD0\xCE\xC4"));
  EXPECT_EQ(ConvertCodePage("\xD6\xD0\xCE\xC4", "cp936", "UTF-8"), std::optional<std::string>("中文"));
  EXPECT_EQ(ConvertCodePage("caf\xE9", "WINDOWS-1252", "UTF-8"), std::optional<std::string>("café"));
  EXPECT_EQ(ConvertCodePage("한", "UTF-8", "CP936"), std::nullopt);        // no Hangul in code page 936
  EXPECT_EQ(ConvertCodePage("\xFF\xFF", "CP936", "UTF-8"), std::nullopt);  // not valid GBK
  // GB18030's two-byte part, also where the system has only code page 936
  // (wine): a trail byte 0x80 is fine, a single byte 0x80 is no GB18030.
  const std::optional<std::string> TrailByte80 = ConvertCodePage("\x81\x80", "GB18030", "UTF-8");
  ASSERT_TRUE(TrailByte80.has_value());
  EXPECT_EQ(ConvertCodePage(*TrailByte80, "UTF-8", "GB18030"), std::optional<std::string>("\x81\x80"));
  EXPECT_EQ(ConvertCodePage("a\x80", "GB18030", "UTF-8"), std::nullopt);
  EXPECT_EQ(ConvertCodePage("a", "UTF-8", "UTF-16LE"), std::optional<std::string>(std::string("a\0", 2)));
}

TEST(WinCharClass, UnicodeCaseAndWordCharacters) {
  const struct {
    char32_t Upper, Lower;
  } Pairs[] = {{U'A', U'a'}, {U'Ä', U'ä'}, {U'Σ', U'σ'}, {U'Ж', U'ж'}, {U'Ａ', U'ａ'}, {U'中', U'中'}, {U'1', U'1'}};
  for (const auto& P : Pairs) EXPECT_EQ(LowerChar(P.Upper), P.Lower) << static_cast<uint32_t>(P.Upper);
  for (char32_t C : {U'a', U'Z', U'9', U'中', U'é', U'ж'}) EXPECT_TRUE(IsLetterOrDigit(C)) << static_cast<uint32_t>(C);
  for (char32_t C : {U' ', U'-', U'。', U'，', U'\0'}) EXPECT_FALSE(IsLetterOrDigit(C)) << static_cast<uint32_t>(C);
  EXPECT_FALSE(AnsiIsSingleByte());  // code page 936
}

TEST(WinFileTime, LocalTimeFollowsTheZoneAndItsDaylightSaving) {
  TIME_ZONE_INFORMATION Zone;
  GetTimeZoneInformation(&Zone);
  ASSERT_EQ(Zone.Bias, -60) << "the test runs with TZ=Europe/Berlin";
  // 2024-01-01 00:00 UTC is 01:00 in Berlin; 2024-07-01 00:00 UTC is 02:00.
  using namespace std::chrono;
  const auto At = [](year_month_day Date, milliseconds OfDay = {}) { return TLocalTime{local_days{Date} + OfDay}; };
  EXPECT_EQ(LocalTimeOf(FileTimeOfUnix(1704067200, 0)), At(2024y / 1 / 1, 1h));
  EXPECT_EQ(LocalTimeOf(FileTimeOfUnix(1719792000, 250'000'000)), At(2024y / 7 / 1, 2h + 250ms));
  for (TLocalTime Value : {At(2023y / 3 / 15, 23h + 59min), At(2024y / 7 / 1, 12h + 250ms), At(1999y / 12 / 31)}) {
    EXPECT_EQ(LocalTimeOf(FileTimeOfLocal(Value)), Value);
  }
  EXPECT_GT(LocalTimeOf(FileTimeOfWinTicks(UINT64_MAX)), At(year{30000} / 1 / 1));  // clamped, not wrapped
}

TEST(WinPathNames, FoldersAreAbsoluteWithOneBackslash) {
  EXPECT_EQ(PathDelimiter, '\\');
  EXPECT_EQ(AbsoluteFolderPath("C:\\a\\.\\b\\..\\c"), "C:\\a\\c\\");
  EXPECT_EQ(AbsoluteFolderPath("c:/x//y/"), "c:\\x\\y\\");
  EXPECT_EQ(AbsoluteFolderPath("C:\\"), "C:\\");
  EXPECT_EQ(AbsoluteFolderPath("C:\\数据\\"), "C:\\数据\\");
  const std::string Here = AbsoluteFolderPath(".");
  EXPECT_EQ(Here.substr(1, 2), ":\\");
  EXPECT_EQ(Here.back(), '\\');
  EXPECT_FALSE(HomeFolder().empty());
}

}  // namespace
