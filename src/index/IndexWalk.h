#pragma once
// TIndexWalk: a search's walk records (search/WalkSink.h) produced from a name
// index instead of from the disk, for targets that lie inside indexed roots.
//
// For each target the candidates are the index's entries that the target's
// masks may select (IndexCandidates.h) in its folders at the levels the
// target reports. The walk then goes depth first, as the disk walk does,
// through the index's folders that hold candidates or lie above one
// (subfolders in the order of their ids, which is the order of the walk that
// built the index), and treats each exactly as the disk walk treats a folder:
// progress, overlapping targets (WalkCoverage.h), the folder filters, the
// folder record and its answer, the target's levels. A folder is opened live
// relative to its parent, never through a symbolic link; its candidates are
// examined live by name (TDirListing::Examine) and handed over as its entries:
// one that is gone is left out, a changed one is judged by what it is now,
// and every criterion is applied by the sink's check as for the disk walk.
// Subfolders are checked live too, so a folder that became a link or a file,
// or that the attribute criteria rule out, is not entered: examined in their
// parent (one statx each) when attribute criteria skip folders (or on
// Windows), else opened without following a link before anything else is
// done with them. The index's stored
// details are never trusted.
//
// What differs from the disk walk: entries and folders created since the index
// was last brought up to date are not found; a folder that cannot be read is
// reported only when the walk had to open it (it holds candidates or lies
// above some); progress counts only the folders the walk enters.
//
// Threads: one walk runs on one thread at a time; the index and its searcher
// are only read and may be shared with other walks.

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "IndexView.h"
#include "NameIndex.h"
#include "search/NameMask.h"
#include "search/SearchCriteria.h"
#include "search/WalkSource.h"

namespace zelk {

class TWalkCoverage;

// The index folder whose path is FolderPath (absolute, ending in the platform's
// delimiter, as target paths are): the folder chain from the root with the
// longest path that holds it, name by name. NoFolder when no root holds it or
// the index does not know the folder. Cost: the index's folders once per name.
uint32_t IndexFolderOf(const TIndexView& Index, const std::string& FolderPath);
// Whether FolderPath lies inside (or is) an indexed root. Cost: the roots.
bool IndexRootHolds(const TIndexView& Index, const std::string& FolderPath);
// Whether the index can answer for the target folder FolderPath: it lies
// inside a root, and the index knows it or it is not there at all (then
// neither source finds anything in it). A folder made since the index was
// brought up to date, or one reached through a symbolic link, is there but
// unknown: only the disk can answer for it. Cost: IndexFolderOf, and one
// stat of the folder when the index does not know it.
bool IndexAnswersFor(const TIndexView& Index, const std::string& FolderPath);

class TIndexWalk final : public TWalkSource {
public:
  // Index, Criteria and ProgressLevel must outlive the walk; ProgressLevel is
  // read at every folder.
  TIndexWalk(const TIndexView& Index, TSearchCriteria& Criteria, uint32_t FolderSkipMask,
             const std::atomic<uint16_t>& ProgressLevel);
  ~TIndexWalk() override;

  void Run(TWalkSink& Sink) override;
  const TTargetPath* CurrentTarget() const override { return FTarget; }

private:
  struct TPlan;
  struct TOpenFolder;

  void WalkTarget();
  void EnterFolder(uint32_t Folder, std::string Path, const TFolderHandle* Parent, const std::string& Name,
                   uint16_t Level, std::deque<TOpenFolder>& Open);
  void ReopenFolder(std::deque<TOpenFolder>& Open, std::size_t Index);
  bool Stopped() const { return FSink->Stopped(); }
  // Whether subfolders are opened first instead of examined in their parent.
  bool OpensFirst() const;

  const TIndexView& FIndex;
  TSearchCriteria& FCriteria;  // not const: its targets are resolved on first use
  const uint32_t FFolderSkipMask;
  const std::atomic<uint16_t>& FProgressLevel;

  // While Run runs.
  TWalkSink* FSink = nullptr;
  TWalkCoverage* FCoverage = nullptr;
  const TTargetPath* FTarget = nullptr;
  std::vector<TNameMask> FMasks;  // FTarget's, prepared
  TPlan* FPlan = nullptr;         // FTarget's
};

}  // namespace zelk
