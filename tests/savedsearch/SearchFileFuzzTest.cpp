// Generated inputs for the .zelksearch reader: thousands of deterministic
// mutations of saved searches. Every input is read or refused with a reason;
// a file that is read, written out again, reads back to the very same file.

#include "savedsearch/ZelkSearchFile.h"

#include "resultdata/ZelkNativePath.h"

#include "support/FuzzMutations.h"

#include <gtest/gtest.h>

namespace {

using namespace zelk::saved;

// Writes a parsed search back out with the same header and line writers, so round trips can be
// compared byte for byte.
std::string Serialized(const TSavedSearch& Search) {
  std::string Text = SearchFileHeader(Search.Fields, Search.SavedAt, static_cast<size_t>(Search.Results.size()));
  for (const TZelkResultPath& Result : Search.Results) AppendResultLine(Text, Result.Folder, Result.Name);
  return Text;
}

TSearchFileReadResult Parse(const std::string& Text) {
  // The size is passed explicitly, so embedded NUL bytes from the tokens reach the parser.
  return ParseSearchFile(QByteArrayView(Text.data(), static_cast<qsizetype>(Text.size())));
}

// Three seed files: default fields with two results; every field set to edge values; and the small
// one with a BOM and CRLF line ends, as an editor might save it.
std::vector<std::string> Samples() {
  TSearchFields Plain;
  TSearchFields Full;
  Full.SizeOn = Full.AttributesOn = Full.TimeOn = Full.AdvanceOn = true;
  Full.SizeType = 1;
  // The largest signed 32-bit value.
  Full.SizeKilobytes = 2147483647;
  Full.Hidden = TTriState::Unchecked;
  Full.System = TTriState::Grayed;
  Full.TimeType = 2;
  using namespace std::chrono;
  Full.TimeBegin = local_days{2010y / 1 / 22} + 21h + 44s;
  // An end time earlier than the begin time and earlier than 1900.
  Full.TimeEnd = local_days{1899y / 12 / 29} + 6h;
  Full.CaseSensitive = Full.WholeWord = Full.Accurate = true;
  Full.Mask = QStringLiteral("报告*.txt;a\\b");
  // The location holds bytes that are not UTF-8 and an embedded newline, both carried through
  // ZelkDecodePath.
  Full.Location = ZelkDecodePath("/home/用户;/data/\xff\xfe;/tmp/x\ny");
  Full.Subfolders = false;
  Full.Phrase = QStringLiteral("年度 \"总结\" = 1\t\\n");
  const QDateTime Saved = QDateTime::fromString(QStringLiteral("2024-05-01T12:34:56+08:00"), Qt::ISODate);

  std::string Small = SearchFileHeader(Plain, QDateTime(), 2);
  AppendResultLine(Small, u"/a/", u"b");
  AppendResultLine(Small, u"/c/", u"d e");
  std::string Large = SearchFileHeader(Full, Saved, 3);
  AppendResultLine(Large, u"/home/用户/", u"报告.txt");
  AppendResultLine(Large, ZelkDecodePath("/data/\xff/"), ZelkDecodePath("line\nbreak\x80"));
  AppendResultLine(Large, u"/", u"tmp");
  std::string Edited = "\xEF\xBB\xBF" + Small;
  // Stepping two past the match skips the inserted "\r\n", so the same "\n" is not found again.
  for (size_t At = 0; (At = Edited.find('\n', At)) != std::string::npos; At += 2) Edited.replace(At, 1, "\r\n");
  return {Small, Large, Edited};
}

// Fragments of the file's own syntax, plus a NUL, a lone 0xFF and a UTF-8 character, for the
// mutator to splice in.
const std::vector<std::string> kTokens = {"\n",        "\r\n",     "=",          "[",       "]",          "\\",
                                          "\\x",       "\\xFF",    "\\n",        "\\u",     "[Results]\n", "Count=",
                                          "Count=99999", "Format=", "[Search]\n", "Saved=", "1",          "-",
                                          "/",         "\xE6\x96\x87", "\xFF",  std::string("\0", 1), "grayed", "\t"};

TEST(SearchFileFuzzTest, MutatedFilesAreReadWholeOrRefusedWithAReason) {
  const std::vector<std::string> Sources = Samples();
  // The seeds have to parse, otherwise their mutations test nothing.
  for (const std::string& Sample : Sources) ASSERT_TRUE(Parse(Sample).Search) << Parse(Sample).Error.toStdString();

  // A fixed seed makes the 4000 inputs the same on every run.
  zelk::fuzz::TMutator Mutator(20240503, kTokens);
  int Read = 0, Refused = 0;
  for (int Input = 0; Input < 4000; ++Input) {
    const std::string Text = Mutator.Mutate(Sources[Mutator.Below(Sources.size())]);
    SCOPED_TRACE("input " + std::to_string(Input));
    const TSearchFileReadResult Result = Parse(Text);
    if (!Result.Search) {
      // A refused input has to carry a reason.
      EXPECT_FALSE(Result.Error.isEmpty());
      ++Refused;
      continue;
    }
    ++Read;
    EXPECT_TRUE(Result.Error.isEmpty());
    for (const TZelkResultPath& Path : Result.Search->Results) {
      // Every accepted result keeps its shape: the folder starts and ends with '/' and the name
      // contains no '/'.
      EXPECT_TRUE(Path.Folder.startsWith(u'/') && Path.Folder.endsWith(u'/')) << Path.Folder.toStdString();
      EXPECT_FALSE(Path.Name.contains(u'/')) << Path.Name.toStdString();
    }
    // Round trip: written out, it reads back and writes the same bytes again.
    const std::string Once = Serialized(*Result.Search);
    const TSearchFileReadResult Again = Parse(Once);
    ASSERT_TRUE(Again.Search) << Again.Error.toStdString() << "\n" << Once;
    // The second write must match the first byte for byte, so one write already reaches a fixed
    // point.
    EXPECT_EQ(Serialized(*Again.Search), Once);
    EXPECT_EQ(Again.Search->Results.size(), Result.Search->Results.size());
  }
  // The lower bounds make sure the mutations neither all fail nor nearly all pass.
  EXPECT_GT(Read, 200);
  EXPECT_GT(Refused, 1000);
}

}  // namespace
