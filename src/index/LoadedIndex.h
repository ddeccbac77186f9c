#pragma once
// TLoadedIndex: a name index loaded once and never changed, with its
// substring searcher, ready to answer searches (search/WalkSource.h): a
// TZelkFindFile given one answers every search whose target folders all lie
// inside its roots from the index (IndexWalk.h) and the others from the disk.
//
// Made whole (the searcher is built in the constructor: two passes over the
// names) and then shared read-only, typically through
// std::shared_ptr<const TLoadedIndex>; a fresher index is a new object, so a
// search that runs keeps the one it began with.
//
// Threads: every member is const and may be called from any thread at once.

#include <memory>
#include <string>

#include "IndexFormat.h"
#include "NameIndex.h"
#include "NameSearch.h"
#include "platform/FileTime.h"
#include "search/WalkSource.h"

namespace zelk {

class TLoadedIndex final : public TIndexedSearch {
public:
  explicit TLoadedIndex(TNameIndex Index);
  TLoadedIndex(const TLoadedIndex&) = delete;
  TLoadedIndex& operator=(const TLoadedIndex&) = delete;

  // The index file at Path (IndexFile.h), loaded; null with Status saying why
  // when it is missing or not usable.
  static std::shared_ptr<const TLoadedIndex> Load(const std::string& Path, TIndexStatus& Status);

  const TNameIndex& Index() const { return FIndex; }
  const TNameSearch& Search() const { return FSearch; }
  // The oldest time a root was last walked completely (FirstFileTime when one
  // never was, or there are no roots): how old the index's answers may be.
  TFileTime OldestComplete() const;

  // Whether IndexAnswersFor (IndexWalk.h) every target.
  bool Covers(const TTargetPaths& Targets) const override;
  std::unique_ptr<TWalkSource> MakeWalk(TSearchCriteria& Criteria, uint32_t FolderSkipMask,
                                        const std::atomic<uint16_t>& ProgressLevel) const override;

private:
  const TNameIndex FIndex;
  const TNameSearch FSearch;  // reads FIndex
};

}  // namespace zelk
