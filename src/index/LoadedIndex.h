#pragma once
// TLoadedIndex: a name index opened once and never changed, ready to answer
// searches (search/WalkSource.h): a TZelkFindFile given one answers every
// search whose target folders all lie inside its roots from the index
// (IndexWalk.h) and the others from the disk.
//
// Load maps the index file read-only and reads it through a TIndexView
// (IndexView.h): opening costs a look at the header and the checksums'
// table, and a query reads only what it needs. An index given in memory is
// encoded once and read through the same view. Shared read-only, typically
// through std::shared_ptr<const TLoadedIndex>; a fresher index is a new
// object, so a search that runs keeps the one it began with. Damage that the
// view finds while a search reads it is thrown (TIndexDamaged) and ends that
// search with its message.
//
// Threads: every member is const and may be called from any thread at once.

#include <memory>
#include <string>

#include "IndexFile.h"
#include "IndexFormat.h"
#include "IndexView.h"
#include "NameIndex.h"
#include "platform/FileTime.h"
#include "search/WalkSource.h"

namespace zelk {

class TLoadedIndex final : public TIndexedSearch {
public:
  // Index, encoded in memory.
  explicit TLoadedIndex(const TNameIndex& Index);
  TLoadedIndex(const TLoadedIndex&) = delete;
  TLoadedIndex& operator=(const TLoadedIndex&) = delete;

  // The index file at Path (IndexFile.h), mapped; null with Status saying why
  // when it is missing or not usable.
  static std::shared_ptr<const TLoadedIndex> Load(const std::string& Path, TIndexStatus& Status);

  const TIndexView& View() const { return *FView; }
  // The oldest time a root was last walked completely (FirstFileTime when one
  // never was, or there are no roots): how old the index's answers may be.
  TFileTime OldestComplete() const;

  // Whether IndexAnswersFor (IndexWalk.h) every target.
  bool Covers(const TTargetPaths& Targets) const override;
  std::unique_ptr<TWalkSource> MakeWalk(TSearchCriteria& Criteria, uint32_t FolderSkipMask,
                                        const std::atomic<uint16_t>& ProgressLevel) const override;

private:
  TLoadedIndex() = default;  // for Load

  // One of the two holds the bytes that FView reads.
  TMappedIndex FMapped;
  std::string FEncoded;
  TIndexView FEncodedView;
  const TIndexView* FView = nullptr;
};

}  // namespace zelk
