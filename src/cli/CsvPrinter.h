#pragma once
// zelkfind --format csv: a header row "path,size,modified,attributes", then one
// row per match (RFC 4180 quoting, CRLF row ends), the path as its bytes, the
// size in bytes, the modified time as local ISO 8601 "YYYY-MM-DDTHH:MM:SS"
// and the attribute letters of --details. No byte-order mark: the output is
// meant for programs.

#include <string>

#include "OutputWriter.h"
#include "search/SearchCriteria.h"

namespace zelk::cli {

class TCsvPrinter {
public:
  explicit TCsvPrinter(TOutputWriter& Out) : FOut(Out) {}

  // False once writing failed. The header goes out before the first row.
  bool Print(const TFileDetails& Match);
  // After the last match: the header alone when there was no row.
  bool Finish();

private:
  bool FHeaderDone = false;
  TOutputWriter& FOut;
  std::string FLine;
};

}  // namespace zelk::cli
