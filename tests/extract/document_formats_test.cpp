// The format readers against generated documents (make_document_fixtures.py):
// each format's phrases, a phrase split by formatting, paragraphs and cells
// kept apart; damaged and hostile files refused without a crash.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ArchiveFixtures.h"
#include "extract/Extract.h"

namespace zelk {
namespace {

// The three bytes of the UTF-8 byte-order mark, which every document's text is expected to begin
// with.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// ZELK_DOCUMENT_FIXTURES is a macro giving the folder of the generated documents.
std::string FixturePath(std::string_view Name) { return std::string(ZELK_DOCUMENT_FIXTURES) + "/" + std::string(Name); }

// If the file is missing the stream fails and the two iterators compare equal, so the result is an
// empty string rather than an error.
std::string ReadFixture(std::string_view Name) {
  std::ifstream Stream(FixturePath(Name), std::ios::binary);
  return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

// getline drops each "\n". A last line without a newline is still kept, and a text ending in "\n"
// gives no empty line after it.
std::vector<std::string> LinesOf(std::string_view Text) {
  std::vector<std::string> Lines;
  std::istringstream Stream{std::string(Text)};
  for (std::string Line; std::getline(Stream, Line);) Lines.push_back(Line);
  return Lines;
}

// B defaults to empty, and find("") returns 0 on any line, so a call with only A checks A alone.
bool OnOneLine(const std::vector<std::string>& Lines, std::string_view A, std::string_view B = {}) {
  return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& Line) {
    return Line.find(A) != std::string::npos && Line.find(B) != std::string::npos;
  });
}

size_t CountOf(std::string_view Text, std::string_view Phrase) {
  size_t Count = 0;
  // Searching again from At + 1 counts overlapping matches, so "aa" in "aaa" counts 2.
  for (size_t At = Text.find(Phrase); At != std::string_view::npos; At = Text.find(Phrase, At + 1)) ++Count;
  return Count;
}

// Whether Text is well-formed UTF-8 (a cut never splits a character).
bool IsValidUtf8(std::string_view Text) {
  for (size_t I = 0; I < Text.size();) {
    const auto Lead = static_cast<unsigned char>(Text[I]);
    // The length comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3
    // and 11110xxx 4. A stray continuation byte or any other lead gives 0 and fails.
    const size_t Length = Lead < 0x80           ? 1
                          : (Lead >> 5) == 0x6  ? 2
                          : (Lead >> 4) == 0xE  ? 3
                          : (Lead >> 3) == 0x1E ? 4
                                                : 0;
    // A sequence running past the end fails, which is what a cut inside a character would leave.
    if (Length == 0 || I + Length > Text.size()) return false;
    for (size_t K = 1; K < Length; ++K)
      if ((static_cast<unsigned char>(Text[I + K]) & 0xC0) != 0x80) return false;
    I += Length;
  }
  return true;
}

enum class TSource { File, Bytes };

TExtractResult Extract(std::string_view Name, TSource Source, const TExtractLimits& Limits = {}) {
  // File reads the fixture by path; Bytes reads it into memory first, so each format is tested
  // both ways.
  if (Source == TSource::File) return ExtractFile(FixturePath(Name), Limits);
  return ExtractBytes(Name, ReadFixture(Name), Limits, 1);
}

// The phrases every well-formed fixture carries.
const std::vector<std::string> CommonPhrases{"文件搜索测试", "Quarterly Report", "分段短语", "split phrase"};
// Each pair holds the end and start of two adjacent paragraphs, or two adjacent table cells, that
// must come out on different lines.
const std::vector<std::pair<std::string, std::string>> CommonApart{{"上一段末尾", "下一段开头"},
                                                                   {"单元格甲", "单元格乙"}};

struct TFormatCase {
  const char* File;
  // Each entry must equal a whole line exactly, not just appear within one.
  std::vector<std::string> Lines;                               // each a whole line of the text
  std::vector<std::string> InOrder;                             // found in this order
  std::vector<std::string> Absent;                              // nowhere in the text
  std::vector<std::string> Once;                                // exactly once
  // The default lets cases with five fields leave it out in aggregate initialization.
  std::vector<std::pair<std::string, std::string>> Apart = {};  // never on one line
};

// The ODT line must keep exactly 1024 spaces between "collapse" and "end". The PDF case asks for
// the left column's fourth line before the right column's first, and the two first lines kept
// apart.
const TFormatCase FormatCases[] = {
    {"report.docx",
     {"Tab\tStop", "换行之后", "保留的字", "页眉文字"},
     {"文件搜索测试", "上一段末尾", "单元格甲", "页眉文字"},
     {"已删除的字"},
     {"文本框内容"}},
    {"report.xlsx", {"4242", "第二张表", "第十张表"}, {"文件搜索测试", "第二张表", "第十张表"}, {"ふりがな"}, {}},
    {"report.pptx", {"第十张幻灯片"}, {"第一张幻灯片", "第二张幻灯片", "第十张幻灯片"}, {}, {}},
    {"report.odt",
     {"Tab\tStop two  spaces", "换行之后", "Many spaces collapse" + std::string(1024, ' ') + "end", "正文保留"},
     {"文件搜索测试", "上一段末尾", "单元格甲"},
     {"已删除的字", "批注内容", "样式名"},
     {}},
    {"report.ods", {"重复"}, {"文件搜索测试", "单元格乙"}, {}, {"重复"}},
    {"report.odp", {}, {"文件搜索测试", "下一段开头"}, {"演讲者备注"}, {}},
    {"report.epub",
     {"汉字注音", "不换行\u00A0空格", "第二章正文", "下一行"},
     {"文件搜索测试", "上一段末尾", "单元格甲", "第二章正文"},
     {"书名不算正文", "脚本文字", "color"},
     {}},
    // Two columns drawn line by line across the page are read column by column.
    {"report.pdf",
     {"左栏的第一行文字比较长一些", "右栏的第四行文字比较长一些"},
     {"文件搜索测试", "上一段末尾", "下一段开头", "左栏的第四行", "右栏的第一行"},
     {},
     {},
     {{"左栏的第一行", "右栏的第一行"}}},
};

class DocumentFormats : public testing::TestWithParam<std::tuple<TFormatCase, TSource>> {};

TEST_P(DocumentFormats, PhrasesLinesAndOrder) {
  const auto& [Case, Source] = GetParam();
  const TExtractResult Result = Extract(Case.File, Source);
  // A plain document gives exactly one part with no member names; member names appear only for
  // parts inside archives.
  ASSERT_EQ(Result.Status, TExtractStatus::Ok) << Result.Why;
  ASSERT_EQ(Result.Parts.size(), 1u);
  EXPECT_TRUE(Result.Parts[0].Members.empty());
  const std::string& Bytes = Result.Parts[0].Bytes;
  ASSERT_TRUE(Bytes.starts_with(ByteOrderMark));
  const std::string_view Text = std::string_view(Bytes).substr(ByteOrderMark.size());
  const std::vector<std::string> Lines = LinesOf(Text);
  SCOPED_TRACE(std::string(Text));

  EXPECT_TRUE(Text.ends_with('\n'));
  for (const std::string& Phrase : CommonPhrases) EXPECT_TRUE(OnOneLine(Lines, Phrase)) << Phrase;
  std::vector<std::pair<std::string, std::string>> Apart = CommonApart;
  Apart.insert(Apart.end(), Case.Apart.begin(), Case.Apart.end());
  for (const auto& [First, Second] : Apart) {
    EXPECT_TRUE(OnOneLine(Lines, First)) << First;
    EXPECT_TRUE(OnOneLine(Lines, Second)) << Second;
    EXPECT_FALSE(OnOneLine(Lines, First, Second)) << First << " with " << Second;
  }
  for (const std::string& Line : Case.Lines)
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), Line), Lines.end()) << Line;
  // Each phrase's first occurrence must not lie before the previous one's. Equal offsets pass, and
  // Previous starts at the text's start.
  size_t Previous = 0;
  for (const std::string& Phrase : Case.InOrder) {
    const size_t At = Text.find(Phrase);
    ASSERT_NE(At, std::string_view::npos) << Phrase;
    EXPECT_GE(At, Previous) << Phrase << " out of order";
    Previous = At;
  }
  for (const std::string& Phrase : Case.Absent) EXPECT_EQ(Text.find(Phrase), std::string_view::npos) << Phrase;
  for (const std::string& Phrase : Case.Once) EXPECT_EQ(CountOf(Text, Phrase), 1u) << Phrase;
}

