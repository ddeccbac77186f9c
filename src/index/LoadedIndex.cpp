#include "LoadedIndex.h"

#include <algorithm>
#include <utility>

#include "IndexFile.h"
#include "IndexWalk.h"

namespace zelk {

TLoadedIndex::TLoadedIndex(TNameIndex Index) : FIndex(std::move(Index)), FSearch(FIndex) {}

std::shared_ptr<const TLoadedIndex> TLoadedIndex::Load(const std::string& Path, TIndexStatus& Status) {
  TNameIndex Index;
  Status = LoadIndex(Path, Index);
  if (!Status.Ok()) return nullptr;
  return std::make_shared<const TLoadedIndex>(std::move(Index));
}

TFileTime TLoadedIndex::OldestComplete() const {
  if (FIndex.RootCount() == 0) return FirstFileTime;
  TFileTime Oldest = FIndex.Root(0).LastComplete;
  for (uint32_t R = 1; R < FIndex.RootCount(); ++R) Oldest = std::min(Oldest, FIndex.Root(R).LastComplete);
  return Oldest;
}

bool TLoadedIndex::Covers(const TTargetPaths& Targets) const {
  if (Targets.Count() == 0) return false;
  for (int I = 0; I < Targets.Count(); ++I)
    if (!IndexAnswersFor(FIndex, Targets[I].Path)) return false;
  return true;
}

std::unique_ptr<TWalkSource> TLoadedIndex::MakeWalk(TSearchCriteria& Criteria, uint32_t FolderSkipMask,
                                                    const std::atomic<uint16_t>& ProgressLevel) const {
  return std::make_unique<TIndexWalk>(FIndex, FSearch, Criteria, FolderSkipMask, ProgressLevel);
}

}  // namespace zelk
