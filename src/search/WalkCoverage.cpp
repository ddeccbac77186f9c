/*
 * Keeps, for each folder that two or more targets reach, which relative depths a visit covered and
 * whether its entries were reported. The constructor stores scopes only for two or more targets;
 * with none, Covered answers false and Visit true, so nothing is recorded. Record keys are
 * lowercased when paths are case-insensitive, like the prefix test.
 */
#include "WalkCoverage.h"

#include <cctype>
#include <utility>

namespace zelk {
namespace {

bool StartsWith(const std::string& Text, const std::string& Prefix) {
  if (Text.size() < Prefix.size()) return false;
  if (PathsCaseSensitive) return Text.compare(0, Prefix.size(), Prefix) == 0;
  return SameText(std::string_view(Text).substr(0, Prefix.size()), Prefix);
}

}  // namespace

TWalkCoverage::TReach TWalkCoverage::ReachOf(const TTargetPath& Target, uint16_t Level) {
  TReach Reach;
  // MinLevel 3 at Level 1 gives From 2; a target past its minimum gives 0, the folder itself.
  Reach.From = Target.MinLevel > Level ? uint32_t{Target.MinLevel} - Level : 0;
  // No subfolders gives To 0; MaxLevel 0 means no bound; MaxLevel 4 at Level 2 gives To 2.
  if (!Target.Subfolders)
    Reach.To = 0;
  else if (Target.MaxLevel == 0)
    Reach.To = Unlimited;
  else
    Reach.To = Target.MaxLevel > Level ? uint32_t{Target.MaxLevel} - Level : 0;
  return Reach;
}

TWalkCoverage::TWalkCoverage(const TTargetPaths& Targets) {
  if (Targets.Count() < 2) return;
  for (int I = 0; I < Targets.Count(); ++I) FScopes.push_back({Targets[I].Path, Targets[I].Subfolders});
}

bool TWalkCoverage::Tracks(const std::string& Folder) const {
  int Reaching = 0;
  for (const TScope& Scope : FScopes) {
    const bool Reaches = Scope.Subfolders ? StartsWith(Folder, Scope.Path)
                                          : Folder.size() == Scope.Path.size() && StartsWith(Folder, Scope.Path);
    // Counting stops at the second reaching scope, which is all tracking needs.
    if (Reaches && ++Reaching == 2) return true;
  }
  return false;
}

std::string TWalkCoverage::KeyOf(const std::string& Folder) const {
  if (PathsCaseSensitive) return Folder;
  std::string Key = Folder;
  for (char& C : Key) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Key;
}

bool TWalkCoverage::Covered(const std::string& Folder, TReach Reach) const {
  if (FScopes.empty() || !Tracks(Folder)) return false;
  const auto It = FRecords.find(KeyOf(Folder));
  if (It == FRecords.end()) return false;
  const TReach& Done = It->second.Reach;
  // Checked after the lookup, so an empty request counts as covered only for a recorded folder.
  if (Reach.From > Reach.To) return true;  // asks for nothing
  return Done.From <= Reach.From && Done.To >= Reach.To;
}

bool TWalkCoverage::Visit(const std::string& Folder, TReach Reach) {
  if (FScopes.empty() || !Tracks(Folder)) return true;
  auto [It, New] = FRecords.try_emplace(KeyOf(Folder));
  TRecord& Record = It->second;
  // Keep the wider of two reaches; of two that do not nest, the earlier.
  if (New || (Reach.From <= Record.Reach.From && Reach.To >= Record.Reach.To)) Record.Reach = Reach;
  // A visit starting below the folder reports none of its entries, so EntriesDone stays as it is.
  if (Reach.From != 0) return true;
  // exchange sets EntriesDone and returns its old value, so only the first visit reporting the
  // entries gets true.
  return !std::exchange(Record.EntriesDone, true);
}

}  // namespace zelk
