#pragma once
// The .zelksearch file: a search as the window's fields describe it, the
// results at the time of saving and that time. Version 1, UTF-8 text with
// ini-like sections (documented in README.md):
//
//     [ZelkSearch]
//     Format=1
//     Saved=2024-05-01T12:34:56+08:00
//     [Search]
//     Mask=*.txt
//     ...                       one key per field, see SearchFileHeader
//     [Results]
//     Count=2
//     /home/user/a.txt          one full path per line, escaped
//     /home/user/b.txt
//
// Values and paths are escaped (ZelkSearchFileText.h): a path that is not
// valid UTF-8 keeps its bytes, and a name holding a line break stays on its
// line. Reading accepts a byte-order mark, CRLF line ends, unknown keys and
// sections before [Results] (so that later versions of format 1 may add
// keys); it refuses a file that is not ours, of a newer format, or corrupt
// (a bad value, a malformed escape, fewer paths than Count), with a reason.

#include "resultdata/SearchFields.h"
#include "resultdata/ZelkResultTypes.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace zelk::saved {

inline constexpr int SearchFileFormat = 1;
inline constexpr char SearchFileSuffix[] = "zelksearch";

struct TSavedSearch {
  TSearchFields Fields;
  QDateTime SavedAt;
  TZelkResultBatch Results;  // folder (ending with "/") and name
};

// Everything before the paths: the three sections and "Count=N" (the caller
// then appends N lines with AppendResultLine).
std::string SearchFileHeader(const TSearchFields& Fields, const QDateTime& SavedAt, size_t ResultCount);
void AppendResultLine(std::string& Out, QStringView Folder, QStringView Name);

struct TSearchFileReadResult {
  std::optional<TSavedSearch> Search;
  QString Error;  // why the file was refused; empty on success
};

// Parses a whole file. Cost: linear in its size; a million paths take well
// under a second. Thread-safe (touches nothing shared).
TSearchFileReadResult ParseSearchFile(QByteArrayView Content);
// Reads and parses the file; a file that cannot be read gives its reason.
TSearchFileReadResult ReadSearchFile(const QString& FileName);

}  // namespace zelk::saved