// gtest allows only letters, digits and underscores in parameter names, so "report.docx" read from
// a file becomes report_docx_file.
std::string FormatCaseName(const testing::TestParamInfo<std::tuple<TFormatCase, TSource>>& Info) {
  std::string Name = std::get<0>(Info.param).File;
  std::replace(Name.begin(), Name.end(), '.', '_');
  std::replace(Name.begin(), Name.end(), '-', '_');
  return Name + (std::get<1>(Info.param) == TSource::File ? "_file" : "_bytes");
}

// Eight formats times two sources make 16 tests.
INSTANTIATE_TEST_SUITE_P(Table, DocumentFormats,
                         testing::Combine(testing::ValuesIn(FormatCases),
                                          testing::Values(TSource::File, TSource::Bytes)),
                         FormatCaseName);

// Damaged, encrypted and hostile files: a clear answer, nothing on stderr.
struct THostileCase {
  const char* File;
  TExtractStatus Status;
  // An empty WhyHas always matches, since find("") returns 0.
  const char* WhyHas;   // part of Why ("" for Ok)
  const char* TextHas;  // for Ok: text that must be read
};

// The billion-laughs case expects the entity reference kept literally in the text, not expanded.
const THostileCase HostileCases[] = {
    {"locked.pdf", TExtractStatus::Unreadable, "加密的 PDF", ""},
    {"garbage.pdf", TExtractStatus::Unreadable, "damaged PDF", ""},
    {"header-only.pdf", TExtractStatus::Unreadable, "damaged PDF", ""},
    {"truncated.pdf", TExtractStatus::Unreadable, "damaged PDF", ""},
    {"truncated.docx", TExtractStatus::Unreadable, "damaged zip", ""},
    {"plain-text.docx", TExtractStatus::Unreadable, "damaged zip", ""},
    {"corrupt.docx", TExtractStatus::Unreadable, "damaged zip", ""},
    {"malformed.docx", TExtractStatus::Unreadable, "damaged XML", ""},
    {"no-body.docx", TExtractStatus::Unreadable, "no member word/document.xml", ""},
    {"no-container.epub", TExtractStatus::Unreadable, "META-INF/container.xml", ""},
    // Entities the document declares are never expanded: the text stays as
    // small as the document.
    {"billion-laughs.docx", TExtractStatus::Ok, "", "前&lol9;后"},
    // Nesting far deeper than any stack could recurse.
    {"deep.docx", TExtractStatus::Ok, "", "深处的字"},
};

