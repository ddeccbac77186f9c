/*
 * Writes a snapshot of the results to a file as a search file, as CSV or as a list of paths.
 * WriteResults opens a QSaveFile and builds the header for the chosen format in a byte buffer. It
 * then appends one line per row, writes the buffer out whenever it passes the chunk size, reports
 * progress every RowsPerReport rows and commits only at the end. StartWriteResults runs it on the
 * thread pool, with the promise's progress and cancellation wired to the callback. For CSV,
 * TCsvRowWriter caches folder bytes and type texts, and DetailsOf reads from disk the details of
 * rows whose details were not known.
 */
#include "ZelkResultsExport.h"

#include "ZelkCsv.h"
#include "resultdata/ZelkFileDetails.h"
#include "resultdata/ZelkNativePath.h"
#include "resultdata/ZelkResultTexts.h"
#include "resultdata/ZelkResultTypes.h"

#include <QHash>
#include <QMimeDatabase>
#include <QPromise>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>
#include <string>

namespace zelk::saved {
namespace {

// The results list keeps its times as seconds since 1970-01-01 UTC.
std::chrono::sys_seconds UnixTime(int64_t Seconds) { return std::chrono::sys_seconds{std::chrono::seconds{Seconds}}; }


const QString CancelledText = QStringLiteral("已取消");
// Rows between two progress reports, and bytes gathered before a write.
constexpr size_t RowsPerReport = 8192;
constexpr size_t WriteChunkBytes = size_t(1) << 20;

void AppendBytes(std::string& Out, QStringView Text) {
  // Goes through ZelkEncodePath, so escaped units are written as their original bytes, not as
  // UTF-8 of a surrogate.
  const QByteArray Bytes = ZelkEncodePath(Text);
  Out.append(Bytes.constData(), size_t(Bytes.size()));
}

// Fills in the CSV cells of one row; caches what many rows share.
class TCsvRowWriter {
public:
  TCsvRowWriter(const TZelkResultsSnapshot& Rows, const std::vector<int>& Columns)
      : FRows(Rows), FColumns(Columns), FFolderBytes(size_t(Rows.Folders().size())) {}

  void AppendHeader(std::string& Out) {
    for (size_t I = 0; I < FColumns.size(); ++I) {
      if (I > 0) Out += ',';
      // The caption is written as UTF-8 and quoted if needed.
      csv::AppendField(Out, ZelkColumnCaption(FColumns[I]).toStdString());
    }
    Out += csv::RowEnd;
  }

  void AppendRow(std::string& Out, const TZelkSnapshotRow& Row, const TZelkFileDetails& Details) {
    const bool IsFolder = Details.Attributes & faDirectory;
    // As the list shows it: a link to a folder or a dangling link has no size.
    const bool HasSize = !IsFolder && Details.Link != lkFolder && Details.Link != lkMissing;
    for (size_t I = 0; I < FColumns.size(); ++I) {
      if (I > 0) Out += ',';
      switch (FColumns[I]) {
        case rcName:
          FCell.clear();
          AppendBytes(FCell, FRows.Name(Row));
          csv::AppendField(Out, FCell);
          break;
        case rcSize:
          // A size needs both existing details and a size-bearing entry; numbers never need
          // quotes.
          if (Details.Exists && HasSize) csv::AppendNumber(Out, Details.Size);
          break;
        case rcType:
          // The text comes from TypeText's cache, so one MIME lookup serves all rows with the same
          // link kind and extension.
          if (Details.Exists) csv::AppendField(Out, TypeText(FRows.Name(Row), IsFolder, Details.Link));
          break;
        case rcModified:
          if (Details.Exists) FTimes.Append(Out, UnixTime(Details.Modified));
          break;
        case rcCreated:
          if (Details.Exists) FTimes.Append(Out, UnixTime(Details.Created));
          break;
        case rcAccessed:
          if (Details.Exists) FTimes.Append(Out, UnixTime(Details.Accessed));
          break;
        case rcAttributes:
          // Attribute letters never need quoting, so they go in directly.
          if (Details.Exists) Out += ZelkAttributesText(Details.Attributes).toStdString();
          break;
        case rcExtension:
          // A folder gets an empty extension cell, as it gets an empty size.
          if (!IsFolder) {
            FCell.clear();
            AppendBytes(FCell, ZelkExtensionOf(FRows.Name(Row)));
            csv::AppendField(Out, FCell);
          }
          break;
        // The folder path with its trailing "/".
        case rcLocation: csv::AppendField(Out, FolderBytes(Row.Folder)); break;
        default: break;
      }
    }
    Out += csv::RowEnd;
  }

private:
  const std::string& FolderBytes(uint32_t Folder) {
    std::string& Bytes = FFolderBytes[Folder];
    // An empty string marks an unfilled slot, so a folder whose encoded bytes are empty is just
    // encoded again each time.
    if (Bytes.empty()) AppendBytes(Bytes, FRows.Folders()[Folder]);
    return Bytes;
  }

  const std::string& TypeText(QStringView Name, bool IsFolder, TZelkLinkTarget Link) {
    const QStringView Extension = IsFolder ? QStringView(u"/") : ZelkExtensionOf(Name);
    // Folders share one key part, "/", apart from every extension. The extension is lower-cased
    // because the description does not depend on its case: the lookup lowers it and the fallback
    // raises it.
    const QString Key = QString::number(Link) + u'|' + Extension.toString().toLower();
    auto Found = FTypes.find(Key);
    if (Found == FTypes.end())
      Found = FTypes.insert(Key, ZelkDescribeFileType(Name, IsFolder, FMimeDb, Link).toStdString());
    return *Found;
  }

