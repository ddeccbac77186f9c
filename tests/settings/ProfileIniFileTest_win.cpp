// The private-profile ini file on Windows (run under wine by ./test.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "settings/ZelkProfileIniFile_win.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under the temporary folder, removed with its files.
class ProfileIniTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and a millisecond tick count make the folder name unlikely to clash between
    // runs or parallel test processes.
    FFolder = fs::temp_directory_path() /
              (L"zelk-ini-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()));
    fs::create_directories(FFolder);
  }
  void TearDown() override {
    std::error_code Ec;
    fs::remove_all(FFolder, Ec);
  }
  // A path in UTF-8, as the store takes it.
  std::string PathOf(const std::wstring& Name) const {
    // u8string holds char8_t, so its bytes are copied one by one into a std::string.
    const std::u8string Text = (FFolder / Name).u8string();
    return std::string(Text.begin(), Text.end());
  }
  std::string Bytes(const std::wstring& Name) const {
    std::ifstream In(FFolder / Name, std::ios::binary);
    // Reads every byte with no newline translation; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  void WriteBytes(const std::wstring& Name, const std::string& Text) const {
    // The temporary stream is flushed and closed at the end of this statement, before the test
    // opens the file.
    std::ofstream(FFolder / Name, std::ios::binary) << Text;
  }

  fs::path FFolder;
};

TEST_F(ProfileIniTest, MissingFileSectionAndKeyGiveTheDefaults) {
  // The file is never written, so every read falls back to its default.
  const TZelkProfileIniFile Ini(PathOf(L"none.ini"));
  EXPECT_EQ(Ini.ReadString("General", "Name", "dflt"), "dflt");
  EXPECT_EQ(Ini.ReadInteger("General", "Count", 7), 7);
  EXPECT_TRUE(Ini.ReadBool("General", "Flag", true));
  EXPECT_TRUE(Ini.ReadSection("General").empty());
  EXPECT_FALSE(fs::exists(FFolder / L"none.ini"));  // reading creates nothing
}

TEST_F(ProfileIniTest, TypedValuesRoundTrip) {
  TZelkProfileIniFile Ini(PathOf(L"zelksearch.ini"));
  Ini.WriteString("General", "Folder", "C:\\数据\\项目");
  Ini.WriteInteger("Window", "Left", -3);
  Ini.WriteBool("General", "On", true);
  Ini.WriteBool("General", "Off", false);
  Ini.WriteString("General", "Empty", "");
  // Section and key are given in other letter case than written and still match.
  EXPECT_EQ(Ini.ReadString("general", "FOLDER", ""), "C:\\数据\\项目");  // names ignore letter case
  EXPECT_EQ(Ini.ReadInteger("Window", "Left", 0), -3);
  EXPECT_TRUE(Ini.ReadBool("General", "On", false));
  EXPECT_FALSE(Ini.ReadBool("General", "Off", true));
  EXPECT_EQ(Ini.ReadString("General", "Empty", "dflt"), "");  // present, though empty
  // The section's key names come back in the order they were first written.
  EXPECT_EQ(Ini.ReadSection("General"), (std::vector<std::string>{"Folder", "On", "Off", "Empty"}));
}

TEST_F(ProfileIniTest, IntegersAndBooleansAsStored) {
  // The file is written as raw bytes with CRLF line ends, as a file made elsewhere would be.
  WriteBytes(L"typed.ini",
             "[S]\r\nFive=5\r\nZero=0\r\nText=abc\r\nHex=$1F\r\nHex2=0x10\r\nBig=99999999999\r\n"
             "Quoted=\"a b\"\r\nBlanks =  x  \r\n");
  const TZelkProfileIniFile Ini(PathOf(L"typed.ini"));
  EXPECT_TRUE(Ini.ReadBool("S", "Five", false));
  EXPECT_FALSE(Ini.ReadBool("S", "Zero", true));
  EXPECT_TRUE(Ini.ReadBool("S", "Text", true));
  // "abc" is not a number, so ReadInteger gives its default 42.
  EXPECT_EQ(Ini.ReadInteger("S", "Text", 42), 42);
  // "$1F" is read as hexadecimal 31 and "0x10" as 16.
  EXPECT_EQ(Ini.ReadInteger("S", "Hex", 0), 31);
  EXPECT_EQ(Ini.ReadInteger("S", "Hex2", 0), 16);
  // 99999999999 exceeds 2147483647, the largest 32-bit signed integer, so the default -1 comes
  // back.
  EXPECT_EQ(Ini.ReadInteger("S", "Big", -1), -1);       // beyond 32 bits
  EXPECT_EQ(Ini.ReadString("S", "Quoted", ""), "a b");  // one pair of quotes goes
  // The blanks after the key name and around the value are dropped, so "Blanks" finds the line and
  // gives "x".
  EXPECT_EQ(Ini.ReadString("S", "Blanks", ""), "x");
}

