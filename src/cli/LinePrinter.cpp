#include "LinePrinter.h"

#include <cstdio>
#include <exception>

#include "search/MatchingLines.h"

namespace zelk::cli {

bool TLinePrinter::Print(const std::string& Path) {
  bool Written = true;
  const auto PrintLine = [&](const TMatchingLine& Line) {
    FText.clear();
    FText += Path;
    FText += ':';
    FText += std::to_string(Line.Number);
    FText += ':';
    FText += Line.Text;
    FText += '\n';
    Written = FOut.Write(FText);
    return Written;
  };
  try {
    if (ForEachMatchingLine(Path, FVariants, FOptions, PrintLine).Binary) {
      FText = "Binary file " + Path + " matches\n";
      Written = FOut.Write(FText);
    }
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "zelkfind: %s\n", Error.what());
  }
  return Written;
}

}  // namespace zelk::cli
