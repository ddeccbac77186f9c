#include "CsvPrinter.h"

#include "MatchPrinter.h"
#include "savedsearch/ZelkCsv.h"

namespace zelk::cli {

bool TCsvPrinter::Print(const TFileDetails& Match)
{
  FLine.clear();
  if (!FHeaderDone) {
    FLine += "path,size,modified,attributes";
    FLine += csv::RowEnd;
    FHeaderDone = true;
  }
  csv::AppendField(FLine, Match.Location + Match.Name);
  FLine += ',';
  csv::AppendNumber(FLine, Match.Size);
  FLine += ',';
  csv::AppendLocalDateTime(FLine, Match.ModifiedTime);
  FLine += ',';
  FLine += AttributeLetters(Match.Attributes);
  FLine += csv::RowEnd;
  return std::fwrite(FLine.data(), 1, FLine.size(), FOut) == FLine.size();
}

bool TCsvPrinter::Flush()
{
  if (!FHeaderDone) {
    // No match: the header alone, so that a reader still sees the columns.
    FHeaderDone = true;
    const std::string Header = "path,size,modified,attributes\r\n";
    if (std::fwrite(Header.data(), 1, Header.size(), FOut) != Header.size())
      return false;
  }
  return std::fflush(FOut) == 0 && !std::ferror(FOut);
}

} // namespace zelk::cli
