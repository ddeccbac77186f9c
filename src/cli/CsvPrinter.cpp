#include "CsvPrinter.h"

#include <chrono>

#include "MatchPrinter.h"
#include "savedsearch/ZelkCsv.h"

namespace zelk::cli {

bool TCsvPrinter::Print(const TFileDetails& Match) {
  FLine.clear();
  if (!FHeaderDone) {
    FLine += "path,size,modified,attributes";
    FLine += csv::RowEnd;
    FHeaderDone = true;
  }
  csv::AppendField(FLine, Match.Location + Match.Name);
  // What is not known stays empty: every detail of an entry that could not
  // be examined, and the size of a folder, which has none of its own.
  FLine += ',';
  if (Match.HasDetails && !IsFolder(Match)) csv::AppendNumber(FLine, Match.Size);
  FLine += ',';
  // The time cut to its second, as -l shows it and --modified compares it.
  if (Match.HasDetails) csv::AppendLocalDateTime(FLine, std::chrono::floor<std::chrono::seconds>(Match.ModifiedTime));
  FLine += ',';
  if (Match.HasDetails) FLine += AttributeLetters(Match.Attributes);
  FLine += csv::RowEnd;
  return FOut.Write(FLine);
}

bool TCsvPrinter::Finish() {
  if (FHeaderDone) return true;
  // No match: the header alone, so that a reader still sees the columns.
  FHeaderDone = true;
  return FOut.Write("path,size,modified,attributes\r\n");
}

}  // namespace zelk::cli
