// The archive reader: members in every encoding and format, names, nesting,
// and hostile archives (bombs, damage, encryption). Fixtures are written at
// test time (ArchiveFixtures.h).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveFixtures.h"
#include "extract/ArchiveMembers.h"
#include "extract/ArchiveText.h"
#include "search/TempFolder.h"
#include "support/FuzzMutations.h"

namespace zelk {

// Readable failures: the names and the start of each part's bytes, escaped.
void PrintTo(const TExtractedPart& Part, std::ostream* Out) {
  *Out << "{";
  // Each member name is followed by "|", so the chain {"a.zip", "b.txt"} prints as a.zip|b.txt|
  // before the byte count.
  for (const std::string& Member : Part.Members) *Out << Member << "|";
  *Out << " " << Part.Bytes.size() << " bytes \"";
  // Only the first 40 bytes are shown. Printable ASCII goes out as is and any other byte as \x and
  // its hex value; the value is masked with 0xFF because char may be signed. std::dec then puts
  // the stream back to decimal, or the next part's byte count would print in hexadecimal.
  for (char C : Part.Bytes.substr(0, 40)) {
    if (C >= 0x20 && C < 0x7F)
      *Out << C;
    else
      *Out << "\\x" << std::hex << (static_cast<unsigned>(C) & 0xFF) << std::dec;
  }
  *Out << "\"}";
}

// gtest finds these PrintTo overloads by argument-dependent lookup, since they sit in namespace
// zelk beside the types. A failing EXPECT_EQ on whole results therefore prints the status number,
// the reason and every part.
void PrintTo(const TExtractResult& Result, std::ostream* Out) {
  *Out << "status " << static_cast<int>(Result.Status) << " (" << Result.Why << ")";
  for (const TExtractedPart& Part : Result.Parts) {
    *Out << " ";
    PrintTo(Part, Out);
  }
}

}  // namespace zelk

using namespace zelk;
using namespace zelk::test;

namespace {

// 1 << 20 = 1048576 bytes, so 4 * MiB is a limit of 4194304 bytes.
constexpr uint64_t MiB = uint64_t{1} << 20;

// A nested reader that records its calls; archives it reads with the archive
// reader, other documents give "text of NAME".
class TRecordingNested {
public:
  // The limits are kept so that an archive found inside another is read under the same limits as
  // the outer one.
  explicit TRecordingNested(TExtractLimits Limits = {}) : FLimits(Limits) {}

  const TNestedReader& Reader() const { return FReader; }
  const std::vector<std::pair<std::string, unsigned>>& Calls() const { return FCalls; }

private:
  // Records the name and depth first, so the calls appear in the order the reader asks. A member
  // whose name marks it as an archive goes back to the real archive reader with FReader, so deeper
  // members return through this same recorder. Any other document gets one part with no member
  // names; the archive reader is expected to put the member's own name in front.
  TExtractResult Read(std::string_view Name, std::string_view Bytes, unsigned Depth) {
    FCalls.emplace_back(std::string(Name), Depth);
    if (DocumentKindOf(Name) == TDocumentKind::Archive)
      return ExtractArchiveBytes(Name, Bytes, FLimits, Depth, FReader);
    return {TExtractStatus::Ok, "", {{{}, "text of " + std::string(Name)}}};
  }