class HostileDocuments : public testing::TestWithParam<std::tuple<THostileCase, TSource>> {};

TEST_P(HostileDocuments, ClearAnswerAndSilence) {
  const auto& [Case, Source] = GetParam();
  // Anything a library prints while reading fails the test, so the reader must stay silent even on
  // broken files.
  testing::internal::CaptureStderr();
  const TExtractResult Result = Extract(Case.File, Source);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Result.Status, Case.Status) << Result.Why;
  EXPECT_NE(Result.Why.find(Case.WhyHas), std::string::npos) << Result.Why;
  if (Case.Status != TExtractStatus::Ok) {
    // A refused document gives no part at all.
    EXPECT_TRUE(Result.Parts.empty());
    return;
  }
  ASSERT_EQ(Result.Parts.size(), 1u);
  EXPECT_NE(Result.Parts[0].Bytes.find(Case.TextHas), std::string::npos);
  // The 1000-byte bound shows the text stays as small as the document.
  EXPECT_LT(Result.Parts[0].Bytes.size(), 1000u);
}

std::string HostileCaseName(const testing::TestParamInfo<std::tuple<THostileCase, TSource>>& Info) {
  std::string Name = std::get<0>(Info.param).File;
  std::replace(Name.begin(), Name.end(), '.', '_');
  std::replace(Name.begin(), Name.end(), '-', '_');
  return Name + (std::get<1>(Info.param) == TSource::File ? "_file" : "_bytes");
}

INSTANTIATE_TEST_SUITE_P(Table, HostileDocuments,
                         testing::Combine(testing::ValuesIn(HostileCases),
                                          testing::Values(TSource::File, TSource::Bytes)),
                         HostileCaseName);

