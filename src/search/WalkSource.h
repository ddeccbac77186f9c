#pragma once
// What produces a search's walk records (WalkSink.h): the folder walk over
// the disk (TFolderWalk, FolderWalk.h), or a walk that takes its candidates
// from a name index and checks them live (index/IndexWalk.h). Both hand the
// same kind of records, in the order of the one-thread disk walk, to the same
// sinks, so the sinks, the checks and the events do not know which one ran.
//
// TIndexedSearch is how the find-file component reaches an index without
// depending on it: the index library implements it.
//
// Threads: a walk runs on one thread at a time. A TIndexedSearch is immutable
// and may be shared by any number of searches on any threads.

#include <atomic>
#include <cstdint>
#include <memory>

#include "FileCriteria.h"
#include "SearchCriteria.h"
#include "WalkSink.h"

namespace zelk {

class TWalkSource {
public:
  virtual ~TWalkSource() = default;
  // Hands every record to Sink until the end or until Sink.Stopped(). Passes
  // on an exception of the sink.
  virtual void Run(TWalkSink& Sink) = 0;
  // The target being walked; null outside Run. Walking thread only.
  virtual const TTargetPath* CurrentTarget() const = 0;
};

// Which source answered a search.
enum class TSearchSource : uint8_t {
  None,   // no search yet
  Disk,   // the folder walk
  Index,  // the name index, every candidate checked live
};

class TIndexedSearch {
public:
  virtual ~TIndexedSearch() = default;
  // Whether every target folder lies inside an indexed root, so that the
  // index can answer for all of them.
  virtual bool Covers(const TTargetPaths& Targets) const = 0;
  // A walk over Criteria's targets from the index (Covers must hold).
  // Criteria and ProgressLevel must outlive it, and so must this object.
  virtual std::unique_ptr<TWalkSource> MakeWalk(TSearchCriteria& Criteria, uint32_t FolderSkipMask,
                                                const std::atomic<uint16_t>& ProgressLevel) const = 0;
};

}  // namespace zelk
