// The .zelksearch format: a round trip of every field and of names that are
// Chinese, hold line breaks or are not valid UTF-8; and the files it refuses.

#include "savedsearch/ZelkResultsExport.h"
#include "savedsearch/ZelkSearchFile.h"
#include "savedsearch/ZelkSearchFileText.h"

#include "resultdata/ZelkNativePath.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace zelk::saved;

// Every field away from its default.
TSearchFields AllOptions() {
  // Values sit at edges the format must carry: 2147483647 is the largest 32-bit signed int,
  // TimeBegin has seconds (21 * 3600 + 44 is 21:00:44), TimeEnd falls before 1900, Location mixes
  // bytes that are not UTF-8 with a line break, and Mask and Phrase hold backslashes, quotes, a
  // tab and "=", so the writer's escaping has to bring each back unchanged.
  TSearchFields F;
  F.SizeOn = true;
  F.SizeType = 1;
  F.SizeKilobytes = 2147483647;
  F.AttributesOn = true;
  F.Archive = TTriState::Checked;
  F.Hidden = TTriState::Unchecked;
  F.System = TTriState::Grayed;
  F.Temporary = TTriState::Checked;
  F.TimeOn = true;
  F.TimeType = 2;
  F.TimeBegin = std::chrono::local_days{std::chrono::year{2010} / 1 / 22} + std::chrono::seconds{21 * 3600 + 44};
  F.TimeEnd = std::chrono::local_days{std::chrono::year{1899} / 12 / 29} + std::chrono::hours{6};
  F.AdvanceOn = true;
  F.CaseSensitive = true;
  F.WholeWord = true;
  F.Accurate = true;
  F.Mask = QStringLiteral("报告*.txt;a\\b");
  F.Location = ZelkDecodePath("/home/用户;/data/\xff\xfe;/tmp/x\ny");
  F.Subfolders = false;
  F.Phrase = QStringLiteral("年度 \"总结\" = 1\t\\n");
  return F;
}

// Rows of the given full paths, without details.
std::shared_ptr<TZelkPlainRows> SnapshotOf(const QStringList& Paths) {
  // Splits each path at its last '/', and the folder keeps that slash: "/tmp/x.txt" gives Slash 4,
  // folder "/tmp/" and name "x.txt". A path with no slash gives -1, so the folder is empty and the
  // name is the whole path.
  auto Rows = std::make_shared<TZelkPlainRows>();
  for (const QString& Path : Paths) {
    const qsizetype Slash = Path.lastIndexOf(u'/');
    Rows->Append(Path.left(Slash + 1), QStringView(Path).mid(Slash + 1));
  }
  return Rows;
}

// Each field is named on its own, so a field added to TSearchFields is not checked by the
// round-trip tests until it is added here.
void ExpectSameFields(const TSearchFields& A, const TSearchFields& B) {
  EXPECT_EQ(A.SizeOn, B.SizeOn);
  EXPECT_EQ(A.SizeType, B.SizeType);
  EXPECT_EQ(A.SizeKilobytes, B.SizeKilobytes);
  EXPECT_EQ(A.AttributesOn, B.AttributesOn);
  EXPECT_EQ(A.Archive, B.Archive);
  EXPECT_EQ(A.Hidden, B.Hidden);
  EXPECT_EQ(A.System, B.System);
  EXPECT_EQ(A.Temporary, B.Temporary);
  EXPECT_EQ(A.TimeOn, B.TimeOn);
  EXPECT_EQ(A.TimeType, B.TimeType);
  EXPECT_TRUE(A.TimeBegin == B.TimeBegin);
  EXPECT_TRUE(A.TimeEnd == B.TimeEnd);
  EXPECT_EQ(A.AdvanceOn, B.AdvanceOn);
  EXPECT_EQ(A.CaseSensitive, B.CaseSensitive);
  EXPECT_EQ(A.WholeWord, B.WholeWord);
  EXPECT_EQ(A.Accurate, B.Accurate);
  EXPECT_EQ(A.Mask, B.Mask);
  EXPECT_EQ(A.Location, B.Location);
  EXPECT_EQ(A.Subfolders, B.Subfolders);
  EXPECT_EQ(A.Phrase, B.Phrase);
}