TEST(DocumentLimits, TextOverTheLimitKeepsWhatFitsWholeCharacters) {
  for (const TSource Source : {TSource::File, TSource::Bytes}) {
    TExtractLimits Limits;
    Limits.MaxText = 1001;  // 3 for the byte-order mark: no whole character ends at 1001
    const TExtractResult Result = Extract("long.docx", Source, Limits);
    EXPECT_EQ(Result.Status, TExtractStatus::TooLarge);
    EXPECT_NE(Result.Why.find("limit"), std::string::npos) << Result.Why;
    ASSERT_EQ(Result.Parts.size(), 1u);
    const std::string& Bytes = Result.Parts[0].Bytes;
    // The three-byte mark plus whole characters cannot reach 1001 exactly. The cut must land
    // within 7 bytes below the limit and still be valid UTF-8.
    EXPECT_LE(Bytes.size(), Limits.MaxText);
    EXPECT_GT(Bytes.size(), Limits.MaxText - 8);
    EXPECT_TRUE(Bytes.starts_with(ByteOrderMark));
    EXPECT_NE(Bytes.find("第0段文字\n第1段文字\n"), std::string::npos);
    EXPECT_TRUE(IsValidUtf8(Bytes));
  }
}

// Under a small limit every format gives the start of its whole text, also
// when the container stores the parts in another order than the document's.
TEST(DocumentLimits, TextOverTheLimitIsTheStartOfTheWholeText) {
  std::vector<std::string> Files{"chapters.epub"};
  // chapters.epub stores its chapters in another order than the document's, so the cut must follow
  // reading order, not storage order.
  for (const TFormatCase& Case : FormatCases) Files.emplace_back(Case.File);
  for (const std::string& File : Files) {
    const TExtractResult Whole = Extract(File, TSource::Bytes);
    ASSERT_EQ(Whole.Parts.size(), 1u) << File;
    for (const uint64_t MaxText : {uint64_t{3}, uint64_t{13}, uint64_t{40}, uint64_t{1000}}) {
      // A limit at or above the whole text's size gives no cut, so that size is skipped.
      if (MaxText >= Whole.Parts[0].Bytes.size()) continue;
      TExtractLimits Limits;
      Limits.MaxText = MaxText;
      const TExtractResult Cut = Extract(File, TSource::Bytes, Limits);
      EXPECT_EQ(Cut.Status, TExtractStatus::TooLarge) << File << " " << MaxText;
      ASSERT_EQ(Cut.Parts.size(), 1u) << File;
      const std::string& Bytes = Cut.Parts[0].Bytes;
      EXPECT_LE(Bytes.size(), MaxText) << File;
      // Adding 4 on the left keeps unsigned arithmetic from wrapping: for MaxText 3, MaxText - 4
      // would become 2^64 - 1. With 3 bytes the cut may hold only the byte-order mark.
      EXPECT_GT(Bytes.size() + 4, MaxText) << File;  // a character of up to 4 bytes may not fit
      EXPECT_TRUE(Whole.Parts[0].Bytes.starts_with(Bytes)) << File << " " << MaxText << ": " << Bytes;
    }
  }
  const TExtractResult Book = Extract("chapters.epub", TSource::File);
  EXPECT_EQ(Book.Status, TExtractStatus::Ok);
  // The whole book starts with chapter 0 and ends with chapter 299, in reading order.
  EXPECT_TRUE(Book.Parts.at(0).Bytes.starts_with("\xEF\xBB\xBF第0章的文字\n第1章的文字\n")) << Book.Parts[0].Bytes;
  EXPECT_TRUE(Book.Parts[0].Bytes.ends_with("\n第299章的文字\n"));
}

TEST(DocumentLimits, MemberOverTheLimitIsRefusedBeforeItIsUnpacked) {
  TExtractLimits Limits;
  // 1 MiB is below what word/document.xml unpacks to in bomb.docx, yet the default limit is not.
  Limits.MaxMemberSize = uint64_t{1} << 20;
  for (const TSource Source : {TSource::File, TSource::Bytes}) {
    const TExtractResult Result = Extract("bomb.docx", Source, Limits);
    EXPECT_EQ(Result.Status, TExtractStatus::TooLarge);
    EXPECT_NE(Result.Why.find("word/document.xml"), std::string::npos) << Result.Why;
  }
  // Within the default limits the same document is read whole.
  const TExtractResult Whole = Extract("bomb.docx", TSource::Bytes);
  EXPECT_EQ(Whole.Status, TExtractStatus::Ok) << Whole.Why;
}

