// Member names and cut text of the archive reader.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ArchiveFixtures.h"
#include "extract/ArchiveMembers.h"
#include "extract/ZipDirectory.h"

using namespace zelk;

namespace {

TEST(ArchiveMembersTest, ValidUtf8ReplacesEachInvalidByte) {
  struct TCase {
    std::string In, Out;
  };
  const TCase Cases[] = {
      {"plain.txt", "plain.txt"},
      {"报告 ☃ 𝄞.txt", "报告 ☃ 𝄞.txt"},
      {"\xFF.txt", "\uFFFD.txt"},
      {"cut\xE6\x8A", "cut\uFFFD\uFFFD"},                // a sequence cut at the end
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong "/"
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"a\x80z", "a\uFFFDz"},                            // a stray trail byte
  };
  for (const TCase& Case : Cases) EXPECT_EQ(ValidUtf8(Case.In), Case.Out) << Case.In;
}

TEST(ArchiveMembersTest, NamesNotInUtf8AreReadInTheLegacyCodePage) {
  EXPECT_EQ(MemberNameToUtf8("\xB1\xA8\xB8\xE6.txt"), "报告.txt");  // GBK/GB18030
  EXPECT_EQ(MemberNameToUtf8("报告.txt"), "报告.txt");
  EXPECT_EQ(MemberNameToUtf8("\x81\x20.txt"), "\uFFFD .txt");  // neither: U+FFFD
}

TEST(ArchiveMembersTest, CompressedContentNameDropsTheSuffix) {
  struct TCase {
    std::string File;
    std::optional<std::string> Content;
  };
  const TCase Cases[] = {
      {"notes.txt.gz", "notes.txt"},
      {"/home/u/logs/app.LOG.XZ", "app.LOG"},
      {"dir/a.bz2", "a"},
      {"报告.docx.zst", "报告.docx"},
      {".gz", ".gz"},
      {"x.tar.gz", std::nullopt},
      {"x.TGZ", std::nullopt},
      {"x.tar.zst", std::nullopt},
      {"x.tbz2", std::nullopt},
      {"x.txz", std::nullopt},
      {"x.zip", std::nullopt},
      {"x.7z", std::nullopt},
      {"gz", std::nullopt},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(CompressedContentName(Case.File), Case.Content) << Case.File;
}

TEST(ArchiveMembersTest, LineEndPrefixKeepsWholeLinesAndCharacters) {
  using namespace std::string_literals;
  struct TCase {
    std::string Bytes;
    size_t MaxSize;
    size_t Prefix;
  };
  const TCase Cases[] = {
      {"one\ntwo\nthree", 100, 13},      // all of it fits
      {"one\ntwo\nthree", 10, 8},        // after "two\n"
      {"one\ntwo\nthree", 8, 8},         // exactly at a line end
      {"中文中文", 7, 6},                // no line end: a cut "文" is dropped
      {"abcdef", 4, 4},                  // no line end, whole characters
      {"\377\376a\0\n\0b\0c\0"s, 9, 6},  // UTF-16LE: after "a\n"
      {"\377\376a\0b\0c\0"s, 7, 6},      // UTF-16LE without a line end: even
      {"\376\377\0a\0\n\0b"s, 7, 6},     // UTF-16BE: after "a\n"
      {"\377\376A\n\0B"s, 6, 6},         // UTF-16LE: 0A 00 at an odd offset is no line end
  };
  for (const TCase& Case : Cases) EXPECT_EQ(LineEndPrefix(Case.Bytes, Case.MaxSize), Case.Prefix) << Case.Bytes;
}

TEST(ArchiveMembersTest, ZipDirectoryGivesRawNamesInTheOrderOfTheArchive) {
  using namespace zelk::test;
  const std::string Zip = WriteZip({ZipMember("\xB1\xA8\xB8\xE6.txt", "a", false), ZipMember("数据.txt", "b"),
                                    ZipMember("\x81\x20\xFF.txt", "c", false)});
  // Data before the archive (a self-extractor's program) moves every offset.
  const auto Names = ZipDirectoryNames("#!/bin/sh\nexit 0\n" + Zip);
  ASSERT_TRUE(Names.has_value());
  ASSERT_EQ(Names->size(), 3u);
  EXPECT_EQ(ZipNameToUtf8((*Names)[0]), "报告.txt");
  EXPECT_EQ(ZipNameToUtf8((*Names)[1]), "数据.txt");
  EXPECT_TRUE((*Names)[1].Utf8);
  EXPECT_EQ(ZipNameToUtf8((*Names)[2]), "\uFFFD \uFFFD.txt");
  EXPECT_EQ(ZipNameToUtf8({"\xE6\x95\xB0\xE6\x8D\xAE", false}), "鏁版嵁");  // UTF-8 bytes, no flag: GBK
  EXPECT_EQ(ZipNameToUtf8({"\xE6\x95", true}), "\uFFFD\uFFFD");

  EXPECT_FALSE(ZipDirectoryNames(Zip.substr(0, Zip.size() - 5)).has_value());  // the end record cut
  EXPECT_FALSE(ZipDirectoryNames("").has_value());
}

}  // namespace
