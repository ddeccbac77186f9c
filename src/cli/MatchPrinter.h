#pragma once
// Writes matches to a stream as zelkfind prints them: the full path, ended by
// a line break or (NulSeparated) a NUL byte; with Details, the size, the
// modified time and the attribute letters first, separated by tabs. On
// Windows the text reaches a console as wide characters and anything else as
// UTF-8 (platform/ConsoleText.h).

#include <cstdio>
#include <string>

#include "search/SearchCriteria.h"

namespace zelk::cli {

// The attribute letters RHSDAVNTPLCE of Attributes, "-" for each bit unset.
std::string AttributeLetters(uint32_t Attributes);
// "YYYY-MM-DD HH:MM:SS" of a local TDateTime.
std::string FormatDateTime(TDateTime Value);

class TMatchPrinter {
public:
  TMatchPrinter(std::FILE* Out, bool NulSeparated, bool Details)
    : FOut(Out), FNulSeparated(NulSeparated), FDetails(Details) {}

  // False once writing failed (the reader went away, the disk is full).
  bool Print(const TFileDetails& Match);
  bool Flush();

private:
  std::FILE* FOut;
  bool FNulSeparated;
  bool FDetails;
  std::string FLine;
};

} // namespace zelk::cli