// Several threads at once read what one thread reads.
TEST(DocumentDispatch, ThreadsAtOnceReadTheSameText) {
  const std::vector<std::string> Files{"report.pdf", "report.docx", "report.epub", "locked.pdf", "garbage.pdf"};
  std::vector<TExtractResult> Expected[2];
  for (const std::string& File : Files) {
    // Expected results are taken one thread at a time, for each source.
    Expected[0].push_back(Extract(File, TSource::File));
    Expected[1].push_back(Extract(File, TSource::Bytes));
  }
  // Each thread counts only in its own slot, so no two threads write the same int.
  std::vector<int> Mismatches(4, 0);
  {
    std::vector<std::jthread> Threads;
    for (size_t T = 0; T < Mismatches.size(); ++T) {
      // Even threads read files and odd threads read bytes, five rounds over all five files. The
      // files include refused ones, so error paths run in parallel too.
      Threads.emplace_back([&, T] {
        for (int Round = 0; Round < 5; ++Round)
          for (size_t I = 0; I < Files.size(); ++I)
            if (!(Extract(Files[I], T % 2 ? TSource::Bytes : TSource::File) == Expected[T % 2][I])) ++Mismatches[T];
      });
    }
  }
  // The jthreads join when the block above ends, so every count is final here.
  EXPECT_EQ(Mismatches, std::vector<int>(4, 0));
}

TEST(DocumentDispatch, OtherFilesAreNoDocuments) {
  // A .txt name is not a document, nor is the fixture named without a document suffix.
  EXPECT_EQ(ExtractBytes("notes.txt", "plain", {}, 0).Status, TExtractStatus::NotADocument);
  EXPECT_EQ(ExtractFile(FixturePath("stamp")).Status, TExtractStatus::NotADocument);
}

TEST(DocumentDispatch, MissingAndIrregularFilesAreUnreadableWithoutWaiting) {
  // A pipe nobody writes to and a folder, named as documents.
  const std::string Folder = testing::TempDir() + "extract_irregular";
  // Anything left from an earlier run is removed first, or mkfifo would fail on the existing name.
  std::filesystem::remove_all(Folder);
  std::filesystem::create_directories(Folder + "/folder.docx");
  ASSERT_EQ(mkfifo((Folder + "/pipe.pdf").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((Folder + "/pipe.epub").c_str(), 0600), 0);
  // Opening a FIFO to read blocks until a writer appears, so the reader must check what a path is
  // before opening it.
  for (const std::string& Path : {Folder + "/missing.docx", Folder + "/missing.pdf", Folder + "/folder.docx",
                                  Folder + "/pipe.pdf", Folder + "/pipe.epub"}) {
    const TExtractResult Result = ExtractFile(Path);
    EXPECT_EQ(Result.Status, TExtractStatus::Unreadable) << Path;
    EXPECT_FALSE(Result.Why.empty()) << Path;
  }
  std::filesystem::remove_all(Folder);
}

// The real dispatch end to end: a DOCX inside a zip inside a tar.gz is read
// as a document, its text behind the members that hold it; a plain member
// keeps its own bytes.
TEST(DocumentDispatch, DocumentsInsideArchivesAreReadInTurn) {
  using namespace test;
  const std::string Docx = ReadFixture("report.docx");
  // ReadFixture returns an empty string for a missing file, so this stops the test when the
  // fixture is missing.
  ASSERT_FALSE(Docx.empty());
  const std::string Zip = WriteZip({ZipMember("内层/report.docx", Docx), ZipMember("note.txt", "plain words\n")});
  const std::string Outer = WriteTar(TFilter::Gzip, {{"bundle.zip", Zip}});
  const std::string Path = testing::TempDir() + "/bundle.tar.gz";
  std::ofstream(Path, std::ios::binary) << Outer;

  // The same bundle is read from the file and from memory, and both must give the same two parts.
  for (const TExtractResult& Result : {ExtractFile(Path), ExtractBytes("bundle.tar.gz", Outer, {}, 0)}) {
    ASSERT_EQ(Result.Status, TExtractStatus::Ok) << Result.Why;
    ASSERT_EQ(Result.Parts.size(), 2u);
    EXPECT_EQ(Result.Parts[0].Members, (std::vector<std::string>{"bundle.zip", "内层/report.docx"}));
    // rfind with position 0 matches only at the start, so this checks that the document part
    // begins with the byte-order mark.
    EXPECT_EQ(Result.Parts[0].Bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(Result.Parts[0].Bytes.find("文件搜索测试"), std::string::npos);
    EXPECT_EQ(Result.Parts[1].Members, (std::vector<std::string>{"bundle.zip", "note.txt"}));
    EXPECT_EQ(Result.Parts[1].Bytes, "plain words\n");
  }
  // The written bundle is removed so it does not stay in the shared temporary folder.
  std::filesystem::remove(Path);
}

}  // namespace
}  // namespace zelk