  TExtractLimits FLimits;
  std::vector<std::pair<std::string, unsigned>> FCalls;
  // The lambda captures this, so the object must stay where it was built, because a copy would
  // still call Read on the original. It is declared after FLimits and FCalls, which Read uses.
  TNestedReader FReader = [this](std::string_view Name, std::string_view Bytes, unsigned Depth) {
    return Read(Name, Bytes, Depth);
  };
};

// The sum of all parts' byte counts, which is the amount MaxText bounds.
uint64_t TextSize(const TExtractResult& Result) {
  uint64_t Size = 0;
  for (const TExtractedPart& Part : Result.Parts) Size += Part.Bytes.size();
  return Size;
}

// Reads Archive both from memory and from a file of that name.
TExtractResult ReadBothWays(const std::string& Name, const std::string& Archive, const TExtractLimits& Limits = {}) {
  // One recorder serves both reads, so its Calls hold both rounds. The results must be equal in
  // status, reason and parts, which checks that reading from memory and from a file agree.
  TRecordingNested Nested(Limits);
  TExtractResult FromMemory = ExtractArchiveBytes(Name, Archive, Limits, 0, Nested.Reader());
  TTempFolder Folder;
  // The archive is written under the same Name, so the file read sees the same suffix as the
  // memory read.
  TExtractResult FromFile = ExtractArchiveFile(Folder.Write(Name, Archive), Limits, Nested.Reader());
  EXPECT_EQ(FromMemory, FromFile) << Name;
  return FromMemory;
}

const std::string ChineseLines = "压缩包里的中文短语\n第二行 ASCII phrase\n";

TEST(ArchiveTextTest, MembersKeepTheirBytesInEveryFormat) {
  const std::string Gb = Gb18030(ChineseLines);
  const std::string Utf16 = Utf16LeWithMark(ChineseLines);
  struct TCase {
    std::string Name;
    std::string Archive;
    std::vector<TExtractedPart> Parts;
  };
  // The expected parts show what the reader drops or renames. Folders and the symbolic link give
  // no part, an empty file gives a part with empty bytes, and "./a.txt" is listed as "a.txt". A
  // lone compressed file is named by CompressedContentName, so "notes.txt.gz" becomes "notes.txt".
  // Member bytes come back unconverted, whether GB18030 or UTF-16.
  const std::vector<TCase> Cases = {
      {"gb18030.zip",
       WriteZip({ZipMember("说明.txt", Gb), ZipMember("docs/", ""), ZipMember("docs/ascii.txt", "plain\n")}),
       {{{"说明.txt"}, Gb}, {{"docs/ascii.txt"}, "plain\n"}}},
      {"utf16.tar.gz",
       WriteTar(TFilter::Gzip, {{"notes/", ""}, {"notes/utf16.txt", Utf16}, {"link->notes/utf16.txt", ""}}),
       {{{"notes/utf16.txt"}, Utf16}}},
      {"utf8.7z",
       Write7z({{"文档/", ""}, {"文档/utf8.txt", ChineseLines}, {"empty.txt", ""}}),
       {{{"文档/utf8.txt"}, ChineseLines}, {{"empty.txt"}, ""}}},
      {"utf8.tar.xz",
       WriteTar(TFilter::Xz, {{"./a.txt", ChineseLines}, {"b.txt", "b\n"}}),
       {{{"a.txt"}, ChineseLines}, {{"b.txt"}, "b\n"}}},
      {"utf8.tar.zst", WriteTar(TFilter::Zstd, {{"中文名.txt", ChineseLines}}), {{{"中文名.txt"}, ChineseLines}}},
      {"utf8.TAR.BZ2", WriteTar(TFilter::Bzip2, {{"a.txt", ChineseLines}}), {{{"a.txt"}, ChineseLines}}},
      {"plain.tar", WriteTar(TFilter::None, {{"a.txt", Gb}}), {{{"a.txt"}, Gb}}},
      {"notes.txt.gz", WriteCompressed(TFilter::Gzip, Gb), {{{"notes.txt"}, Gb}}},
      {"notes.txt.bz2", WriteCompressed(TFilter::Bzip2, Utf16), {{{"notes.txt"}, Utf16}}},
      {"notes.txt.xz", WriteCompressed(TFilter::Xz, ChineseLines), {{{"notes.txt"}, ChineseLines}}},
      {"notes.txt.zst", WriteCompressed(TFilter::Zstd, ChineseLines), {{{"notes.txt"}, ChineseLines}}},
      // A tar archive named as a single compressed file is still read as one.
      {"named-wrong.gz", WriteTar(TFilter::Gzip, {{"a.txt", "a\n"}}), {{{"a.txt"}, "a\n"}}},
  };
  for (const TCase& Case : Cases) {
    const TExtractResult Result = ReadBothWays(Case.Name, Case.Archive);
    EXPECT_EQ(Result.Status, TExtractStatus::Ok) << Case.Name << ": " << Result.Why;
    EXPECT_EQ(Result.Parts, Case.Parts) << Case.Name;
  }
}

TEST(ArchiveTextTest, ZipNamesWithoutTheUtf8FlagAreCodePage936) {
  const std::string Archive = WriteZip({
      ZipMember("\xB1\xA8\xB8\xE6.txt", "gbk\n", false),  // "报告.txt" in GBK, no flag
      ZipMember("数据.txt", "utf8\n", true),
      ZipMember("数据.md", "no flag\n", false),  // UTF-8 bytes without the flag: read as GBK
      ZipMember("\x81\x20.txt", "invalid gbk\n", false),
      ZipMember("\xFF.txt", "invalid utf8\n", true),
  });
  // Only the names change. Unflagged names are read in the legacy code page, so the UTF-8 bytes of
  // "数据" come out as "鏁版嵁". Bytes valid in neither encoding become U+FFFD, and a flagged name that
  // is not valid UTF-8 gets U+FFFD for each bad byte.
  const TExtractResult Result = ReadBothWays("names.zip", Archive);
  ASSERT_EQ(Result.Parts.size(), 5u) << Result.Why;
  EXPECT_EQ(Result.Parts[0].Members, std::vector<std::string>{"报告.txt"});
  EXPECT_EQ(Result.Parts[1].Members, std::vector<std::string>{"数据.txt"});
  EXPECT_EQ(Result.Parts[2].Members, std::vector<std::string>{"鏁版嵁.md"});
  EXPECT_EQ(Result.Parts[3].Members, std::vector<std::string>{"\uFFFD .txt"});
  EXPECT_EQ(Result.Parts[4].Members, std::vector<std::string>{"\uFFFD.txt"});
}

TEST(ArchiveTextTest, DocumentsAndArchivesInsideGoToTheNestedReader) {
  const std::string Inner = WriteTar(TFilter::Gzip, {{"deep.txt", ChineseLines}});
  const std::string Archive = WriteZip({
      ZipMember("docs/报告.DOCX", "PK fake document"),
      ZipMember("inner.tgz", Inner),
      ZipMember("readme.txt", "hello\n"),
  });
  TRecordingNested Nested;
  // Read at depth 0, the outer zip hands its document and its tgz to the nested reader at depth 1.
  // readme.txt never reaches the nested reader, and deep.txt comes back with both names in its
  // chain.
  const TExtractResult Result = ExtractArchiveBytes("outer.zip", Archive, {}, 0, Nested.Reader());
  EXPECT_EQ(Result.Status, TExtractStatus::Ok) << Result.Why;
  const std::vector<TExtractedPart> Expected = {
      {{"docs/报告.DOCX"}, "text of docs/报告.DOCX"},
      {{"inner.tgz", "deep.txt"}, ChineseLines},
      {{"readme.txt"}, "hello\n"},
  };
  EXPECT_EQ(Result.Parts, Expected);
  const std::vector<std::pair<std::string, unsigned>> Calls = {{"docs/报告.DOCX", 1}, {"inner.tgz", 1}};
  EXPECT_EQ(Nested.Calls(), Calls);
}

TEST(ArchiveTextTest, MemberThatIsNoDocumentAfterAllIsSearchedAsItIs) {
  // Both members have archive names but no archive content. Each is kept as a plain part with its
  // own bytes, and the outer archive still reads as Ok.
  const std::string Archive = WriteZip({ZipMember("fake.zip", "just text\n"), ZipMember("plain.gz", "not gzip\n")});
  const TExtractResult Result = ReadBothWays("outer.zip", Archive);
  EXPECT_EQ(Result.Status, TExtractStatus::Ok) << Result.Why;
  const std::vector<TExtractedPart> Expected = {{{"fake.zip"}, "just text\n"}, {{"plain.gz"}, "not gzip\n"}};
  EXPECT_EQ(Result.Parts, Expected);
}

TEST(ArchiveTextTest, NestingStopsBelowTheDepthLimit) {
  // outer.zip > a.zip > b.zip > c.zip > d.zip: d.zip would lie 4 deep. Each
  // X.zip lies beside X.txt.
  std::string Archive = WriteZip({ZipMember("e.txt", "level 4\n")});
  // The archive is built inside out. Each round wraps the archive so far as Level.zip beside
  // Level.txt, so after "a" the outermost archive holds a.zip and a.txt.
  for (const std::string Level : {"d", "c", "b", "a"})
    Archive = WriteZip({ZipMember(Level + ".zip", Archive), ZipMember(Level + ".txt", Level + "\n")});
  TRecordingNested Nested;
  const TExtractResult Result = ExtractArchiveBytes("outer.zip", Archive, {}, 0, Nested.Reader());

  // One refused level makes the whole result Unreadable, yet every readable part is kept. Each
  // archive lists its zip before its txt, so the deeper parts come first in Expected.
  EXPECT_EQ(Result.Status, TExtractStatus::Unreadable);
  EXPECT_NE(Result.Why.find("d.zip: nested deeper than 3 levels"), std::string::npos) << Result.Why;
  const std::vector<TExtractedPart> Expected = {
      {{"a.zip", "b.zip", "c.zip", "d.txt"}, "d\n"},
      {{"a.zip", "b.zip", "c.txt"}, "c\n"},
      {{"a.zip", "b.txt"}, "b\n"},
      {{"a.txt"}, "a\n"},
  };
  EXPECT_EQ(Result.Parts, Expected);
  // The nested reader sees depths 1 to 3 only. d.zip would lie at depth 4 and is refused before
  // any call is made for it.
  const std::vector<std::pair<std::string, unsigned>> Calls = {{"a.zip", 1}, {"b.zip", 2}, {"c.zip", 3}};
  EXPECT_EQ(Nested.Calls(), Calls);
  // Handed an archive deeper than the limit, the reader refuses it.
  EXPECT_EQ(ExtractArchiveBytes("e.zip", Archive, {}, 4, Nested.Reader()).Status, TExtractStatus::Unreadable);
}

TEST(ArchiveTextTest, BombsStopAtTheLimits) {
  // 0x80000000 is 2 GiB, the size truly unpacked. Deflated to about a thousandth, it packs to some
  // 2 MiB.
  const TZipEntry Honest = ZeroBombMember("zeros.txt", 2048, 0x80000000u);  // 2 GiB, a few MB packed
  const TZipEntry Liar = ZeroBombMember("zeros.txt", 2048, 1000);           // claims 1000 bytes
  const std::string Bomb = WriteZip({Honest});
  struct TCase {
    std::string What;
    std::string Archive;
    TExtractLimits Limits;
    std::string Why;
  };
  // The liar's claim of 1000 bytes gives the same reason as the honest header, so the limits count
  // bytes as they unpack, not the header's claim. The nested member case uses 4 MiB rather than 1
  // because bomb.zip, some 2 MiB packed, must itself pass as a member of the outer zip.
  const std::vector<TCase> Cases = {
      {"text limit", Bomb, {}, "zeros.txt: text of the archive beyond 64 MiB"},
      {"size that lies", WriteZip({Liar}), {}, "zeros.txt: text of the archive beyond 64 MiB"},
      {"nested", WriteZip({ZipMember("bomb.zip", Bomb)}), {}, "bomb.zip: zeros.txt: text of the archive beyond 64 MiB"},
      {"member limit",
       WriteZip({Honest, ZipMember("after.txt", "after\n")}),
       {.MaxMemberSize = 1 * MiB},
       "zeros.txt: larger than 1 MiB unpacked"},
      {"nested member limit",
       WriteZip({ZipMember("bomb.zip", Bomb)}),
       {.MaxMemberSize = 4 * MiB},
       "bomb.zip: zeros.txt: larger than 4 MiB unpacked"},
  };
  for (const TCase& Case : Cases) {
    // The recorder gets the case's limits, so nested bombs are held to the same bounds.
    TRecordingNested Nested(Case.Limits);
    const TExtractResult Result = ExtractArchiveBytes("bomb.zip", Case.Archive, Case.Limits, 0, Nested.Reader());
    EXPECT_EQ(Result.Status, TExtractStatus::TooLarge) << Case.What;
    EXPECT_EQ(Result.Why, Case.Why) << Case.What;
    // A single part remains: the cut zeros.txt. After the stop, after.txt is no longer read.
    ASSERT_EQ(Result.Parts.size(), 1u) << Case.What;
    // The kept text lies within 4096 bytes below the smaller of the two limits. In the member
    // limit case that is between 1 MiB - 4096 and 1 MiB.
    EXPECT_LE(TextSize(Result), std::min(Case.Limits.MaxText, Case.Limits.MaxMemberSize)) << Case.What;
    EXPECT_GE(TextSize(Result), std::min(Case.Limits.MaxText, Case.Limits.MaxMemberSize) - 4096) << Case.What;
  }
}

TEST(ArchiveTextTest, CountlessEmptyMembersAreBounded) {
  std::vector<TZipEntry> Entries;
  // The names differ so that no two members are duplicates.
  for (int I = 0; I < 5000; ++I) Entries.push_back(ZipMember("e" + std::to_string(I), ""));
  const TExtractLimits Limits{.MaxText = 64 * 1024};
  TRecordingNested Nested(Limits);
  const TExtractResult Result = ExtractArchiveBytes("empty.zip", WriteZip(Entries), Limits, 0, Nested.Reader());
  EXPECT_EQ(Result.Status, TExtractStatus::TooLarge);
  EXPECT_GT(Result.Parts.size(), 100u);
  // The members add no bytes, yet 5000 of them exceed a 64 KiB limit with between 101 and 511
  // parts kept. So each member counts against MaxText by itself, and 65536 / 128 = 512 parts is
  // the bound tested.
  EXPECT_LT(Result.Parts.size(), 64u * 1024 / 128);
}

TEST(ArchiveTextTest, TextLimitCutsAtALineEnd) {
  std::string Lines;
  for (int I = 0; I < 200; ++I) Lines += "第 " + std::to_string(I) + " 行\n";
  const TExtractLimits Limits{.MaxText = 1000};
  const TExtractResult Result =
      ReadBothWays("lines.tar.gz", WriteTar(TFilter::Gzip, {{"a.txt", "a\n"}, {"lines.txt", Lines}}), Limits);
  EXPECT_EQ(Result.Status, TExtractStatus::TooLarge);
  ASSERT_EQ(Result.Parts.size(), 2u);
  const std::string& Cut = Result.Parts[1].Bytes;
  EXPECT_LE(TextSize(Result), 1000u);
  EXPECT_GT(Cut.size(), 600u);
  EXPECT_EQ(Cut, Lines.substr(0, Cut.size()));
  EXPECT_EQ(Cut.back(), '\n');
}

TEST(ArchiveTextTest, DamagedArchivesKeepWhatCameBefore) {
  // Digits that do not pack well, so that a cut falls inside them, and more
  // than libarchive unpacks ahead of the reading (64 KiB).
  std::string Second;
  for (uint32_t Seed = 1; Second.size() < 200000; Seed = Seed * 1103515245u + 12345u) Second += std::to_string(Seed);
  const std::string Zip = WriteZip({ZipMember("first.txt", "first\n"), ZipMember("second.txt", Second)});
  // This is the offset just past the 10-byte name "second.txt" in the local header, which precedes
  // the member's data. A cut 5000 bytes later falls inside that data.
  const size_t SecondData = Zip.find("second.txt") + 10;
  const std::string TarGz = WriteTar(TFilter::Gzip, {{"first.txt", "first\n"}, {"second.txt", Second}});
  struct TCase {
    std::string Name;
    std::string Archive;
    std::vector<TExtractedPart> Parts;
  };
  // A member whose data is cut gives no part, not a partial one. A cut inside the first header
  // leaves no part at all.
  const std::vector<TCase> Cases = {
      {"cut in the data.zip", Zip.substr(0, SecondData + 5000), {{{"first.txt"}, "first\n"}}},
      {"cut in a header.zip", Zip.substr(0, 20), {}},
      {"cut.tar.gz", TarGz.substr(0, TarGz.size() * 3 / 4), {{{"first.txt"}, "first\n"}}},
  };
  for (const TCase& Case : Cases) {
    const TExtractResult Result = ReadBothWays(Case.Name, Case.Archive);
    EXPECT_EQ(Result.Status, TExtractStatus::Unreadable) << Case.Name;
    EXPECT_FALSE(Result.Why.empty()) << Case.Name;
    EXPECT_EQ(Result.Parts, Case.Parts) << Case.Name << ": " << Result.Why;
  }
}

TEST(ArchiveTextTest, EncryptedMembersAreSkippedWithTheReason) {
  const std::string Archive = WriteZip({EncryptedZipMember("secret.txt"), ZipMember("open.txt", "open\n")});
  // The encrypted member is skipped and named in the reason, while the open member after it is
  // still read.
  const TExtractResult Result = ReadBothWays("mixed.zip", Archive);
  EXPECT_EQ(Result.Status, TExtractStatus::Unreadable);
  EXPECT_EQ(Result.Why, "secret.txt: encrypted");
  EXPECT_EQ(Result.Parts, (std::vector<TExtractedPart>{{{"open.txt"}, "open\n"}}));
}

TEST(ArchiveTextTest, FilesThatAreNoArchivesAreSearchedAsTheyAre) {
  for (const std::string Name : {"text.zip", "text.7z", "text.tar.gz", "text.gz", "text.zst"}) {
    // Archive suffixes on plain text give NotADocument with no parts rather than Unreadable, so
    // the caller can search the file as it is.
    const TExtractResult Result = ReadBothWays(Name, "just some text, no archive\n");
    EXPECT_EQ(Result.Status, TExtractStatus::NotADocument) << Name;
    EXPECT_TRUE(Result.Parts.empty()) << Name;
  }
  // An empty file named .zip is also not a document.
  EXPECT_EQ(ReadBothWays("empty.zip", "").Status, TExtractStatus::NotADocument);
}

// Damaged archives of every format, many times over: the reader must answer
// within the limits, with member names that are valid UTF-8.
TEST(ArchiveTextTest, MutatedArchivesAreReadSafely) {
  const std::string Zip = WriteZip({ZipMember("说明.txt", Gb18030(ChineseLines)), ZipMember("\xB1\xA8.txt", "x", false),
                                    ZipMember("inner.zip", WriteZip({ZipMember("a.txt", ChineseLines)}))});
  const TMembers Members = {{"dir/", ""}, {"a.txt", ChineseLines}, {"b.docx", "PK not really"}, {"c.txt", "c\n"}};
  const std::vector<std::pair<std::string, std::string>> Samples = {
      {"m.zip", Zip},
      {"m.tar.gz", WriteTar(TFilter::Gzip, Members)},
      {"m.tar.xz", WriteTar(TFilter::Xz, Members)},
      {"m.tar", WriteTar(TFilter::None, Members)},
      {"m.7z", Write7z(Members)},
      {"m.txt.zst", WriteCompressed(TFilter::Zstd, ChineseLines)},
  };
  // The member limit is half the text limit, so both kinds of stop can occur. There are 150 rounds
  // over 6 samples, 900 inputs in all.
  const TExtractLimits Limits{.MaxText = 256 * 1024, .MaxMemberSize = 128 * 1024};
  // These byte strings are handed to the mutator to splice into the samples.
  fuzz::TMutator Mutator(2512, {"PK\x03\x04", "PK\x01\x02", "PK\x05\x06", "ustar", "7z\xBC\xAF\x27\x1C",
                                std::string("\x1F\x8B\x08\0", 4), "\xFF\xFF\xFF\xFF"});
  for (int Round = 0; Round < 150; ++Round) {
    for (const auto& [Name, Sample] : Samples) {
      const std::string Input = Mutator.Mutate(Sample);
      TRecordingNested Nested(Limits);
      const TExtractResult Result = ExtractArchiveBytes(Name, Input, Limits, 0, Nested.Reader());
      // Whatever the damage, the text stays within MaxText, and Why is empty exactly when the
      // status is Ok.
      ASSERT_LE(TextSize(Result), Limits.MaxText) << Name << " round " << Round;
      EXPECT_EQ(Result.Status == TExtractStatus::Ok, Result.Why.empty()) << Name << " round " << Round;
      for (const TExtractedPart& Part : Result.Parts) {
        // Every part names at least one member. ValidUtf8 returns valid UTF-8 unchanged, so
        // equality means each name is already valid.
        ASSERT_FALSE(Part.Members.empty()) << Name << " round " << Round;
        for (const std::string& Member : Part.Members) EXPECT_EQ(ValidUtf8(Member), Member) << Name << " " << Round;
      }
    }
  }
}

TEST(ArchiveTextTest, WhatIsNoRegularFileIsUnreadable) {
  TTempFolder Folder;
  ASSERT_EQ(mkfifo((Folder.Path() + "fifo.zip").c_str(), 0600), 0);  // opening it to read would block
  std::filesystem::create_directory(Folder.Path() + "folder.zip");
  for (const std::string Name : {"missing.zip", "fifo.zip", "folder.zip"}) {
    // An empty nested reader is passed, since none of these paths holds an archive to read. The
    // reader must report a missing path, a FIFO and a folder without waiting.
    const TExtractResult Result = ExtractArchiveFile(Folder.Path() + Name, {}, {});
    EXPECT_EQ(Result.Status, TExtractStatus::Unreadable) << Name;
    EXPECT_FALSE(Result.Why.empty()) << Name;
  }
}

}  // namespace
