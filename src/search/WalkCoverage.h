#pragma once
// What a walk over several targets has covered already, so that targets that
// overlap (one inside another with subfolders on: "d;d/sub") walk a folder
// once and report each entry once.
//
// Only folders that two or more targets reach (a target reaches its own
// folder, and everything below it when it has subfolders) are noted, so a
// search whose targets do not overlap keeps nothing. For such a folder the
// walk notes whether its entries were reported and which depths below it a
// visit covered: entries from relative depth From to To (0 is the folder
// itself). A later visit that asks for no more than an earlier one covered
// leaves the folder out entirely; one that asks for more walks it, but the
// entries of folders already reported are left out.
//
// What counts is the walk's plan (the target's levels), not an OnFolderChange
// answer, so the outcome is the same whatever the number of threads.
//
// Threads: the walking thread only.

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "FileCriteria.h"

namespace zelk {

class TWalkCoverage {
public:
  static constexpr uint32_t Unlimited = std::numeric_limits<uint32_t>::max();

  // What one visit of a folder covers: entries of the folders From to To
  // levels below it (To: Unlimited for no bound). From > To covers nothing.
  struct TReach {
    uint32_t From = 0;
    uint32_t To = 0;
  };
  // The reach of a visit of a folder at Level (1: the target) of Target.
  static TReach ReachOf(const TTargetPath& Target, uint16_t Level);

  explicit TWalkCoverage(const TTargetPaths& Targets);

  // Whether an earlier visit of Folder covered all that Reach asks for.
  bool Covered(const std::string& Folder, TReach Reach) const;
  // Notes a visit of Folder with Reach. When the visit reports the folder's
  // entries (Reach.From is 0), answers whether they are still to be reported:
  // false when an earlier visit reported them.
  bool Visit(const std::string& Folder, TReach Reach);

private:
  struct TRecord {
    TReach Reach;
    bool EntriesDone = false;
  };
  struct TScope {
    std::string Path;
    bool Subfolders;
  };
  bool Tracks(const std::string& Folder) const;
  std::string KeyOf(const std::string& Folder) const;

  std::vector<TScope> FScopes;
  std::unordered_map<std::string, TRecord> FRecords;
};

}  // namespace zelk
