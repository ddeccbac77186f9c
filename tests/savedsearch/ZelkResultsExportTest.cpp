// The CSV and text exports: a CSV read back by Python's csv module (commas,
// quotes, line breaks, Chinese, bytes that are not UTF-8), the text list,
// and that a failed or cancelled write leaves no file and keeps an old one.

#include "savedsearch/ZelkResultsExport.h"

#include "resultdata/ZelkFileDetails.h"
#include "resultdata/ZelkNativePath.h"
#include "resultdata/ZelkResultTexts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <unistd.h>

namespace {

using namespace zelk::saved;

// Modified is in Unix seconds and Size is in bytes.
struct TRow {
  QString Folder, Name;
  uint32_t Attributes;
  int64_t Size, Modified;
};

// Each row is marked Known, so the writer uses these details as given. Created and Accessed copy
// Modified.
std::shared_ptr<TZelkPlainRows> SnapshotOf(const std::vector<TRow>& Rows) {
  auto Snapshot = std::make_shared<TZelkPlainRows>();
  for (const TRow& R : Rows) {
    TZelkSnapshotRow& Row = Snapshot->Append(R.Folder, R.Name);
    Row.Known = true;
    Row.Attributes = R.Attributes;
    Row.Size = R.Size;
    Row.Modified = Row.Created = Row.Accessed = R.Modified;
  }
  return Snapshot;
}

// A file that cannot be opened reads as an empty array, so checks for missing content stay simple.
QByteArray ReadExported(const QString& FileName) {
  QFile File(FileName);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Sets TZ for the test's life.
class TZoneScope {
public:
  // Saves the current TZ, if there is one, before replacing it. tzset makes the C library read the
  // new zone.
  explicit TZoneScope(const char* Zone) {
    if (const char* Old = std::getenv("TZ")) FOld = Old, FHadOld = true;
    ::setenv("TZ", Zone, 1);
    ::tzset();
  }
  ~TZoneScope() {
    // Restores the saved zone, or removes TZ when none was set before.
    FHadOld ? ::setenv("TZ", FOld.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();
  }

private:
  std::string FOld;
  bool FHadOld = false;
};

// The folder holds a comma and the name holds quotes; another name holds LF and CRLF; one row
// holds bytes that are not UTF-8; and one row is a folder.
const std::vector<TRow> AwkwardRows = {
    {QStringLiteral("/数据/报告,2024/"), QStringLiteral("年度\"总结\".txt"), faArchive, 1234567890123, 1609556645},
    {QStringLiteral("/tmp/"), QStringLiteral("two\nlines,and\r\nmore.csv"), faArchive | faReadonly, 0, 0},
    {ZelkDecodePath("/raw/\xff\xfe/"), ZelkDecodePath("gbk-\xc4\xe3\xba\xc3"), faArchive, 7, 1609556645},
    {QStringLiteral("/tmp/"), QStringLiteral("文件夹"), faDirectory, 4096, 1609556645},
};

TEST(ResultsExport, CsvReadsBackWithPythonsCsvModule) {
  const QString Python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (Python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
  // CST-8 is UTC+8, so 1609556645 becomes 2021-01-02T11:04:05+08:00 and 0 becomes 08:00 on
  // 1970-01-01.
  TZoneScope Zone("CST-8");
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  TExportRequest Request;
  // The format follows the extension regardless of letter case.
  Request.Format = FormatOfFileName(QStringLiteral("x.CSV"));
  ASSERT_EQ(Request.Format, TExportFormat::Csv);
  Request.FileName = Dir.filePath(QStringLiteral("结果.csv"));
  Request.Rows = SnapshotOf(AwkwardRows);
  // The list's order of columns, not the model's.
  Request.Columns = {rcLocation, rcName, rcSize, rcModified, rcAttributes, rcExtension};
  // An empty string means the write succeeded.
  ASSERT_EQ(WriteResults(Request), QString());

  const QByteArray Content = ReadExported(Request.FileName);
  EXPECT_TRUE(Content.startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(Content.contains("\r\n"));

  QProcess Reader;
  // The script's standard output is parsed below as a JSON array of rows, each row an array of
  // cells.
  Reader.start(Python, {QStringLiteral(READ_CSV_SCRIPT), Request.FileName});
  ASSERT_TRUE(Reader.waitForFinished(30000));
  ASSERT_EQ(Reader.exitCode(), 0) << Reader.readAllStandardError().toStdString();
  const QJsonArray Rows = QJsonDocument::fromJson(Reader.readAllStandardOutput()).array();
  // The header row plus one row per input row.
  ASSERT_EQ(Rows.size(), 1 + qsizetype(AwkwardRows.size()));

  const auto Cell = [&](int Row, int Column) { return Rows[Row].toArray()[Column].toString(); };
  EXPECT_EQ(Cell(0, 0), QStringLiteral("位置"));
  EXPECT_EQ(Cell(0, 1), QStringLiteral("名称"));
  EXPECT_EQ(Cell(0, 2), QStringLiteral("大小"));
  EXPECT_EQ(Cell(0, 3), QStringLiteral("修改日期"));
  for (int I = 0; I < int(AwkwardRows.size()); ++I) {
    const TRow& Expected = AwkwardRows[size_t(I)];
    ASSERT_EQ(Rows[I + 1].toArray().size(), 6) << I;
    // Python gives undecodable bytes as U+DC80..U+DCFF, the very escape
    // the results list uses.
    EXPECT_EQ(Cell(I + 1, 0), Expected.Folder) << I;
    EXPECT_EQ(Cell(I + 1, 1), Expected.Name) << I;
    const bool IsFolder = Expected.Attributes & faDirectory;
    // Folder rows leave the size and extension cells empty.
    EXPECT_EQ(Cell(I + 1, 2), IsFolder ? QString() : QString::number(Expected.Size)) << I;
    EXPECT_EQ(Cell(I + 1, 5), IsFolder ? QString() : QFileInfo(Expected.Name).suffix()) << I;
  }
  EXPECT_EQ(Cell(1, 3), QStringLiteral("2021-01-02T11:04:05+08:00"));
  EXPECT_EQ(Cell(2, 3), QStringLiteral("1970-01-01T08:00:00+08:00"));
  // Row 2 is the archive plus read-only file with time 0.
  EXPECT_EQ(Cell(2, 4), QStringLiteral("RA"));
}

TEST(ResultsExport, TextIsOnePathPerLineAsItsBytes) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  TExportRequest Request;
  Request.Format = TExportFormat::Text;
  Request.FileName = Dir.filePath(QStringLiteral("list.txt"));
  Request.Rows = SnapshotOf({AwkwardRows[0], AwkwardRows[2], AwkwardRows[3]});
  ASSERT_EQ(WriteResults(Request), QString());
  // Each path is the folder followed by the name, ends with LF and has no header, and the raw
  // bytes come back unchanged.
  EXPECT_EQ(ReadExported(Request.FileName),
            QByteArray("/数据/报告,2024/年度\"总结\".txt\n/raw/\xff\xfe/gbk-\xc4\xe3\xba\xc3\n/tmp/文件夹\n"));
}

TEST(ResultsExport, AFailedOrCancelledWriteLeavesNoFileAndKeepsTheOldOne) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  // Enough rows for the writer to send more than one progress report.
  std::vector<TRow> Many(20000, AwkwardRows[0]);

  TExportRequest Request;
  Request.Format = TExportFormat::Csv;
  Request.Columns = {rcName};
  Request.Rows = SnapshotOf(Many);
  Request.FileName = Dir.filePath(QStringLiteral("no-such-folder/out.csv"));
  const QString Failure = WriteResults(Request);
  // A write into a missing folder fails with a message that names the file and creates nothing.
  EXPECT_TRUE(Failure.contains(Request.FileName)) << Failure.toStdString();
  EXPECT_FALSE(QFile::exists(Request.FileName));

  Request.FileName = Dir.filePath(QStringLiteral("old.csv"));
  {
    QFile Old(Request.FileName);
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("old content");
  }
  size_t Reports = 0;
  // The callback returns false on its second report, which cancels the write. Reports staying at 2
  // shows that no report follows the cancel.
  EXPECT_EQ(WriteResults(Request, [&](size_t Done) { return ++Reports < 2 && Done < Many.size(); }),
            QStringLiteral("已取消"));
  EXPECT_EQ(Reports, 2u);
  EXPECT_EQ(ReadExported(Request.FileName), QByteArray("old content"));
  // The old file is untouched and no other file is left beside it.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.csv")});
}

TEST(ResultsExport, RowsWithoutDetailsAreLookedUpWhileWriting) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  {
    QFile File(Dir.filePath(QStringLiteral("five.bin")));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("12345");
  }
  auto Rows = SnapshotOf({{Dir.path() + u'/', QStringLiteral("five.bin"), 0, 0, 0},
                          {Dir.path() + u'/', QStringLiteral("gone.bin"), 0, 0, 0}});
  // Rows that are not Known make the writer read the details from disk: five.bin gets 5 and
  // gone.bin gets an empty size.
  for (TZelkSnapshotRow& Row : Rows->Rows) Row.Known = false;  // as for rows whose details the list is still reading
  TExportRequest Request;
  Request.Format = TExportFormat::Csv;
  Request.Columns = {rcName, rcSize};
  Request.Rows = Rows;
  Request.FileName = Dir.filePath(QStringLiteral("sizes.csv"));
  ASSERT_EQ(WriteResults(Request), QString());
  EXPECT_EQ(ReadExported(Request.FileName), QByteArray("\xEF\xBB\xBF名称,大小\r\nfive.bin,5\r\ngone.bin,\r\n"));
}

// A link shows in the export as in the list: its kind in the type column,
// no size for a link to a folder or a dangling one.
TEST(ResultsExport, LinksAreDescribedAsTheListDescribesThem) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  // The byte form of the path, as the POSIX symlink and detail calls expect.
  const QByteArray Root = QFile::encodeName(Dir.path()) + '/';
  ASSERT_TRUE(QFile(Dir.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly));
  ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("folder")));
  // The link targets are relative, so they resolve inside the temporary folder.
  ASSERT_EQ(::symlink("folder", Root + "to-folder"), 0);
  ASSERT_EQ(::symlink("nowhere", Root + "dangling"), 0);
  ASSERT_EQ(::symlink("notes.txt", Root + "to-notes.txt"), 0);
  QMimeDatabase Mime;
  // The type text expected for the link to notes.txt, since a link to a file is typed like the
  // file it points to.
  const QString TextType = ZelkDescribeFileType(u"notes.txt", false, Mime);

  auto Rows = std::make_shared<TZelkPlainRows>();
  for (const char* Name : {"to-folder", "dangling", "to-notes.txt"}) {
    // Details as the list holds them, and as read while writing.
    for (const bool Known : {true, false}) {
      TZelkSnapshotRow& Row = Rows->Append(Dir.path() + u'/', QString::fromLatin1(Name));
      const TZelkFileDetails Details = ReadZelkFileDetails(Root + Name);
      ASSERT_TRUE(Details.Exists) << Name;
      Row.Known = Known;
      Row.Attributes = Details.Attributes;
      Row.Link = Details.Link;
      Row.Size = Details.Size;
    }
  }
  TExportRequest Request;
  Request.Format = TExportFormat::Csv;
  Request.Columns = {rcName, rcSize, rcType};
  Request.Rows = Rows;
  Request.FileName = Dir.filePath(QStringLiteral("links.csv"));
  ASSERT_EQ(WriteResults(Request), QString());
  const QByteArray Folder = "to-folder,,文件夹快捷方式\r\n";
  const QByteArray Dangling = "dangling,,失效的快捷方式\r\n";
  const QByteArray Notes = "to-notes.txt,0," + TextType.toUtf8() + "\r\n";
  // Each expected line appears twice, in the order the rows were appended.
  EXPECT_EQ(ReadExported(Request.FileName),
            "\xEF\xBB\xBF名称,大小,类型\r\n" + Folder + Folder + Dangling + Dangling + Notes + Notes);
}

}  // namespace
