#include "LinePrinter.h"

#include <exception>

#include "search/MatchingLines.h"

namespace zelk::cli {

bool TLinePrinter::Print(const std::string& Path)
{
  TMatchingLines Found;
  try {
    Found = FindMatchingLines(Path, FVariants, FOptions);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "zelkfind: %s\n", Error.what());
    return true;
  }
  FText.clear();
  if (Found.Binary) {
    FText += "Binary file " + Path + " matches\n";
  } else {
    for (const TMatchingLine& Line : Found.Lines) {
      FText += Path;
      FText += ':';
      FText += std::to_string(Line.Number);
      FText += ':';
      FText += Line.Text;
      FText += '\n';
    }
  }
  return std::fwrite(FText.data(), 1, FText.size(), FOut) == FText.size();
}

bool TLinePrinter::Flush()
{
  return std::fflush(FOut) == 0 && !std::ferror(FOut);
}

} // namespace zelk::cli