// An empty array on a failed open makes the content checks below fail instead of throwing.
QByteArray ReadAll(const QString& FileName) {
  QFile File(FileName);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Writes through the same export path as the results window, reads the file back, and checks
// fields, time of saving and each path byte for byte, in order.
TEST(SearchFile, RoundTripKeepsEveryOptionAndEveryByteOfTheNames) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QStringList Paths = {
      QStringLiteral("/home/用户/年度报告.txt"),
      ZelkDecodePath("/data/\xff\xfe/gbk-\xc4\xe3\xba\xc3.txt"),  // GBK bytes, not UTF-8
      QStringLiteral("/tmp/two\nlines\r.txt"),
      QStringLiteral("/tmp/back\\slash \\x41 [Results].txt"),
      QStringLiteral("/tmp/two\nlines\r.txt"),  // the same path twice is kept twice
      QStringLiteral("/emoji/😀.png"),
  };
  TExportRequest Request;
  Request.Format = TExportFormat::SearchFile;
  Request.FileName = Dir.filePath(QStringLiteral("搜索.zelksearch"));
  Request.Rows = SnapshotOf(Paths);
  Request.Fields = AllOptions();
  Request.SavedAt = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56), Qt::OffsetFromUTC, 8 * 3600);
  // An empty string means the write succeeded, and any other text is the error, which the
  // assertion prints.
  ASSERT_EQ(WriteResults(Request), QString());

  const QByteArray Content = ReadAll(Request.FileName);
  // Valid UTF-8 text, one line per path after the header.
  EXPECT_EQ(QString::fromUtf8(Content).toUtf8(), Content);
  EXPECT_TRUE(Content.startsWith("[ZelkSearch]\nFormat=1\n"));
  // Six, because the duplicate path counts twice.
  EXPECT_TRUE(Content.contains("\nCount=6\n"));

  const TSearchFileReadResult Read = ReadSearchFile(Request.FileName);
  ASSERT_TRUE(Read.Search) << Read.Error.toStdString();
  ExpectSameFields(Read.Search->Fields, Request.Fields);
  EXPECT_EQ(Read.Search->SavedAt, Request.SavedAt);
  ASSERT_EQ(Read.Search->Results.size(), Paths.size());
  for (qsizetype I = 0; I < Paths.size(); ++I) {
    const TZelkResultPath& Result = Read.Search->Results[I];
    // Paths are compared as encoded bytes, since the GBK name exists as text only through
    // ZelkDecodePath, and equal bytes prove no byte was lost or replaced.
    EXPECT_EQ(ZelkEncodePath(Result.Folder + Result.Name), ZelkEncodePath(Paths[I])) << I;
    // The trailing slash lets Folder + Name rebuild the full path, as the line above relies on.
    EXPECT_TRUE(Result.Folder.endsWith(u'/'));
  }
}

