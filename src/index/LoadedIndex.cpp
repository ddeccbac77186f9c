/*
 * Builds a loaded index in one of two ways: a TNameIndex encoded into an owned string and opened
 * through an owned view, or an index file mapped by OpenIndex. FView points at whichever view
 * holds the bytes, so every query, coverage check and index walk reads through View() without
 * knowing which way the index was made.
 */
#include "LoadedIndex.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "IndexFile.h"
#include "IndexWalk.h"

namespace zelk {

// FView is set to the owned view before it is opened, and the view reads FEncoded's bytes in
// place; that is why copying is deleted.
TLoadedIndex::TLoadedIndex(const TNameIndex& Index) : FEncoded(EncodeIndex(Index)), FView(&FEncodedView) {
  // What EncodeIndex wrote, the view opens; anything else is a fault here.
  if (const TIndexStatus Opened = FEncodedView.Open(FEncoded); !Opened.Ok()) throw std::logic_error(Opened.Message);
}

std::shared_ptr<const TLoadedIndex> TLoadedIndex::Load(const std::string& Path, TIndexStatus& Status) {
  // The default constructor is private, so std::make_shared cannot reach it and plain new is used.
  std::shared_ptr<TLoadedIndex> Loaded(new TLoadedIndex());
  Status = OpenIndex(Path, Loaded->FMapped);
  if (!Status.Ok()) return nullptr;
  // FView is set only once the file has opened, so a failed load never hands out a view.
  Loaded->FView = &Loaded->FMapped.View();
  return Loaded;
}

TFileTime TLoadedIndex::OldestComplete() const {
  const TIndexView& Index = View();
  // With no roots nothing was ever walked, so the oldest possible time is answered.
  if (Index.RootCount() == 0) return FirstFileTime;
  TFileTime Oldest = Index.Root(0).LastComplete;
  for (uint32_t R = 1; R < Index.RootCount(); ++R) Oldest = std::min(Oldest, Index.Root(R).LastComplete);
  return Oldest;
}

bool TLoadedIndex::Covers(const TTargetPaths& Targets) const {
  // An empty target list is not covered.
  if (Targets.Count() == 0) return false;
  for (int I = 0; I < Targets.Count(); ++I)
    if (!IndexAnswersFor(View(), Targets[I].Path)) return false;
  return true;
}

std::unique_ptr<TWalkSource> TLoadedIndex::MakeWalk(TSearchCriteria& Criteria, uint32_t FolderSkipMask,
                                                    const std::atomic<uint16_t>& ProgressLevel) const {
  return std::make_unique<TIndexWalk>(View(), Criteria, FolderSkipMask, ProgressLevel);
}

}  // namespace zelk
