#pragma once
// The test an entry selected by the name masks passes before it is reported.
//
// TEntryCheck::Accepts says whether an entry of Folder is reported. It may run
// on several threads at once, each call with an entry of its own (the
// ordered-parallel sink checks on a pool). An entry it could not read (its
// content, or metadata a test needed) is not accepted and Why says why in
// words ("Permission denied"); an entry that vanished meanwhile is not
// accepted either, with Why left empty, and is not reported at all.
//
// Checks compose: a further content check, such as one that reads the text
// of a document format through an extractor, wraps the criteria's check and
// is handed to the sink in its place; neither the walk nor the sinks change.

#include <cstdint>
#include <string>

#include "SearchCriteria.h"
#include "platform/DirectoryReader.h"

namespace zelk {

class TEntryCheck {
public:
  virtual ~TEntryCheck() = default;
  virtual bool Accepts(const std::string& Folder, TDirEntry& Entry, std::string& Why) = 0;
};

// What checking one entry came to.
struct TEntryVerdict {
  enum class TKind : uint8_t { Rejected, Matched, Unreadable };
  TKind Kind = TKind::Rejected;
  TFileDetails Details;  // Matched: the record to report
  std::string Why;       // Unreadable: why
};

// The record of a match: with its metadata when WantDetails (one statx unless
// a test fetched it already), else with what the listing told.
TFileDetails MatchDetails(const std::string& Folder, TDirEntry& Entry, bool WantDetails);

// Runs Check on Entry and makes the match record of an accepted entry.
TEntryVerdict CheckEntry(TEntryCheck& Check, const std::string& Folder, TDirEntry& Entry, bool WantDetails);

}  // namespace zelk
