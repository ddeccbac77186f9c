#pragma once
// Formats matches as zelkfind prints them: the full path, ended by a line
// break or (NulSeparated) a NUL byte; with Details, the size, the modified
// time and the attribute letters first, separated by tabs, or "?" for each
// of them when the entry could not be examined. A folder has no size of its
// own: "-" (the size filters count it as 0).

#include <string>

#include "OutputWriter.h"
#include "search/SearchCriteria.h"

namespace zelk::cli {

// Whether the match is a folder (not a link to one).
bool IsFolder(const TFileDetails& Match);
// The attribute letters RHSDAVNTPLCE of Attributes, "-" for each bit unset.
std::string AttributeLetters(uint32_t Attributes);
// "YYYY-MM-DD HH:MM:SS" of a local time, cut to the second as ls does.
std::string FormatDateTime(TLocalTime Value);
// Appends the line of one match, with its end, to Line.
void AppendMatch(std::string& Line, const TFileDetails& Match, bool NulSeparated, bool Details);
// The line of one match, with its end.
std::string FormatMatch(const TFileDetails& Match, bool NulSeparated, bool Details);

class TMatchPrinter {
public:
  TMatchPrinter(TOutputWriter& Out, bool NulSeparated, bool Details)
      : FOut(Out), FNulSeparated(NulSeparated), FDetails(Details) {}

  // False once writing failed (the reader went away, the disk is full).
  bool Print(const TFileDetails& Match) {
    FLine.clear();
    AppendMatch(FLine, Match, FNulSeparated, FDetails);
    return FOut.Write(FLine);
  }

private:
  TOutputWriter& FOut;
  bool FNulSeparated;
  bool FDetails;
  std::string FLine;  // reused: one allocation for the whole search
};

}  // namespace zelk::cli