  const TZelkResultsSnapshot& FRows;
  const std::vector<int>& FColumns;
  std::vector<std::string> FFolderBytes;
  QHash<QString, std::string> FTypes;
  QMimeDatabase FMimeDb;
  csv::TLocalTimeFormatter FTimes;
  std::string FCell;
};

TZelkFileDetails DetailsOf(const TZelkResultsSnapshot& Rows, const TZelkSnapshotRow& Row) {
  // Rows without known details are read from disk now, using their exact path bytes. Exists in the
  // result then decides which cells are filled.
  if (!Row.Known) return ReadZelkFileDetails(ZelkEncodePath(Rows.Path(Row)));
  TZelkFileDetails Details;
  Details.Exists = true;
  Details.Attributes = Row.Attributes;
  Details.Link = TZelkLinkTarget(Row.Link);
  Details.Size = Row.Size;
  Details.Modified = Row.Modified;
  Details.Created = Row.Created;
  Details.Accessed = Row.Accessed;
  return Details;
}

}  // namespace

TExportFormat FormatOfFileName(const QString& FileName) {
  // The match ignores case, so "A.CSV" counts as CSV.
  if (FileName.endsWith(QLatin1String(".") + QLatin1String(SearchFileSuffix), Qt::CaseInsensitive))
    return TExportFormat::SearchFile;
  if (FileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) return TExportFormat::Csv;
  return TExportFormat::Text;
}

QString WriteResults(const TExportRequest& Request, const TExportProgress& Progress) {
  // A request without a snapshot writes only the format's header, with zero rows.
  static const TZelkPlainRows NoRows;
  const TZelkResultsSnapshot& Rows = Request.Rows ? *Request.Rows : NoRows;
  // QSaveFile keeps the target untouched until commit; cancelWriting and a failed commit leave it
  // as it was.
  QSaveFile File(Request.FileName);
  if (!File.open(QIODevice::WriteOnly))
    return QStringLiteral("无法写入 %1: %2").arg(Request.FileName, File.errorString());

  std::string Buffer;
  // 64 KiB of room beyond the flush threshold lets the row that crosses it usually fit without
  // growing the buffer.
  Buffer.reserve(WriteChunkBytes + 64 * 1024);
  const auto WriteBuffer = [&] {
    // A short write counts as a failure; the buffer is cleared either way.
    const bool Ok = File.write(Buffer.data(), qint64(Buffer.size())) == qint64(Buffer.size());
    Buffer.clear();
    return Ok;
  };
  std::unique_ptr<TCsvRowWriter> Csv;
  switch (Request.Format) {
    // The search file header holds the row count, so readers know how many result lines follow.
    case TExportFormat::SearchFile: Buffer = SearchFileHeader(Request.Fields, Request.SavedAt, Rows.Count()); break;
    case TExportFormat::Csv:
      Csv = std::make_unique<TCsvRowWriter>(Rows, Request.Columns);
      // The byte-order mark must come before the header row.
      Buffer += csv::Utf8Bom;
      Csv->AppendHeader(Buffer);
      break;
    case TExportFormat::Text: break;
  }

  bool Failed = false;
  const size_t Count = Rows.Count();
  for (size_t I = 0; I < Count && !Failed; ++I) {
    const TZelkSnapshotRow Row = Rows.Row(I);
    switch (Request.Format) {
      case TExportFormat::SearchFile: AppendResultLine(Buffer, Rows.Folder(Row), Rows.Name(Row)); break;
      case TExportFormat::Csv: Csv->AppendRow(Buffer, Row, DetailsOf(Rows, Row)); break;
      case TExportFormat::Text:
        AppendBytes(Buffer, Rows.Folder(Row));
        AppendBytes(Buffer, Rows.Name(Row));
        Buffer += '\n';
        break;
    }
    // A failed write ends the loop; the error is reported after it, with nothing committed.
    if (Buffer.size() >= WriteChunkBytes) Failed = !WriteBuffer();
    // Reports after rows 8192, 16384 and so on; a false answer discards the temporary file.
    if ((I + 1) % RowsPerReport == 0 && Progress && !Progress(I + 1)) {
      File.cancelWriting();
      return CancelledText;
    }
  }
  if (!Failed && !Buffer.empty()) Failed = !WriteBuffer();
  // A commit failure is reported like a write failure, with the file's error text.
  if (Failed || !File.commit()) return QStringLiteral("无法写入 %1: %2").arg(Request.FileName, File.errorString());
  // The last report carries the full count; its answer is ignored because the file is already
  // committed.
  if (Progress) Progress(Count);
  return {};
}

QFuture<QString> StartWriteResults(TExportRequest Request) {
  return QtConcurrent::run([Request = std::move(Request)](QPromise<QString>& Promise) {
    // The range is capped at INT_MAX because the promise's progress values are int.
    Promise.setProgressRange(0, int(std::min<size_t>(Request.Rows ? Request.Rows->Count() : 0, INT_MAX)));
    Promise.addResult(WriteResults(Request, [&Promise](size_t Done) {
      Promise.setProgressValue(int(std::min<size_t>(Done, INT_MAX)));
      // Cancelling the future makes the next report answer false, which stops the write.
      return !Promise.isCanceled();
    }));
  });
}

}  // namespace zelk::saved