// Good is a header with default fields and a count of 2, followed by two paths. Replace changes
// only the first occurrence of From, so each case breaks exactly one thing.
TEST(SearchFile, RefusesFilesThatAreNotOursNewerOrCorruptWithAReason) {
  const std::string Good = SearchFileHeader(TSearchFields{}, QDateTime::currentDateTime(), 2) + "/a/b\n/c/d\n";
  const auto Replace = [&](const std::string& From, const std::string& To) {
    std::string Text = Good;
    Text.replace(Text.find(From), From.size(), To);
    return Text;
  };
  // The unbroken text must parse; otherwise every refusal below could pass for the wrong reason.
  ASSERT_TRUE(ParseSearchFile(QByteArrayView(Good.data(), qsizetype(Good.size()))).Search);
  // A byte-order mark and CRLF line ends, as an editor may leave them.
  const QByteArray Edited = QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(Good).replace("\n", "\r\n");
  // Both the mark and the CR before each LF are accepted, so a file saved again by a text editor
  // still opens.
  ASSERT_TRUE(ParseSearchFile(Edited).Search);

  const struct {
    std::string Content;
    const char* Reason;
  } Cases[] = {
      {"", "不是ZelkSearch的搜索文件"},
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "不是ZelkSearch的搜索文件"},
      {"[General]\nUseAnimateEffect=1\n", "不是ZelkSearch的搜索文件"},
      {Replace("Format=1", "Format=2"), "较新版本"},
      {Replace("Format=1", "Format=x"), "格式版本无效"},
      {Replace("Format=1\n", ""), "缺少格式版本"},
      {Replace("SizeType=0", "SizeType=7"), "(第 11 行): SizeType 的值无效"},
      {Replace("Subfolders=1", "Subfolders=yes"), "Subfolders 的值无效"},
      {Replace("Archive=grayed", "Archive=maybe"), "Archive 的值无效"},
      {Replace("TimeBegin=", "TimeBegin=x"), "TimeBegin 的值无效"},
      {Replace("Mask=", "Mask=\\q"), "Mask 的值无效"},
      {Replace("Saved=", "Saved=yesterday"), "保存时间无效"},
      {Replace("WholeWord=0\n", "WholeWord=0\ngarbage\n"), "应为 \"键=值\""},
      {Replace("[Results]\nCount=2\n/a/b\n/c/d\n", ""), "缺少 [Results]"},
      {Replace("Count=2", "Count=3"), "文件不完整"},
      {Replace("Count=2", "Count=-1"), "结果数目无效"},
      {Replace("Count=2", "Count=99999999999999999999"), "结果数目无效"},
      {Replace("/c/d", "/c/d\\x4"), "转义序列无效"},
      {Replace("/c/d", "relative"), "不是文件的完整路径"},
      {Replace("/c/d", "c/d"), "不是文件的完整路径"},
      {Replace("/c/d", "/c/\\x2Fd"), "名称中有 \"/\""},
      {Replace("/c/d\n", "/c/d\n/e/f\n"), "结果之后有多余的内容"},
  };
  // Each case must give no search, and its error must contain the expected reason; on failure the
  // full error is printed.
  for (const auto& Case : Cases) {
    const TSearchFileReadResult Read =
        ParseSearchFile(QByteArrayView(Case.Content.data(), qsizetype(Case.Content.size())));
    EXPECT_FALSE(Read.Search) << Case.Reason;
    EXPECT_TRUE(Read.Error.contains(QString::fromUtf8(Case.Reason))) << Read.Error.toStdString();
  }
}

// An invalid QDateTime writes no Saved= line, and reading such a file gives back an invalid time
// instead of an error.
TEST(SearchFile, ATimeOfSavingIsOptional) {
  const std::string Text = SearchFileHeader(AllOptions(), QDateTime(), 0);
  EXPECT_EQ(Text.find("Saved="), std::string::npos);
  const TSearchFileReadResult Read = ParseSearchFile(QByteArrayView(Text.data(), qsizetype(Text.size())));
  ASSERT_TRUE(Read.Search) << Read.Error.toStdString();
  EXPECT_FALSE(Read.Search->SavedAt.isValid());
}

// An unknown key and a whole unknown section before [Results] are skipped while Format stays 1,
// and the known fields still read back equal.
TEST(SearchFile, UnknownKeysOfTheSameFormatAreIgnored) {
  std::string Text = SearchFileHeader(AllOptions(), QDateTime::currentDateTime(), 0);
  Text.insert(Text.find("[Results]"), "FutureOption=42\n[FutureSection]\nKey=value\n");
  const TSearchFileReadResult Read = ParseSearchFile(QByteArrayView(Text.data(), qsizetype(Text.size())));
  ASSERT_TRUE(Read.Search) << Read.Error.toStdString();
  ExpectSameFields(Read.Search->Fields, AllOptions());
}

// Each text is escaped and then unescaped, and the bytes must come back the same, including the
// empty string, control characters and bytes that are not UTF-8.
TEST(SearchFileText, EscapesGiveBackTheSameBytes) {
  const QString Cases[] = {
      QString(),
      QStringLiteral("plain"),
      QStringLiteral("中文 \\ \n \r \t \x7f"),
      ZelkDecodePath("\x80\xff\xc3\x28 tail"),
      QStringLiteral("😀"),  // a surrogate pair is text, not escaped bytes
  };
  for (const QString& Text : Cases) {
    std::string Escaped;
    AppendEscaped(Escaped, Text);
    // No escaped value may hold CR or LF, because the file holds one value per line.
    EXPECT_EQ(Escaped.find_first_of("\n\r"), std::string::npos);
    const auto Back = Unescape(QByteArrayView(Escaped.data(), qsizetype(Escaped.size())));
    ASSERT_TRUE(Back);
    EXPECT_EQ(ZelkEncodePath(*Back), ZelkEncodePath(Text)) << Escaped;
  }
}

}  // namespace
