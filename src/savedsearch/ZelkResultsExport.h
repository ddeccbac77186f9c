#pragma once
// Writing the results list out: as a .zelksearch file, as CSV or as a list of
// paths, from a snapshot of the list, atomically (QSaveFile: a failed or
// cancelled write leaves no file and no half file; an existing file stays as
// it was).
//
//  - CSV: a header row with the captions, then one row per result with the
//    given columns of the list in the given order; sizes in bytes (empty for
//    folders), times in ISO 8601 with the local zone's offset, UTF-8 with a
//    byte-order mark, fields quoted per RFC 4180, rows ending in CRLF.
//  - Text: one full path per line ("\n").
//  - Search file: ZelkSearchFile.h.
// Names that are not valid UTF-8 are written as their own bytes in CSV and
// text (so that other programs can open the files), escaped in search files.
// Rows whose details were not yet known are looked up while writing.
//
// WriteResults blocks: run it on a worker thread (StartWriteResults does);
// a million rows as CSV take about a second.

#include "ZelkSearchFile.h"
#include "resultdata/ZelkResultsSnapshot.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zelk::saved {

enum class TExportFormat { SearchFile, Csv, Text };

struct TExportRequest {
  TExportFormat Format = TExportFormat::SearchFile;
  QString FileName;
  std::shared_ptr<const TZelkResultsSnapshot> Rows;
  std::vector<int> Columns;  // CSV: TZelkResultColumn values, in order
  TSearchFields Fields;      // search file
  QDateTime SavedAt;         // search file
};

// Called now and then with the rows written so far; answers false to cancel.
using TExportProgress = std::function<bool(size_t RowsDone)>;

// Empty on success, else why nothing was written ("已取消" when cancelled).
QString WriteResults(const TExportRequest& Request, const TExportProgress& Progress = {});

// Runs WriteResults on Qt's thread pool. The future's progress counts rows
// (range 0..row count); cancelling it cancels the write; its result is that
// of WriteResults.
QFuture<QString> StartWriteResults(TExportRequest Request);

// The format a file name's suffix names (.zelksearch, .csv, anything else text).
TExportFormat FormatOfFileName(const QString& FileName);

}  // namespace zelk::saved
