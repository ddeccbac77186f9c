#pragma once
// TFolderWalk: every target of a search, depth first, handed to a sink as
// walk records (WalkSink.h).
//
// For each folder: progress when its parent's depth is at most ProgressLevel,
// the folder filters (">pattern" must match, "<pattern" must not), the
// folder record and its answer, the folder's entries that the target's masks
// select (unless the answer, the target's levels or an earlier overlapping
// target leave them out), then its subfolders in listing order (unless the
// answer or the levels leave them out). Folders whose attributes FolderSkipMask
// rules out, and symbolic links, are not descended into. A folder that is gone
// contributes nothing; one that is there but cannot be read is a FolderError.
//
// Threads: one walk runs on one thread at a time; Run may be called again
// for another walk once it has returned.

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "NameMask.h"
#include "SearchCriteria.h"
#include "WalkSink.h"
#include "WalkSource.h"

namespace zelk {

class TWalkCoverage;

// The folder filters: ">pattern" must match Folder, "<pattern" must not.
bool PassesFolderFilters(const TStringList& Filters, const std::string& Folder);
// Whether the failure to open a folder (an errno) means it is not there any
// more (removed, or replaced by a file or a link): nothing was left unread.
bool FolderIsGone(int Error);

class TFolderWalk final : public TWalkSource {
public:
  // Criteria and ProgressLevel must outlive the walk; ProgressLevel is read
  // at every folder, so it may change while the walk runs.
  TFolderWalk(TSearchCriteria& Criteria, uint32_t FolderSkipMask, const std::atomic<uint16_t>& ProgressLevel);

  // Walks every target, handing the records to Sink, until the end or until
  // Sink.Stopped(). Passes on an exception of the sink.
  void Run(TWalkSink& Sink) override;
  // The target being walked; null outside Run. Walking thread only.
  const TTargetPath* CurrentTarget() const override { return FTarget; }

private:
  struct TOpenFolder;

  void WalkTarget();
  bool EnterFolder(std::string Folder, const TFolderHandle* Parent, const std::string& Name,
                   std::deque<TOpenFolder>& Path);
  void ReopenFolder(std::deque<TOpenFolder>& Path, std::size_t Index);
  bool Stopped() const { return FSink->Stopped(); }

  TSearchCriteria& FCriteria;  // not const: its targets are resolved on first use
  const uint32_t FFolderSkipMask;
  const std::atomic<uint16_t>& FProgressLevel;

  // While Run runs.
  TWalkSink* FSink = nullptr;
  TWalkCoverage* FCoverage = nullptr;
  const TTargetPath* FTarget = nullptr;
  std::vector<TNameMask> FMasks;  // FTarget's, prepared
  uint16_t FLevel = 0;            // depth of the folder being walked; 0 outside a target
};

}  // namespace zelk
