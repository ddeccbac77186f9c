#pragma once
// zelkfind --lines: for each matched file, each line that holds the phrase,
// as "path:line:text" (the line number from 1), in UTF-8 whatever the file's
// encoding, as the engine's matchers find the phrase (search/MatchingLines.h).
// A binary file is reported as "Binary file PATH matches"; a file that can no
// longer be read gets a warning on standard error and no lines.

#include <string>

#include "OutputWriter.h"
#include "search/ContentCriteria.h"

namespace zelk::cli {

class TLinePrinter {
public:
  TLinePrinter(TOutputWriter& Out, TStringVariants Variants, TContentSearchOptions Options)
      : FOut(Out), FVariants(std::move(Variants)), FOptions(Options) {}

  // False once writing failed.
  bool Print(const std::string& Path);

private:
  TOutputWriter& FOut;
  TStringVariants FVariants;
  TContentSearchOptions FOptions;
  std::string FText;
};

}  // namespace zelk::cli