TEST_F(ProfileIniTest, ValuesReadBackExactlyAsWritten) {
  TZelkProfileIniFile Ini(PathOf(L"exact.ini"));
  // Each value overwrites the same key; leading and trailing blanks, quotes, "=", ";" and non-ANSI
  // text must come back unchanged.
  for (const std::string Value : {" lead", "trail ", "\"quoted\"", "'single'", "a=b;c", "ก ไทย 😀"}) {
    Ini.WriteString("S", "K", Value);
    EXPECT_EQ(Ini.ReadString("S", "K", "?"), Value);
  }
  // A new file is UTF-16 with a byte-order mark, so text outside the ANSI
  // code page (Thai, an emoji under code page 936) is kept.
  EXPECT_EQ(Bytes(L"exact.ini").substr(0, 2), "\xFF\xFE");
}

TEST_F(ProfileIniTest, WritesThatWouldBreakTheFileAreRefused) {
  TZelkProfileIniFile Ini(PathOf(L"safe.ini"));
  Ini.WriteString("S", "K", "kept");
  const std::string Before = Bytes(L"safe.ini");
  const struct {
    const char *Section, *Key, *Value;
  } Refused[] = {{"S", "K", "two\r\nlines"}, {"S", "K", "a\nb"}, {"S", "K=", "v"}, {"S", "[K", "v"},
                 {"S", ";K", "v"},           {"S]", "K", "v"},   {"", "K", "v"},   {"S", "", "v"}};
  for (const auto& Case : Refused) {
    EXPECT_THROW(Ini.WriteString(Case.Section, Case.Key, Case.Value), EProfileIniError) << Case.Key;
  }
  // Refused writes must leave the file byte for byte as before.
  EXPECT_EQ(Bytes(L"safe.ini"), Before);
  EXPECT_EQ(Ini.ReadString("S", "K", ""), "kept");
}

TEST_F(ProfileIniTest, AnUnwritablePlaceThrowsNamingTheFile) {
  // The folder does not exist, so the write cannot create the file.
  TZelkProfileIniFile Ini(PathOf(L"no-such-folder\\zelksearch.ini"));
  try {
    Ini.WriteString("S", "K", "v");
    FAIL() << "the write did not fail";
  } catch (const EProfileIniError& Error) {
    // The error text must name the file.
    EXPECT_NE(std::string(Error.what()).find("zelksearch.ini"), std::string::npos);
  }
}

TEST_F(ProfileIniTest, AnExistingAnsiFileIsReadInTheAnsiCodePage) {
  // The bytes below are read in code page 936, so the test stops under any other.
  ASSERT_EQ(GetACP(), 936u) << "the tests run under a simplified-Chinese locale";
  WriteBytes(L"ansi.ini", "[\xB2\xE9\xD5\xD2]\r\n\xC3\xFB=\xD6\xD0\xCE\xC4\r\n");  // [查找] 名=中文 in GBK
  TZelkProfileIniFile Ini(PathOf(L"ansi.ini"));
  EXPECT_EQ(Ini.ReadString("查找", "名", ""), "中文");
  // A key added to an existing ANSI file joins the section after the one already there, and the
  // file keeps its encoding.
  Ini.WriteString("查找", "另", "值");
  EXPECT_EQ(Ini.ReadSection("查找"), (std::vector<std::string>{"名", "另"}));
  EXPECT_NE(Bytes(L"ansi.ini").substr(0, 2), "\xFF\xFE");  // stays ANSI
}

TEST_F(ProfileIniTest, TwoFilesKeepSeparateSettings) {
  TZelkProfileIniFile First(PathOf(L"a.ini"));
  // Each object writes only its own file.
  TZelkProfileIniFile Second(PathOf(L"b.ini"));
  First.WriteString("S", "K", "first");
  Second.WriteString("S", "K", "second");
  EXPECT_EQ(First.ReadString("S", "K", ""), "first");
  EXPECT_EQ(Second.ReadString("S", "K", ""), "second");
}

}  // namespace
