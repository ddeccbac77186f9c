#pragma once
// zelkfind --format csv: a header row "path,size,modified,attributes", then one
// row per match (RFC 4180 quoting, CRLF row ends), the path as its bytes, the
// size in bytes, the modified time as local ISO 8601 "YYYY-MM-DDTHH:MM:SS"
// and the attribute letters of --details. No byte-order mark: the output is
// meant for programs.

#include <cstdio>
#include <string>

#include "search/SearchCriteria.h"

namespace zelk::cli {

class TCsvPrinter {
public:
  explicit TCsvPrinter(std::FILE* Out) : FOut(Out) {}

  // False once writing failed. The header goes out before the first row.
  bool Print(const TFileDetails& Match);
  bool Flush();

private:
  bool FHeaderDone = false;
  std::FILE* FOut;
  std::string FLine;
};

} // namespace zelk::cli
